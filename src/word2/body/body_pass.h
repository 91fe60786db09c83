// The body pass: streams the main part, builds one Block per child of the body
// and hands each finished block to the host with the document view.
#ifndef ZD_WORD2_BODY_PASS_H
#define ZD_WORD2_BODY_PASS_H

#include <climits>
#include <cstddef>
#include <cstdint>

#include "ZD_Word2.h"
#include "../attributes.h"
#include "../package/memory_budget.h"
#include "../package/pass_context.h"

struct Word2Process;

namespace word2 {

struct ElementFrame;

// What the body pass keeps besides the record's own fields: the run whose text
// is being appended, with its length and capacity, so appending stays linear,
// and the budget of the block being built, renewed when a block is handed over.
struct BodyState {
    Run *textRun;
    char *textBuffer;
    size_t textLength;
    size_t textCapacity;
    MemoryBudget block;
};

// One row of the body's path table: a path below "w:document|w:body|" and its action.
using BodyAction = void (*)(PassContext *context, Attributes attrs);
struct BodyPath {
    const char *path;
    BodyAction action;
};

// The rows each concern contributes (paragraphs with hyperlinks; tables).
extern const BodyPath ParagraphPaths[];
extern const size_t ParagraphPathCount;
extern const BodyPath TablePaths[];
extern const size_t TablePathCount;

int32_t ReadBody(Word2Process *process, int32_t fileIndex, DocumentPart *part,
                 Word2DocumentCallback onBeginDocument, Word2DocumentCallback onBlock,
                 Word2DocumentCallback onEndDocument, void *userData,
                 Word2ProgressCallback onProgress, void *progressData);
void BodyStartElement(void *context, const char *name, const char **attrs);
void BodyEndElement(void *context, const char *name);
void BodyCharacterData(void *context, const char *text, int length);

// Starts a block of that kind (BlockKind) with its content record (null for
// kind 0, or when the content's memory was refused and the part is stopping).
void StartBlock(PassContext *context, int32_t kind, void *content);

void AppendRunText(PassContext *context, Block *block, Run *run, const char *text, size_t length);
void ReleaseBlock(Block *block);

// The block being built, and the records the actions work on.
inline Block *CurrentBlock(PassContext *context) { return context->view.block; }

// Adds to a block's count of records and strings. The count only grows: a
// hostile block that replaces one record billions of times stops at the limit
// instead of overflowing.
inline void CountAllocations(Block *block, int32_t n) {
    block->allocations = block->allocations > INT32_MAX - n ? INT32_MAX : block->allocations + n;
}

inline void CountAllocations(PassContext *context, int32_t n) { CountAllocations(CurrentBlock(context), n); }

}  // namespace word2

#endif
