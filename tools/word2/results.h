// What a document's outcome means to the person at the terminal: the words
// for each result code of Convert and the exit status the tool gives for it.
#ifndef WORD2_TOOL_RESULTS_H
#define WORD2_TOOL_RESULTS_H

#include <cstdint>
#include <string>

namespace word2tool {

// Exit statuses besides the per-result ones (see ExitStatusForResult).
enum ExitStatus {
    ExitOk = 0,          // every document converted
    ExitOutputError = 1, // an output could not be written, or two documents would share one
    ExitUsage = 2,       // bad command line
};

// The enum name of a result code, e.g. "ResultXmlError"; "host stop value" for others.
const char *ResultName(int32_t result);

// One clause saying what went wrong, e.g. "the main document part is not valid XML".
std::string DescribeResult(int32_t result);

// 10 + result for the library's codes 1..7, 18 for any other non-zero value.
int ExitStatusForResult(int32_t result);

}  // namespace word2tool

#endif
