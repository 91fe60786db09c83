// The numbering definitions part: rows keyed by the enclosing element's name
// and the element's, read into abstract definitions with their levels and the
// numbering instances.
#include "numbering.h"

#include <iterator>
#include <new>
#include <vector>

#include "../package/element_stack.h"
#include "../package/package.h"
#include "../records/attributes.h"
#include "../records/slots.h"
#include "../rows/row_table.h"
#include "definition_rows.h"
#include "lookup_index.h"

namespace word2 {

namespace {

const char *const RootName = "w:numbering";

using namespace definitions;

// ---- records the rows store into; null when an earlier row made none ----

AbstractNumbering *LastDefinition(NumberingPart *numbering) { return numbering->lastAbstractNum; }
NumberingInstance *LastInstance(NumberingPart *numbering) { return numbering->lastNum; }
constexpr auto LastLevel = Below<LastDefinition, &AbstractNumbering::lastLevel>;
constexpr auto LevelProperties = Below<LastLevel, &NumberingLevel::pPr>;
constexpr auto LevelTabs = Below<LevelProperties, &ParagraphProperties::tabs>;

// ---- conditions ----

// A level override inside an instance ("w:num"/"w:lvlOverride"/"w:lvl") has a
// level element of its own that is not one of the abstract definition's levels;
// its properties must not rewrite the last level read. A level's properties lie
// at most three elements below its "w:lvl" (w:lvl/w:pPr/w:tabs/w:tab), so the
// nearest level element is looked for that far up, which keeps each start O(1).
bool NotInLevelOverride(const Place &at) {
    const ElementFrame *frame = at.parent;
    for (int steps = 0; frame && steps < 3; ++steps, frame = frame->parent)
        if (Is(frame->name, "w:lvl")) return Is(NameOf(frame->parent), "w:abstractNum");
    return true;
}

// ---- actions, one per row ----

// Each definition and instance also pays for its index entry.
void StartDefinition(NumberingPart *numbering, const Place &at) {
    if (!ReserveRecordBytes(NumberIndex::BytesPerKey)) return;
    AbstractNumbering *definition = NewRecord<AbstractNumbering>();
    if (!definition) return;
    AppendCounted(numbering->firstAbstractNum, numbering->lastAbstractNum, numbering->abstractNumCount, definition);
    FirstNumber(at.attrs, "w:abstractNumId", definition->abstractNumId);
}

void StartLevel(NumberingPart *numbering, const Place &at) {
    AbstractNumbering *definition = LastDefinition(numbering);
    if (!definition) return;
    NumberingLevel *level = NewRecord<NumberingLevel>();
    if (!level) return;
    AppendCounted(definition->firstLevel, definition->lastLevel, definition->levelCount, level);
    FirstNumber(at.attrs, "w:ilvl", level->ilvl);
}

// A level keeps one tab stop: each "w:tab" replaces the one before it.
void LevelTabStop(NumberingPart *numbering, const Place &at) {
    Tabs *tabs = LevelTabs(numbering);
    if (!tabs) return;
    TabStop *tab = ReplaceRecord(tabs->tab);
    if (!tab) return;
    EveryCopy(at.attrs, "w:val", tab->val);
    EveryCopy(at.attrs, "w:pos", tab->pos);
}

void StartInstance(NumberingPart *numbering, const Place &at) {
    if (!ReserveRecordBytes(NumberIndex::BytesPerKey)) return;
    NumberingInstance *instance = NewRecord<NumberingInstance>();
    if (!instance) return;
    AppendCounted(numbering->firstNum, numbering->lastNum, numbering->numCount, instance);
    FirstNumber(at.attrs, "w:numId", instance->numId);
}

// ---- the rows ----

// The part is read by the name of the enclosing element alone, wherever it
// stands: every element opens the context its name names here.
enum NumberingContext : Context {
    InNumbering = PartContext + 1,
    InDefinition,
    InLevel,
    InProperties,
    InTabs,
    InInstance,
    InOther,
    NumberingContextCount
};

const NamedContext Contexts[] = {
    {"w:numbering", InNumbering}, {"w:abstractNum", InDefinition}, {"w:lvl", InLevel},
    {"w:pPr", InProperties},      {"w:tabs", InTabs},              {"w:num", InInstance},
};

using NumberingActions = DefinitionActions<NumberingPart>;
using NumberingRow = Row<NumberingActions>;

// The root's name does nothing wherever it stands. The root itself is looked
// up in the part, where no row stands: an element without an enclosing
// element is not acted on.
const NumberingRow Rows[] = {
    {AnyContext, RootName, NoContext, {}},
    {InNumbering, "w:abstractNum", NoContext, {nullptr, StartDefinition}},
    {InDefinition, "w:multiLevelType", NoContext,
     {nullptr, CopyFirst<LastDefinition, &AbstractNumbering::multiLevelType, Val>}},
    {InDefinition, "w:lvl", NoContext, {nullptr, StartLevel}},
    {InLevel, "w:start", NoContext, {NotInLevelOverride, NumberFirst<LastLevel, &NumberingLevel::start, Val>}},
    {InLevel, "w:numFmt", NoContext, {NotInLevelOverride, CopyFirst<LastLevel, &NumberingLevel::numFmt, Val>}},
    {InLevel, "w:lvlText", NoContext, {NotInLevelOverride, CopyFirst<LastLevel, &NumberingLevel::lvlText, Val>}},
    {InLevel, "w:lvlJc", NoContext, {NotInLevelOverride, CopyFirst<LastLevel, &NumberingLevel::lvlJc, Val>}},
    {InLevel, "w:pPr", NoContext, {NotInLevelOverride, Fill<LastLevel, &NumberingLevel::pPr>}},
    {InProperties, "w:tabs", NoContext, {NotInLevelOverride, Fill<LevelProperties, &ParagraphProperties::tabs>}},
    {InTabs, "w:tab", NoContext, {NotInLevelOverride, LevelTabStop}},
    {InProperties, "w:ind", NoContext,
     {NotInLevelOverride, FillAndRead<LevelProperties, &ParagraphProperties::ind, ReadIndent>}},
    {InNumbering, "w:num", NoContext, {nullptr, StartInstance}},
    {InInstance, "w:abstractNumId", NoContext,
     {nullptr, NumberFirst<LastInstance, &NumberingInstance::abstractNumId, Val>}},
};

// The first instance of each numId and the first definition of each
// abstractNumId, as the walks of FindAbstractNumbering find them.
struct NumberingIndex : PartIndex {
    NumberIndex instances;
    NumberIndex definitions;
};

void MakeIndex(NumberingPart *numbering) {
    auto *index = new (std::nothrow) NumberingIndex();
    if (!index || !index->instances.Reserve(static_cast<size_t>(numbering->numCount)) ||
        !index->definitions.Reserve(static_cast<size_t>(numbering->abstractNumCount))) {
        delete index;
        return;
    }
    for (NumberingInstance *instance = numbering->firstNum; instance; instance = instance->next)
        index->instances.Insert(instance->numId, instance);
    for (AbstractNumbering *definition = numbering->firstAbstractNum; definition; definition = definition->next)
        index->definitions.Insert(definition->abstractNumId, definition);
    KeepIndex(numbering, index);
}

using NumberingTable = RowTable<NumberingActions>;

const NumberingTable &Table() {
    static const NumberingTable table(std::vector<NumberingRow>(std::begin(Rows), std::end(Rows)),
                                      NumberingContextCount, Contexts, sizeof(Contexts) / sizeof(Contexts[0]),
                                      InOther);
    return table;
}

}  // namespace

int32_t ReadNumbering(Package *package, NumberingPart *numbering, Reading reading) {
    return ReadPart<NumberingPart, Table>(package, numbering, MakeIndex, reading);
}

NumberingInstance *FindNumberingInstance(NumberingPart *numbering, int32_t numId) {
    if (!numbering) return nullptr;
    if (const auto *index = static_cast<const NumberingIndex *>(IndexOf(numbering)))
        return static_cast<NumberingInstance *>(index->instances.Find(numId));
    NumberingInstance *instance = numbering->firstNum;
    while (instance && instance->numId != numId) instance = instance->next;
    return instance;
}

// One look at the index for both steps.
AbstractNumbering *FindAbstractNumbering(NumberingPart *numbering, int32_t numId) {
    if (!numbering) return nullptr;
    if (const auto *index = static_cast<const NumberingIndex *>(IndexOf(numbering))) {
        auto *instance = static_cast<NumberingInstance *>(index->instances.Find(numId));
        return instance ? static_cast<AbstractNumbering *>(index->definitions.Find(instance->abstractNumId)) : nullptr;
    }
    NumberingInstance *instance = FindNumberingInstance(numbering, numId);
    if (!instance) return nullptr;
    for (AbstractNumbering *definition = numbering->firstAbstractNum; definition; definition = definition->next)
        if (definition->abstractNumId == instance->abstractNumId) return definition;
    return nullptr;
}

}  // namespace word2
