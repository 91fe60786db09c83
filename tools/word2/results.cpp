/*
 * Looks each result code up in one table that supplies its name, its message and the test for its
 * exit status, so a code without a row counts as the host's own stop value in all three.
 */
#include "results.h"

#include "ZD_Word2.h"

namespace word2tool {

namespace {

struct ResultText {
    int32_t result;
    const char *name;
    const char *words;
};

// One row per code of enum ConvertResult.
const ResultText kResults[] = {
    {ResultOk, "ResultOk", "converted"},
    {ResultCancelled, "ResultCancelled", "cancelled"},
    {ResultXmlError, "ResultXmlError",
     "malformed XML in the package relationships, the main part's relationships or the main document part"},
    {ResultPartMissing, "ResultPartMissing",
     "a required part (package relationships, main document part or its relationships) is missing"},
    {ResultPackageNotOpened, "ResultPackageNotOpened", "not a ZIP package (cannot be opened as a .docx)"},
    {ResultPartNotOpened, "ResultPartNotOpened",
     "a required part cannot be opened (damaged entry or unsupported compression)"},
    {ResultReadError, "ResultReadError", "reading or inflating a required part failed (damaged package)"},
    {ResultNoMainPart, "ResultNoMainPart", "the package names no main document part"},
};

// Null means no row has this code; otherwise the pointer is into the static table and stays valid.
const ResultText *Find(int32_t result) {
    for (const ResultText &row : kResults)
        if (row.result == result) return &row;
    return nullptr;
}

}  // namespace

const char *ResultName(int32_t result) {
    const ResultText *row = Find(result);
    return row ? row->name : "host stop value";
}

// Without a row, 42 gives "stopped with the host's value 42 (result 42)".
std::string DescribeResult(int32_t result) {
    const ResultText *row = Find(result);
    std::string words = row ? row->words : "stopped with the host's value " + std::to_string(result);
    return words + " (result " + std::to_string(result) + ")";
}

int ExitStatusForResult(int32_t result) {
    // Success has a row too, so without this test it would exit with 10 + result.
    if (result == ResultOk) return ExitOk;
    // A row added for code 8 would also give 18, the status of host values.
    return Find(result) ? 10 + result : 18;
}

}  // namespace word2tool
