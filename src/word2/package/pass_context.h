// The per-pass record that the XML reader hands to every handler of a pass.
#ifndef ZD_WORD2_PASS_CONTEXT_H
#define ZD_WORD2_PASS_CONTEXT_H

#include <cstddef>
#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

// Parts are read, and images copied, in pieces of this size.
constexpr size_t ChunkSize = 0x500000;

struct ElementFrame;
struct BodyState;

struct PassContext {
    void *targetRecord;          // the record the pass fills
    int32_t depth;               // elements open at this point of the part
    ElementFrame *topFrame;      // innermost open element; null outside the root
    uint64_t blockCount;         // elements of depth 3 started so far
    DocumentView view;           // handed to the document callbacks (body pass)
    Word2DocumentCallback onBlock;
    void *userData;
    Word2ProgressCallback onProgress;  // polled before every chunk when set
    // Beyond the record's own fields: what only the body pass keeps.
    BodyState *body;
};

}  // namespace word2

#endif
