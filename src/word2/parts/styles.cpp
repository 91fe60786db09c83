// The style definitions part: rows keyed by the enclosing element's name and
// the element's, with conditions on the names further up, read into the
// document defaults and the list of styles.
#include "styles.h"

#include <cstdlib>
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

const char *const RootName = "w:styles";

using namespace definitions;

// The names of the enclosing element's parent (G) and grandparent (GG); null
// above the root.
const char *G(const Place &at) { return NameOf(at.parent->parent); }
const char *GG(const Place &at) { return at.parent->parent ? NameOf(at.parent->parent->parent) : nullptr; }

// ---- records the rows store into; null when an earlier row made none ----

DocDefaults *Defaults(StylesPart *styles) { return styles->docDefaults; }
Style *LastStyle(StylesPart *styles) { return styles->lastStyle; }
constexpr auto RunDefault = Below<Defaults, &DocDefaults::rPrDefault>;
constexpr auto ParagraphDefault = Below<Defaults, &DocDefaults::pPrDefault>;
constexpr auto DefaultRunProperties = Below<RunDefault, &RunPropertiesDefault::rPr>;
constexpr auto DefaultParagraphProperties = Below<ParagraphDefault, &ParagraphPropertiesDefault::pPr>;
constexpr auto StyleParagraphProperties = Below<LastStyle, &Style::pPr>;
constexpr auto StyleRunProperties = Below<LastStyle, &Style::rPr>;
constexpr auto StyleTableProperties = Below<LastStyle, &Style::tblPr>;
constexpr auto StyleNumberingReference = Below<StyleParagraphProperties, &ParagraphProperties::numPr>;

// ---- conditions ----

bool GIsStyle(const Place &at) { return Is(G(at), "w:style"); }
bool GIsParagraphDefaultOrStyle(const Place &at) { return Is(G(at), "w:pPrDefault") || Is(G(at), "w:style"); }
bool GIsParagraphProperties(const Place &at) { return Is(G(at), "w:pPr"); }
bool GGIsStyle(const Place &at) { return Is(GG(at), "w:style"); }
// The rows of a style's run properties that only the complete reading reads
// (the table is read by names, so its rows' classes do not tell the readings apart).
bool GIsStyleComplete(const Place &at) { return at.complete && GIsStyle(at); }

// ---- actions, one per row ----

// Serves the defaults and the styles alike; G tells them apart.
void FontSize(StylesPart *styles, const Place &at) {
    const char *value = FirstAttribute(at.attrs, "w:val");
    int32_t size = value ? ParseNumber(value, MeasureUnit::HalfPoints, at.complete) : 0;
    RunProperties *rPr = nullptr;
    if (Is(G(at), "w:rPrDefault"))
        rPr = DefaultRunProperties(styles);
    else if (Is(G(at), "w:style"))
        rPr = StyleRunProperties(styles);
    if (rPr) rPr->sz = size;
}

void ParagraphSpacing(StylesPart *styles, const Place &at) {
    ParagraphProperties *pPr =
        Is(G(at), "w:pPrDefault") ? DefaultParagraphProperties(styles) : StyleParagraphProperties(styles);
    if (!pPr) return;
    Spacing *spacing = ReplaceRecord(pPr->spacing);
    if (!spacing) return;
    EveryAttribute(at.attrs, "w:before",
                   [&](const char *v) { spacing->before = ParseNumber(v, MeasureUnit::Twips, at.complete); });
    EveryAttribute(at.attrs, "w:after",
                   [&](const char *v) { spacing->after = ParseNumber(v, MeasureUnit::Twips, at.complete); });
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

// "w:b" of a style: exact reading marks its presence whatever its value;
// complete reading reads it as on/off like the other emphasis.
void StyleBold(StylesPart *styles, const Place &at) {
    RunProperties *rPr = StyleRunProperties(styles);
    if (!rPr) return;
    if (at.complete)
        ReadOnOff(rPr->b, at.attrs);
    else
        rPr->b = 1;
}

template <int32_t RunProperties::*Field>
void StyleOnOff(StylesPart *styles, const Place &at) {
    if (RunProperties *rPr = StyleRunProperties(styles)) ReadOnOff(rPr->*Field, at.attrs);
}

// "w:strike" and "w:dstrike" share one field.
void StyleStrike(StylesPart *styles, const Place &at) {
    if (RunProperties *rPr = StyleRunProperties(styles)) ReadStrike(rPr->strike, at.attrs);
}

// "w:color" of a style: every value, theme shade and theme colour.
void ReadStyleColor(Color *color, Attributes attrs) {
    EveryCopy(attrs, "w:val", color->val);
    EveryCopy(attrs, "w:themeShade", color->themeShade);
    EveryCopy(attrs, "w:themeColor", color->themeColor);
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
    EveryAttribute(at.attrs, "w:w",
                   [&](const char *value) { width = ParseNumber(value, MeasureUnit::Twips, at.complete); });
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

using StylesActions = DefinitionActions<StylesPart>;
using StylesRow = Row<StylesActions>;

// The root's name does nothing wherever it stands (also among the cell
// margins, whose row takes any other name). The root itself is looked up in
// the part, where no row stands: an element without an enclosing element is
// not acted on.
const StylesRow Rows[] = {
    {AnyContext, RootName, NoContext, {}},
    {InStyles, "w:docDefaults", NoContext, {nullptr, Fill<Itself<StylesPart>, &StylesPart::docDefaults>}},
    {InDocDefaults, "w:rPrDefault", NoContext, {nullptr, Fill<Defaults, &DocDefaults::rPrDefault>}},
    {InRunDefault, "w:rPr", NoContext, {nullptr, Fill<RunDefault, &RunPropertiesDefault::rPr>}},
    {InRunProperties, "w:sz", NoContext, {nullptr, FontSize}},
    {InDocDefaults, "w:pPrDefault", NoContext, {nullptr, Fill<Defaults, &DocDefaults::pPrDefault>}},
    {InParagraphDefault, "w:pPr", NoContext, {nullptr, Fill<ParagraphDefault, &ParagraphPropertiesDefault::pPr>}},
    {InParagraphProperties, "w:spacing", NoContext, {GIsParagraphDefaultOrStyle, ParagraphSpacing}},
    {InStyles, "w:style", NoContext, {nullptr, StartStyle}},
    {InStyle, "w:name", NoContext, {nullptr, CopyEvery<LastStyle, &Style::name, Val>}},
    {InStyle, "w:basedOn", NoContext, {nullptr, CopyEvery<LastStyle, &Style::basedOn, Val>}},
    {InStyle, "w:next", NoContext, {nullptr, CopyEvery<LastStyle, &Style::nextStyle, Val>}},
    {InStyle, "w:pPr", NoContext, {nullptr, Fill<LastStyle, &Style::pPr>}},
    {InParagraphProperties, "w:outlineLvl", NoContext, {GIsStyle, Read<StyleParagraphProperties, ReadOutlineLevel>}},
    {InParagraphProperties, "w:contextualSpacing", NoContext,
     {GIsStyle, Mark<StyleParagraphProperties, &ParagraphProperties::contextualSpacing>}},
    {InParagraphProperties, "w:numPr", NoContext,
     {GIsStyle, Fill<StyleParagraphProperties, &ParagraphProperties::numPr>}},
    {InNumbering, "w:numId", NoContext,
     {GIsParagraphProperties, NumberEvery<StyleNumberingReference, &NumberingReference::numId, Val>}},
    {InStyle, "w:rPr", NoContext, {nullptr, Fill<LastStyle, &Style::rPr>}},
    {InRunProperties, "w:b", NoContext, {GIsStyle, StyleBold}},
    {InRunProperties, "w:i", NoContext, {GIsStyleComplete, StyleOnOff<&RunProperties::i>}},
    {InRunProperties, "w:strike", NoContext, {GIsStyleComplete, StyleStrike}},
    {InRunProperties, "w:dstrike", NoContext, {GIsStyleComplete, StyleStrike}},
    {InRunProperties, "w:u", NoContext, {GIsStyleComplete, CopyFirst<StyleRunProperties, &RunProperties::u, Val>}},
    {InRunProperties, "w:vertAlign", NoContext,
     {GIsStyleComplete, CopyFirst<StyleRunProperties, &RunProperties::vertAlign, Val>}},
    {InRunProperties, "w:rStyle", NoContext,
     {GIsStyleComplete, CopyFirst<StyleRunProperties, &RunProperties::rStyle, Val>}},
    {InRunProperties, "w:color", NoContext,
     {GIsStyle, FillAndRead<StyleRunProperties, &RunProperties::color, ReadStyleColor>}},
    {InStyle, "w:tblPr", NoContext, {nullptr, Fill<LastStyle, &Style::tblPr>}},
    {InTableProperties, "w:tblCellMar", NoContext,
     {GIsStyle, Fill<StyleTableProperties, &TableProperties::tblCellMar>}},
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

// The first style whose field equals the key: through the part's index, else
// by walking the list.
Style *FindStyle(StylesPart *styles, const char *key, char *Style::*field, StringIndex StylesIndex::*byField) {
    if (!styles || !key) return nullptr;
    if (const auto *index = static_cast<const StylesIndex *>(IndexOf(styles)))
        return static_cast<Style *>((index->*byField).Find(key));
    for (Style *style = styles->firstStyle; style; style = style->next)
        if (Is(style->*field, key)) return style;
    return nullptr;
}

using StylesTable = RowTable<StylesActions>;

const StylesTable &Table() {
    static const StylesTable table(std::vector<StylesRow>(std::begin(Rows), std::end(Rows)), StylesContextCount,
                                   Contexts, sizeof(Contexts) / sizeof(Contexts[0]), InOther);
    return table;
}

}  // namespace

int32_t ReadStyles(Package *package, StylesPart *styles, Reading reading) {
    return ReadPart<StylesPart, Table>(package, styles, MakeIndex, reading);
}

Style *FindStyleByName(StylesPart *styles, const char *name) {
    return FindStyle(styles, name, &Style::name, &StylesIndex::byName);
}

Style *FindStyleById(StylesPart *styles, const char *styleId) {
    return FindStyle(styles, styleId, &Style::styleId, &StylesIndex::byId);
}

}  // namespace word2
