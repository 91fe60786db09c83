// The numbering definitions part: rows keyed by the enclosing element's name
// and the element's, read into abstract definitions with their levels and the
// numbering instances (with their level overrides in the complete reading).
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
constexpr auto LastOverride = Below<LastInstance, &NumberingInstance::lastOverride>;
constexpr auto OverrideLevel = Below<LastOverride, &NumberingOverride::lvl>;

// ---- conditions ----

// A "w:num" that made an instance: one directly in a "w:numbering".
bool IsInstance(const ElementFrame *frame) {
    return frame && Is(frame->name, "w:num") && Is(NameOf(frame->parent), "w:numbering");
}

// The complete reading reads the level overrides of an instance, and what a
// "w:lvlOverride" holds when it is one of those; nowhere else does an
// override fill anything (it would land in the last instance read).
bool OverrideOfInstance(const Place &at) { return at.complete && IsInstance(at.parent); }
bool InOverrideOfInstance(const Place &at) { return at.complete && IsInstance(at.parent->parent); }

// The level a level's element fills, found by the nearest level element: the
// last level of the last definition for a level of an abstract definition;
// in the complete reading the overriding level of the last override for a
// level in an instance's override; no level for a level element elsewhere.
// A level's elements lie at most three below its "w:lvl" (w:lvl/w:pPr/w:tabs/
// w:tab), so the level element is looked for that far up, which keeps each
// start O(1). With none that near, the exact reading goes by the parent alone
// and fills the last definition's level; the complete reading fills nothing,
// so a stray "w:pPr" of an override cannot rewrite a definition's level.
NumberingLevel *LevelOf(NumberingPart *numbering, const Place &at) {
    const ElementFrame *frame = at.parent;
    for (int steps = 0; frame && steps < 3; ++steps, frame = frame->parent) {
        if (!Is(frame->name, "w:lvl")) continue;
        const ElementFrame *holder = frame->parent;
        if (Is(NameOf(holder), "w:abstractNum")) return LastLevel(numbering);
        if (at.complete && Is(NameOf(holder), "w:lvlOverride") && IsInstance(holder->parent))
            return OverrideLevel(numbering);
        return nullptr;
    }
    return at.complete ? nullptr : LastLevel(numbering);
}

ParagraphProperties *LevelProperties(NumberingPart *numbering, const Place &at) {
    NumberingLevel *level = LevelOf(numbering, at);
    return level ? level->pPr : nullptr;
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

// The fields of a level, on the level LevelOf finds.
template <int32_t NumberingLevel::*Field>
void LevelNumber(NumberingPart *numbering, const Place &at) {
    if (NumberingLevel *level = LevelOf(numbering, at)) FirstNumber(at.attrs, Val, level->*Field);
}

template <char *NumberingLevel::*Field>
void LevelText(NumberingPart *numbering, const Place &at) {
    if (NumberingLevel *level = LevelOf(numbering, at)) FirstCopy(at.attrs, Val, level->*Field);
}

void LevelParagraphProperties(NumberingPart *numbering, const Place &at) {
    if (NumberingLevel *level = LevelOf(numbering, at)) ReplaceRecord(level->pPr);
}

void LevelTabs(NumberingPart *numbering, const Place &at) {
    if (ParagraphProperties *pPr = LevelProperties(numbering, at)) ReplaceRecord(pPr->tabs);
}

// A level keeps one tab stop: each "w:tab" replaces the one before it.
void LevelTabStop(NumberingPart *numbering, const Place &at) {
    ParagraphProperties *pPr = LevelProperties(numbering, at);
    Tabs *tabs = pPr ? pPr->tabs : nullptr;
    if (!tabs) return;
    TabStop *tab = ReplaceRecord(tabs->tab);
    if (!tab) return;
    EveryCopy(at.attrs, "w:val", tab->val);
    EveryCopy(at.attrs, "w:pos", tab->pos);
}

void LevelIndent(NumberingPart *numbering, const Place &at) {
    ParagraphProperties *pPr = LevelProperties(numbering, at);
    Indent *indent = pPr ? ReplaceRecord(pPr->ind) : nullptr;
    if (indent) ReadIndent(indent, at.attrs, at.complete);
}

void StartInstance(NumberingPart *numbering, const Place &at) {
    if (!ReserveRecordBytes(NumberIndex::BytesPerKey)) return;
    NumberingInstance *instance = NewRecord<NumberingInstance>();
    if (!instance) return;
    AppendCounted(numbering->firstNum, numbering->lastNum, numbering->numCount, instance);
    FirstNumber(at.attrs, "w:numId", instance->numId);
}

// An instance's overrides, in document order.
void StartOverride(NumberingPart *numbering, const Place &at) {
    NumberingInstance *instance = LastInstance(numbering);
    NumberingOverride *override = instance ? AppendOverride(instance) : nullptr;
    if (override) FirstNumber(at.attrs, "w:ilvl", override->ilvl);
}

// A start override without a value sets nothing: 0 is a start of its own.
void StartOverrideValue(NumberingPart *numbering, const Place &at) {
    NumberingOverride *override = LastOverride(numbering);
    const char *value = override ? FirstAttribute(at.attrs, Val) : nullptr;
    if (!value) return;
    override->startOverride = ParseInt32(value);
    override->hasStartOverride = 1;
}

// The override's level definition, read by the level rows as a definition's
// level is; a second "w:lvl" replaces the first.
void StartOverrideLevel(NumberingPart *numbering, const Place &at) {
    NumberingOverride *override = LastOverride(numbering);
    NumberingLevel *level = override ? ReplaceRecord(override->lvl) : nullptr;
    if (level) FirstNumber(at.attrs, "w:ilvl", level->ilvl);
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
    InOverride,
    InOther,
    NumberingContextCount
};

const NamedContext Contexts[] = {
    {"w:numbering", InNumbering}, {"w:abstractNum", InDefinition}, {"w:lvl", InLevel},
    {"w:pPr", InProperties},      {"w:tabs", InTabs},              {"w:num", InInstance},
    {"w:lvlOverride", InOverride},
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
    {InLevel, "w:start", NoContext, {nullptr, LevelNumber<&NumberingLevel::start>}},
    {InLevel, "w:numFmt", NoContext, {nullptr, LevelText<&NumberingLevel::numFmt>}},
    {InLevel, "w:lvlText", NoContext, {nullptr, LevelText<&NumberingLevel::lvlText>}},
    {InLevel, "w:lvlJc", NoContext, {nullptr, LevelText<&NumberingLevel::lvlJc>}},
    {InLevel, "w:pPr", NoContext, {nullptr, LevelParagraphProperties}},
    {InProperties, "w:tabs", NoContext, {nullptr, LevelTabs}},
    {InTabs, "w:tab", NoContext, {nullptr, LevelTabStop}},
    {InProperties, "w:ind", NoContext, {nullptr, LevelIndent}},
    {InNumbering, "w:num", NoContext, {nullptr, StartInstance}},
    {InInstance, "w:abstractNumId", NoContext,
     {nullptr, NumberFirst<LastInstance, &NumberingInstance::abstractNumId, Val>}},
    {InInstance, "w:lvlOverride", NoContext, {OverrideOfInstance, StartOverride}},
    {InOverride, "w:startOverride", NoContext, {InOverrideOfInstance, StartOverrideValue}},
    {InOverride, "w:lvl", NoContext, {InOverrideOfInstance, StartOverrideLevel}},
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
