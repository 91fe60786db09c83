// The conversion driver: every queued document through its passes, in order,
// with the nine progress steps and the result codes.
#ifndef ZD_WORD2_CONVERT_H
#define ZD_WORD2_CONVERT_H

#include <cstdint>
#include <string>

#include "ZD_Word2.h"

struct Word2Process;

namespace word2 {

int32_t Convert(Word2Service *service, const char *outputRoot, Word2DocumentCallback onBeginDocument,
                Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                Word2ProgressCallback onProgress, void *progressData);

void MakeOutputFolder(Word2Process *process, int32_t fileIndex);

// The folder name for a document path: the file name without its extension,
// trailing blanks and tabs removed; ".." becomes "__" so no folder leaves the root.
std::string OutputFolderStem(const std::string &path);

int32_t ConvertDocument(Word2Process *process, int32_t fileIndex, Word2DocumentCallback onBeginDocument,
                        Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                        Word2ProgressCallback onProgress, void *progressData);

// Removes trailing blanks (" ") and tabs in place.
std::string &TrimTrailingBlanks(std::string &text);

}  // namespace word2

#endif
