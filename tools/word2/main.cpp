// word2: converts .docx documents to Markdown, plain text or a JSON Lines
// dump of the library's records. See word2(1).
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "ZD_Word2.h"
#include "platform.h"
#include "results.h"
#include "runner.h"

namespace {

using word2tool::Command;
using word2tool::ProgressDisplay;
using word2tool::RunOptions;

// Set on the application and again on each command, so the general help and a command's help both
// end with it.
const char *const kFooter =
    "Exit status: 0 all converted, 1 an output could not be written, 2 usage,\n"
    "10+result for a document that failed (12 malformed XML, 13 part missing,\n"
    "14 not a package, 15 part not opened, 16 read error, 17 no main part),\n"
    "130 interrupted. See word2(1).";

// One instance receives the values of whichever command is given. A field whose option is absent
// keeps the default written here, so these initializers are the program's defaults.
struct CommandLine {
    std::vector<std::string> documents;
    std::string outputDir;
    unsigned jobs = 1;
    bool quiet = false;
    bool progress = false;
    bool force = false;
    std::string reading = "complete";
};

// The options are bound to the fields of `line` by reference and filled in during parsing, so
// `line` must outlive the call to app.parse. All three commands share the same fields, which works
// because a run accepts just one command.
CLI::App *AddCommand(CLI::App &app, const char *name, const char *description, bool withOutput, CommandLine &line) {
    CLI::App *command = app.add_subcommand(name, description);
    command->add_option("documents", line.documents, "the .docx files to read")->required()->type_name("DOC...");
    // The text command passes false: outputDir stays empty and force stays false for it, and -o
    // there is a usage error.
    if (withOutput) {
        command->add_option("-o,--output", line.outputDir, "folder for the output files and image folders")
            ->type_name("DIR");
        command->add_flag("--force", line.force,
                          "convert even into a picture folder holding files word2 did not write (they are kept)");
    }
    // The range is checked while parsing, so 0 or 1025 ends in a usage error and never reaches
    // RunOptions.
    command->add_option("-j,--jobs", line.jobs, "convert N documents at a time, one worker thread each")
        ->type_name("N")
        ->check(CLI::Range(1u, 1024u));
    command->add_option("--reading", line.reading,
                        "complete (the default): every paragraph and run a word processor shows, in any "
                        "namespace spelling, strict documents included; exact: the library's 1.3 reading")
        ->type_name("exact|complete")
        ->check(CLI::IsMember({"exact", "complete"}));
    command->add_flag("-q,--quiet", line.quiet, "no progress display");
    command->add_flag("--progress", line.progress, "show progress even when standard error is no terminal");
    command->footer(kFooter);
    return command;
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"word2: reads .docx documents with the ZD_Word2 library and writes them as Markdown, "
                 "plain text or a JSON Lines dump of the records.",
                 "word2"};
    app.set_version_flag("--version", std::string("word2 ") + ZD_WORD2_VERSION);
    // Exactly one command is required, which is what lets the choice of options.command below
    // treat "neither markdown nor text" as dump.
    app.require_subcommand(1);
    app.footer(kFooter);
    app.allow_windows_style_options(false);  // "/tmp/x.docx" is a document, not an option

    CommandLine line;
    CLI::App *markdown = AddCommand(app, "markdown",
                                    "one Markdown file per document (standard output for a single document "
                                    "without -o), with the images the library extracted",
                                    true, line);
    CLI::App *text = AddCommand(app, "text", "the plain text on standard output: one paragraph a line, "
                                             "table rows as tab-separated cells", false, line);
    CLI::App *dump = AddCommand(app, "dump", "every record as JSON Lines, one object per callback, then the "
                                             "definition records", true, line);

    // Arguments are UTF-8 (on Windows read from the wide-character command line).
    std::vector<std::string> arguments = word2tool::Utf8Arguments(argc, argv);
    // These pointers borrow the strings in `arguments`, which must stay unchanged until parsing is
    // done. The first one is the program name, as in argv.
    std::vector<const char *> pointers;
    for (const std::string &argument : arguments) pointers.push_back(argument.c_str());
    word2tool::UseBinaryStandardOutput();
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError &error) {
        // Requests for help and the version also arrive as exceptions; app.exit prints their text
        // and returns 0. Any other result becomes ExitUsage, so the parser's own error codes do
        // not leak into the exit statuses listed in the footer.
        return app.exit(error) == 0 ? word2tool::ExitOk : word2tool::ExitUsage;
    }

    RunOptions options;
    options.command = markdown->parsed() ? Command::Markdown : text->parsed() ? Command::Text : Command::Dump;
    (void)dump;
    options.documents = line.documents;
    options.outputDir = line.outputDir;
    options.jobs = line.jobs;
    options.force = line.force;
    // The membership check on --reading leaves just two spellings, so anything but "exact" is
    // "complete" here.
    options.reading = line.reading == "exact" ? Word2ReadingExact : Word2ReadingComplete;
    // The order sets the precedence: -q wins over --progress, and a terminal gets the live display
    // whether or not --progress is given. With --progress and standard error sent to a file, the
    // mode is Lines; with neither option and no terminal, the default in RunOptions stands.
    if (line.quiet)
        options.progress = ProgressDisplay::Mode::Off;
    else if (word2tool::StandardErrorIsTerminal())
        options.progress = ProgressDisplay::Mode::Live;
    else if (line.progress)
        options.progress = ProgressDisplay::Mode::Lines;
    return word2tool::RunDocuments(options);
}
