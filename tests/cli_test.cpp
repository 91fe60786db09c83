// End-to-end tests of the word2 tool: the binary is run on packages built
// here and on the bundled sample, and its outputs, messages and exit
// statuses are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "docx_builder.h"
#include "markdown_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Docx;
using fixtures::ReadFile;
using fixtures::Rel;
using fixtures::TempDir;
using Json = nlohmann::json;

#ifdef WORD2_TOOL
// Path of the binary under test, set by the build through the WORD2_TOOL macro. StartTool puts it
// first on the Windows command line; ExecTool hands it to execv, which makes no PATH search, so it
// has to be a path and not a bare command name.
const char *const kTool = WORD2_TOOL;
// Root of the source tree. SamplePath and Expected build their paths from it, so the bundled
// sample and the checked outputs are found whatever the current folder of the test process is.
const std::string kSourceDir = WORD2_SOURCE_DIR;
// Expands to nothing useful when the tool is there, so that the same line can open a test in both
// builds.
#define REQUIRE_TOOL() (void)0
#else
const char *const kTool = "";
const std::string kSourceDir;
// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// be expanded in the test body itself to end the test. It comes before any process is started.
#define REQUIRE_TOOL() GTEST_SKIP() << "the word2 tool is not built"
#endif

// ---- running the tool ------------------------------------------------------

struct ToolRun {
    // Stays -1 when no process ran, for instance when CreateProcessW or pipe failed, so a
    // comparison with an expected exit status fails.
    int status = -1;      // exit status, or 128 + signal when the tool died of one
    // Needed beside status, because a tool that catches SIGTERM and exits by itself with 143 has
    // the same status as one killed by it. The signal tests check both fields to tell the two
    // apart.
    bool crashed = false; // died of a signal
    // Standard output as raw bytes. InterruptAt leaves it empty, since it sends that stream to the
    // null device.
    std::string out;
    std::string err;
};

#if defined(_WIN32)
// The tool is started with the Windows process calls: a command line quoted
// as the C runtime splits it, the standard streams as inherited handles.
std::wstring Wide(const std::string &utf8) { return fixtures::Path(utf8).wstring(); }

// Puts one argument into the form the C runtime splits back into the same text. Inside quotes a
// backslash is literal unless a run of them ends at a quote; then the run has to be doubled. For
// example a"b becomes "a\"b".
std::wstring Quoted(const std::wstring &argument) {
    // Without blanks, tabs or quotes an argument needs no change, backslashes included. An empty
    // one does need its quotes, or it would vanish from the command line and shift the arguments
    // after it.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    // Backslashes are counted and not written at once, since how many are needed depends on the
    // character that follows the run.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1: the doubled ones read as n literal
        // backslashes and the last one escapes the quote. With one backslash before a quote that
        // gives three. Before another character the n stay n.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// Opens a file or the NUL device as a handle a child process can use as a standard stream. The
// caller owns the handle and closes its own copy once the child has been started.
HANDLE Inheritable(const std::wstring &path, DWORD access, DWORD creation) {
    // The TRUE marks the handle inheritable. Together with the TRUE that StartTool passes to
    // CreateProcessW it is what makes the handle valid in the child.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the tool with the three handles; flags for CreateProcessW.
PROCESS_INFORMATION StartTool(const std::vector<std::string> &args, const std::string &cwd, HANDLE in, HANDLE out,
                              HANDLE err, DWORD flags) {
    // CreateProcessW gets no separate application name, so the first token of the command line
    // names the program. It is quoted like the arguments, or a path with a space would be cut at
    // the space.
    std::wstring line = Quoted(Wide(kTool));
    for (const std::string &arg : args) line += L" " + Quoted(Wide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in, startup.hStdOutput = out, startup.hStdError = err;
    // Zeroed, so that hProcess is null when the start fails. The callers test that before they
    // wait in Finish.
    PROCESS_INFORMATION process{};
    std::wstring folder = cwd.empty() ? std::wstring() : Wide(cwd);
    // CreateProcessW may write into its command line buffer, hence the address of the string's own
    // characters and not c_str(). A null folder means that the child takes the current folder of
    // the test.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        ADD_FAILURE() << "CreateProcessW failed with " << GetLastError();
    return process;
}

// Its exit code; an exception code (0xC...) is a crash.
void Finish(PROCESS_INFORMATION process, ToolRun *run) {
    DWORD code = 0;
    // There is no time limit here. The exit code is meaningful only after the wait, since a
    // running process reports STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    // CreateProcessW hands out a process and a thread handle, and both belong to the caller.
    // Finish closes them, so the PROCESS_INFORMATION can't be used after it.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    run->crashed = code >= 0xC0000000u;
    // The cast keeps the bits, so a crash gives a negative status: 0xC0000005 becomes -1073741819.
    // It can't be mistaken for one of the tool's small exit codes.
    run->status = static_cast<int>(code);
}

// Runs the tool to its end with standard input on NUL and both outputs in files. Files, unlike
// pipes, don't fill up, so the outputs can be read after the wait without the tool blocking on a
// write.
ToolRun RunToolAsGiven(const std::vector<std::string> &args, const std::string &cwd = "") {
    TempDir capture;
    std::string outPath = capture / "out", errPath = capture / "err";
    HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = Inheritable(Wide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = Inheritable(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process = StartTool(args, cwd, in, out, err, 0);
    // The child holds its own inherited copies by now. These are closed whether or not the start
    // succeeded.
    CloseHandle(in), CloseHandle(out), CloseHandle(err);
    ToolRun run;
    if (process.hProcess) Finish(process, &run);
    // Read only after Finish, when the tool has exited and its output is complete.
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}
#else
// The last step of a forked child: it changes folder, builds argv and replaces the process image.
// It must not return, or a second copy of the test program would go on running the tests. It
// leaves through _exit, which runs no exit handlers and flushes no stdio buffers copied from the
// parent.
[[noreturn]] void ExecTool(const std::vector<std::string> &args, const std::string &cwd) {
    // The statuses 126 and 127 follow the shell's convention for a command that could not be run
    // or was not found. They lie outside the statuses the tests expect, so a failed start shows up
    // as a wrong status.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // execv wants pointers to mutable characters but doesn't modify the strings, hence the
    // const_casts. The pointers refer into kTool and args, which both outlive the call, and the
    // list has to end with a null pointer.
    std::vector<char *> argv{const_cast<char *>(kTool)};
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // Returns only when it fails, so reaching the next line means that the tool could not be
    // started.
    execv(kTool, argv.data());
    _exit(127);
}

// Turns a waitpid result into one number the way a shell does: exit 12 gives 12, death by SIGTERM
// (15) gives 143. Since a tool can also exit with 143 by itself, crashed carries the difference.
int StatusOf(int wait, bool *crashed) {
    *crashed = WIFSIGNALED(wait);
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
}

// Runs word2 with the arguments in cwd, standard input empty, the outputs captured.
ToolRun RunToolAsGiven(const std::vector<std::string> &args, const std::string &cwd = "") {
    TempDir capture;
    std::string outPath = capture / "out", errPath = capture / "err";
    // The child sends its outputs to files, so the parent can simply wait and read them
    // afterwards. With pipes it would have to read while waiting, or a large output would block
    // both processes.
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // dup2 puts the files on descriptors 0, 1 and 2, which survive execv. This has to precede
        // ExecTool, which doesn't come back.
        dup2(in, 0), dup2(out, 1), dup2(err, 2);
        ExecTool(args, cwd);
    }
    int wait = 0;
    // Blocks until the tool ends, however long it takes. Tests in which it might hang use
    // StartStalled and WaitAtMost instead.
    waitpid(pid, &wait, 0);
    ToolRun run;
    run.status = StatusOf(wait, &run.crashed);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}
#endif

// The tests of exact output read as version 1.3 did: "--reading exact" after
// the command, unless the arguments choose a reading themselves.
ToolRun RunTool(std::vector<std::string> args, const std::string &cwd = "") {
    // Only these three commands get a reading added. Other first arguments, such as --version or
    // an unknown command, pass through unchanged, and so does an empty list.
    bool command = !args.empty() && (args[0] == "markdown" || args[0] == "text" || args[0] == "dump");
    bool chosen = false;
    // A prefix test, so that both "--reading" followed by a value and the one-word form
    // "--reading=..." count as a choice.
    for (const std::string &arg : args) chosen = chosen || arg.rfind("--reading", 0) == 0;
    // The option goes right behind the command: markdown -q a.docx becomes markdown --reading
    // exact -q a.docx. args is a copy, so the caller's list keeps its positions.
    if (command && !chosen) args.insert(args.begin() + 1, {"--reading", "exact"});
    return RunToolAsGiven(args, cwd);
}

// Splits at line feeds and drops them. A final line feed ends the last line and doesn't start
// another: "a\n\nb\n" gives "a", "" and "b". Text without a final line feed still yields its last
// line, and empty text yields none.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        // For an unterminated last line the end is the text's size. start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
#if defined(_WIN32)
        // Standard error is in text mode on Windows: its lines end with CR LF.
        if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
#endif
        start = end + 1;
    }
    return lines;
}

// The tool's own diagnostics (the library may add lines of its own).
std::vector<std::string> ToolMessages(const std::string &err) {
    std::vector<std::string> lines;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // Progress lines carry the same "word2: " prefix and are kept too, which matters to tests that
    // run with --progress.
    for (const std::string &line : Lines(err))
        if (line.rfind("word2: ", 0) == 0) lines.push_back(line);
    return lines;
}

// Lists everything below a folder as relative paths with forward slashes on every platform,
// folders marked by a trailing slash. An empty result also stands for a folder that doesn't exist,
// and the tests rely on that to check that a failed run left nothing behind.
std::vector<std::string> FilesUnder(const std::string &folder) {
    std::vector<std::string> files;
    // With an error code the iterator doesn't throw when the folder can't be opened; it equals the
    // end iterator and the loop is skipped.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it)
        files.push_back(fs::relative(it->path(), folder).generic_string() + (it->is_directory() ? "/" : ""));
    // The order of a directory walk is unspecified, so the list is sorted to be comparable. In
    // byte order "." comes before "/", so "sample.md" stands before "sample/".
    std::sort(files.begin(), files.end());
    return files;
}

// ---- building documents ------------------------------------------------------

const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Wraps content in a paragraph. Both arguments are raw XML put in unescaped, and properties go
// first, as the format requires of w:pPr. Without properties no w:pPr is written at all.
std::string P(const std::string &content, const std::string &properties = "") {
    return "<w:p>" + (properties.empty() ? "" : "<w:pPr>" + properties + "</w:pPr>") + content + "</w:p>";
}
// The text goes in as XML, so callers write &lt; and &amp; themselves and can pass character
// references such as &#9;. The xml:space attribute keeps blanks at the ends of the text, which the
// spacing and emphasis cases depend on.
std::string R(const std::string &text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
// A reference for the properties argument of P. The id has to match a style defined in the styles
// part to have any effect there.
std::string Style(const std::string &id) { return "<w:pStyle w:val=\"" + id + "\"/>"; }
// Levels count from 0: Outline(0) is the first heading level and Outline(1) gives "##". The value
// 9 means body text, which one case uses to take a heading style back.
std::string Outline(int level) { return "<w:outlineLvl w:val=\"" + std::to_string(level) + "\"/>"; }
// Membership in a list. ilvl counts from 0, and numId names a Num, not an Abstract. A numId of 0
// takes the paragraph out of the list its style would put it in.
std::string NumPr(int numId, int ilvl) {
    return "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" + std::to_string(numId) +
           "\"/></w:numPr>";
}

// A complete styles part, declaration and namespaces included. The inner XML is a concatenation of
// StyleDef, NamedStyle or CharStyle results.
std::string Styles(const std::string &inner) {
    return kXmlDeclaration + "<w:styles " + fixtures::WordNamespaces + ">" + inner + "</w:styles>";
}
// The id serves as the style's name as well. Where the name decides what a style means, as for
// quotes and code, NamedStyle is used because it keeps the two apart.
std::string StyleDef(const std::string &id, const std::string &inner) {
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + id + "\"/>" + inner +
           "</w:style>";
}

std::string Numbering(const std::string &inner) {
    return kXmlDeclaration + "<w:numbering " + fixtures::WordNamespaces + ">" + inner + "</w:numbering>";
}
// The label text is "%1." at every level, also for bullets. start is the number of the first item,
// so Level(0, "decimal", 3) makes a list that begins at 3.
std::string Level(int ilvl, const std::string &format, int start = 1) {
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"" + std::to_string(start) +
           "\"/><w:numFmt w:val=\"" + format + "\"/><w:lvlText w:val=\"%1.\"/></w:lvl>";
}
// The definition that holds the levels. Paragraphs can't refer to it directly; they name a Num
// that points here.
std::string Abstract(int id, const std::string &levels) {
    return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + levels + "</w:abstractNum>";
}
// An instance of an abstract definition. Several instances may point to one definition, and the
// numbering cases use that to check that they continue one common count.
std::string Num(int numId, int abstractId) {
    return "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstractId) +
           "\"/></w:num>";
}

// A picture run; placement is "wp:inline" or "wp:anchor".
std::string Picture(const std::string &placement, const std::string &embed, const std::string &descr) {
    // embed is the whole attribute, such as r:embed="rIdA", so that a case can pass r:link
    // instead. descr lands on the picture's own pic:cNvPr, while wp:docPr has no description. The
    // extent of 914400 units is one inch.
    return "<w:r><w:drawing><" + placement + "><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"p\"/>"
           "<a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\" descr=\"" + descr +
           "\"/></pic:nvPicPr><pic:blipFill><a:blip " + embed + "/></pic:blipFill></pic:pic></a:graphicData>"
           "</a:graphic></" + placement + "></w:drawing></w:r>";
}

// Page size in twentieths of a point: 11906 by 16838 is A4 upright, and the two swapped is A4 on
// its side. As a paragraph property it ends a section at that paragraph; at the end of the body it
// describes the last section.
std::string SectPr(int w, int h) {
    return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(w) + "\" w:h=\"" + std::to_string(h) + "\"/></w:sectPr>";
}

// Converts one document named doc.docx with `word2 markdown -o out` and gives the Markdown.
std::string Markdown(const Docx &docx, const char *reading = "exact") {
    // The tool runs inside the temporary folder with relative names, so picture links come out as
    // doc/word/media/... and hold no machine-dependent path.
    TempDir dir;
    docx.Write(dir / "doc.docx");
    // The reading is passed in any case, so RunTool adds none of its own. -q keeps progress out of
    // standard error.
    ToolRun run = RunTool({"markdown", "--reading", reading, "-q", "doc.docx", "-o", "out"}, dir.path());
    // An EXPECT and not an ASSERT: the fatal form returns without a value and can't be used in a
    // function that returns a string.
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(dir / "out/doc.md");
}

// A body of many paragraphs: several 5 MiB chunks of main part, so the body
// pass polls a few times and takes a while.
Docx LargeDocument() {
    std::string body;
    // Reserved once, so that the string isn't moved repeatedly while it grows. A paragraph takes
    // about 80 bytes, so 420,000 of them make some 33.5 million bytes. That fits in the 40 MiB and
    // fills more than six chunks of 5 MiB.
    body.reserve(40u << 20);
    for (int i = 0; i < 420000; ++i)
        body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " of a long document to convert.</w:t></w:r></w:p>";
    Docx docx;
    docx.body = std::move(body);
    return docx;
}

// ---- the bundled sample ------------------------------------------------------

std::string SamplePath() { return kSourceDir + "/examples/sample.docx"; }
// Reads one of the checked outputs. They are compared byte for byte, so an intended change of the
// tool's output for the sample has to be made in these files too.
std::string Expected(const std::string &name) { return ReadFile(kSourceDir + "/tests/cli/expected/" + name); }
// The checked outputs are the tool's default, the complete reading (what README's first command shows).

TEST(CliSample, MarkdownFileAndPictureMatchTheCheckedOutput) {
    REQUIRE_TOOL();
    TempDir dir;
    ToolRun run = RunTool({"markdown", "--reading", "complete", SamplePath(), "-o", dir / "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // no progress display when standard error is no terminal
    EXPECT_EQ(ReadFile(dir / "out/sample.md"), Expected("sample.md"));
    // The whole tree is compared, so a stray or temporary file would be noticed as well. Besides
    // the picture it holds the .word2-pictures file that the tool writes into a picture folder of
    // its own.
    EXPECT_EQ(FilesUnder(dir / "out"),
              (std::vector<std::string>{"sample.md", "sample/", "sample/.word2-pictures", "sample/word/",
                                        "sample/word/media/", "sample/word/media/image1.png"}));
    std::string png = ReadFile(dir / "out/sample/word/media/image1.png");
    // The first eight bytes are the PNG signature. It contains a CR LF pair and a lone line feed,
    // so a copy made in text mode would not match.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(CliSample, SingleDocumentWithoutOutputFolderGoesToStandardOutput) {
    REQUIRE_TOOL();
    TempDir dir;
    // Run in the temporary folder, because without -o the picture folder is made in the current
    // folder.
    ToolRun run = RunTool({"markdown", "--reading", "complete", SamplePath()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Expected("sample.md"));  // links relative to the current folder, as from out/
    EXPECT_TRUE(fixtures::FileExists(dir / "sample/word/media/image1.png"));
}

TEST(CliSample, TextMatchesTheCheckedOutput) {
    REQUIRE_TOOL();
    TempDir dir;
    ToolRun run = RunTool({"text", "--reading", "complete", SamplePath()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Expected("sample.txt"));
    EXPECT_EQ(FilesUnder(dir.path()), std::vector<std::string>{});  // the pictures went to a temporary folder
}

TEST(CliSample, DumpToFileHoldsEveryCallbackThenTheDefinitions) {
    REQUIRE_TOOL();
    TempDir dir;
    // No reading is given here, so RunTool adds the exact one. The null footnotes and endnotes
    // checked further down follow from that.
    ToolRun run = RunTool({"dump", SamplePath(), "-o", dir / "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Json> lines;
    // The output holds one JSON value per line. Json::parse throws on a line that isn't valid, and
    // that fails the test.
    for (const std::string &line : Lines(ReadFile(dir / "out/sample.jsonl"))) lines.push_back(Json::parse(line));
    ASSERT_FALSE(lines.empty());
    std::vector<int> steps;
    // Records the sequence of record kinds. Neighbouring equal callbacks are folded into one
    // entry, so the expected list doesn't depend on how many blocks or progress calls follow each
    // other.
    std::vector<std::string> order;
    int blocks = 0;
    for (const Json &line : lines) {
        EXPECT_EQ(line["document"], SamplePath());
        if (line.contains("callback")) {
            std::string callback = line["callback"];
            // Progress calls with step 0 announce no new step and are left out of this list. They
            // still enter the order below, where the call between onBeginDocument and the first
            // block is expected.
            if (callback == "onProgress" && line["step"] != 0) steps.push_back(line["step"]);
            if (callback == "onBlock") ++blocks;
            // Appends only when the callback differs from the last entry: 25 onBlock lines in a
            // row add one "onBlock".
            if (order.empty() || order.back() != callback) order.push_back(callback);
        } else if (line.contains("definitions")) {
            order.push_back(line["definitions"]);
        } else {
            order.push_back("result");
        }
    }
    // Checks that the nine steps come once each and in ascending order.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The body pass polls before its first chunk, after onBeginDocument.
    EXPECT_EQ(order, (std::vector<std::string>{"onProgress", "onBeginDocument", "onProgress", "onBlock",
                                               "onEndDocument", "onProgress", "relationships", "styles", "numbering",
                                               "sections", "footnotes", "endnotes", "result"}));
    EXPECT_EQ(blocks, 25);  // every child of the body, the section properties at its end included
    const Json &first = lines[0];
    EXPECT_EQ(first["step"], 1);
    // A paragraph block in full, with the header's field names and lists as arrays.
    auto heading = std::find_if(lines.begin(), lines.end(), [](const Json &l) { return l.value("callback", "") == "onBlock"; });
    const Json &block = (*heading)["view"]["block"];
    EXPECT_EQ(block["ordinal"], 1);
    EXPECT_EQ(block["kind"], 1);
    EXPECT_EQ(block["content"]["pPr"]["pStyle"], "Heading1");
    EXPECT_EQ(block["content"]["items"][0]["payload"]["text"], "ZD_Word2 sample document");
    EXPECT_EQ((*heading)["view"]["section"]["pageSize"]["w"], 11906);
    // The file ends with sections, footnotes, endnotes and the result, so they are addressed from
    // the end: 4, 3, 2 and 1 lines before it. A definitions record added behind them would shift
    // these positions.
    const Json &sections = lines[lines.size() - 4];
    EXPECT_EQ(sections["definitions"], "sections");
    ASSERT_EQ(sections["record"].size(), 2u);
    // The second section is the one on its side, 16838 wide. The first block was checked above to
    // carry the upright section, 11906 wide.
    EXPECT_EQ(sections["record"][1]["pageSize"]["w"], 16838);
    EXPECT_EQ(lines[lines.size() - 3]["record"], nullptr);  // no notes read in exact reading
    EXPECT_EQ(lines[lines.size() - 2]["record"], nullptr);
    EXPECT_EQ(lines.back()["result"], 0);
}

TEST(CliSample, GeneratorReproducesTheCommittedDocument) {
    REQUIRE_TOOL();
    // A trial run of an empty program, since the shell reports a python3 it can't find as a
    // non-zero status. The test is then skipped and not failed.
    if (system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    TempDir dir;
    // The paths stand in single quotes because system hands the line to a shell, which would
    // otherwise split them at blanks.
    std::string command = "python3 '" + kSourceDir + "/examples/make_sample.py' '" + (dir / "sample.docx") + "' >/dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    // Compares the archives byte for byte. A ZIP file stores times and an order of entries, so the
    // generator has to write both the same way on each run.
    EXPECT_EQ(ReadFile(dir / "sample.docx"), ReadFile(SamplePath()));
}

// ---- Markdown of built packages --------------------------------------------

struct MarkdownCase {
    // Becomes part of the test's name, so it must consist of letters, digits and underscores and
    // be unique in the suite.
    const char *name;
    // Raw XML of the body, built with P, R and the other helpers.
    std::string body;
    // When empty, the case leaves the styles part as Docx sets it up. The numbering field works
    // the same way.
    std::string styles;     // inner of w:styles
    std::string numbering;  // inner of w:numbering
    // The exact Markdown in the exact reading, with its final line feed.
    std::string expected;
};

// Three lists for the cases: numId 1 has bullets on two levels, numId 2 has numbers from 3 with
// letters below, and numId 3 has the format "none", which shows no marker. Other ids, such as the
// 9 used in one case, are undefined.
const std::string kLists = Abstract(0, Level(0, "bullet") + Level(1, "bullet")) +
                           Abstract(1, Level(0, "decimal", 3) + Level(1, "lowerLetter")) +
                           Abstract(2, Level(0, "none")) + Num(1, 0) + Num(2, 1) + Num(3, 2);

// Found by googletest through the argument's namespace, so it has to stay in the same one as the
// struct. Without it a failure would print the struct's raw bytes.
void PrintTo(const MarkdownCase &c, std::ostream *os) { *os << c.name; }

// Holds no state: a case brings all it needs in its parameter.
class CliMarkdown : public testing::TestWithParam<MarkdownCase> {};

TEST_P(CliMarkdown, Converts) {
    REQUIRE_TOOL();
    const MarkdownCase &c = GetParam();
    Docx docx;
    docx.body = c.body;
    // The part is replaced only when the case gives some content, so most cases run without styles
    // or numbering of their own.
    if (!c.styles.empty()) docx.styles = Styles(c.styles);
    if (!c.numbering.empty()) docx.numbering = Numbering(c.numbering);
    EXPECT_EQ(Markdown(docx), c.expected);
}

// Some results need a word. Outline(7) is the eighth level, but Markdown ends at six, so six signs
// are written. Lettered items get numbers, as Markdown has no letters. Items at ilvl 5 and then 7
// give depths 0 and 1, since an item opens at most one level below the last. After a break inside
// "3. item" the text is indented by three columns, the marker's width, to stay in the item.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliMarkdown,
    testing::Values(
        MarkdownCase{"HeadingFromTheParagraphOutlineLevel", P(R("Intro"), Outline(1)) + P(R("Text")), "", "",
                     "## Intro\n\nText\n"},
        MarkdownCase{"HeadingFromTheStyleThroughBasedOn",
                     P(R("Chapter"), Style("Child")) + P(R("Deep"), Outline(7)),
                     StyleDef("Parent", "<w:pPr>" + Outline(2) + "</w:pPr>") +
                         StyleDef("Child", "<w:basedOn w:val=\"Parent\"/>"),
                     "", "### Chapter\n\n###### Deep\n"},
        MarkdownCase{"ParagraphBodyLevelBeatsTheStyleAndLoopsEnd",
                     P(R("Plain"), Style("H") + Outline(9)) + P(R("Looped"), Style("X")),
                     StyleDef("H", "<w:pPr>" + Outline(0) + "</w:pPr>") +
                         StyleDef("X", "<w:basedOn w:val=\"Y\"/>") + StyleDef("Y", "<w:basedOn w:val=\"X\"/>"),
                     "", "Plain\n\nLooped\n"},
        MarkdownCase{"BulletAndOrderedListsNestByLevel",
                     P(R("a"), NumPr(1, 0)) + P(R("b"), NumPr(1, 1)) + P(R("c"), NumPr(1, 0)) + P(R("between")) +
                         P(R("x"), NumPr(2, 0)) + P(R("x1"), NumPr(2, 1)) + P(R("x2"), NumPr(2, 1)) +
                         P(R("y"), NumPr(2, 0)) + P(R("y1"), NumPr(2, 1)),
                     "", kLists,
                     "- a\n  - b\n- c\n\nbetween\n\n3. x\n   1. x1\n   2. x2\n4. y\n   1. y1\n"},
        MarkdownCase{"NumberingGoesOnAcrossOtherBlocks",
                     P(R("one"), NumPr(2, 0)) + P(R("text")) + P(R("two"), NumPr(2, 0)), "", kLists,
                     "3. one\n\ntext\n\n4. two\n"},
        MarkdownCase{"ListFromTheStyleAndNoListForNumIdZeroOrFormatNone",
                     P(R("styled"), Style("Bullet")) + P(R("removed"), NumPr(0, 0)) + P(R("unmarked"), NumPr(3, 0)) +
                         P(R("unknown"), NumPr(9, 0)),
                     StyleDef("Bullet", "<w:pPr>" + NumPr(1, 0) + "</w:pPr>"), kLists,
                     "- styled\n\nremoved\n\nunmarked\n\nunknown\n"},
        MarkdownCase{"ALevelOpensAtMostOneDeeper", P(R("deep"), NumPr(1, 5)) + P(R("next"), NumPr(1, 7)), "", kLists,
                     "- deep\n  - next\n"},
        MarkdownCase{"BreaksAndTabsAreKept",
                     P(R("a") + "<w:r><w:tab/><w:t>b</w:t></w:r><w:r><w:br/></w:r>" + R("c")) +
                         P(R("item") + "<w:r><w:br/></w:r>" + R("- more"), NumPr(2, 0)) +
                         P("<w:r><w:br/></w:r>" + R("after a leading break")),
                     "", kLists, "a\tb\\\nc\n\n3. item\\\n   \\- more\n\nafter a leading break\n"},
        MarkdownCase{"TablesArePipeTables",
                     "<w:tbl><w:tr><w:tc>" + P(R("h1")) + "</w:tc><w:tc>" + P(R("h2")) + "</w:tc></w:tr>" +
                         "<w:tr><w:tc>" + P(R("a|b")) + "</w:tc><w:tc>" + P(R("x") + "<w:r><w:br/></w:r>" + R("y")) +
                         P(R("z")) + "</w:tc></w:tr><w:tr><w:tc>" + P(R("only")) + "</w:tc></w:tr></w:tbl>",
                     "", "", "| h1 | h2 |\n| --- | --- |\n| a\\|b | x<br>y<br>z |\n| only |\n"},
        MarkdownCase{"SectionBreaksShowNothing",
                     P(R("first"), SectPr(11906, 16838)) + P(R("second"), SectPr(16838, 11906)) +
                         SectPr(16838, 11906),
                     "", "", "first\n\nsecond\n"},
        MarkdownCase{"EmptyBodyGivesAnEmptyFile", "", "", "", ""},
        MarkdownCase{"EmptyParagraphsAndOtherBlocksLeaveNothing",
                     P("") + P(R("  ") + "<w:r><w:tab/></w:r>") + "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + P(R("text")) +
                         "<w:sdt><w:sdtContent>" + P(R("in a content control")) + "</w:sdtContent></w:sdt>",
                     "", "", "text\n"}),
    [](const testing::TestParamInfo<MarkdownCase> &info) { return std::string(info.param.name); });

// ---- Markdown read back by cmark-gfm ------------------------------------------

// A run of an anchor link (no relationship): its text stands in the paragraph
// with the emphasis of its character style, as every run will once runs
// carry their own properties.
std::string StyledRun(const std::string &style, const std::string &text) {
    return "<w:hyperlink w:anchor=\"a\"><w:r><w:rPr><w:rStyle w:val=\"" + style +
           "\"/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:hyperlink>";
}
// Separate id and name, because styles such as "Strong" or "HTML Code" are recognised by name
// while runs refer to them by id. In these cases the ids are short and say nothing, so a match by
// id would not pass.
std::string CharStyle(const std::string &id, const std::string &name, const std::string &inner = "") {
    return "<w:style w:type=\"character\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name + "\"/>" + inner +
           "</w:style>";
}
// The paragraph counterpart of CharStyle, for the quote and code styles that count by name and not
// by id.
std::string NamedStyle(const std::string &id, const std::string &name, const std::string &inner = "") {
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name + "\"/>" + inner +
           "</w:style>";
}
// Goes into the inner XML of a style. The referred style may be defined before or after, and two
// styles may refer to each other; the loop cases check that the search ends.
std::string BasedOn(const std::string &id) { return "<w:basedOn w:val=\"" + id + "\"/>"; }

// Character styles: by name and through basedOn, "B" with its own bold, a loop.
const std::string kCharacterStyles =
    CharStyle("S", "Strong") + CharStyle("E", "Emphasis") + CharStyle("SE", "Bold emphasis", BasedOn("Ebase")) +
    CharStyle("Ebase", "emphasis", BasedOn("S")) + CharStyle("B", "Heavy", "<w:rPr><w:b/></w:rPr>") +
    CharStyle("V", "Verbatim Char") + CharStyle("Vchild", "Mine", BasedOn("H")) + CharStyle("H", "HTML Code") +
    CharStyle("L1", "Loop", BasedOn("L2")) + CharStyle("L2", "Loop too", BasedOn("L1"));

// Compares the structure a Markdown parser sees and not the text, so the tool may choose between
// equivalent spellings without a change to these cases.
struct TreeCase {
    const char *name;
    std::string body;
    std::string styles;     // inner of w:styles
    std::string numbering;  // inner of w:numbering
    std::string tree;       // MarkdownTree of the output
    std::string absent = "";  // a string the Markdown must not hold (none when empty)
};

void PrintTo(const TreeCase &c, std::ostream *os) { *os << c.name; }

class CliMarkdownTree : public testing::TestWithParam<TreeCase> {};

TEST_P(CliMarkdownTree, ReadsBackAsMeant) {
    REQUIRE_TOOL();
    // The tree can be built only with cmark-gfm. Without it the cases are skipped, and just the
    // exact texts of CliMarkdown are checked.
    if (!fixtures::HaveMarkdownParser()) GTEST_SKIP() << "built without cmark-gfm";
    const TreeCase &c = GetParam();
    Docx docx;
    docx.body = c.body;
    if (!c.styles.empty()) docx.styles = Styles(c.styles);
    if (!c.numbering.empty()) docx.numbering = Numbering(c.numbering);
    std::string markdown = Markdown(docx);
    EXPECT_EQ(fixtures::MarkdownTree(markdown), c.tree) << markdown;
    // Catches output that parses as meant but is spelled badly, which the tree can't show: "****"
    // from neighbouring bold runs that were not merged, or "&#32;" where no blank needs
    // protection.
    if (!c.absent.empty()) {
        EXPECT_EQ(markdown.find(c.absent), std::string::npos) << markdown;
    }
}

// Two instances, 7 and 8, of one definition that starts at 3. The item indent of 720 lets a plain
// paragraph indented by 720 count as part of the item. In the list case x is 3, y (instance 8) is
// 4, and z after an unindented paragraph goes on as 5.
const std::string kOrdered = Abstract(4, "<w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/><w:numFmt w:val=\"decimal\"/>"
                                         "<w:pPr><w:ind w:left=\"720\"/></w:pPr></w:lvl>" +
                                             Level(1, "bullet")) +
                             Num(7, 4) + Num(8, 4);

// Several trees contain HTML tags because of CommonMark's delimiter rules: in x**(y)**z the
// opening stars follow a letter and precede punctuation, so they would not open emphasis, and the
// tool has to write <strong>. Where bold a, b overlaps italic b, c, the spans can't nest, so the
// italic is split in two: one part inside the bold and one, as <em>, behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliMarkdownTree,
    testing::Values(
        TreeCase{"EmphasisMergesAcrossRunsWithSpacesOutside",
                 P(R("a") + StyledRun("S", " bold ") + StyledRun("S", "text ") + R("and") +
                   StyledRun("E", " it") + R(".")),
                 kCharacterStyles, "", "p a {b bold text} and {i it}.\n", "****"},
        TreeCase{"StylesThroughBasedOnAndNestedSpans",
                 P(StyledRun("B", "heavy") + R(" ") + StyledRun("S", "a ") + StyledRun("SE", "b") +
                   StyledRun("S", " c") + R(" ") + StyledRun("L1", "looped")),
                 kCharacterStyles, "", "p {b heavy a {i b} c} looped\n"},
        TreeCase{"DelimitersNextToPunctuationInsideAWord",
                 P(R("x") + StyledRun("S", "(y)") + R("z ") + StyledRun("E", "\"q\"") + R(" snake") +
                   StyledRun("E", "_") + R("case")),
                 kCharacterStyles, "", "p x{html <strong>}(y){html </strong>}z {i \"q\"} snake{html <em>}_{html </em>}case\n"},
        TreeCase{"OverlappingSpansStayBalanced",
                 P(StyledRun("S", "a") + StyledRun("SE", "b") + StyledRun("E", "c")),
                 kCharacterStyles, "", "p {b a{i b}}{html <em>}c{html </em>}\n", "****"},
        TreeCase{"CodeCharacterStylesAreCodeSpans",
                 P(R("run ") + StyledRun("V", "x_y *z*") + R(" and ") + StyledRun("Vchild", "a`b") + R(" end")),
                 kCharacterStyles, "", "p run {code x_y *z*} and {code a`b} end\n"},
        TreeCase{"CodeParagraphsMakeOneFencedBlock",
                 P(R("before")) + P(R("int a = 1;"), Style("Src")) + P(R("  x&lt;y &amp;&amp; *p &amp;amp;"), Style("Src")) +
                     P(R("```"), Style("Pre")) + P(R("after")),
                 NamedStyle("Src", "source code") + NamedStyle("Pre", "Mine", BasedOn("Base")) +
                     NamedStyle("Base", "HTML Preformatted"),
                 "",
                 "p before\ncode : int a = 1;\\n  x<y && *p &amp;\\n\ncode : ```\\n\np after\n", "&#32;"},
        TreeCase{"QuoteStylesAreBlockQuotes",
                 P(R("said"), Style("IQ")) + P(R("# twice"), Style("Q")) + P(R("plain")),
                 NamedStyle("IQ", "intense quote") + NamedStyle("Q", "Quote"), "",
                 "quote\n  p said\n  p # twice\np plain\n"},
        TreeCase{"ListsStartNestAndTakeIndentedParagraphs",
                 P(R("x"), NumPr(7, 0)) + P(R("more of x"), "<w:ind w:left=\"720\"/>") + P(R("x1"), NumPr(7, 1)) +
                     P(R("y"), NumPr(8, 0)) + P(R("not indented")) + P(R("z"), NumPr(7, 0)),
                 "", kOrdered,
                 "ol 3\n  li\n    p x\n    p more of x\n    ul\n      li\n        p x1\n  li\n    p y\n"
                 "p not indented\nol 5\n  li\n    p z\n"},
        TreeCase{"OnlySyntaxIsEscaped",
                 P(R("snake_case_word 0.6498 2*3 a * b _x_ *y* [l](m) &lt;b&gt; a &lt; b &amp;amp; &amp; x\\y "
                     "\\* ~~s~~ `c` a|b !")),
                 "", "",
                 "p snake_case_word 0.6498 2*3 a * b _x_ *y* [l](m) <b> a < b &amp; & x\\y \\* ~~s~~ `c` a|b !\n"},
        TreeCase{"LineStartsThatWouldMakeBlocks",
                 P(R("# hash")) + P(R("#hashtag")) + P(R("12. number")) + P(R("3) paren")) + P(R("- dash")) +
                     P(R("-1 degrees")) + P(R("+ plus")) + P(R("===")) + P(R("***")) + P(R("&gt; quote")) +
                     P(R("  two spaces")) + P(R("1999 was a year")) + P(R("~~~ fence")) +
                     P(R("a") + "<w:r><w:br/></w:r>" + R("---")) + P(R("h | i") + "<w:r><w:br/></w:r>" + R("--|--")),
                 "", "",
                 "p # hash\np #hashtag\np 12. number\np 3) paren\np - dash\np -1 degrees\np + plus\np ===\np ***\n"
                 "p > quote\np two spaces\np 1999 was a year\np ~~~ fence\np a{br}---\np h | i{br}--|--\n",
                 "&#32;"},
        TreeCase{"HeadingsKeepHashSigns", P(R("C# and #1 #"), Outline(0)), "", "", "h1 C# and #1 #\n"},
        TreeCase{"SkippedContentLeavesNoDoubleSpace",
                 P(R("a ") + Picture("wp:inline", "r:embed=\"rIdNone\"", "gone") + R(" b")), "", "", "p a b\n",
                 "  "},
        // Cell paragraphs hold runs only (no hyperlinks yet, so no styled runs).
        TreeCase{"CellsEscapePipesAndTabsAreSpaces",
                 "<w:tbl><w:tr><w:tc>" + P(R("h|1")) + "</w:tc><w:tc>" + P(R("a&#9;b") + R(" c")) + "</w:tc></w:tr><w:tr><w:tc>" + P(R("*x*")) + "</w:tc></w:tr></w:tbl>",
                 "", "", "table\n  th | h|1 | a b c\n  tr | *x* | \n"},
        TreeCase{"BreaksInsideEmphasis",
                 P(StyledRun("S", "one") + "<w:r><w:br/></w:r>" + StyledRun("S", "two")), kCharacterStyles, "",
                 "p {b one{br}two}\n"}),
    [](const testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

// What the complete reading's records make, from real packages: emphasis of
// the runs' own properties, notes, merged cells, nested tables, restarts by a
// start override, anchors and bookmarks, pictures in cells.
std::string RunWith(const std::string &rPr, const std::string &text) {
    // A run with direct formatting, in contrast to StyledRun, which works through a character
    // style inside a link. rPr may hold both, to check which one wins.
    return "<w:r><w:rPr>" + rPr + "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
// The content must be whole paragraphs or tables, not bare text. tcPr carries the merge properties
// and is left out when empty.
std::string Cell(const std::string &content, const std::string &tcPr = "") {
    return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + content + "</w:tc>";
}
// Declares the number of columns. The width of 1000 is the same for all, and no case checks it.
std::string Grid(int columns) {
    std::string grid = "<w:tblGrid>";
    for (int i = 0; i < columns; ++i) grid += "<w:gridCol w:w=\"1000\"/>";
    return grid + "</w:tblGrid>";
}
// kind is the singular, "footnote" or "endnote"; the root element's name is made by adding an s.
// The document also needs a relationship to the part, which the caller adds.
std::string NotesPart(const std::string &kind, const std::string &notes) {
    return kXmlDeclaration + "<w:" + kind + "s " + fixtures::WordNamespaces + ">" + notes + "</w:" + kind + "s>";
}
std::string Note(const std::string &kind, int id, const std::string &text) {
    return "<w:" + kind + " w:id=\"" + std::to_string(id) + "\">" + P(R(text)) + "</w:" + kind + ">";
}
// The id has to match that of a Note. It isn't the number a reader sees, which comes from the
// order of the references.
std::string NoteReference(const std::string &kind, int id) {
    return "<w:r><w:" + kind + "Reference w:id=\"" + std::to_string(id) + "\"/></w:r>";
}

TEST(CliCompleteReadingTree, ConstructsReadBackAsMeant) {
    REQUIRE_TOOL();
    if (!fixtures::HaveMarkdownParser()) GTEST_SKIP() << "built without cmark-gfm";
    struct Case {
        const char *name;
        Docx docx;
        std::string tree;
    };
    auto body = [](const std::string &inner) {
        Docx docx;
        docx.body = inner;
        return docx;
    };
    auto styled = [&](const std::string &inner) {
        Docx docx = body(inner);
        docx.styles = Styles(kCharacterStyles);
        return docx;
    };
    // Endnote 4 is referred to first and becomes note 1, and footnote 2 becomes note 2: one count
    // for both kinds. The second reference to endnote 4 repeats the 1 and doesn't make a new note.
    Docx notes = body(P(R("See") + NoteReference("endnote", 4) + R(" and") + NoteReference("footnote", 2) + R(".")) +
                      P(R("Again") + NoteReference("endnote", 4)));
    notes.documentRels = fixtures::Rel("rIdF", "footnotes", "footnotes.xml") +
                         fixtures::Rel("rIdE", "endnotes", "endnotes.xml");
    notes.extra = {{"word/footnotes.xml", NotesPart("footnote", Note("footnote", 2, "Foot."))},
                   {"word/endnotes.xml", NotesPart("endnote", Note("endnote", 4, "End."))}};
    // Instances 1, 2 and 3 share one definition, and instance 2 restarts it at 1. The items read
    // 1, 2, then 1 for "again", and "go on" becomes 2 because it continues the count that instance
    // 2 restarted.
    Docx restart = body(P(R("one"), NumPr(1, 0)) + P(R("two"), NumPr(1, 0)) + P(R("between")) +
                        P(R("again"), NumPr(2, 0)) + P(R("between")) + P(R("go on"), NumPr(3, 0)));
    restart.numbering = Numbering(Abstract(0, Level(0, "decimal")) + Num(1, 0) +
                                  "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                                  "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>" + Num(3, 0));
    // One link leads to a bookmark in the document; the other has both a relationship and an
    // anchor, which are joined into page#part. The bookmark comes out as an <a id> element, so the
    // first link has a target.
    Docx links = body(P("<w:hyperlink w:anchor=\"target\">" + R("to the target") + "</w:hyperlink>" +
                        "<w:hyperlink r:id=\"rIdL\" w:anchor=\"part\">" + R("a page") + "</w:hyperlink>") +
                      P("<w:bookmarkStart w:id=\"0\" w:name=\"target\"/>" + R("Target") +
                        "<w:bookmarkEnd w:id=\"0\"/>"));
    // The last argument marks the target as external, so it is taken as a URL and not as the name
    // of a part in the package.
    links.documentRels = fixtures::Rel("rIdL", "hyperlink", "https://example.com/page", true);
    // The alternative text the user typed is the drawing's, not the picture's own.
    std::string catPicture = Picture("wp:inline", "r:embed=\"rIdP\"", "picture's own");
    // The ten characters replaced are name="p"/>. Only wp:docPr has them, since in pic:cNvPr the
    // description follows the name. So the drawing says "A cat" while the picture keeps its own
    // text, and the two can be told apart.
    catPicture.replace(catPicture.find("name=\"p\"/>"), 10, "name=\"p\" descr=\"A cat\"/>");
    Docx picture = body("<w:tbl>" + Grid(2) + "<w:tr>" + Cell(P(R("h1"))) + Cell(P(R("h2"))) + "</w:tr><w:tr>" +
                        Cell(P(catPicture)) + Cell(P(R("x"))) +
                        "</w:tr></w:tbl>");
    picture.documentRels = fixtures::Rel("rIdP", "image", "media/p.png");
    picture.extra = {{"word/media/p.png", "png"}};
    // Merged cells are checked by position: a cell that spans two columns is followed by an empty
    // one, and the continuation of a vertical merge stays empty, so later cells keep their
    // columns. In the emphasis case a run with w:b set to 0 isn't bold although its character
    // style is "Strong".
    const Case cases[] = {
        {"EmphasisOfTheRunsOwnProperties",
         styled(P(RunWith("<w:b/>", "bold") + R(" and ") + RunWith("<w:i/><w:strike/>", "both") + R(" ") +
                RunWith("<w:rStyle w:val=\"S\"/><w:b w:val=\"0\"/>", "not bold") + R(" x") +
                RunWith("<w:vertAlign w:val=\"superscript\"/>", "2"))),
         "p {b bold} and {i {s both}} not bold x{html <sup>}2{html </sup>}\n"},
        {"NotesNumberedTogetherInOrderOfFirstReference", notes,
         "p See{^1} and{^2}.\np Again{^1}\nfn 1\n  p End.\nfn 2\n  p Foot.\n"},
        {"MergedCellsKeepTheColumns",
         body("<w:tbl>" + Grid(3) + "<w:tr>" + Cell(P(R("a"))) + Cell(P(R("b"))) + Cell(P(R("c"))) + "</w:tr>" +
              "<w:tr>" + Cell(P(R("wide")), "<w:gridSpan w:val=\"2\"/>") +
              Cell(P(R("tall")), "<w:vMerge w:val=\"restart\"/>") + "</w:tr><w:tr>" + Cell(P(R("d"))) +
              Cell(P(R("e"))) + Cell(P(""), "<w:vMerge/>") + "</w:tr></w:tbl>"),
         "table\n  th | a | b | c\n  tr | wide |  | tall\n  tr | d | e | \n"},
        {"AHeaderRowMarkedLaterIsTheHeader",
         body("<w:tbl>" + Grid(1) + "<w:tr>" + Cell(P(R("first"))) + "</w:tr><w:tr><w:trPr><w:tblHeader/></w:trPr>" +
              Cell(P(R("head"))) + "</w:tr></w:tbl>"),
         "table\n  th | head\n  tr | first\n"},
        {"NestedTablesAreHtml",
         body("<w:tbl>" + Grid(1) + "<w:tr>" + Cell(P(R("out")) + "<w:tbl><w:tr>" + Cell(P(R("in"))) +
                                                   "</w:tr></w:tbl>" + P("")) +
              "</w:tr></w:tbl>"),
         "html <table>\\n<thead>\\n<tr>\\n<th><p>out</p>\\n<table>\\n<thead>\\n<tr>\\n<th>in</th>\\n</tr>\\n"
         "</thead>\\n<tbody>\\n</tbody>\\n</table>\\n</th>\\n</tr>\\n</thead>\\n<tbody>\\n</tbody>\\n</table>\\n\n"},
        // Instances of one definition count together; the start override restarts it.
        {"AStartOverrideRestartsTheList", restart,
         "ol 1\n  li\n    p one\n  li\n    p two\np between\nol 1\n  li\n    p again\np between\nol 2\n  li\n"
         "    p go on\n"},
        {"AnchorsAndBookmarks", links,
         "p {a #target to the target}{a https://example.com/page#part a page}\n"
         "p {html <a id=\"target\">}{html </a>}Target\n"},
        {"PicturesInCellsWithTheDrawingsAlternativeText", picture,
         "table\n  th | h1 | h2\n  tr | {img doc/word/media/p.png A cat} | x\n"},
    };
    for (const Case &c : cases) {
        // Uses the complete reading, unlike the other tree cases, because the run properties,
        // notes and merges checked here depend on its records.
        std::string markdown = Markdown(c.docx, "complete");
        // The case's name and the Markdown are added to the message, since one test runs all the
        // cases and a failure would not tell which it was. EXPECT lets the remaining cases run.
        EXPECT_EQ(fixtures::MarkdownTree(markdown), c.tree) << c.name << "\n" << markdown;
    }
}

TEST(CliMarkdownLinks, HyperlinksLinkToTheRelationshipTarget) {
    REQUIRE_TOOL();
    Docx docx;
    // The blank and the parentheses would end or upset a Markdown link target, so the output has
    // them as %20, %28 and %29.
    docx.documentRels = Rel("rIdL", "hyperlink", "https://example.com/a b(1)", true) +
                        Rel("rIdE", "hyperlink", "https://example.com/empty", true);
    // Four situations: "!" right before a link needs a backslash, or "![" would begin a picture;
    // an anchor without a relationship leaves its text in this reading; an unknown relationship id
    // does too; and a link without text shows its URL.
    docx.body = P(R("Wow!") + "<w:hyperlink r:id=\"rIdL\">" + R("the [site]") + "</w:hyperlink>") +
                P("<w:hyperlink w:anchor=\"top\">" + R("to the top") + "</w:hyperlink>" +
                  "<w:hyperlink r:id=\"rIdMissing\">" + R(" unknown") + "</w:hyperlink>") +
                P("<w:hyperlink r:id=\"rIdE\"></w:hyperlink>");
    EXPECT_EQ(Markdown(docx),
              "Wow\\![the \\[site\\]](https://example.com/a%20b%281%29)\n\nto the top unknown\n\n"
              "[https://example.com/empty](https://example.com/empty)\n");
}

TEST(CliMarkdownLinks, PicturesLinkToTheirExtractedFiles) {
    REQUIRE_TOOL();
    Docx docx;
    // Targets are resolved against the folder of the main part, so media/a.png is
    // word/media/a.png; a leading slash counts from the package root. "../outside.png" resolves to
    // an entry that is in the package, and the picture is still left out.
    docx.documentRels = Rel("rIdA", "image", "media/a.png") + Rel("rIdB", "image", "/word/media/b.png") +
                        Rel("rIdMissing", "image", "media/missing.png") + Rel("rIdOut", "image", "../outside.png") +
                        Rel("rIdNotImage", "hyperlink", "media/a.png");
    docx.extra = {{"word/media/a.png", "AAAA"}, {"word/media/b.png", "BBBB"}, {"outside.png", "OOOO"}};
    // The first paragraph has the two pictures that work. The second has the ones to leave out: a
    // target without an entry, one outside word/, a relationship of another type and a linked
    // picture. Its plain text shows that the paragraph itself stays.
    docx.body = P(Picture("wp:inline", "r:embed=\"rIdA\"", "An [inline] one") + R(" and ") +
                  Picture("wp:anchor", "r:embed=\"rIdB\"", "")) +
                P(Picture("wp:inline", "r:embed=\"rIdMissing\"", "gone") +
                  Picture("wp:inline", "r:embed=\"rIdOut\"", "out") +
                  Picture("wp:inline", "r:embed=\"rIdNotImage\"", "no") +
                  Picture("wp:inline", "r:link=\"rIdA\"", "linked") + R("left out"));
    TempDir dir;
    docx.Write(dir / "doc.docx");
    ToolRun run = RunTool({"markdown", "-q", "doc.docx", "-o", "out"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The links are relative to the Markdown file, so the output folder can be moved as a whole.
    // The picture without a description gets an empty alternative text.
    EXPECT_EQ(ReadFile(dir / "out/doc.md"),
              "![An \\[inline\\] one](doc/word/media/a.png) and ![](doc/word/media/b.png)\n\nleft out\n");
    EXPECT_EQ(ReadFile(dir / "out/doc/word/media/a.png"), "AAAA");
    EXPECT_FALSE(fixtures::FileExists(dir / "outside.png"));

    // The folders made for a picture that could not be copied do not stay.
    Docx missing;
    missing.documentRels = Rel("rIdMissing", "image", "media/missing.png");
    missing.body = P(Picture("wp:inline", "r:embed=\"rIdMissing\"", "gone") + R("text"));
    missing.Write(dir / "missing.docx");
    run = RunTool({"markdown", "-q", "missing.docx", "-o", "out2"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesUnder(dir / "out2"), std::vector<std::string>{"missing.md"});
    EXPECT_EQ(ReadFile(dir / "out2/missing.md"), "text\n");
}

TEST(CliText, ParagraphsAreLinesAndRowsAreTabSeparated) {
    REQUIRE_TOOL();
    Docx docx;
    docx.documentRels = Rel("rIdL", "hyperlink", "https://example.com", true);
    // Covers the blanks that have a meaning in text output: an empty paragraph is an empty line, a
    // break starts a new line, and tabs separate cells. A tab inside a cell and the border between
    // two of its paragraphs become spaces, so y, 1 and z stay one column.
    docx.body = P(R("a") + "<w:r><w:tab/><w:t>b</w:t></w:r><w:r><w:br/></w:r>" + R("c")) + P("") +
                P(R("see ") + "<w:hyperlink r:id=\"rIdL\">" + R("here") + "</w:hyperlink>") +
                "<w:tbl><w:tr><w:tc>" + P(R("x")) + "</w:tc><w:tc>" + P(R("y&#9;1")) + P(R("z")) +
                "</w:tc></w:tr><w:tr><w:tc>" + P(R("*")) + "</w:tc></w:tr></w:tbl>";
    TempDir dir;
    docx.Write(dir / "doc.docx");
    ToolRun run = RunTool({"text", dir / "doc.docx"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a\tb\nc\n\nsee here\nx\ty 1 z\n*\n");
}

// The writers read a run's order as the chosen reading records it: the
// complete reading (the tool's default) splits the run at its tab, the exact
// one records one run whose tab is taken to come first.
TEST(CliText, TheRunOrderFollowsTheChosenReading) {
    REQUIRE_TOOL();
    Docx docx;
    docx.body = P("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>");
    TempDir dir;
    docx.Write(dir / "doc.docx");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The first case names no reading and so depends on the tool's default. It has to agree with
    // the explicit complete one.
    const Case cases[] = {
        {{"text", dir / "doc.docx"}, "a\tb\n"},
        {{"text", "--reading", "complete", dir / "doc.docx"}, "a\tb\n"},
        {{"text", "--reading", "exact", dir / "doc.docx"}, "\tab\n"},
    };
    for (const Case &c : cases) {
        // Calls the tool as given, because RunTool would add the exact reading to the first case
        // and hide the default.
        ToolRun run = RunToolAsGiven(c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[1];
    }
}

// A table of one wide row and many one-cell rows: padded to the widest row,
// 20,000 cells and 20,000 rows would make 400 million cells.
TEST(CliTables, WideRowsAndManyShortRowsGiveOutputLinearInTheInput) {
    REQUIRE_TOOL();
    auto cell = [](const std::string &text) { return "<w:tc>" + P(R(text)) + "</w:tc>"; };
    // The first row sets the width, and the short rows have one cell each.
    auto table = [&](int width, int shortRows) {
        std::string xml = "<w:tbl><w:tr>";
        for (int i = 0; i < width; ++i) xml += cell("h");
        xml += "</w:tr>";
        for (int i = 0; i < shortRows; ++i) xml += "<w:tr>" + cell("c") + "</w:tr>";
        return xml + "</w:tbl>";
    };
    TempDir dir;
    struct Case {
        int width;
        std::string expectedStart;
        std::string shortRows;  // how the one-cell rows read
    };
    // At the column limit a pipe table whose body rows are not padded; beyond
    // it, one paragraph per cell.
    for (const Case &c : {Case{1000, "| h | h |", "\n| c |\n| c |\n"}, Case{20000, "h\n\nh\n\n", "\n\nc\n\nc\n\n"}}) {
        // Names the width in a failure message, since both widths run through the same checks.
        SCOPED_TRACE(c.width);
        Docx docx;
        docx.body = table(c.width, 20000) + P(R("after"));
        docx.Write(dir / "wide.docx");
        ToolRun run = RunTool({"markdown", "-q", dir / "wide.docx", "-o", dir / "out"});
        ASSERT_EQ(run.status, 0) << run.err;
        // At width 1000 the text has two head lines of about 4,000 and 6,000 bytes and 20,000 rows
        // of 6 bytes: 130,000 in all, under the limit of 168,000. At width 20,000 it has 40,000
        // paragraphs of 3 bytes, 120,000 against 320,000. Padding the rows would go far beyond
        // both limits.
        std::string markdown = ReadFile(dir / "out/wide.md");
        EXPECT_EQ(markdown.rfind(c.expectedStart, 0), 0u) << markdown.substr(0, 40);
        // Some 40 bytes of XML per cell; a few bytes of output per cell.
        EXPECT_LT(markdown.size(), 8u * (c.width + 20000)) << markdown.size();
        EXPECT_NE(markdown.find(c.shortRows), std::string::npos);
        // The eight characters cover the blank line as well, which shows that the table has ended
        // before the next paragraph.
        EXPECT_EQ(markdown.substr(markdown.size() - 8), "\n\nafter\n");

        ToolRun text = RunTool({"text", dir / "wide.docx"});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out.size(), 2u * c.width + 2u * 20000 + 6);  // h\t...h\n, then c\n per row, then after\n
    }
}

// Tables nested as deep as a part holds (3,300 levels of w:tbl, w:tr and w:tc
// within the reader's 10,000 open elements), in the body and in a footnote,
// two documents at once on worker threads: each writer ends its recursion at
// 32 tables, so no thread's stack overflows (1 MB or 2 MB on Windows) and the
// output is that of a shallow table.
TEST(CliTables, TablesNestedAsDeepAsAPartHoldsConvertOnWorkerThreads) {
    REQUIRE_TOOL();
    auto nested = [](const std::string &text) {
        std::string open, close;
        // The closing tags of one level are the mirror image of its opening tags, so both strings
        // can simply be appended to. 3,300 levels of three elements make 9,900, and the few
        // elements around and inside them keep the depth below 10,000.
        for (int i = 0; i < 3300; ++i) open += "<w:tbl><w:tr><w:tc>", close += "</w:tc></w:tr></w:tbl>";
        return open + P(R(text)) + close;
    };
    Docx docx;
    docx.body = P(R("see") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") + nested("deepest");
    docx.documentRels = Rel("rIdF", "footnotes", "footnotes.xml");
    docx.extra.push_back({"word/footnotes.xml", kXmlDeclaration + "<w:footnotes " + fixtures::WordNamespaces +
                                                    "><w:footnote w:id=\"1\">" + P(R("note")) +
                                                    nested("note deepest") + "</w:footnote></w:footnotes>"});
    TempDir dir;
    docx.Write(dir / "a.docx");
    docx.Write(dir / "b.docx");

    // Shared by the three commands. The complete reading is named because the footnote is to be
    // read as well, and -j 2 puts the two documents on two threads.
    const std::vector<std::string> both = {"--reading", "complete", "-q", "-j", "2", dir / "a.docx", dir / "b.docx"};
    // Puts the command first, then the shared arguments, then the extra ones, which here follow
    // the document names.
    auto run = [&](const char *command, std::vector<std::string> more) {
        std::vector<std::string> args = {command};
        args.insert(args.end(), both.begin(), both.end());
        args.insert(args.end(), more.begin(), more.end());
        return RunTool(args);
    };
    ToolRun text = run("text", {});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string oneText = "see[1]\ndeepest\n\n[1] note\nnote deepest\n";
    // Both documents are the same, and their outputs follow each other whole, not interleaved,
    // although two threads made them.
    EXPECT_EQ(text.out, oneText + oneText);

    ToolRun markdown = run("markdown", {"-o", dir / "md"});
    ASSERT_EQ(markdown.status, 0) << markdown.err;
    for (const char *name : {"md/a.md", "md/b.md"}) {
        std::string md = ReadFile(dir / name);
        size_t tables = 0;
        // Steps on by one character after each hit. As "<table>" can't overlap itself, each
        // occurrence is counted once.
        for (size_t at = md.find("<table>"); at != std::string::npos; at = md.find("<table>", at + 1)) ++tables;
        // 32 levels for the body's table and 32 for the one in the note, 64 in all, out of the
        // 6,600 in the document.
        EXPECT_EQ(tables, 2u * 32) << name;
        // The innermost text is still there, so the levels beyond the limit lose their table
        // markup but not their content.
        EXPECT_NE(md.find("<p>deepest</p>"), std::string::npos) << name;
        EXPECT_NE(md.find("<p>note deepest</p>"), std::string::npos) << name;
        EXPECT_LT(md.size(), 16000u) << name;
    }

    ToolRun dump = run("dump", {"-o", dir / "dump"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char *name : {"dump/a.jsonl", "dump/b.jsonl"}) {
        std::string lines = ReadFile(dir / name);
        EXPECT_LT(lines.size(), 200000u) << name;
        size_t truncated = 0;
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) {
            EXPECT_TRUE(Json::accept(line)) << line.substr(0, 80);
            // Counts lines, not markers, so a line with several truncated places still counts as
            // one.
            if (line.find("{\"truncated\":true}") != std::string::npos) ++truncated;
        }
        EXPECT_EQ(truncated, 2u) << name;  // the body's table block and the footnotes
    }
}

// ---- several documents, failures and exit statuses ---------------------------

struct BadCase {
    // Part of the test's name, so letters and digits only.
    const char *name;
    std::vector<fixtures::Entry> entries;  // empty with raw set: a plain file
    std::string raw;
    // The exit status is the same for the three commands, as the failure happens while the package
    // is read.
    int status;
    const char *words;  // part of the tool's message
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class CliFailures : public testing::TestWithParam<BadCase> {};

TEST_P(CliFailures, OneLineAndTheDocumentedStatus) {
    REQUIRE_TOOL();
    const BadCase &c = GetParam();
    TempDir dir;
    std::string path = dir / "bad.docx";
    // Without entries the raw bytes are written as they are. That gives files which are no ZIP
    // archive, an empty one included.
    if (c.entries.empty()) {
        FILE *file = fopen(path.c_str(), "wb");
        fwrite(c.raw.data(), 1, c.raw.size(), file);
        fclose(file);
    } else {
        fixtures::WriteZip(path, c.entries);
    }
    for (const char *command : {"markdown", "text", "dump"}) {
        SCOPED_TRACE(command);
        ToolRun run = RunTool({command, path, "-o", dir / "out"});
        // The text command takes no -o, which UsageErrorsHelpAndVersion expects to be refused, so
        // for it the first result is replaced by a run without the option.
        if (std::string(command) == "text") run = RunTool({command, path});
        EXPECT_EQ(run.status, c.status);
        EXPECT_FALSE(run.crashed);
        std::vector<std::string> messages = ToolMessages(run.err);
        // ASSERT, because the lines below read messages[0]. The message has to begin with the path
        // as it was given, so that a user can tell which document failed.
        ASSERT_EQ(messages.size(), 1u) << run.err;
        EXPECT_EQ(messages[0].rfind("word2: " + path + ": ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.words), std::string::npos) << messages[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FilesUnder(dir / "out"), std::vector<std::string>{});  // no output, no picture folder
    }
}

// A valid default package with one entry taken out. A name that doesn't occur leaves the package
// whole.
std::vector<fixtures::Entry> WithoutEntry(const char *name) {
    std::vector<fixtures::Entry> entries = Docx().Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const fixtures::Entry &e) { return e.name == name; }),
                  entries.end());
    return entries;
}

// Replaces an entry or adds a new one. The old one is removed first, so the archive doesn't hold
// two entries of the same name; the new one goes to the end.
std::vector<fixtures::Entry> WithEntry(const char *name, const std::string &data) {
    std::vector<fixtures::Entry> entries = WithoutEntry(name);
    entries.push_back({name, data});
    return entries;
}

// The statuses told apart here: 14 for a file that can't be opened as a package, 12 for malformed
// XML, 13 for a required part that isn't there, and 17 for a package whose relationships name no
// main part. The last one keeps _rels/.rels but empties it, which is a different failure from
// removing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailures,
    testing::Values(
        BadCase{"NotAZipPackage", {}, "plain text, not a package", 14, "not a ZIP package"},
        BadCase{"EmptyFile", {}, "", 14, "not a ZIP package"},
        BadCase{"MalformedMainPart", WithEntry("word/document.xml", "<w:document><w:body>"), "", 12, "malformed XML"},
        BadCase{"NoPackageRelationships", WithoutEntry("_rels/.rels"), "", 13, "missing"},
        BadCase{"NoMainPart", WithEntry("_rels/.rels", fixtures::Relationships("")), "", 17, "no main document part"}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

TEST(CliFailures, MissingFileAndFolderAreNamed) {
    REQUIRE_TOOL();
    TempDir dir;
    ToolRun missing = RunTool({"text", dir / "nothing.docx"});
    EXPECT_EQ(missing.status, 14);
    // The end of the message is the system's own text for the error, after the path and "cannot
    // open".
    EXPECT_EQ(ToolMessages(missing.err),
              std::vector<std::string>{"word2: " + (dir / "nothing.docx") + ": cannot open: No such file or directory"});
    // A folder counts as a file that can't be opened and shares its status, but the message gives
    // the reason.
    ToolRun folder = RunTool({"text", dir.path()});
    EXPECT_EQ(folder.status, 14);
    EXPECT_NE(folder.err.find("it is a folder"), std::string::npos);
}

TEST(CliFailures, UsageErrorsHelpAndVersion) {
    REQUIRE_TOOL();
    // No command, an unknown command, no document, a thread count of 0, an unknown option, and an
    // option the command doesn't take. RunTool adds a reading to those with a known command, which
    // doesn't change the outcome.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"convert", "a.docx"}, {"markdown"}, {"text", "-j", "0", "a.docx"}, {"text", "--nope", "a.docx"},
             {"text", "-o", "out", "a.docx"}}) {
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    // The expected text holds the version, so it has to be raised together with the tool's.
    EXPECT_EQ(version.out, "word2 1.4.0\n");
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--help"}, {"markdown", "--help"}}) {
        ToolRun help = RunTool(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
    }
}

TEST(CliParallel, ABadDocumentAmongGoodOnesIsReportedAndTheOthersConvert) {
    REQUIRE_TOOL();
    TempDir dir;
    // The documents are appended to this list in the loop, so the option and its folder stand
    // before them.
    std::vector<std::string> args = {"markdown", "-j", "3", "-o", dir / "out"};
    for (int i = 0; i < 6; ++i) {
        std::string name = dir / ("doc" + std::to_string(i) + ".docx");
        if (i == 2)
            fixtures::WriteZip(name, WithEntry("word/document.xml", "<w:document>"));
        else if (i == 4)
            fixtures::WriteZip(name, WithoutEntry("_rels/.rels"));
        else {
            Docx docx;
            docx.body = P(R("document " + std::to_string(i)));
            docx.Write(name);
        }
        args.push_back(name);
    }
    ToolRun run = RunTool(args);
    // Documents 2 and 4 fail with 12 and 13. The status comes from the order of the arguments and
    // not from which thread failed first, so it is the same on each run.
    EXPECT_EQ(run.status, 12);  // the first failing document on the command line
    std::vector<std::string> messages = ToolMessages(run.err);
    // The two messages may be printed in either order by the worker threads. Sorting puts doc2
    // before doc4.
    std::sort(messages.begin(), messages.end());
    ASSERT_EQ(messages.size(), 2u) << run.err;
    EXPECT_EQ(messages[0].rfind("word2: " + (dir / "doc2.docx") + ": malformed XML", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("word2: " + (dir / "doc4.docx") + ": a required part", 0), 0u) << messages[1];
    // The failing documents leave no file, not even an empty one, and don't keep the others from
    // being written.
    EXPECT_EQ(FilesUnder(dir / "out"), (std::vector<std::string>{"doc0.md", "doc1.md", "doc3.md", "doc5.md"}));
    EXPECT_EQ(ReadFile(dir / "out/doc5.md"), "document 5\n");
}

TEST(CliParallel, StandardOutputKeepsTheCommandLineOrder) {
    REQUIRE_TOOL();
    TempDir dir;
    std::vector<std::string> args = {"text", "-j", "4"};
    // Built along with the documents in the order of the arguments. Document 0 has 2,400
    // paragraphs and document 11 has 200, so later ones tend to finish first and their text has to
    // be held back.
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        Docx docx;
        // Sizes vary so that the documents do not finish in order.
        for (int j = 0; j < (12 - i) * 200; ++j) docx.body += P(R("d" + std::to_string(i)));
        docx.Write(dir / ("d" + std::to_string(i) + ".docx"));
        args.push_back(dir / ("d" + std::to_string(i) + ".docx"));
        for (int j = 0; j < (12 - i) * 200; ++j) expected += "d" + std::to_string(i) + "\n";
    }
    ToolRun run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // Compared as a condition, so a failure doesn't print both texts of 15,600 lines.
    EXPECT_TRUE(run.out == expected);
}

TEST(CliParallel, DocumentsThatWouldShareAnOutputAreRefused) {
    REQUIRE_TOOL();
    TempDir dir;
    // Two folders with a file of the same name: both would become report.md in the one output
    // folder.
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    Docx first, second;
    first.body = P(R("from a"));
    second.body = P(R("from b"));
    first.Write(dir / "a/report.docx");
    second.Write(dir / "b/report.docx");
    ToolRun run = RunTool({"markdown", dir / "a/report.docx", dir / "b/report.docx", "-o", dir / "out"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> messages = ToolMessages(run.err);
    ASSERT_EQ(messages.size(), 1u) << run.err;
    // The later document on the command line is refused and the earlier one keeps the name; the
    // output below holds its text. The refusal gives status 1, which is not among the statuses for
    // unreadable packages.
    EXPECT_EQ(messages[0].rfind("word2: " + (dir / "b/report.docx") + ": would write", 0), 0u) << messages[0];
    EXPECT_EQ(ReadFile(dir / "out/report.md"), "from a\n");

    // A file name without a stem gives no output name; ".." is named as the library names its folder.
    first.Write(dir / ".docx");
    // This name is two dots and the extension, so its stem is "..", which can't be used as a file
    // name. It is written as "__", while ".docx" has no stem and is refused.
    first.Write(dir / "...docx");
    ToolRun unnamed = RunTool({"markdown", dir / ".docx", dir / "...docx", "-o", dir / "names"});
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_EQ(ToolMessages(unnamed.err),
              std::vector<std::string>{"word2: " + (dir / ".docx") + ": its file name gives no output name"});
    EXPECT_EQ(FilesUnder(dir / "names"), std::vector<std::string>{"__.md"});
}

TEST(CliParallel, ProgressLinesOnRequestWhenNotATerminal) {
    REQUIRE_TOOL();
    ToolRun run = RunTool({"text", "--progress", SamplePath()});
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> lines = ToolMessages(run.err);
    // One line per step. The extra progress calls of the body pass, which announce no step, print
    // nothing.
    ASSERT_EQ(lines.size(), 9u) << run.err;
    EXPECT_EQ(lines[0], "word2: " + SamplePath() + ": step 1/9, reading the package relationships");
    EXPECT_EQ(lines[8], "word2: " + SamplePath() + ": step 9/9, done");
    // --quiet wins when both options are given.
    EXPECT_EQ(RunTool({"text", "--progress", "--quiet", SamplePath()}).err, "");
}

TEST(CliParallel, LiveProgressOnATerminalIsClearedAtTheEnd) {
    REQUIRE_TOOL();
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: the tool's standard error on a pseudo-terminal (openpty)";
#else
    TempDir dir;
    int master = -1, slave = -1;
    // Wide enough that the status line is never cut, wherever the checkout lies.
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 1000;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard output goes to a file, so that the terminal receives just the progress display.
        // The tool sees a terminal on standard error and uses the live form without being asked
        // to.
        dup2(out, 1), dup2(slave, 2);
        ExecTool({"text", "--reading", "complete", SamplePath()}, "");
    }
    // The parent has to give up its copy, or the terminal would stay open after the tool has
    // exited and the read below would wait for ever.
    close(slave);
    std::string terminal;
    char buffer[4096];
    // The display is read before waitpid: a terminal's buffer is small, and a tool blocked on it
    // would not exit.
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the tool has exited
        terminal.append(buffer, n);
    }
    close(master);
    int wait = 0;
    waitpid(pid, &wait, 0);
    bool crashed = false;
    EXPECT_EQ(StatusOf(wait, &crashed), 0);
    EXPECT_NE(terminal.find("step 7/9, reading the body"), std::string::npos) << terminal;
    // Carriage return, then the sequence that erases to the end of the line. It has to be the last
    // thing written, so that the shell's prompt starts on an empty line.
    const std::string clear = "\r\033[K";
    ASSERT_GE(terminal.size(), clear.size());
    EXPECT_EQ(terminal.substr(terminal.size() - clear.size()), clear);  // nothing of the status line stays
    EXPECT_EQ(ReadFile(dir / "out"), Expected("sample.txt"));
#endif
}

// ---- JSON on hostile strings -------------------------------------------------

TEST(CliDump, ValidJsonWhateverTheBytes) {
    REQUIRE_TOOL();
    TempDir dir;
    Docx docx;
    // Control characters through character references, quotes, backslashes,
    // DEL, a C1 control, the line and paragraph separators.
    docx.body = P(R("tab&#9;lf&#10;cr&#13;quote\"back\\slash\x7f\xc2\x85\xe2\x80\xa8\xe2\x80\xa9" "end"),
                  "<w:pStyle w:val=\"&#9;&quot;\\&#10;\"/>");
#if defined(_WIN32)
    // Windows file names are UTF-16: one that is not UTF-8 cannot be made there.
    std::string name = dir / "bad\xc3\xbe name.docx";
    const std::string replaced = name;
#else
    std::string name = dir / "bad\xff\xfe name.docx";  // not UTF-8
    // Each of the two invalid bytes is replaced by one U+FFFD, EF BF BD in UTF-8. The file is
    // still opened by its real name; only the JSON shows the replacement.
    const std::string replaced = dir / "bad\xef\xbf\xbd\xef\xbf\xbd name.docx";
#endif
    docx.Write(name);
    ToolRun run = RunTool({"dump", name});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GT(lines.size(), 5u);
    // Makes sure the comparison below was reached, since a dump without a paragraph block would
    // pass the loop unnoticed.
    bool sawText = false;
    for (const std::string &line : lines) {
        Json value;
        ASSERT_NO_THROW(value = Json::parse(line)) << line;  // the parser also rejects invalid UTF-8
        EXPECT_EQ(value["document"], replaced);
        if (value.value("callback", "") == "onBlock" && value["view"]["block"]["kind"] == 1) {
            const Json &paragraph = value["view"]["block"]["content"];
            // The expected text is split before "end" because e is a hexadecimal digit and would
            // be taken into the escape before it.
            EXPECT_EQ(paragraph["items"][0]["payload"]["text"],
                      "tab\tlf\ncr\rquote\"back\\slash\x7f\xc2\x85\xe2\x80\xa8\xe2\x80\xa9" "end");
            // Tab and line feed survive in the attribute because they were written as references;
            // an XML parser turns literal ones into blanks.
            EXPECT_EQ(paragraph["pPr"]["pStyle"], "\t\"\\\n");
            sawText = true;
        }
        // The cast matters where char is signed: bytes of multi-byte characters would be negative
        // and fail the comparison. Control characters have to appear as escapes, while DEL and the
        // bytes above it may stand as they are.
        for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << "raw control character in " << line;
    }
    EXPECT_TRUE(sawText);
}

// ---- cancellation ------------------------------------------------------------

// Starts word2 with standard error on a pipe, reads it until a line holds
// `trigger`, sends SIGINT (on Windows Ctrl-Break to its console process group,
// which the console control handler receives) and waits. Gives the whole
// standard error.
#if defined(_WIN32)
ToolRun InterruptAt(const std::vector<std::string> &args, const std::string &trigger) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    // Only the write end is for the child. The read end stays private to the test.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = Inheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
    // A console of its own, which the test attaches to for the event.
    PROCESS_INFORMATION process = StartTool(args, "", in, out, writeEnd, CREATE_NEW_CONSOLE);
    // The test's copy of the write end has to go, or the read loop would not see the end of the
    // pipe when the tool exits.
    CloseHandle(in), CloseHandle(out), CloseHandle(writeEnd);
    ToolRun run;
    bool sent = false;
    char buffer[4096];
    DWORD n = 0;
    // The leading colons select the Windows call, since the name ReadFile alone also refers to the
    // helper from fixtures.
    while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        run.err.append(buffer, n);
        // Searches all that has been read so far and not just the last piece, because the trigger
        // may be split between two reads.
        if (!sent && run.err.find(trigger) != std::string::npos) {
            // A process can be attached to one console at a time, so the test leaves its own
            // before it joins the tool's.
            FreeConsole();
            sent = AttachConsole(process.dwProcessId) && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            FreeConsole();
        }
    }
    CloseHandle(readEnd);
    if (process.hProcess) Finish(process, &run);
    EXPECT_TRUE(sent) << "the tool never reported " << trigger;
    return run;
}
#else
ToolRun InterruptAt(const std::vector<std::string> &args, const std::string &trigger) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        int in = open("/dev/null", O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        dup2(in, 0), dup2(out, 1), dup2(pipeFds[1], 2);
        ExecTool(args, "");
    }
    // Without this the pipe would keep a writer in the test itself, and the read loop would not
    // end when the tool exits.
    close(pipeFds[1]);
    ToolRun run;
    bool sent = false;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        // A read interrupted by a signal is no end of the stream and is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.err.append(buffer, n);
        // The whole text so far is searched, as the trigger may arrive in two pieces. The flag
        // limits it to one signal, because a second one ends the tool in a different way.
        if (!sent && run.err.find(trigger) != std::string::npos) {
            kill(pid, SIGINT);
            sent = true;
        }
    }
    close(pipeFds[0]);
    int wait = 0;
    waitpid(pid, &wait, 0);
    run.status = StatusOf(wait, &run.crashed);
    EXPECT_TRUE(sent) << "the tool never reported " << trigger;
    return run;
}
#endif

TEST(CliCancel, CtrlCStopsTheDocumentAndLeavesNothingHalfWritten) {
    REQUIRE_TOOL();
    TempDir dir;
    // Large enough that the signal, sent after a progress line has been read, arrives while the
    // body is still being converted.
    LargeDocument().Write(dir / "large.docx");
    Docx small;
    small.body = P(R("small"));
    small.Write(dir / "small.docx");
    // Step 6 is reported just before the image copies and the body pass,
    // which polls before each 5 MiB chunk of the main part.
    ToolRun run = InterruptAt({"markdown", "--progress", "-o", dir / "out", dir / "large.docx", dir / "small.docx"},
                              "large.docx: step 6/9");
    // 130 is 128 + 2, the usual status for SIGINT. As crashed is false, the tool has caught the
    // signal and exited by itself.
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_FALSE(run.crashed);
    std::vector<std::string> messages = ToolMessages(run.err);
    ASSERT_GE(messages.size(), 2u);
    // Only the last two messages are compared, because with --progress the step lines come before
    // them under the same prefix.
    EXPECT_EQ(messages[messages.size() - 2], "word2: " + (dir / "large.docx") + ": cancelled (interrupted)");
    EXPECT_EQ(messages.back(), "word2: interrupted; 1 document was not begun");
    EXPECT_EQ(FilesUnder(dir / "out"), std::vector<std::string>{});  // no temporary file, no image folder
}

TEST(CliCancel, CtrlCStopsEveryDocumentRunningInParallel) {
    REQUIRE_TOOL();
    TempDir dir;
    LargeDocument().Write(dir / "a.docx");
    // The second document is a copy, which saves building and packing the large body twice.
    fs::copy_file(dir / "a.docx", dir / "b.docx");
    // The trigger names no file, so the signal goes out when either document reaches the body
    // pass.
    ToolRun run = InterruptAt({"text", "--progress", "-j", "2", dir / "a.docx", dir / "b.docx"}, "step 7/9");
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_FALSE(run.crashed);
    EXPECT_NE(run.err.find("cancelled (interrupted)"), std::string::npos) << run.err;
}

// ---- FIFOs, signals and the temporary folder --------------------------------

// POSIX only: FIFOs, SIGTERM, SIGSTOP and crash signals sent with kill, and a
// child started by fork; Windows has its Ctrl-C test above.
#if !defined(_WIN32)

// Waits for the tool, killing it after `seconds` so that a hang fails the test
// instead of blocking it; gives the run's status (hung when it had to be killed).
ToolRun WaitAtMost(pid_t pid, int seconds, bool *hung) {
    int wait = 0;
    *hung = true;
    // Polls every 10 ms, a hundred times per second of the limit. With WNOHANG waitpid gives 0
    // while the tool runs and its pid once it has ended.
    for (int i = 0; i < seconds * 100; ++i) {
        if (waitpid(pid, &wait, WNOHANG) == pid) {
            *hung = false;
            break;
        }
        usleep(10000);
    }
    if (*hung) {
        // SIGKILL can't be caught, so the blocking wait after it returns. It also collects the
        // process, which would otherwise stay as a zombie.
        kill(pid, SIGKILL);
        waitpid(pid, &wait, 0);
    }
    // Only status and crashed are filled in. The callers hold the pipes and read the outputs
    // themselves where they need them.
    ToolRun run;
    run.status = StatusOf(wait, &run.crashed);
    return run;
}

// Starts word2 with TMPDIR set, standard output on a pipe that is never read
// (a consumer that stalls) and standard error on a pipe; gives the pid.
pid_t StartStalled(const std::vector<std::string> &args, const std::string &tmpdir, int *stdoutPipe, int *stderrPipe) {
    // The caller receives the read ends and has to close them. On failure -1 is returned and the
    // two output arguments keep their values, so callers check the pid first.
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // Set in the child only, so the test's own temporary folders are not affected. It has to
        // come before ExecTool, as the environment is handed over at execv.
        setenv("TMPDIR", tmpdir.c_str(), 1);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0), dup2(out[1], 1), dup2(err[1], 2);
        // The child drops the read ends. If it kept that of its own output, the pipe would have a
        // reader for as long as the tool runs.
        close(out[0]), close(err[0]);
        ExecTool(args, "");
    }
    // The write ends now belong to the tool alone, so ReadUntil sees the end of the stream when it
    // exits.
    close(out[1]), close(err[1]);
    *stdoutPipe = out[0];
    *stderrPipe = err[0];
    return pid;
}

// Reads standard error until it holds `text` (or ends).
std::string ReadUntil(int fd, const std::string &text) {
    // May hold more than the text searched for, since whole blocks are taken from the pipe; what
    // was read beyond it is not seen by a later call. It blocks while the tool is silent and
    // returns what it has when the stream ends.
    std::string seen;
    char buffer[4096];
    while (seen.find(text) == std::string::npos) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buffer, n);
    }
    return seen;
}

TEST(CliSignals, AFifoIsRefusedAtOnceAsNoRegularFile) {
    REQUIRE_TOOL();
    TempDir dir;
    // Opening a FIFO for reading normally waits until someone opens it for writing, which nobody
    // does here. The tool has to notice the file type without such an open.
    ASSERT_EQ(mkfifo((dir / "doc.docx").c_str(), 0600), 0);
    Docx good;
    good.body = P(R("after the FIFO"));
    good.Write(dir / "good.docx");
    int out = -1, err = -1;
    pid_t pid = StartStalled({"text", dir / "doc.docx", dir / "good.docx"}, dir.path(), &out, &err);
    ASSERT_GT(pid, 0);
    bool hung = false;
    // Waiting before reading works because both outputs are a single short line and fit in the
    // pipes.
    ToolRun run = WaitAtMost(pid, 20, &hung);
    ASSERT_FALSE(hung) << "the tool waited on the FIFO";
    // The byte 1 doesn't occur in the output, so this reads to the end of the stream, which is
    // there since the tool has exited.
    run.err = ReadUntil(err, "\x01");
    run.out = ReadUntil(out, "\x01");
    close(out), close(err);
    // The status is that of the refused FIFO, although the document after it converts as usual.
    EXPECT_EQ(run.status, 14);
    EXPECT_EQ(ToolMessages(run.err), std::vector<std::string>{"word2: " + (dir / "doc.docx") +
                                                              ": cannot open: it is a FIFO, not a regular file"});
    EXPECT_EQ(run.out, "after the FIFO\n");
}

// A large text output into a pipe nobody reads: the tool waits in a write.
// SIGTERM once must end it (a handler that restarts the write would not),
// leaving nothing in the temporary folder.
TEST(CliSignals, OneSigtermEndsAWriteThatAFullPipeHoldsUpAndLeavesNoTemporaryFolder) {
    REQUIRE_TOOL();
    TempDir dir;
    // A folder of its own for TMPDIR, so that what the tool leaves there isn't mixed with the
    // document.
    fs::create_directories(dir / "tmp");
    LargeDocument().Write(dir / "large.docx");
    int out = -1, err = -1;
    pid_t pid = StartStalled({"text", "--progress", dir / "large.docx"}, dir / "tmp", &out, &err);
    ASSERT_GT(pid, 0);
    // The text is about 20 million bytes, far more than a pipe holds, so the tool is certain to
    // get stuck in the write that follows.
    std::string progress = ReadUntil(err, "step 9/9");  // converted: now writing standard output
    ASSERT_NE(progress.find("step 9/9"), std::string::npos) << progress;
    kill(pid, SIGTERM);
    bool hung = false;
    // The output pipe stays open and unread until after the wait. Closing it earlier would make
    // the write fail, and the tool would end for that reason and not because of the signal.
    ToolRun run = WaitAtMost(pid, 20, &hung);
    close(out), close(err);
    EXPECT_FALSE(hung) << "the first SIGTERM did not stop the tool";
    // 128 + 15 as an exit status, with crashed false: the handler let the tool clean up and leave
    // by itself.
    EXPECT_EQ(run.status, 143);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(FilesUnder(dir / "tmp"), std::vector<std::string>{});
}

// The second signal, and the signals that end a process anyway, still take
// the temporary folder with them.
TEST(CliSignals, ASecondSignalOrACrashLeavesNoTemporaryFolder) {
    REQUIRE_TOOL();
    TempDir dir;
    fs::create_directories(dir / "tmp");
    LargeDocument().Write(dir / "large.docx");
    struct Case {
        const char *name;
        std::vector<int> signals;  // sent while the tool is stopped, so that they come together; the later one ends it
    };
    for (const Case &c : {Case{"a second signal", {SIGINT, SIGTERM}}, Case{"SIGSEGV", {SIGSEGV}},
                          Case{"SIGABRT", {SIGABRT}}}) {
        SCOPED_TRACE(c.name);
        int out = -1, err = -1;
        pid_t pid = StartStalled({"text", "--progress", dir / "large.docx"}, dir / "tmp", &out, &err);
        ASSERT_GT(pid, 0);
        // The signals have to arrive during the body pass, when the temporary folder exists and
        // the conversion is still going on.
        std::string progress = ReadUntil(err, "step 7/9");  // the body pass, pictures in the temporary folder
        ASSERT_NE(progress.find("step 7/9"), std::string::npos) << progress;
        // Checks that there is something to remove. Without this the empty folder at the end would
        // prove nothing.
        ASSERT_NE(FilesUnder(dir / "tmp"), std::vector<std::string>{});
        // Signals sent to a stopped process stay pending and are delivered when SIGCONT wakes it,
        // so the second one comes before the tool can finish its reaction to the first.
        kill(pid, SIGSTOP);
        for (int signo : c.signals) kill(pid, signo);
        kill(pid, SIGCONT);
        bool hung = false;
        ToolRun run = WaitAtMost(pid, 20, &hung);
        close(out), close(err);
        EXPECT_FALSE(hung);
        // A sanitizer's own handler may report the crash and exit instead.
        bool bySent = std::find(c.signals.begin(), c.signals.end(), run.status - 128) != c.signals.end();
        // If the tool died of a signal, it has to be one of those sent: SIGTERM gives 143, and 143
        // - 128 is in the list. If it exited by itself, any status but 0 will do.
        EXPECT_TRUE(run.crashed ? bySent : run.status != 0) << run.status;
        EXPECT_EQ(FilesUnder(dir / "tmp"), std::vector<std::string>{});
    }
}

#endif

// ---- picture folders -----------------------------------------------------------

TEST(CliPictureFolders, ADocumentOfTheSameNameGetsItsOwnPicturesAndForeignFoldersAreRefused) {
    REQUIRE_TOOL();
    TempDir dir;
    // Writes a document with one paragraph per picture and the text behind them. The folder of the
    // path is made first, so the same file name can be used in several folders.
    auto document = [&](const std::string &path, const std::string &text,
                        const std::vector<std::pair<std::string, std::string>> &pictures) {
        Docx docx;
        for (size_t i = 0; i < pictures.size(); ++i) {
            // Ids count up from rId10, so each picture has its own relationship and several can
            // stand in one document.
            std::string id = "rId" + std::to_string(i + 10);
            docx.documentRels += Rel(id, "image", "media/" + pictures[i].first);
            docx.extra.push_back({"word/media/" + pictures[i].first, pictures[i].second});
            docx.body += P(Picture("wp:inline", "r:embed=\"" + id + "\"", ""));
        }
        docx.body += P(R(text));
        fs::create_directories(fs::path(path).parent_path());
        docx.Write(path);
    };
    // Both documents are called report and have an image1.png with different content; only the
    // first has only-a.png. The second conversion into the same folder must neither keep the old
    // image1.png nor leave only-a.png behind.
    document(dir / "a/report.docx", "from a", {{"image1.png", "AAAA"}, {"only-a.png", "aaaa"}});
    document(dir / "b/report.docx", "from b", {{"image1.png", "BBBB"}});
    ToolRun first = RunTool({"markdown", "-q", dir / "a/report.docx", "-o", dir / "out"});
    ASSERT_EQ(first.status, 0) << first.err;
    ToolRun second = RunTool({"markdown", "-q", dir / "b/report.docx", "-o", dir / "out"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadFile(dir / "out/report.md"), "![](report/word/media/image1.png)\n\nfrom b\n");
    EXPECT_EQ(ReadFile(dir / "out/report/word/media/image1.png"), "BBBB");  // not a's picture
    // only-a.png is gone: the pictures of the earlier conversion were removed before the new ones
    // were written.
    EXPECT_EQ(FilesUnder(dir / "out/report"),
              (std::vector<std::string>{".word2-pictures", "word/", "word/media/", "word/media/image1.png"}));

    // A file someone else put into the tool's folder stays, and is never removed.
    fixtures::WriteFile(dir / "out/report/notes.txt", "mine");
    // Converting again is accepted although a foreign file lies in the folder, because the folder
    // is marked as the tool's own.
    ASSERT_EQ(RunTool({"markdown", "-q", dir / "a/report.docx", "-o", dir / "out"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out/report/word/media/image1.png"), "AAAA");
    EXPECT_EQ(ReadFile(dir / "out/report/notes.txt"), "mine");

    // A folder the tool did not make, holding files: refused, untouched, unless --force.
    fs::create_directories(dir / "other/report/word/media");
    fixtures::WriteFile(dir / "other/report/word/media/image1.png", "THEIRS");
    ToolRun refused = RunTool({"markdown", "-q", dir / "b/report.docx", "-o", dir / "other"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ToolMessages(refused.err),
              std::vector<std::string>{"word2: " + (dir / "b/report.docx") + ": the picture folder " +
                                       (dir / "other/report/") +
                                       " holds files word2 did not write; use --force to convert into it"});
    // Nothing was added: no report.md, no marker and no replaced picture. The refusal comes before
    // any output is written.
    EXPECT_EQ(FilesUnder(dir / "other"),
              (std::vector<std::string>{"report/", "report/word/", "report/word/media/", "report/word/media/image1.png"}));
    document(dir / "c/report.docx", "from c", {{"image1.png", "CCCC"}, {"image2.png", "2222"}});
    // --force lets the tool write into the folder. The document has two pictures, one whose name
    // is taken and one whose name is free, to show what happens to each.
    ToolRun forced = RunTool({"markdown", "-q", "--force", dir / "c/report.docx", "-o", dir / "other"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFile(dir / "other/report/word/media/image1.png"), "THEIRS");  // kept, as the library keeps it
    EXPECT_EQ(ReadFile(dir / "other/report/word/media/image2.png"), "2222");
    // Only what the tool wrote is its own: converting again removes image2.png alone.
    document(dir / "d/report.docx", "from d", {});
    // This document has no pictures, so whatever the tool wrote earlier has to go. No --force is
    // needed this time, since the forced run has made the folder known to the tool.
    ASSERT_EQ(RunTool({"markdown", "-q", dir / "d/report.docx", "-o", dir / "other"}).status, 0);
    EXPECT_EQ(FilesUnder(dir / "other"), (std::vector<std::string>{"report.md", "report/", "report/word/",
                                                                   "report/word/media/", "report/word/media/image1.png"}));
}

// ---- the corpus --------------------------------------------------------------

std::vector<std::string> CorpusDocuments() {
    std::vector<std::string> documents;
    std::error_code error;
    // A corpus folder that doesn't exist gives an empty list, and the tests that use it are
    // skipped. The error code keeps the query from throwing.
    if (!fs::is_directory(WORD2_CORPUS_DIR, error)) return documents;
    for (auto it = fs::recursive_directory_iterator(WORD2_CORPUS_DIR, error); it != fs::recursive_directory_iterator();
         ++it)
        if (it->is_regular_file() && it->path().extension() == ".docx") documents.push_back(it->path().string());
    // Sorted, so that the arguments, and with them the document that decides the exit status, are
    // the same on each run.
    std::sort(documents.begin(), documents.end());
    return documents;
}

// Success or one of the statuses for a document that can't be read. 1 and 2, for refused outputs
// and wrong usage, are not accepted: in these tests they would mean that the command line was
// built wrongly.
bool DocumentedStatus(int status) { return status == 0 || (status >= 12 && status <= 17); }

TEST(CliCorpus, DumpGivesAResultForEveryDocument) {
    REQUIRE_TOOL();
    std::vector<std::string> documents = CorpusDocuments();
    if (documents.empty()) GTEST_SKIP() << "no corpus at " << WORD2_CORPUS_DIR;
    std::vector<std::string> args = {"dump", "-j", "4"};
    args.insert(args.end(), documents.begin(), documents.end());
    ToolRun run = RunTool(args);
    EXPECT_FALSE(run.crashed) << run.err;
    EXPECT_TRUE(DocumentedStatus(run.status)) << run.status << "\n" << run.err;
    // Keyed by the document's path as it was given on the command line, which the dump repeats on
    // its lines.
    std::map<std::string, int> results;
    for (const std::string &line : Lines(run.out)) {
        Json value;
        ASSERT_NO_THROW(value = Json::parse(line)) << line.substr(0, 200);
        if (value.contains("result")) results[value["document"]] = value["result"];
    }
    for (const std::string &document : documents) {
        bool reported = run.err.find("word2: " + document + ": ") != std::string::npos;
        // Exactly one of the two has to hold: a result line in the dump or a message on standard
        // error. Both together, or neither, fails.
        EXPECT_TRUE(results.count(document) != reported) << document << " needs exactly one outcome";
    }
}

TEST(CliCorpus, MarkdownAndTextConvertEveryDocumentWithoutACrash) {
    REQUIRE_TOOL();
    std::vector<std::string> documents = CorpusDocuments();
    if (documents.empty()) GTEST_SKIP() << "no corpus at " << WORD2_CORPUS_DIR;
    // One run per corpus folder, since file names repeat across folders.
    std::map<std::string, std::vector<std::string>> byFolder;
    for (const std::string &document : documents) byFolder[fs::path(document).parent_path().string()].push_back(document);
    TempDir dir;
    int folder = 0;
    for (const auto &[name, files] : byFolder) {
        // The output folders are numbered, so documents of the same name in different corpus
        // folders don't meet in one output folder.
        std::vector<std::string> args = {"markdown", "-j", "4", "-o", dir / std::to_string(folder++)};
        args.insert(args.end(), files.begin(), files.end());
        ToolRun markdown = RunTool(args);
        EXPECT_FALSE(markdown.crashed) << name << markdown.err;
        EXPECT_TRUE(DocumentedStatus(markdown.status)) << name << "\n" << markdown.err;
        args[0] = "text";
        // Removes -o and its folder, which stand at positions 3 and 4 behind markdown, -j and 4,
        // as the text command doesn't take them. The positions hold because RunTool added the
        // reading to its own copy of the list.
        args.erase(args.begin() + 3, args.begin() + 5);
        ToolRun text = RunTool(args);
        EXPECT_FALSE(text.crashed) << name << text.err;
        EXPECT_TRUE(DocumentedStatus(text.status)) << name << "\n" << text.err;
    }
}

// Arguments arrive as UTF-8 (from the wide command line on Windows) and every
// file is reached through them: the document, the output folder, the picture.
TEST(CliUnicodePaths, DocumentsOutputFoldersAndPicturesOfAnyCharacter) {
    REQUIRE_TOOL();
    // UTF-8 written byte by byte, so it doesn't depend on the encoding of the source file. The
    // last name needs four bytes per character in UTF-8 and two units in UTF-16, which the
    // conversion on Windows has to get right.
    const struct {
        const char *what;
        const char *name;
    } cases[] = {
        {"accents", "R\xC3\xA9sum\xC3\xA9 na\xC3\xAFve"},
        {"CJK", "\xE6\x96\x87\xE6\xA1\xA3"},
        {"beyond the BMP", "\xF0\x9F\x98\x80\xF0\x9D\x84\x9E"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = c.name;
        ASSERT_TRUE(fixtures::MakeFolder(dir / name));
        Docx docx;
        // The picture carries the name too, so the characters also pass through the relationship
        // target and the entry name in the archive.
        docx.documentRels = Rel("rIdA", "image", "media/" + name + ".png");
        docx.extra = {{"word/media/" + name + ".png", "PNG " + name}};
        docx.body = P(R(name) + Picture("wp:inline", "r:embed=\"rIdA\"", "picture"));
        docx.Write(dir / (name + "/" + name + ".docx"));
        // The blank in the folder's name also checks that the argument arrives in one piece; on
        // Windows this goes through Quoted.
        const std::string out = dir / ("out " + name);
        ToolRun run = RunTool({"markdown", "-q", dir / (name + "/" + name + ".docx"), "-o", out}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // Looks for the name anywhere in the Markdown and not for an exact text, so the way the
        // picture's link is encoded isn't fixed here.
        EXPECT_NE(ReadFile(out + "/" + name + ".md").find(name), std::string::npos);
        EXPECT_EQ(ReadFile(out + "/" + name + "/word/media/" + name + ".png"), "PNG " + name);
        ToolRun text = RunTool({"text", "-q", dir / (name + "/" + name + ".docx")}, dir.path());
        ASSERT_EQ(text.status, 0) << text.err;
        // name.size() counts bytes, and so does substr, so the comparison covers the whole name
        // whatever its characters. What follows it, such as the line's end, is left open.
        EXPECT_EQ(text.out.substr(0, name.size()), name);
    }
}

}  // namespace
