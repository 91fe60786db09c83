// The body pass: one Block per child of the body, built from the path table of
// paragraphs and tables, handed to the host when its element ends.
#include "body_pass.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../package/element_stack.h"
#include "../package/package.h"
#include "../parts/relationships.h"
#include "../records.h"
#include "../word2_process.h"
#include "current_records.h"
#include "drawing.h"
#include "paragraph.h"
#include "section.h"
#include "table.h"

namespace word2 {

namespace {

constexpr char BodyPrefix[] = "w:document|w:body|";
constexpr int32_t BlockDepth = 3;

// Every row's full path, matched as a whole string against the frame's path.
class PathTable {
public:
    PathTable() {
        keys_.reserve(ParagraphPathCount + TablePathCount);
        Add(ParagraphPaths, ParagraphPathCount);
        Add(TablePaths, TablePathCount);
    }
    BodyAction Find(const ElementFrame *frame) const {
        if (!frame->path) return nullptr;
        auto it = actions_.find(std::string_view(frame->path, frame->pathLength));
        return it == actions_.end() ? nullptr : it->second;
    }

private:
    void Add(const BodyPath *rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            keys_.push_back(std::string(BodyPrefix) + rows[i].path);
            actions_.emplace(keys_.back(), rows[i].action);
        }
    }
    std::vector<std::string> keys_;  // reserved up front, so the views stay valid
    std::unordered_map<std::string_view, BodyAction> actions_;
};

const PathTable &Paths() {
    static const PathTable table;
    return table;
}

bool PathIs(const ElementFrame *frame, const char *relative) {
    constexpr size_t prefix = sizeof(BodyPrefix) - 1;
    return frame->path && frame->pathLength > prefix && std::memcmp(frame->path, BodyPrefix, prefix) == 0 &&
           std::strcmp(frame->path + prefix, relative) == 0;
}

}  // namespace

void StartBlock(PassContext *context, int32_t kind, void *content) {
    context->blockCount += 1;
    Block *block = NewRecord<Block>();
    if (!block) {
        // The part stops here; the content made for it goes with it.
        if (kind == BlockKindParagraph) ReleaseParagraphs(static_cast<Paragraph *>(content));
        if (kind == BlockKindTable) ReleaseTable(static_cast<Table *>(content));
        return;
    }
    block->ordinal = context->blockCount;
    block->kind = kind;
    block->content = content;
    context->view.block = block;
    // The low 32 bits of the ordinal, also past two billion blocks.
    context->view.blocksStarted = static_cast<int32_t>(static_cast<uint32_t>(context->blockCount));
    CountAllocations(block, kind == BlockKindOther ? 1 : 2);
}

void BodyStartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    ElementFrame *frame = PushFrame(context, name);
    if (!frame) return;
    if (BodyAction action = Paths().Find(frame)) {
        action(context, attrs);
        return;
    }
    if (InlineStartElement(context, attrs, frame) || AnchorStartElement(context, attrs, frame)) return;
    if (frame->depth == BlockDepth) StartBlock(context, BlockKindOther, nullptr);
}

void BodyEndElement(void *data, const char *name) {
    auto *context = static_cast<PassContext *>(data);
    DocumentView &view = context->view;
    if (context->topFrame && context->topFrame->depth == BlockDepth && view.block) {
        // Without a section to show (its memory refused) the block is not handed over.
        if (!SelectSection(&view, context->blockCount)) return;
        context->onBlock(&view, context->userData);
        ReleaseBlock(view.previousBlock);
        view.previousBlock = view.block;
        // The next block has a budget of its own.
        context->body->block.used = 0;
    }
    PopFrame(context, name);
}

void BodyCharacterData(void *data, const char *text, int length) {
    auto *context = static_cast<PassContext *>(data);
    const ElementFrame *frame = context->topFrame;
    if (!frame || !frame->path || length <= 0) return;
    Block *block = CurrentBlock(context);
    Run *run = nullptr;
    if (PathIs(frame, "w:p|w:r|w:t"))
        run = CurrentRun(block);
    else if (PathIs(frame, "w:p|w:hyperlink|w:r|w:t"))
        run = CurrentHyperlinkRun(block);
    else if (PathIs(frame, "w:tbl|w:tr|w:tc|w:p|w:r|w:t"))
        run = CurrentCellRun(block);
    if (run) AppendRunText(context, block, run, text, static_cast<size_t>(length));
}

void AppendRunText(PassContext *context, Block *block, Run *run, const char *text, size_t length) {
    if (length == 0) return;
    BodyState &state = *context->body;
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
    if (first) CountAllocations(block, 1);
    std::memcpy(run->text + used, text, length);
    run->text[used + length] = '\0';
    state.textRun = run;
    state.textBuffer = run->text;
    state.textLength = used + length;
    state.textCapacity = capacity;
}

void ReleaseBlock(Block *block) {
    if (!block) return;
    if (block->kind == BlockKindParagraph)
        ReleaseParagraphs(static_cast<Paragraph *>(block->content));
    else if (block->kind == BlockKindTable)
        ReleaseTable(static_cast<Table *>(block->content));
    std::free(block);
}

int32_t ReadBody(Word2Process *process, int32_t /*fileIndex*/, DocumentPart *part,
                 Word2DocumentCallback onBeginDocument, Word2DocumentCallback onBlock,
                 Word2DocumentCallback onEndDocument, void *userData, Word2ProgressCallback onProgress,
                 void * /*progressData*/) {
    PassContext context{};
    BodyState state{};
    state.block.limit = BlockBudgetBytes;
    context.targetRecord = part;
    context.body = &state;
    context.budget = &state.block;
    // The path table is made before the XML reader calls any handler, which
    // must not throw; a failure to make it reaches the driver.
    Paths();
    DocumentView &view = context.view;
    view.documentPart = part;
    view.numberingPart = static_cast<NumberingPart *>(FindRelationshipByType(part, ZD_WORD2_REL_NUMBERING, nullptr));
    view.stylesPart = static_cast<StylesPart *>(FindRelationshipByType(part, ZD_WORD2_REL_STYLES, nullptr));
    context.onBlock = onBlock;
    context.userData = userData;
    context.onProgress = onProgress;

    onBeginDocument(&view, userData);
    int32_t result = StreamPart(process, part->path, &context, BodyStartElement, BodyEndElement, BodyCharacterData);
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
