// Runs the documents of one command line: plans where every output goes,
// converts each document with a service of its own (several at once with
// -j, one worker thread each), keeps or discards each output whole, reports
// every failure on its own line and gives the exit status.
#ifndef WORD2_TOOL_RUNNER_H
#define WORD2_TOOL_RUNNER_H

#include <string>
#include <vector>

#include "document_writer.h"
#include "progress_display.h"

namespace word2tool {

struct RunOptions {
    Command command = Command::Markdown;
    std::vector<std::string> documents;
    std::string outputDir;  // empty: no -o
    unsigned jobs = 1;
    bool force = false;     // convert into picture folders that hold files the tool did not write
    int reading = 1;        // Word2Reading: complete unless --reading exact
    ProgressDisplay::Mode progress = ProgressDisplay::Mode::Off;
};

// The exit status of the whole run (see word2(1), EXIT STATUS).
int RunDocuments(const RunOptions &options);

// The library's output folder name for a document path: the file name
// without its extension and without trailing blanks and tabs.
std::string DocumentStem(const std::string &path);

}  // namespace word2tool

#endif
