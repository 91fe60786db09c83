// The body pass: one Block per child of the body, built from the rows of
// paragraphs, tables and drawings, handed to the host when its element ends.
#include "body_pass.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "../package/xml_names.h"
#include "alternate_content.h"
#include "../package/element_stack.h"
#include "../package/package.h"
#include "../parts/relationships.h"
#include "../records/paragraph.h"
#include "../records/records.h"
#include "../records/tables.h"
#include "section.h"

namespace word2 {

namespace {

void StartOtherBlock(PassContext *context, Attributes) { StartBlock(context, BlockKindOther, nullptr); }

// The structure above the blocks. Whatever the root and its children are
// named, each element two levels below the root is a block: a paragraph or a
// table of the body when their rows say so, else an empty block whose
// content is not read.
const BodyRow StructureRows[] = {
    {InPart, "w:document", InDocument, {}},
    {InPart, nullptr, InOtherRoot, {}},
    {InDocument, "w:body", InBody, {}},
    {InDocument, nullptr, InOtherHolder, {}},
    {InOtherRoot, nullptr, InOtherHolder, {}},
    {InBody, nullptr, NoContext, {StartOtherBlock, EndBlock}},
    {InOtherHolder, nullptr, NoContext, {StartOtherBlock, EndBlock}},
};

using BodyTable = RowTable<BodyActions>;

// A row of the complete reading alone: in the exact reading it is not there.
BodyRow CompleteRow(Context context, const char *name, Context opens, Class complete, BodyActions actions = {}) {
    return BodyRow{context, name, opens, actions, Class::Unnamed, complete};
}

// The complete reading's wrappers. Inside paragraphs and hyperlinks they are
// transparent (their properties, which no row names there, are skipped, as
// is deleted content); a hyperlink in a hyperlink gives its runs to the outer
// one. Around rows, cells and cell content, content controls and custom XML
// are transparent. In the body, whose other children are empty blocks, a
// content control opens a context where only its content is read, as the
// body; custom XML opens a copy of the body without its properties.
// Alternate content is transparent everywhere; BodyStartElement skips the
// alternatives not read.
void AppendCompleteRows(std::vector<BodyRow> &rows) {
    static const char *const InlineWrappers[] = {"w:ins",         "w:moveTo",    "w:smartTag", "w:customXml", "w:sdt",
                                                 "w:sdtContent", "w:fldSimple", "w:dir",      "w:bdo"};
    for (Context where : {InParagraph, InHyperlink})
        for (const char *name : InlineWrappers) rows.push_back(CompleteRow(where, name, NoContext, Class::Transparent));
    rows.push_back(CompleteRow(InHyperlink, "w:hyperlink", NoContext, Class::Transparent));
    for (Context where : {InTable, InRow, InCell, InNote})
        for (const char *name : {"w:sdt", "w:sdtContent", "w:customXml"})
            rows.push_back(CompleteRow(where, name, NoContext, Class::Transparent));

    std::vector<BodyRow> body;
    for (const BodyRow &row : rows)
        if (row.context == InBody) body.push_back(row);
    for (BodyRow row : body) {
        // The body's rows again, as the complete reading reads them.
        row.context = InBodyCustomXml;
        if (row.complete == Class::AsExact) row.complete = row.exact;
        row.exact = Class::Unnamed;
        rows.push_back(row);
    }
    for (Context where : {InBody, InBodyCustomXml}) {
        rows.push_back(CompleteRow(where, "w:sdt", InBodyControl, Class::Matched));
        rows.push_back(CompleteRow(where, "w:customXml", InBodyCustomXml, Class::Matched));
    }
    rows.push_back(CompleteRow(InBodyControl, "w:sdtContent", InBody, Class::Matched));
    rows.push_back(CompleteRow(InBodyCustomXml, "w:customXmlPr", NoContext, Class::Skipped));
    for (const char *name : {"mc:AlternateContent", "mc:Choice", "mc:Fallback"})
        rows.push_back(CompleteRow(AnyContext, name, NoContext, Class::Transparent));
}

const BodyTable &Rows() {
    static const BodyTable table = [] {
        std::vector<BodyRow> rows;
        AppendRows(rows, StructureRows, sizeof(StructureRows) / sizeof(StructureRows[0]));
        AppendRows(rows, ParagraphRows, ParagraphRowCount);
        AppendRows(rows, TableRows, TableRowCount);
        AppendRows(rows, DrawingRows, DrawingRowCount);
        AppendRows(rows, NoteRows, NoteRowCount);
        for (size_t i = 0; i < CompleteRunRowSetCount; ++i)
            AppendRows(rows, CompleteRunRowSets[i].rows, CompleteRunRowSets[i].count);
        AppendCompleteRows(rows);
        return BodyTable(std::move(rows), BodyContextCount);
    }();
    return table;
}

}  // namespace

void AppendRunText(PassContext *context, Run *run, const char *text, size_t length) {
    if (length == 0) return;
    BodyState &state = Body(context);
    // The text of the run appended to last time keeps its length and capacity
    // here, so a text delivered in many pieces grows in amortised linear time.
    size_t used, capacity;
    const bool first = run->text == nullptr;
    if (first) {
        used = 0;
        capacity = 0;
    } else if (run == state.textRun && run->text == state.textBuffer) {
        used = state.textLength;
        capacity = state.textCapacity;
    } else {
        used = std::strlen(run->text);
        capacity = used + 1;
    }
    if (used + length + 1 > capacity) {
        size_t grown = capacity * 2;
        size_t wanted = grown > used + length + 1 ? grown : used + length + 1;
        // A hostile run of gigabytes of text: the block's budget (or the
        // system) refuses the growth and the part is stopped rather than the
        // process; the text read so far stays as it was.
        char *grownText = static_cast<char *>(GrowRecordBytes(run->text, capacity, wanted));
        if (grownText == nullptr) return;
        run->text = grownText;
        capacity = wanted;
    }
    if (first) CountAllocations(&state, 1);
    std::memcpy(run->text + used, text, length);
    run->text[used + length] = '\0';
    state.textRun = run;
    state.textBuffer = run->text;
    state.textLength = used + length;
    state.textCapacity = capacity;
}

bool StartBlock(PassContext *context, int32_t kind, void *content) {
    BodyState &state = Body(context);
    state.blockCount += 1;
    Block *block = NewRecord<Block>();
    if (!block) {
        // The part stops here; the content made for it goes with it.
        if (kind == BlockKindParagraph) Release(static_cast<Paragraph *>(content));
        if (kind == BlockKindTable) Release(static_cast<Table *>(content));
        return false;
    }
    block->ordinal = state.blockCount;
    block->kind = kind;
    block->content = content;
    state.view.block = block;
    // The low 32 bits of the ordinal, also past two billion blocks.
    state.view.blocksStarted = static_cast<int32_t>(static_cast<uint32_t>(state.blockCount));
    CountAllocations(block, kind == BlockKindOther ? 1 : 2);
    return true;
}

bool PushTable(PassContext *context, Table *table) {
    BodyState &state = Body(context);
    if (state.tableDepth == state.tableCapacity) {
        // Outside the block's budget: the element stack's bound bounds it.
        const size_t grown = state.tableCapacity ? state.tableCapacity * 2 : 16;
        auto *tables = static_cast<Table **>(std::realloc(state.tables, grown * sizeof(Table *)));
        if (!tables) {
            context->stopRequested = true;
            return false;
        }
        state.tables = tables;
        state.tableCapacity = grown;
    }
    state.tables[state.tableDepth++] = table;
    return true;
}

void PopTable(PassContext *context) {
    BodyState &state = Body(context);
    if (state.tableDepth) --state.tableDepth;
}

void BodyStartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    const BodyRow *row = Rows().Start(context, name);
    if (row && row->actions.start) row->actions.start(context, attrs);
}

namespace {

// The complete reading's: the names are canonical, and of an alternate
// content only the alternative read is looked into.
void BodyStartElementComplete(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    const bool skipped = AlternativeSkipped(context, name, attrs);
    const ElementFrame *parent = context->topFrame;
    const BodyRow *row = Rows().Start(context, name, Reading::Complete);
    if (skipped) {
        // Nothing inside it is read (unless its frame was refused: the part stops).
        if (context->topFrame != parent) context->topFrame->context = NoContext;
        return;
    }
    if (row && row->actions.start) row->actions.start(context, attrs);
}

}  // namespace

void EndBlock(PassContext *context) {
    BodyState &state = Body(context);
    DocumentView &view = state.view;
    // The block's open records close with it.
    state.paragraph = nullptr;
    state.tableDepth = 0;
    if (!view.block) return;
    // Without a section to show (its memory refused) the block is not handed over.
    if (!SelectSection(&view, state.blockCount)) return;
    state.onBlock(&view, state.hostData);
    ReleaseBlock(view.previousBlock);
    view.previousBlock = view.block;
    // The next block has a budget of its own.
    state.block.used = 0;
}

void BodyEndElement(void *data, const char *) {
    auto *context = static_cast<PassContext *>(data);
    const BodyRow *row = BodyTable::RowOf(context->topFrame);
    if (row && row->actions.end) row->actions.end(context);
    PopFrame(context);
}

void BodyCharacterData(void *data, const char *text, int length) {
    auto *context = static_cast<PassContext *>(data);
    const BodyRow *row = BodyTable::RowOf(context->topFrame);
    if (!row || !row->actions.text || length <= 0) return;
    if (Run *run = row->actions.text(&Body(context))) AppendRunText(context, run, text, static_cast<size_t>(length));
}

int32_t StreamWithBodyRows(Package *package, const char *path, PassContext *context) {
    // The row table is made before the XML reader calls any handler, which
    // must not throw; a failure to make it reaches the driver.
    Rows();
    int32_t result = StreamPart(package, path, context, context->names ? BodyStartElementComplete : BodyStartElement,
                                BodyEndElement, BodyCharacterData);
    BodyState &state = Body(context);
    std::free(state.tables);
    state.tables = nullptr;
    state.tableDepth = state.tableCapacity = 0;
    return result;
}

void ReleaseBlock(Block *block) {
    if (!block) return;
    if (block->kind == BlockKindParagraph)
        Release(static_cast<Paragraph *>(block->content));
    else if (block->kind == BlockKindTable)
        Release(static_cast<Table *>(block->content));
    std::free(block);
}

int32_t ReadBody(Package *package, DocumentPart *part, Word2DocumentCallback onBeginDocument,
                 Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                 Word2ProgressCallback onProgress, Reading reading) {
    PassContext context{};
    BodyState state{};
    state.block.limit = BlockBudgetBytes;
    context.userData = &state;
    context.budget = &state.block;
    DocumentView &view = state.view;
    view.documentPart = part;
    view.numberingPart = static_cast<NumberingPart *>(FindRelationshipByType(part, ZD_WORD2_REL_NUMBERING, nullptr));
    view.stylesPart = static_cast<StylesPart *>(FindRelationshipByType(part, ZD_WORD2_REL_STYLES, nullptr));
    state.onBlock = onBlock;
    state.hostData = userData;
    context.onProgress = onProgress;
    std::optional<NameResolver> names;
    if (reading == Reading::Complete) context.names = &names.emplace();

    onBeginDocument(&view, userData);
    int32_t result = StreamWithBodyRows(package, part->path, &context);
    if (view.block) {
        // A block whose element had not ended was never handed over.
        if (view.previousBlock == view.block) view.previousBlock = nullptr;
        ReleaseBlock(view.block);
        view.block = nullptr;
    }
    onEndDocument(&view, userData);
    // After a stop in the middle of a block, the block handed over before it.
    ReleaseBlock(view.previousBlock);
    view.previousBlock = nullptr;
    ReleaseDefaultSection(&view);
    return result;
}

}  // namespace word2
