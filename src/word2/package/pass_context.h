// The per-pass record that the XML reader hands to every handler of a pass.
#ifndef ZD_WORD2_PASS_CONTEXT_H
#define ZD_WORD2_PASS_CONTEXT_H

#include <cstddef>
#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

// Parts are read, and images copied, in pieces of this size. A build may make
// it smaller (the fuzz targets do, so small inputs cross chunk borders too).
#ifndef ZD_WORD2_CHUNK_SIZE
#define ZD_WORD2_CHUNK_SIZE 0x500000
#endif
constexpr size_t ChunkSize = ZD_WORD2_CHUNK_SIZE;

// Elements open at once beyond this stop the part as malformed: the XML reader
// keeps every open element, so without a bound a part of a few megabytes nested
// hundreds of thousands deep would hold tens of megabytes. Documents that word
// processors write stay far below it.
constexpr int32_t MaxNestingDepth = 10000;

struct ElementFrame;
struct MemoryBudget;
class NameResolver;

// What streaming a part keeps for the pass: the pass's own data (the record it
// fills, or its state), the open elements' frames, the poll, the stop flag and
// the budget. What a pass keeps beyond it lives in its own state, reached
// through userData.
struct PassContext {
    void *userData;              // the pass's own: the record it fills, or its state
    int32_t depth;               // elements open at this point of the part (frames or the pass's count)
    ElementFrame *topFrame;      // innermost open element; null outside the root
    // The frames of ended elements, reused by the next starts of the pass.
    ElementFrame *spareFrames;
    Word2ProgressCallback onProgress;  // polled before every chunk when set
    // Set by a handler that cannot go on, and by every allocation refused while
    // the part is read (a budget is spent or memory ran out): the part
    // streaming then stops the part as malformed.
    bool stopRequested;
    // What the pass's records are charged to (the current block's budget in
    // the body pass, the part's own for the others); null: no budget.
    MemoryBudget *budget;
    // The complete reading's names by namespace: the handlers receive each
    // element's canonical name and attributes. Null in the exact reading,
    // which reads names as written and pays nothing for the resolver.
    NameResolver *names;
    // Where a row-driven pass looks the root element up; 0 for its table's
    // part context. A pass that reads a part of another kind with the same
    // rows starts elsewhere.
    uint16_t rootContext;
};

// Whether the pass reads completely (names by namespace, wrappers
// transparent, numbers with units).
inline bool CompleteReading(const PassContext *context) { return context->names != nullptr; }

}  // namespace word2

#endif
