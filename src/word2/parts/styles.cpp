// The style definitions part: a table of (parent, element, condition) rows read
// into the document defaults and the list of styles.
#include "styles.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "../attributes.h"
#include "../body/paragraph.h"
#include "../body/table.h"
#include "../package/element_stack.h"
#include "../package/package.h"
#include "../records.h"
#include "lookup_index.h"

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

// ---- the rows, in the order the part's elements are matched; the first row
// whose parent and element match decides ----

struct Row {
    const char *parent;
    const char *element;               // null: any name
    bool (*condition)(const Place &);  // null: always
    void (*action)(StylesPart *, const Place &);
};

const Row Rows[] = {
    {"w:styles", "w:docDefaults", nullptr, StartDocDefaults},
    {"w:docDefaults", "w:rPrDefault", nullptr, StartRunDefault},
    {"w:rPrDefault", "w:rPr", nullptr, RunDefaultProperties},
    {"w:rPr", "w:sz", nullptr, FontSize},
    {"w:docDefaults", "w:pPrDefault", nullptr, StartParagraphDefault},
    {"w:pPrDefault", "w:pPr", nullptr, ParagraphDefaultProperties},
    {"w:pPr", "w:spacing", GIsParagraphDefaultOrStyle, ParagraphSpacing},
    {"w:styles", "w:style", nullptr, StartStyle},
    {"w:style", "w:name", nullptr, StyleName},
    {"w:style", "w:basedOn", nullptr, StyleBasedOn},
    {"w:style", "w:next", nullptr, StyleNext},
    {"w:style", "w:pPr", nullptr, StyleParagraphElement},
    {"w:pPr", "w:outlineLvl", GIsStyle, OutlineLevel},
    {"w:pPr", "w:contextualSpacing", GIsStyle, ContextualSpacing},
    {"w:pPr", "w:numPr", GIsStyle, StyleNumbering},
    {"w:numPr", "w:numId", GIsParagraphProperties, StyleNumberingId},
    {"w:style", "w:rPr", nullptr, StyleRunElement},
    {"w:rPr", "w:b", GIsStyle, Bold},
    {"w:rPr", "w:color", GIsStyle, ColorElement},
    {"w:style", "w:tblPr", nullptr, StyleTableElement},
    {"w:tblPr", "w:tblCellMar", GIsStyle, CellMarginsElement},
    {"w:tblCellMar", nullptr, GGIsStyle, CellMargin},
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

}  // namespace

void StylesStartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    ElementFrame *frame = PushFrame(context, name, RootName);
    if (!frame || NameIs(name, RootName)) return;
    // An element without an enclosing frame (the root of a part whose root is
    // not "w:styles") has no row to match.
    const ElementFrame *parent = frame->parent;
    auto *styles = static_cast<StylesPart *>(context->targetRecord);
    if (!parent || !styles) return;
    const Place at{parent, name, attrs};
    for (const Row &row : Rows) {
        if (!NameIs(parent->name, row.parent) || (row.element && !NameIs(name, row.element))) continue;
        if (!row.condition || row.condition(at)) row.action(styles, at);
        return;
    }
}

void StylesEndElement(void *data, const char *name) { PopFrame(static_cast<PassContext *>(data), name); }

int32_t ReadStyles(Word2Process *process, int32_t /*fileIndex*/, StylesPart *styles) {
    if (!styles || !styles->path) return ResultPartMissing;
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
