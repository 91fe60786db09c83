// The style definitions part: rows keyed by the enclosing element's name and
// the element's, with conditions on the names further up, read into the
// document defaults and the list of styles.
#include "styles.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <iterator>
#include <vector>

#include "../attributes.h"
#include "../body/paragraph.h"
#include "../body/table.h"
#include "../package/element_stack.h"
#include "../package/package.h"
#include "../records.h"
#include "lookup_index.h"
#include "../rows/row_table.h"

namespace word2 {

namespace {

const char *const RootName = "w:styles";

bool Is(const char *name, const char *expected) { return name && std::strcmp(name, expected) == 0; }

const char *NameOf(const ElementFrame *frame) { return frame ? frame->name : nullptr; }

// The element being started and the frame of the element that encloses it.
struct Place {
    const ElementFrame *parent;
    const char *name;
    Attributes attrs;
};

// The names of the enclosing element's parent (G) and grandparent (GG); null
// above the root.
const char *G(const Place &at) { return NameOf(at.parent->parent); }
const char *GG(const Place &at) { return at.parent->parent ? NameOf(at.parent->parent->parent) : nullptr; }

// ---- records the rows store into; null when an earlier row made none ----

RunPropertiesDefault *RunDefault(StylesPart *styles) {
    return styles->docDefaults ? styles->docDefaults->rPrDefault : nullptr;
}

ParagraphPropertiesDefault *ParagraphDefault(StylesPart *styles) {
    return styles->docDefaults ? styles->docDefaults->pPrDefault : nullptr;
}

RunProperties *DefaultRunProperties(StylesPart *styles) {
    RunPropertiesDefault *holder = RunDefault(styles);
    return holder ? holder->rPr : nullptr;
}

ParagraphProperties *DefaultParagraphProperties(StylesPart *styles) {
    ParagraphPropertiesDefault *holder = ParagraphDefault(styles);
    return holder ? holder->pPr : nullptr;
}

Style *LastStyle(StylesPart *styles) { return styles->lastStyle; }

ParagraphProperties *StyleParagraphProperties(StylesPart *styles) {
    Style *style = LastStyle(styles);
    return style ? style->pPr : nullptr;
}

RunProperties *StyleRunProperties(StylesPart *styles) {
    Style *style = LastStyle(styles);
    return style ? style->rPr : nullptr;
}

TableProperties *StyleTableProperties(StylesPart *styles) {
    Style *style = LastStyle(styles);
    return style ? style->tblPr : nullptr;
}

// ---- releases, also of records displaced by a repeated element ----

void ReleaseRunDefault(RunPropertiesDefault *holder) {
    if (!holder) return;
    ReleaseRunProperties(holder->rPr);
    std::free(holder);
}

void ReleaseParagraphDefault(ParagraphPropertiesDefault *holder) {
    if (!holder) return;
    ReleaseParagraphProperties(holder->pPr);
    std::free(holder);
}

void ReleaseDocDefaults(DocDefaults *defaults) {
    if (!defaults) return;
    ReleaseRunDefault(defaults->rPrDefault);
    ReleaseParagraphDefault(defaults->pPrDefault);
    std::free(defaults);
}

// "every": each attribute with the name replaces the slot's copy.
void EveryCopy(Attributes attrs, const char *name, char *&slot) {
    EveryAttribute(attrs, name, [&](const char *value) { ReplaceString(slot, value); });
}

void EveryNumber(Attributes attrs, const char *name, int32_t &slot) {
    EveryAttribute(attrs, name, [&](const char *value) { slot = ParseInt32(value); });
}

// ---- conditions ----

bool GIsStyle(const Place &at) { return Is(G(at), "w:style"); }
bool GIsParagraphDefaultOrStyle(const Place &at) { return Is(G(at), "w:pPrDefault") || Is(G(at), "w:style"); }
bool GIsParagraphProperties(const Place &at) { return Is(G(at), "w:pPr"); }
bool GGIsStyle(const Place &at) { return Is(GG(at), "w:style"); }

// ---- actions, one per row ----

void StartDocDefaults(StylesPart *styles, const Place &) { ReplaceRecord(styles->docDefaults, ReleaseDocDefaults); }

void StartRunDefault(StylesPart *styles, const Place &) {
    if (DocDefaults *defaults = styles->docDefaults) ReplaceRecord(defaults->rPrDefault, ReleaseRunDefault);
}

void RunDefaultProperties(StylesPart *styles, const Place &) {
    if (RunPropertiesDefault *holder = RunDefault(styles)) ReplaceRecord(holder->rPr, ReleaseRunProperties);
}

// Serves the defaults and the styles alike; G tells them apart.
void FontSize(StylesPart *styles, const Place &at) {
    const char *value = FirstAttribute(at.attrs, "w:val");
    int32_t size = value ? ParseInt32(value) : 0;
    RunProperties *rPr = nullptr;
    if (Is(G(at), "w:rPrDefault"))
        rPr = DefaultRunProperties(styles);
    else if (Is(G(at), "w:style"))
        rPr = StyleRunProperties(styles);
    if (rPr) rPr->sz = size;
}

void StartParagraphDefault(StylesPart *styles, const Place &) {
    if (DocDefaults *defaults = styles->docDefaults) ReplaceRecord(defaults->pPrDefault, ReleaseParagraphDefault);
}

void ParagraphDefaultProperties(StylesPart *styles, const Place &) {
    if (ParagraphPropertiesDefault *holder = ParagraphDefault(styles)) ReplaceRecord(holder->pPr, ReleaseParagraphProperties);
}

void ParagraphSpacing(StylesPart *styles, const Place &at) {
    ParagraphProperties *pPr =
        Is(G(at), "w:pPrDefault") ? DefaultParagraphProperties(styles) : StyleParagraphProperties(styles);
    if (!pPr) return;
    Spacing *spacing = ReplaceRecord(pPr->spacing, ReleaseSpacing);
    if (!spacing) return;
    EveryNumber(at.attrs, "w:before", spacing->before);
    EveryNumber(at.attrs, "w:after", spacing->after);
}

// Each style also pays for its entries in the two indexes.
void StartStyle(StylesPart *styles, const Place &at) {
    if (!ReserveRecordBytes(2 * StringIndex::BytesPerKey)) return;
    Style *style = NewRecord<Style>();
    if (!style) return;
    AppendCounted(styles->firstStyle, styles->lastStyle, styles->styleCount, style);
    EveryCopy(at.attrs, "w:styleId", style->styleId);
    EveryCopy(at.attrs, "w:default", style->defaultFlag);
    EveryCopy(at.attrs, "w:type", style->type);
}

void StyleName(StylesPart *styles, const Place &at) {
    if (Style *style = LastStyle(styles)) EveryCopy(at.attrs, "w:val", style->name);
}

void StyleBasedOn(StylesPart *styles, const Place &at) {
    if (Style *style = LastStyle(styles)) EveryCopy(at.attrs, "w:val", style->basedOn);
}

void StyleNext(StylesPart *styles, const Place &at) {
    if (Style *style = LastStyle(styles)) EveryCopy(at.attrs, "w:val", style->nextStyle);
}

void StyleParagraphElement(StylesPart *styles, const Place &) {
    if (Style *style = LastStyle(styles)) ReplaceRecord(style->pPr, ReleaseParagraphProperties);
}

void OutlineLevel(StylesPart *styles, const Place &at) {
    ParagraphProperties *pPr = StyleParagraphProperties(styles);
    if (!pPr) return;
    EveryAttribute(at.attrs, "w:val", [&](const char *value) {
        pPr->hasOutlineLvl = 1;
        pPr->outlineLvl = ParseInt32(value);
    });
}

// Present means on: an explicit "w:val" of 0 or false still gives 1.
void ContextualSpacing(StylesPart *styles, const Place &) {
    if (ParagraphProperties *pPr = StyleParagraphProperties(styles)) pPr->contextualSpacing = 1;
}

void StyleNumbering(StylesPart *styles, const Place &) {
    if (ParagraphProperties *pPr = StyleParagraphProperties(styles)) ReplaceRecord(pPr->numPr, FreeRecord);
}

void StyleNumberingId(StylesPart *styles, const Place &at) {
    ParagraphProperties *pPr = StyleParagraphProperties(styles);
    if (pPr && pPr->numPr) EveryNumber(at.attrs, "w:val", pPr->numPr->numId);
}

void StyleRunElement(StylesPart *styles, const Place &) {
    if (Style *style = LastStyle(styles)) ReplaceRecord(style->rPr, ReleaseRunProperties);
}

// Present means on, whatever its "w:val" says.
void Bold(StylesPart *styles, const Place &) {
    if (RunProperties *rPr = StyleRunProperties(styles)) rPr->b = 1;
}

void ColorElement(StylesPart *styles, const Place &at) {
    RunProperties *rPr = StyleRunProperties(styles);
    if (!rPr) return;
    Color *color = ReplaceRecord(rPr->color, ReleaseColor);
    if (!color) return;
    EveryCopy(at.attrs, "w:val", color->val);
    EveryCopy(at.attrs, "w:themeShade", color->themeShade);
    EveryCopy(at.attrs, "w:themeColor", color->themeColor);
}

void StyleTableElement(StylesPart *styles, const Place &) {
    if (Style *style = LastStyle(styles)) ReplaceRecord(style->tblPr, ReleaseTableProperties);
}

void CellMarginsElement(StylesPart *styles, const Place &) {
    if (TableProperties *tblPr = StyleTableProperties(styles)) ReplaceRecord(tblPr->tblCellMar, ReleaseCellMargins);
}

// One side of the cell margins. Only top, left, bottom and right are kept; the
// start and end sides are read and dropped.
void CellMargin(StylesPart *styles, const Place &at) {
    struct Side {
        const char *name;
        int32_t CellMargins::*width;
        char *CellMargins::*type;
    };
    static const Side sides[] = {
        {"w:top", &CellMargins::topW, &CellMargins::topType},
        {"w:left", &CellMargins::leftW, &CellMargins::leftType},
        {"w:bottom", &CellMargins::bottomW, &CellMargins::bottomType},
        {"w:right", &CellMargins::rightW, &CellMargins::rightType},
    };
    TableProperties *tblPr = StyleTableProperties(styles);
    CellMargins *margins = tblPr ? tblPr->tblCellMar : nullptr;
    if (!margins) return;
    int32_t width = 0;
    const char *type = nullptr;
    EveryAttribute(at.attrs, "w:w", [&](const char *value) { width = ParseInt32(value); });
    EveryAttribute(at.attrs, "w:type", [&](const char *value) { type = value; });
    for (const Side &side : sides) {
        if (!NameIs(at.name, side.name)) continue;
        margins->*side.width = width;
        char *&slot = margins->*side.type;
        std::free(slot);
        slot = type ? CopyString(type) : nullptr;
        return;
    }
}

// ---- the rows ----

// The part is read by the name of the enclosing element alone, wherever it
// stands: every element opens the context its name names here. The
// conditions look further up (G, GG).
enum StylesContext : Context {
    InStyles = PartContext + 1,
    InDocDefaults,
    InRunDefault,
    InRunProperties,
    InParagraphDefault,
    InParagraphProperties,
    InStyle,
    InNumbering,
    InTableProperties,
    InCellMargins,
    InOther,
    StylesContextCount
};

const NamedContext Contexts[] = {
    {"w:styles", InStyles},
    {"w:docDefaults", InDocDefaults},
    {"w:rPrDefault", InRunDefault},
    {"w:rPr", InRunProperties},
    {"w:pPrDefault", InParagraphDefault},
    {"w:pPr", InParagraphProperties},
    {"w:style", InStyle},
    {"w:numPr", InNumbering},
    {"w:tblPr", InTableProperties},
    {"w:tblCellMar", InCellMargins},
};

struct StylesActions {
    bool (*condition)(const Place &);  // null: always
    void (*action)(StylesPart *, const Place &);
};
using StylesRow = Row<StylesActions>;

// The root's name does nothing wherever it stands (also among the cell
// margins, whose row takes any other name). The root itself is looked up in
// the part, where no row stands: an element without an enclosing element is
// not acted on.
const StylesRow Rows[] = {
    {AnyContext, RootName, NoContext, {}},
    {InStyles, "w:docDefaults", NoContext, {nullptr, StartDocDefaults}},
    {InDocDefaults, "w:rPrDefault", NoContext, {nullptr, StartRunDefault}},
    {InRunDefault, "w:rPr", NoContext, {nullptr, RunDefaultProperties}},
    {InRunProperties, "w:sz", NoContext, {nullptr, FontSize}},
    {InDocDefaults, "w:pPrDefault", NoContext, {nullptr, StartParagraphDefault}},
    {InParagraphDefault, "w:pPr", NoContext, {nullptr, ParagraphDefaultProperties}},
    {InParagraphProperties, "w:spacing", NoContext, {GIsParagraphDefaultOrStyle, ParagraphSpacing}},
    {InStyles, "w:style", NoContext, {nullptr, StartStyle}},
    {InStyle, "w:name", NoContext, {nullptr, StyleName}},
    {InStyle, "w:basedOn", NoContext, {nullptr, StyleBasedOn}},
    {InStyle, "w:next", NoContext, {nullptr, StyleNext}},
    {InStyle, "w:pPr", NoContext, {nullptr, StyleParagraphElement}},
    {InParagraphProperties, "w:outlineLvl", NoContext, {GIsStyle, OutlineLevel}},
    {InParagraphProperties, "w:contextualSpacing", NoContext, {GIsStyle, ContextualSpacing}},
    {InParagraphProperties, "w:numPr", NoContext, {GIsStyle, StyleNumbering}},
    {InNumbering, "w:numId", NoContext, {GIsParagraphProperties, StyleNumberingId}},
    {InStyle, "w:rPr", NoContext, {nullptr, StyleRunElement}},
    {InRunProperties, "w:b", NoContext, {GIsStyle, Bold}},
    {InRunProperties, "w:color", NoContext, {GIsStyle, ColorElement}},
    {InStyle, "w:tblPr", NoContext, {nullptr, StyleTableElement}},
    {InTableProperties, "w:tblCellMar", NoContext, {GIsStyle, CellMarginsElement}},
    {InCellMargins, nullptr, NoContext, {GGIsStyle, CellMargin}},
};

// The first style of each id and of each name, as the walks find them.
struct StylesIndex : PartIndex {
    StringIndex byId;
    StringIndex byName;
};

void MakeIndex(StylesPart *styles) {
    size_t ids = 0, names = 0;
    for (const Style *style = styles->firstStyle; style; style = style->next) {
        ids += style->styleId != nullptr;
        names += style->name != nullptr;
    }
    auto *index = new (std::nothrow) StylesIndex();
    if (!index || !index->byId.Reserve(ids) || !index->byName.Reserve(names)) {
        delete index;
        return;
    }
    for (Style *style = styles->firstStyle; style; style = style->next) {
        if (style->styleId) index->byId.Insert(style->styleId, style);
        if (style->name) index->byName.Insert(style->name, style);
    }
    KeepIndex(styles, index);
}

const StylesIndex *IndexOfStyles(const StylesPart *styles) { return static_cast<const StylesIndex *>(IndexOf(styles)); }

using StylesTable = RowTable<StylesActions>;

const StylesTable &Table() {
    static const StylesTable table(std::vector<StylesRow>(std::begin(Rows), std::end(Rows)), StylesContextCount,
                                   Contexts, sizeof(Contexts) / sizeof(Contexts[0]), InOther);
    return table;
}

}  // namespace

void StylesStartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    const StylesRow *row = Table().Start(context, name);
    auto *styles = static_cast<StylesPart *>(context->targetRecord);
    if (!row || !row->actions.action || !styles) return;
    const Place at{context->topFrame->parent, name, attrs};
    if (!row->actions.condition || row->actions.condition(at)) row->actions.action(styles, at);
}

void StylesEndElement(void *data, const char *name) { PopFrame(static_cast<PassContext *>(data), name); }

int32_t ReadStyles(Word2Process *process, int32_t /*fileIndex*/, StylesPart *styles) {
    if (!styles || !styles->path) return ResultPartMissing;
    // The row table is made before the XML reader calls any handler, which
    // must not throw; a failure to make it reaches the driver.
    Table();
    PassContext context{};
    MemoryBudget budget{DefinitionsBudgetBytes, 0};
    context.targetRecord = styles;
    context.budget = &budget;
    int32_t result = StreamPart(process, styles->path, &context, StylesStartElement, StylesEndElement, nullptr);
    // Also over what a stopped part kept.
    MakeIndex(styles);
    return result;
}

Style *FindStyleByName(StylesPart *styles, const char *name) {
    if (!styles || !name) return nullptr;
    if (const StylesIndex *index = IndexOfStyles(styles)) return static_cast<Style *>(index->byName.Find(name));
    for (Style *style = styles->firstStyle; style; style = style->next)
        if (Is(style->name, name)) return style;
    return nullptr;
}

Style *FindStyleById(StylesPart *styles, const char *styleId) {
    if (!styles || !styleId) return nullptr;
    if (const StylesIndex *index = IndexOfStyles(styles)) return static_cast<Style *>(index->byId.Find(styleId));
    for (Style *style = styles->firstStyle; style; style = style->next)
        if (Is(style->styleId, styleId)) return style;
    return nullptr;
}

void ReleaseStylesPart(StylesPart *styles) {
    if (!styles) return;
    DropIndex(styles);
    std::free(styles->path);
    ReleaseDocDefaults(styles->docDefaults);
    std::free(styles->reserved);
    ReleaseStyleList(styles->firstStyle);
    std::free(styles);
}

void ReleaseStyleList(Style *style) {
    while (style) {
        Style *next = style->next;
        std::free(style->styleId);
        std::free(style->defaultFlag);
        std::free(style->type);
        std::free(style->name);
        std::free(style->basedOn);
        std::free(style->nextStyle);
        ReleaseParagraphProperties(style->pPr);
        ReleaseRunProperties(style->rPr);
        ReleaseTableProperties(style->tblPr);
        std::free(style);
        style = next;
    }
}

}  // namespace word2
