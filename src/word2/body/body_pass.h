// The body pass: streams the main part, builds one Block per child of the body
// and hands each finished block to the host with the document view.
#ifndef ZD_WORD2_BODY_PASS_H
#define ZD_WORD2_BODY_PASS_H

#include <climits>
#include <cstddef>
#include <cstdint>

#include "ZD_Word2.h"
#include "../records/attributes.h"
#include "../package/memory_budget.h"
#include "../package/pass_context.h"
#include "../rows/row_table.h"

namespace word2 {

struct ElementFrame;
struct Package;

// What the body pass keeps beyond streaming's own context (it is the
// context's userData): the document view and callbacks handed to the host,
// the blocks started so far, the run whose text is being appended, with its
// length and capacity, so appending stays linear, the budget of the block
// being built, renewed when a block is handed over, and in complete reading
// the piece of a run that a break, tab, drawing or note reference ended (null
// once its "w:r" ends; see run_content.h).
//
// The rows fill the open records: the paragraph being read (a body
// paragraph, a cell's or a note's) and the tables open around it, innermost
// last (a table of the body, the tables nested in its cells). A nested
// table's rows and cells are those of the innermost table, so its rows are
// the body table's rows at any depth.
struct BodyState {
    DocumentView view;
    Word2DocumentCallback onBlock;
    void *hostData;        // the host's userData, handed to its callbacks
    uint64_t blockCount;   // elements of depth 3 started so far
    Run *textRun;
    char *textBuffer;
    size_t textLength;
    size_t textCapacity;
    MemoryBudget block;
    Run *endedRun;
    Paragraph *paragraph;
    Table **tables;
    size_t tableDepth;
    size_t tableCapacity;
    NotesPart *notes;  // the notes part being read (notes pass; null in the body pass)
};

// The body pass's state behind a context of the pass.
inline BodyState &Body(PassContext *context) { return *static_cast<BodyState *>(context->userData); }

// The contexts of the body pass: the record the enclosing element fills. The
// root is looked up in the part; a child of the root's children is a block,
// whatever the names above it are (rows of BodyRows, in body_pass.cpp).
enum BodyContext : Context {
    InPart = PartContext,
    InDocument,      // "w:document"
    InOtherRoot,     // any other root element
    InBody,          // "w:body": each child is a block
    InOtherHolder,   // any other child of the root: each child is an empty block
    InParagraph,
    InParagraphProperties,
    InNumberingReference,
    InRun,
    InRunProperties,
    InHyperlink,
    InHyperlinkRun,
    InHyperlinkRunProperties,
    InTable,
    InTableProperties,
    InTableGrid,
    InRow,
    InRowProperties,  // read in complete reading only
    InCell,
    InCellProperties,
    InCellParagraph,            // exact reading: the complete one reads a cell's paragraphs as InParagraph
    InCellParagraphProperties,
    InCellRun,
    InCellRunProperties,        // an empty marker: nothing inside is read
    InDrawing,
    InBodyControl,    // a "w:sdt" of the body (complete reading): only its "w:sdtContent" is read
    InBodyCustomXml,  // a "w:customXml" of the body (complete reading): as the body, without its properties
    InPlacement,  // "wp:inline" or "wp:anchor": the row's scope names the Drawing's slot
    InGraphic,
    InGraphicData,
    InPicture,
    InPictureNonVisual,
    InBlipFill,
    InNotesPart,  // the root of a notes part (the notes pass starts here)
    InNotes,      // "w:footnotes" or "w:endnotes": each "w:footnote" or "w:endnote" is a note
    InNote,       // a note's content: paragraphs and tables, read as the body's in complete reading
    BodyContextCount
};

// What a body row does: at the element's start, at its end, and which run
// receives the character data directly inside it.
using BodyAction = void (*)(PassContext *context, Attributes attrs);
struct BodyActions {
    BodyAction start;
    void (*end)(PassContext *context) = nullptr;
    Run *(*text)(BodyState *state) = nullptr;
};
using BodyRow = Row<BodyActions>;

// The rows each concern contributes (paragraphs with hyperlinks; tables; drawings).
extern const BodyRow ParagraphRows[];
extern const size_t ParagraphRowCount;
extern const BodyRow TableRows[];
extern const size_t TableRowCount;
extern const BodyRow DrawingRows[];
extern const size_t DrawingRowCount;
extern const BodyRow NoteRows[];
extern const size_t NoteRowCount;
// The rows only the complete reading matches in each place of runs (run_content.cpp).
struct RowSet {
    const BodyRow *rows;
    size_t count;
};
extern const RowSet CompleteRunRowSets[];
extern const size_t CompleteRunRowSetCount;

// Hands the block that ends to the host (the end of every block's row).
void EndBlock(PassContext *context);

int32_t ReadBody(Package *package, DocumentPart *part, Word2DocumentCallback onBeginDocument,
                 Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                 Word2ProgressCallback onProgress, Reading reading = Reading::Exact);
// Streams a part with the body rows in the reading the context's names say
// (the root looked up in its root context); releases the open tables' stack.
int32_t StreamWithBodyRows(Package *package, const char *path, PassContext *context);
// The exact reading's handlers (the complete reading's are file-local).
void BodyStartElement(void *context, const char *name, const char **attrs);
void BodyEndElement(void *context, const char *name);
void BodyCharacterData(void *context, const char *text, int length);

// Starts a block of that kind (BlockKind) with its content record (null for
// kind 0, or when the content's memory was refused and the part is stopping);
// false when the block is refused (the content is released, the part stops).
bool StartBlock(PassContext *context, int32_t kind, void *content);

void ReleaseBlock(Block *block);

// Appends to the run's text (+1 for its first piece of text).
void AppendRunText(PassContext *context, Run *run, const char *text, size_t length);

// Adds to a block's count of records and strings. The count only grows: a
// hostile block that replaces one record billions of times stops at the limit
// instead of overflowing.
inline void CountAllocations(Block *block, int32_t n) {
    block->allocations = block->allocations > INT32_MAX - n ? INT32_MAX : block->allocations + n;
}

// The block being built is charged; outside a block (a notes part) nothing counts.
inline void CountAllocations(BodyState *state, int32_t n) {
    if (state->view.block) CountAllocations(state->view.block, n);
}
inline void CountAllocations(PassContext *context, int32_t n) { CountAllocations(&Body(context), n); }

// The open records: the paragraph the paragraph rows fill from its start to
// its end, and the tables (PushTable false when the stack's memory is
// refused: the part stops).
inline void OpenParagraph(PassContext *context, Paragraph *paragraph) { Body(context).paragraph = paragraph; }
inline void CloseParagraph(PassContext *context) { Body(context).paragraph = nullptr; }
bool PushTable(PassContext *context, Table *table);
void PopTable(PassContext *context);

}  // namespace word2

#endif
