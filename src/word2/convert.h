// The conversion driver: every queued document through its passes, in order,
// with the nine progress steps and the result codes.
#ifndef ZD_WORD2_CONVERT_H
#define ZD_WORD2_CONVERT_H

#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

// The table's Convert: every queued document, each into its output folder.
int32_t Convert(Word2Service *service, const char *outputRoot, Word2DocumentCallback onBeginDocument,
                Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                Word2ProgressCallback onProgress, void *progressData);

}  // namespace word2

#endif
