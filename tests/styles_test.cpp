// The style definitions part, read through a real conversion: document
// defaults, the styles list with the few properties kept, the lookups of the
// operation table, and parts that are missing, malformed or odd.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"
#include "record_checks.h"

namespace {

// The body shared by the tests that build their document in memory. It holds a single paragraph,
// which is why they expect blocks() to be 1, and it names Heading1 whether or not the styles under
// test define that id, so an unresolved reference must not stop the conversion.
const char *const OneParagraph = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>";

// Puts inner between the root tags as it is, with no escaping and no check. Callers must pass
// markup that is already escaped, and a test can pass broken markup on purpose to reach the
// parser's error path.
std::string StylesXml(const std::string &inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles ") +
           fixtures::WordNamespaces + ">" + inner + "</w:styles>";
}

// Converts one document and keeps the service, so the style records and the
// table's lookups stay usable after Convert.
class Converted : public fixtures::ConvertedPackage {
public:
    explicit Converted(const fixtures::Docx &docx) : ConvertedPackage(docx.Entries(), "styled.docx") {}
    // Reads the pointer from the host's begin view at each call. It is null when the document has
    // no styles part, so tests assert on it before following it.
    StylesPart *styles() const { return host().beginView.stylesPart; }
    // Hands styles() on even when it is null, since finding nothing in an absent part is one of
    // the results under test. A null return means no match.
    Style *ById(const char *id) const { return service()->FindStyleById(styles(), id); }
    Style *ByName(const char *name) const { return service()->FindStyleByName(styles(), name); }
};

// Sets the body and the styles text but leaves the relationships to the builder. The missing part
// test does the reverse: it writes the relationship by hand and supplies no part.
fixtures::Docx WithStyles(const std::string &inner) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    docx.styles = StylesXml(inner);
    return docx;
}

// The list's links agree with its first, last and count fields.
void ExpectListWhole(const StylesPart *styles) {
    // The fixtures qualifier selects the helper that takes the three fields. Without it the name
    // would resolve to this one-argument function first.
    fixtures::ExpectListWhole(styles->firstStyle, styles->lastStyle, styles->styleCount);
}

// Checks that the paragraph properties other than spacing are at their empty values. Spacing
// itself is left to the caller, because some callers expect a record there and one expects null.
// The pointer must be non-null, as it is followed without a check.
void ExpectOnlySpacing(const ParagraphProperties *pPr) {
    EXPECT_EQ(pPr->outlineLvl, 0);
    EXPECT_EQ(pPr->hasOutlineLvl, 0);
    EXPECT_EQ(pPr->contextualSpacing, 0);
    EXPECT_EQ(pPr->pStyle, nullptr);
    EXPECT_EQ(pPr->tabs, nullptr);
    EXPECT_EQ(pPr->ind, nullptr);
    EXPECT_EQ(pPr->numPr, nullptr);
}

// A styles part as a word processor writes it: defaults with fonts and
// language, latent style exceptions, the default styles of each type, a
// heading, a list paragraph, a strong character style and a table style with
// conditional formatting.
const char *const WordStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorHAnsi\" "
    "w:hAnsiTheme=\"minorHAnsi\" w:cstheme=\"minorBidi\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>"
    "<w:lang w:val=\"en-US\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:latentStyles w:defLockedState=\"0\" w:defUIPriority=\"99\" w:defSemiHidden=\"0\" w:defUnhideWhenUsed=\"0\" "
    "w:defQFormat=\"0\" w:count=\"376\"><w:lsdException w:name=\"Normal\" w:uiPriority=\"0\" w:qFormat=\"1\"/>"
    "<w:lsdException w:name=\"heading 1\" w:uiPriority=\"9\" w:qFormat=\"1\"/></w:latentStyles>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:link w:val=\"Heading1Char\"/><w:uiPriority w:val=\"9\"/><w:qFormat/>"
    "<w:rsid w:val=\"00A1B2C3\"/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"240\" w:after=\"0\"/>"
    "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:rFonts w:asciiTheme=\"majorHAnsi\" w:eastAsiaTheme=\"majorEastAsia\"/>"
    "<w:color w:val=\"2E74B5\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/>"
    "</w:rPr></w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>"
    "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
    "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
    "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
    "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
    "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\"><w:name w:val=\"No List\"/>"
    "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:uiPriority w:val=\"34\"/><w:qFormat/><w:pPr><w:numPr><w:ilvl w:val=\"0\"/>"
    "<w:numId w:val=\"5\"/></w:numPr><w:ind w:left=\"720\"/><w:contextualSpacing/></w:pPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:basedOn "
    "w:val=\"DefaultParagraphFont\"/><w:uiPriority w:val=\"22\"/><w:qFormat/><w:rPr><w:b/><w:bCs/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"GridTable1Light\"><w:name w:val=\"Grid Table 1 Light\"/>"
    "<w:basedOn w:val=\"TableNormal\"/><w:uiPriority w:val=\"46\"/><w:pPr><w:spacing w:after=\"0\" w:line=\"240\"/>"
    "</w:pPr><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:tblPr><w:tblStyleRowBandSize w:val=\"1\"/><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"999999\"/></w:tblBorders></w:tblPr>"
    "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:spacing w:before=\"99\"/><w:contextualSpacing/>"
    "<w:outlineLvl w:val=\"2\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/><w:color w:val=\"FF0000\"/></w:rPr>"
    "<w:tblPr><w:tblCellMar><w:top w:w=\"50\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:tblStylePr></w:style>";

TEST(StylesPart, RealisticPartIsReadFieldByField) {
    // Eight w:style elements go in. The two w:lsdException entries also carry the names Normal and
    // heading 1, but they are not styles and must not add to the count or be found by a lookup.
    Converted doc(WithStyles(WordStyles));
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    const StylesPart *styles = doc.styles();
    ASSERT_NE(styles, nullptr);
    EXPECT_STREQ(styles->path, "word/styles.xml");
    EXPECT_EQ(styles->reserved, nullptr);
    ASSERT_EQ(styles->styleCount, 8);
    ExpectListWhole(styles);

    // Of the defaults only the size and the spacing before and after are kept.
    const DocDefaults *defaults = styles->docDefaults;
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(defaults->rPrDefault, nullptr);
    const RunProperties *runDefault = defaults->rPrDefault->rPr;
    ASSERT_NE(runDefault, nullptr);
    // The size stays in the half-points of the file, so 22 means 11 points. Nothing is converted
    // on reading.
    EXPECT_EQ(runDefault->sz, 22);
    EXPECT_EQ(runDefault->b, 0);
    EXPECT_EQ(runDefault->reserved, 0);
    EXPECT_EQ(runDefault->color, nullptr);
    EXPECT_EQ(runDefault->rStyle, nullptr);
    ASSERT_NE(defaults->pPrDefault, nullptr);
    const ParagraphProperties *paragraphDefault = defaults->pPrDefault->pPr;
    ASSERT_NE(paragraphDefault, nullptr);
    ASSERT_NE(paragraphDefault->spacing, nullptr);
    EXPECT_EQ(paragraphDefault->spacing->after, 160);
    // The defaults give no w:before, and a missing number reads as 0. A reader of the record
    // cannot tell that from a written 0.
    EXPECT_EQ(paragraphDefault->spacing->before, 0);
    EXPECT_EQ(paragraphDefault->spacing->line, 0);
    EXPECT_EQ(paragraphDefault->spacing->lineRule, nullptr);
    ExpectOnlySpacing(paragraphDefault);

    // The list keeps document order: Normal is written first and so is the head, Heading1 follows
    // it through next, and GridTable1Light ends up as lastStyle.
    const Style *normal = styles->firstStyle;
    EXPECT_STREQ(normal->styleId, "Normal");
    EXPECT_STREQ(normal->defaultFlag, "1");
    EXPECT_STREQ(normal->type, "paragraph");
    EXPECT_STREQ(normal->name, "Normal");
    EXPECT_EQ(normal->basedOn, nullptr);
    // Two similar fields must be kept apart: nextStyle holds the id written in w:next, while next
    // is the link to the following record in the list.
    EXPECT_EQ(normal->nextStyle, nullptr);
    // A properties record exists when its element was written. Normal has no w:pPr, w:rPr or
    // w:tblPr, so the pointers stay null; an empty w:pPr would give a record with empty fields, as
    // the Before style in the cases below shows.
    EXPECT_EQ(normal->pPr, nullptr);
    EXPECT_EQ(normal->rPr, nullptr);
    EXPECT_EQ(normal->tblPr, nullptr);

    const Style *heading = doc.ById("Heading1");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading, normal->next);
    // A missing w:default attribute leaves a null pointer, not the text 0, so the flag must be
    // tested for null before it is compared.
    EXPECT_EQ(heading->defaultFlag, nullptr);
    EXPECT_STREQ(heading->type, "paragraph");
    EXPECT_STREQ(heading->name, "heading 1");
    EXPECT_STREQ(heading->basedOn, "Normal");
    EXPECT_STREQ(heading->nextStyle, "Normal");
    ASSERT_NE(heading->pPr, nullptr);
    // Level 0 is a real outline level, the one a top heading uses, and it is also the field's
    // empty value. hasOutlineLvl is what separates the two: here it is 1 with level 0, while in
    // ListParagraph it is 0.
    EXPECT_EQ(heading->pPr->hasOutlineLvl, 1);
    EXPECT_EQ(heading->pPr->outlineLvl, 0);
    EXPECT_EQ(heading->pPr->contextualSpacing, 0);
    ASSERT_NE(heading->pPr->spacing, nullptr);
    EXPECT_EQ(heading->pPr->spacing->before, 240);
    // The heading writes w:after as 0, and the document default is 160. The record shows what the
    // style itself says; defaults are not merged into it.
    EXPECT_EQ(heading->pPr->spacing->after, 0);
    EXPECT_EQ(heading->pPr->numPr, nullptr);
    EXPECT_EQ(heading->pPr->ind, nullptr);
    ASSERT_NE(heading->rPr, nullptr);
    EXPECT_EQ(heading->rPr->sz, 32);
    EXPECT_EQ(heading->rPr->b, 0);
    // The colour attributes are kept as the text of the file, with no theme lookup and no shade
    // applied to the value.
    ASSERT_NE(heading->rPr->color, nullptr);
    EXPECT_STREQ(heading->rPr->color->val, "2E74B5");
    EXPECT_STREQ(heading->rPr->color->themeColor, "accent1");
    EXPECT_STREQ(heading->rPr->color->themeShade, "BF");
    EXPECT_EQ(heading->tblPr, nullptr);
    // Compares pointers, not contents: both lookups must lead to the same record in the list, not
    // to a copy.
    EXPECT_EQ(doc.ByName("heading 1"), heading);

    const Style *characterDefault = doc.ByName("Default Paragraph Font");
    ASSERT_NE(characterDefault, nullptr);
    EXPECT_STREQ(characterDefault->styleId, "DefaultParagraphFont");
    EXPECT_STREQ(characterDefault->type, "character");
    EXPECT_STREQ(characterDefault->defaultFlag, "1");

    const Style *tableNormal = doc.ById("TableNormal");
    ASSERT_NE(tableNormal, nullptr);
    EXPECT_STREQ(tableNormal->type, "table");
    ASSERT_NE(tableNormal->tblPr, nullptr);
    EXPECT_EQ(tableNormal->tblPr->tblStyle, nullptr);
    EXPECT_EQ(tableNormal->tblPr->tblW, nullptr);
    const CellMargins *margins = tableNormal->tblPr->tblCellMar;
    ASSERT_NE(margins, nullptr);
    // The width 0 was written here, and the type text proves it. For a side that was not written
    // the width is also 0 but the type is null.
    EXPECT_EQ(margins->topW, 0);
    EXPECT_STREQ(margins->topType, "dxa");
    EXPECT_EQ(margins->leftW, 108);
    EXPECT_STREQ(margins->leftType, "dxa");
    EXPECT_EQ(margins->bottomW, 0);
    EXPECT_STREQ(margins->bottomType, "dxa");
    EXPECT_EQ(margins->rightW, 108);
    EXPECT_STREQ(margins->rightType, "dxa");

    const Style *noList = doc.ById("NoList");
    ASSERT_NE(noList, nullptr);
    EXPECT_STREQ(noList->type, "numbering");
    EXPECT_STREQ(noList->name, "No List");

    const Style *listParagraph = doc.ById("ListParagraph");
    ASSERT_NE(listParagraph, nullptr);
    ASSERT_NE(listParagraph->pPr, nullptr);
    ASSERT_NE(listParagraph->pPr->numPr, nullptr);
    EXPECT_EQ(listParagraph->pPr->numPr->numId, 5);
    // This 0 matches the w:ilvl in the source, but it does not show that the level is read. The
    // case RepeatedNumberingReferenceKeepsTheLast writes level 2 and still expects 0.
    EXPECT_EQ(listParagraph->pPr->numPr->ilvl, 0);
    EXPECT_EQ(listParagraph->pPr->contextualSpacing, 1);
    EXPECT_EQ(listParagraph->pPr->ind, nullptr);  // indentation is not read
    EXPECT_EQ(listParagraph->pPr->spacing, nullptr);
    EXPECT_EQ(listParagraph->pPr->hasOutlineLvl, 0);

    const Style *strong = doc.ById("Strong");
    ASSERT_NE(strong, nullptr);
    EXPECT_STREQ(strong->basedOn, "DefaultParagraphFont");
    ASSERT_NE(strong->rPr, nullptr);
    EXPECT_EQ(strong->rPr->b, 1);
    // Strong sets bold and no size. A size of 0 stands for not given, so code that uses the record
    // has to look elsewhere for the size.
    EXPECT_EQ(strong->rPr->sz, 0);
    EXPECT_EQ(strong->rPr->color, nullptr);

    // The conditional formatting of a table style is not recorded: the style's
    // own properties keep what its own elements said.
    const Style *grid = doc.ById("GridTable1Light");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, styles->lastStyle);
    ASSERT_NE(grid->pPr, nullptr);
    ASSERT_NE(grid->pPr->spacing, nullptr);
    // The firstRow formatting says w:before 99, and the style's own w:spacing has no w:before. A
    // 99 here would mean that the conditional w:pPr had replaced or written into the style's
    // record.
    EXPECT_EQ(grid->pPr->spacing->before, 0);
    EXPECT_EQ(grid->pPr->spacing->after, 0);
    EXPECT_EQ(grid->pPr->contextualSpacing, 0);
    EXPECT_EQ(grid->pPr->hasOutlineLvl, 0);
    ASSERT_NE(grid->rPr, nullptr);
    // The style's own size is 20 and the firstRow size is 28. The bold flag and the colour below
    // come up in firstRow alone, so they must stay empty.
    EXPECT_EQ(grid->rPr->sz, 20);
    EXPECT_EQ(grid->rPr->b, 0);
    EXPECT_EQ(grid->rPr->color, nullptr);
    // The record comes from the style's own w:tblPr, which has borders but no cell margins. The
    // margins with a top of 50 belong to the firstRow w:tblPr and must not be attached here.
    ASSERT_NE(grid->tblPr, nullptr);
    EXPECT_EQ(grid->tblPr->tblCellMar, nullptr);
}

// One styles part and what it must give.
struct StylesCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and use
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    std::string inner;  // children of w:styles
    // Runs after the checks common to the cases, so it can rely on a successful conversion and a
    // non-null styles part. It returns void because the ASSERT macros leave the function with a
    // plain return.
    std::function<void(const Converted &)> check;
};

// GoogleTest finds this overload through the argument's type and prints the case name when a test
// fails. Without it the report would show the raw bytes of the structure.
void PrintTo(const StylesCase &c, std::ostream *os) { *os << c.name; }

// Writes the styleId attribute in each style it builds, so a style without an id has to be spelled
// out by hand, as the lookup case does. The arguments go into the markup unescaped.
std::string StyleXml(const std::string &id, const std::string &inner, const std::string &type = "paragraph") {
    return "<w:style w:type=\"" + type + "\" w:styleId=\"" + id + "\">" + inner + "</w:style>";
}

class StylesCases : public ::testing::TestWithParam<StylesCase> {};

// Does what the cases have in common: converts, checks the result and the list links, then hands
// over to the case. The assertion on styles() must come before check, because the checks follow
// that pointer without testing it.
TEST_P(StylesCases, Read) {
    const StylesCase &c = GetParam();
    Converted doc(WithStyles(c.inner));
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    ASSERT_NE(doc.styles(), nullptr);
    ExpectListWhole(doc.styles());
    c.check(doc);
}

const StylesCase Cases[] = {
    {"DefaultsKeepNoBoldOrColour",
     // A style before the defaults must not receive what the defaults hold.
     StyleXml("Before", "<w:pPr/><w:rPr/>") + "<w:docDefaults><w:rPrDefault><w:rPr><w:b/><w:color w:val=\"FF0000\"/><w:sz w:val=\"24\"/></w:rPr>"
     "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:before=\"10\" w:after=\"20\"/><w:outlineLvl w:val=\"1\"/>"
     "<w:contextualSpacing/><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:pPrDefault></w:docDefaults>",
     [](const Converted &doc) {
         // The default w:rPr writes bold, the colour FF0000 and size 24, and just the size
         // arrives. Bold and colour are dropped here although the same elements are stored in a
         // style's own w:rPr.
         const RunProperties *rPr = doc.styles()->docDefaults->rPrDefault->rPr;
         EXPECT_EQ(rPr->b, 0);
         EXPECT_EQ(rPr->color, nullptr);
         EXPECT_EQ(rPr->sz, 24);
         const ParagraphProperties *pPr = doc.styles()->docDefaults->pPrDefault->pPr;
         ASSERT_NE(pPr->spacing, nullptr);
         EXPECT_EQ(pPr->spacing->before, 10);
         EXPECT_EQ(pPr->spacing->after, 20);
         // The outline level, contextual spacing and numbering reference written in the default
         // w:pPr must all be dropped, leaving the spacing of 10 and 20 checked above.
         ExpectOnlySpacing(pPr);
         // Before is the last style in the list when the defaults are read. If properties went to
         // the last style without a look at what encloses them, it would show size 24 and a
         // spacing record here.
         const Style *before = doc.ById("Before");
         EXPECT_EQ(before->rPr->b, 0);
         EXPECT_EQ(before->rPr->sz, 0);
         EXPECT_EQ(before->rPr->color, nullptr);
         EXPECT_EQ(before->pPr->spacing, nullptr);
         ExpectOnlySpacing(before->pPr);
     }},
    {"DefaultsWithoutStylesAndEmptyHolders",
     "<w:docDefaults><w:rPrDefault/><w:pPrDefault/></w:docDefaults>",
     [](const Converted &doc) {
         // Each holder record is made by its own element, and the properties record inside it by
         // the child element. Empty holders therefore give non-null holders with null contents,
         // and a reader must test both levels.
         const DocDefaults *defaults = doc.styles()->docDefaults;
         ASSERT_NE(defaults, nullptr);
         ASSERT_NE(defaults->rPrDefault, nullptr);
         EXPECT_EQ(defaults->rPrDefault->rPr, nullptr);
         ASSERT_NE(defaults->pPrDefault, nullptr);
         EXPECT_EQ(defaults->pPrDefault->pPr, nullptr);
     }},
    {"BoldAndContextualSpacingAreOnWhateverTheirValue",
     StyleXml("Off", "<w:pPr><w:contextualSpacing w:val=\"0\"/></w:pPr><w:rPr><w:b w:val=\"false\"/></w:rPr>"),
     [](const Converted &doc) {
         const Style *style = doc.ById("Off");
         // The presence of the element sets the flag and w:val is not consulted, so the values 0
         // and false in the markup still give 1.
         EXPECT_EQ(style->pPr->contextualSpacing, 1);
         EXPECT_EQ(style->rPr->b, 1);
     }},
    {"SizeWithoutValueIsZero",
     StyleXml("S", "<w:rPr><w:sz w:val=\"30\"/><w:sz/></w:rPr>"),
     [](const Converted &doc) { EXPECT_EQ(doc.ById("S")->rPr->sz, 0); }},
    {"OutlineLevelWithoutValueIsNotSet",
     StyleXml("O", "<w:pPr><w:outlineLvl/></w:pPr>"),
     [](const Converted &doc) {
         // Unlike w:sz, where a missing value overwrites the earlier 30 with 0, an outline level
         // without w:val leaves the flag clear, so the style is not mistaken for a level 0
         // heading.
         EXPECT_EQ(doc.ById("O")->pPr->hasOutlineLvl, 0);
         EXPECT_EQ(doc.ById("O")->pPr->outlineLvl, 0);
     }},
    {"CellMarginsStartAndEndAreNotStored",
     StyleXml("T", "<w:tblPr><w:tblCellMar><w:top w:w=\"15\" w:type=\"dxa\"/><w:start w:w=\"108\" w:type=\"dxa\"/>"
                   "<w:end w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"20\"/></w:tblCellMar></w:tblPr>", "table"),
     [](const Converted &doc) {
         const CellMargins *m = doc.ById("T")->tblPr->tblCellMar;
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->topW, 15);
         EXPECT_STREQ(m->topType, "dxa");
         // The 108 twips of w:start and w:end are not carried over to left and right. Both sides
         // keep a zero width and a null type, as if they had not been written.
         EXPECT_EQ(m->leftW, 0);
         EXPECT_EQ(m->leftType, nullptr);
         EXPECT_EQ(m->rightW, 0);
         EXPECT_EQ(m->rightType, nullptr);
         EXPECT_EQ(m->bottomW, 20);
         EXPECT_EQ(m->bottomType, nullptr);  // no "w:type"
     }},
    {"RepeatedMarginSideReplacesBothValues",
     StyleXml("T", "<w:tblPr><w:tblCellMar><w:left w:w=\"1\" w:type=\"pct\"/><w:left w:w=\"2\"/></w:tblCellMar>"
                   "</w:tblPr>", "table"),
     [](const Converted &doc) {
         const CellMargins *m = doc.ById("T")->tblPr->tblCellMar;
         // The second w:left has a width but no type. It resets the type to null, so the new width
         // 2 is never paired with the old pct.
         EXPECT_EQ(m->leftW, 2);
         EXPECT_EQ(m->leftType, nullptr);
     }},
    {"RepeatedElementsTakeTheSlot",
     // Every displaced record is released at once (checked by the sanitizer build).
     "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"1\"/></w:rPr></w:rPrDefault></w:docDefaults>"
     "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:rPr><w:sz w:val=\"3\"/></w:rPr>"
     "</w:rPrDefault><w:rPrDefault><w:rPr><w:sz w:val=\"4\"/></w:rPr></w:rPrDefault>"
     "<w:pPrDefault><w:pPr><w:spacing w:after=\"5\"/><w:spacing w:before=\"6\"/></w:pPr></w:pPrDefault>"
     "</w:docDefaults>" +
         StyleXml("R",
                  "<w:name w:val=\"first\"/><w:name w:val=\"second\"/>"
                  "<w:pPr><w:spacing w:before=\"7\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr>"
                  "<w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr><w:pPr><w:spacing w:after=\"8\" w:lineRule=\"x\"/>"
                  "<w:spacing w:after=\"9\"/></w:pPr>"
                  "<w:rPr><w:color w:val=\"111111\" w:themeColor=\"text1\" w:themeShade=\"80\"/>"
                  "<w:color w:val=\"222222\"/></w:rPr>"
                  "<w:tblPr><w:tblCellMar><w:top w:w=\"1\" w:type=\"dxa\"/></w:tblCellMar>"
                  "<w:tblCellMar><w:left w:w=\"3\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblPr/>"
                  "<w:tblPr><w:tblCellMar><w:right w:w=\"4\" w:type=\"nil\"/></w:tblCellMar></w:tblPr>"),
     [](const Converted &doc) {
         const DocDefaults *defaults = doc.styles()->docDefaults;
         // The sizes arrive in the order 1, 2, 3, 4, through a repeated w:docDefaults, a repeated
         // w:rPr and a repeated w:rPrDefault. At each level the later element wins, so 4 remains.
         EXPECT_EQ(defaults->rPrDefault->rPr->sz, 4);
         // The second w:spacing starts from zero and is not merged with the first: it gives before
         // 6, and the after value of 5 is gone.
         EXPECT_EQ(defaults->pPrDefault->pPr->spacing->after, 0);
         EXPECT_EQ(defaults->pPrDefault->pPr->spacing->before, 6);
         const Style *style = doc.ById("R");
         EXPECT_STREQ(style->name, "second");
         ASSERT_NE(style->pPr->spacing, nullptr);
         // The before value of 7 was in the first w:pPr, which the second one displaced. Within
         // the second, after goes from 8 to 9 because w:spacing is repeated there too.
         EXPECT_EQ(style->pPr->spacing->before, 0);
         EXPECT_EQ(style->pPr->spacing->after, 9);
         EXPECT_EQ(style->pPr->numPr, nullptr);  // went with the first "w:pPr"
         ASSERT_NE(style->rPr->color, nullptr);
         EXPECT_STREQ(style->rPr->color->val, "222222");
         // The second w:color has no theme attributes. Keeping text1 and 80 from the first would
         // tie the value 222222 to a theme colour it was not written with.
         EXPECT_EQ(style->rPr->color->themeColor, nullptr);
         EXPECT_EQ(style->rPr->color->themeShade, nullptr);
         const CellMargins *m = style->tblPr->tblCellMar;
         ASSERT_NE(m, nullptr);
         // Top was in the first margins element and left in the second, both inside the first
         // w:tblPr. An empty w:tblPr and then a third one follow, so just the right side from the
         // last survives.
         EXPECT_EQ(m->topType, nullptr);
         EXPECT_EQ(m->leftType, nullptr);
         EXPECT_EQ(m->rightW, 4);
         EXPECT_STREQ(m->rightType, "nil");
     }},
    {"RepeatedNumberingReferenceKeepsTheLast",
     StyleXml("L", "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:numPr><w:ilvl w:val=\"2\"/>"
                   "<w:numId w:val=\"7\"/></w:numPr></w:pPr>"),
     [](const Converted &doc) {
         const NumberingReference *numPr = doc.ById("L")->pPr->numPr;
         ASSERT_NE(numPr, nullptr);
         EXPECT_EQ(numPr->numId, 7);
         // The last reference writes w:ilvl 2, yet the field stays 0: the level is not stored for
         // styles.
         EXPECT_EQ(numPr->ilvl, 0);
     }},
    {"LookupsReturnTheFirstMatchAndAreCaseSensitive",
     StyleXml("Normal", "<w:name w:val=\"Normal\"/>") + StyleXml("Normal2", "<w:name w:val=\"Normal\"/>") +
         StyleXml("Unnamed", "") + "<w:style w:type=\"paragraph\"><w:name w:val=\"No id\"/></w:style>",
     [](const Converted &doc) {
         EXPECT_EQ(doc.ByName("Normal"), doc.styles()->firstStyle);
         // Normal2 has the same name as Normal, which hides it from lookup by name. It is still in
         // the list and its id finds it.
         EXPECT_STREQ(doc.ById("Normal2")->name, "Normal");
         EXPECT_EQ(doc.ByName("normal"), nullptr);
         EXPECT_EQ(doc.ById("normal"), nullptr);
         EXPECT_EQ(doc.ById("Missing"), nullptr);
         // A style without an id is still added and counted, and its name finds it. Being written
         // last, it is also lastStyle.
         EXPECT_EQ(doc.ByName("No id"), doc.styles()->lastStyle);
         EXPECT_EQ(doc.ById(""), nullptr);  // a style without an id never matches
         // The style Unnamed has no w:name and so a null name. The lookup has to pass over it
         // instead of comparing with the null pointer.
         EXPECT_EQ(doc.ByName(""), nullptr);
     }},
    {"NumbersAsAtoi",
     "<w:style w:type=\"paragraph\" w:default=\"true\" w:styleId=\"N\"><w:pPr>"
     "<w:spacing w:before=\" +12pt\" w:after=\"x\"/><w:outlineLvl w:val=\"9\"/></w:pPr>"
     "<w:rPr><w:sz w:val=\"-4\"/></w:rPr></w:style>",
     [](const Converted &doc) {
         const Style *style = doc.ById("N");
         // The flag is the attribute's text and is not turned into a number, so a reader must
         // accept true as well as 1.
         EXPECT_STREQ(style->defaultFlag, "true");
         // As with atoi, leading blanks and a sign are skipped and reading stops at the first
         // character that is not a digit: " +12pt" gives 12, and x, with no digits at all, gives
         // 0.
         EXPECT_EQ(style->pPr->spacing->before, 12);
         EXPECT_EQ(style->pPr->spacing->after, 0);
         EXPECT_EQ(style->pPr->outlineLvl, 9);
         // Negative sizes come through unchanged. There is no range check on reading, so code that
         // uses sz cannot assume a positive value.
         EXPECT_EQ(style->rPr->sz, -4);
     }},
    {"ElementsOutOfPlaceStoreNothing",
     // Children of a style before any style, holders without their defaults,
     // properties outside the records that hold them.
     "<w:name w:val=\"orphan\"/><w:rPr><w:sz w:val=\"5\"/><w:b/></w:rPr>"
     "<w:rPrDefault><w:rPr><w:sz w:val=\"6\"/></w:rPr></w:rPrDefault>"
     "<w:pPrDefault><w:pPr><w:spacing w:after=\"7\"/></w:pPr></w:pPrDefault>"
     "<w:other><w:style w:styleId=\"Hidden\"><w:name w:val=\"hidden\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/>"
     "</w:numPr></w:pPr><w:rPr><w:sz w:val=\"8\"/><w:color w:val=\"0\"/></w:rPr><w:tblPr><w:tblCellMar>"
     "<w:top w:w=\"9\"/></w:tblCellMar></w:tblPr></w:style></w:other>" +
         StyleXml("Later", "<w:numPr><w:numId w:val=\"3\"/></w:numPr><w:tblCellMar><w:top w:w=\"4\"/></w:tblCellMar>"),
     [](const Converted &doc) {
         // Neither w:rPrDefault nor w:pPrDefault makes a defaults record by itself. That takes a
         // w:docDefaults around them.
         EXPECT_EQ(doc.styles()->docDefaults, nullptr);
         // Later is the one style counted. Hidden sits under w:other and not directly under
         // w:styles, so no record is made for it and its children find nothing to write to.
         EXPECT_EQ(doc.styles()->styleCount, 1);
         EXPECT_EQ(doc.ByName("hidden"), nullptr);
         const Style *later = doc.ById("Later");
         ASSERT_NE(later, nullptr);
         EXPECT_EQ(later->name, nullptr);
         // Later has a w:numPr directly in the style, without a w:pPr around it, and a
         // w:tblCellMar without a w:tblPr. Neither creates the holder it lacks, so both pointers
         // stay null.
         EXPECT_EQ(later->pPr, nullptr);
         EXPECT_EQ(later->rPr, nullptr);
         EXPECT_EQ(later->tblPr, nullptr);
     }},
    {"NumberingIdUnderAnyParagraphPropertiesGoesToTheLastStyle",
     // Only the "w:pPr" around "w:numPr" is checked, so a reference in a
     // table style's conditional formatting reaches the style's own record.
     StyleXml("T", "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:tblStylePr w:type=\"band1Vert\">"
                   "<w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:tblStylePr>", "table"),
     [](const Converted &doc) { EXPECT_EQ(doc.ById("T")->pPr->numPr->numId, 4); }},
};

// The function at the end names each test after its case instead of its index, so a failure can be
// found and run by name and inserting a case does not rename the others.
INSTANTIATE_TEST_SUITE_P(Styles, StylesCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<StylesCase> &info) { return info.param.name; });

TEST(StylesPart, MissingPartKeepsItsPathAndTheDocumentConverts) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    // The relationship names styles.xml, but docx.styles is left unset, so the package has no such
    // entry.
    docx.documentRels = fixtures::Rel("rIdStyles", "styles", "styles.xml");
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    const StylesPart *styles = doc.styles();
    ASSERT_NE(styles, nullptr);
    // The record and its path come from the relationship, not from the part. The target styles.xml
    // is relative to the folder of the main document, which gives word/styles.xml.
    EXPECT_STREQ(styles->path, "word/styles.xml");
    EXPECT_EQ(styles->styleCount, 0);
    EXPECT_EQ(styles->firstStyle, nullptr);
    EXPECT_EQ(styles->docDefaults, nullptr);
    EXPECT_EQ(doc.ById("Heading1"), nullptr);
}

// With neither a part nor a relationship there is no record at all. That is a different state from
// the previous test, where the record exists and is empty, and both lookups must accept it.
TEST(StylesPart, DocumentWithoutStylesHasNone) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.styles(), nullptr);
    EXPECT_EQ(doc.ById("Heading1"), nullptr);  // a null part finds nothing
    EXPECT_EQ(doc.ByName("heading 1"), nullptr);
}

TEST(StylesPart, MalformedPartKeepsWhatWasReadBeforeTheError) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    // Style A is complete. In B the w:name element is left open, so the closing w:style tag does
    // not match it and the parser stops there, before it reaches C.
    docx.styles = StylesXml(StyleXml("A", "<w:name w:val=\"a\"/><w:rPr><w:b/></w:rPr>") +
                            "<w:style w:styleId=\"B\"><w:name w:val=\"b\"></w:style>" + StyleXml("C", ""));
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    const StylesPart *styles = doc.styles();
    ASSERT_NE(styles, nullptr);
    ExpectListWhole(styles);
    // B counts although its end was never reached: a style joins the list when its start tag is
    // read. The links must already be consistent at that point, which the list check above
    // confirms.
    EXPECT_EQ(styles->styleCount, 2);
    ASSERT_NE(doc.ById("A"), nullptr);
    EXPECT_EQ(doc.ById("A")->rPr->b, 1);
    // The name was stored before the error, which comes at the very next tag, so a half-read style
    // keeps the properties seen so far.
    EXPECT_STREQ(doc.ById("B")->name, "b");
    EXPECT_EQ(doc.ById("C"), nullptr);
}

// Parts whose root is not "w:styles", or that use it again below the root,
// must neither crash nor leak (the sanitizer build checks the latter), and the
// document still converts.
struct OddPart {
    const char *name;
    // The whole part with its own root, unlike StylesCase::inner, which is wrapped in w:styles.
    std::string xml;
    // The number of records expected in the list after the conversion.
    int32_t styles;
};

void PrintTo(const OddPart &c, std::ostream *os) { *os << c.name; }

class OddStylesParts : public ::testing::TestWithParam<OddPart> {};

TEST_P(OddStylesParts, ConvertWithoutHarm) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    docx.styles = GetParam().xml;
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    // The part record is there whatever the root is called, as it is for a missing part. Just its
    // contents depend on the markup.
    ASSERT_NE(doc.styles(), nullptr);
    ExpectListWhole(doc.styles());
    EXPECT_EQ(doc.styles()->styleCount, GetParam().styles);
}

// Starts with a blank so that it can be appended directly to an element name in a start tag.
const std::string Ns = std::string(" ") + fixtures::WordNamespaces;

// A style counts when its direct parent is w:styles, at whatever depth that parent stands. A below
// a w:document root gives 0, A in a w:styles below w:other gives 1, and the w:styles nested inside
// style A adds B to the list, which makes 2.
const OddPart OddParts[] = {
    // The root has no enclosing frame and is not acted on; its children find
    // no style to store into.
    {"StyleAsRoot",
     "<w:style" + Ns + " w:styleId=\"Root\"><w:name w:val=\"root\"/><w:pPr><w:spacing w:after=\"1\"/></w:pPr>"
     "<w:rPr><w:b/><w:sz w:val=\"2\"/></w:rPr><w:tblPr><w:tblCellMar><w:top w:w=\"3\"/></w:tblCellMar></w:tblPr>"
     "</w:style>",
     0},
    {"DefaultsAsRoot",
     "<w:docDefaults" + Ns + "><w:rPrDefault><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:rPrDefault></w:docDefaults>", 0},
    {"OtherRoot", "<w:document" + Ns + ">" + StyleXml("A", "<w:name w:val=\"a\"/>") + "</w:document>", 0},
    {"RootNameBelowTheRoot",
     "<w:styles" + Ns + ">" +
         StyleXml("A", "<w:styles>" + StyleXml("B", "<w:rPr><w:b/></w:rPr>") + "</w:styles><w:rPr><w:sz w:val=\"4\"/>"
                       "<w:styles><w:b/></w:styles></w:rPr>") +
         "<w:docDefaults><w:styles><w:rPrDefault/></w:styles></w:docDefaults></w:styles>",
     2},
    {"RootNameBelowAnotherRoot", "<w:other" + Ns + "><w:styles>" + StyleXml("A", "") + "</w:styles></w:other>", 1},
    {"EmptyRoot", "<w:styles" + Ns + "/>", 0},
};

INSTANTIATE_TEST_SUITE_P(Styles, OddStylesParts, ::testing::ValuesIn(OddParts),
                         [](const ::testing::TestParamInfo<OddPart> &info) { return info.param.name; });

// Styles saved by a word processor: defaults, the default styles of each type
// and custom paragraph styles based on each other.
TEST(StylesPart, CorpusKnownStyles) {
    const std::string path = std::string(WORD2_CORPUS_DIR) + "/python-docx/sty-known-styles.docx";
    // The corpus is optional: without the file the test is reported as skipped, not as failed.
    if (!fixtures::FileExists(path)) GTEST_SKIP() << "no corpus at " << WORD2_CORPUS_DIR;
    fixtures::TempDir out;
    // Declared before the conversion, which is given the host, so that it is destroyed after it.
    // The style records are read while both are still alive.
    fixtures::Host host;
    fixtures::Conversion conversion({path}, out.path() + "/", host);
    ASSERT_EQ(conversion.result(), ResultOk);
    StylesPart *styles = host.beginView.stylesPart;
    ASSERT_NE(styles, nullptr);
    ExpectListWhole(styles);
    ASSERT_NE(styles->docDefaults, nullptr);
    // 24 half-points, a default size of 12 points.
    EXPECT_EQ(styles->docDefaults->rPrDefault->rPr->sz, 24);
    ASSERT_NE(styles->docDefaults->pPrDefault, nullptr);
    EXPECT_EQ(styles->docDefaults->pPrDefault->pPr, nullptr);  // written empty

    Word2Service *service = conversion.service();
    const Style *base = service->FindStyleById(styles, "Base");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->pPr, nullptr);
    ASSERT_NE(base->pPr->spacing, nullptr);
    EXPECT_EQ(base->pPr->spacing->before, 480);
    EXPECT_EQ(base->pPr->spacing->after, 840);
    // Citation is looked up by name, while its basedOn and nextStyle hold ids. Following the chain
    // takes another FindStyleById, as done for Base above; the spacing of Base is not copied into
    // the derived style.
    const Style *citation = service->FindStyleByName(styles, "Citation");
    ASSERT_NE(citation, nullptr);
    EXPECT_STREQ(citation->basedOn, "Base");
    EXPECT_STREQ(citation->nextStyle, "SubNormal");
    EXPECT_EQ(citation->defaultFlag, nullptr);
    const Style *tableNormal = service->FindStyleById(styles, "TableNormal");
    ASSERT_NE(tableNormal, nullptr);
    EXPECT_STREQ(tableNormal->defaultFlag, "1");
    ASSERT_NE(tableNormal->tblPr, nullptr);
    ASSERT_NE(tableNormal->tblPr->tblCellMar, nullptr);
    EXPECT_EQ(tableNormal->tblPr->tblCellMar->leftW, 108);
    EXPECT_STREQ(tableNormal->tblPr->tblCellMar->rightType, "dxa");
}

// The part's root element with the usual namespaces around inner.
std::string PartRoot(const char *name, const std::string &inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + name + " " + fixtures::WordNamespaces +
           ">" + inner + "</" + name + ">";
}

// Row "w:tblCellMar / any name" asks for the grandparent of the margins
// element (GG) to be "w:style", whatever stands between; the margins element
// itself need not be the one the style's "w:tblPr" made.
TEST(StylesRows, CellMarginSidesNeedTheStyleTwoElementsUp) {
    // One style holds three margins elements. The empty one in its w:tblPr makes the record. The
    // one under w:other has the style as grandparent, so its top side is stored in that record.
    // The one under w:a and w:b has w:a as grandparent, so its left side is dropped.
    fixtures::Docx docx;
    docx.body = OneParagraph;
    docx.styles = PartRoot("w:styles",
                       "<w:style w:type=\"table\" w:styleId=\"T\"><w:tblPr><w:tblCellMar/></w:tblPr>"
                       "<w:other><w:tblCellMar><w:top w:w=\"5\" w:type=\"dxa\"/></w:tblCellMar></w:other>"
                       "<w:a><w:b><w:tblCellMar><w:left w:w=\"6\" w:type=\"pct\"/></w:tblCellMar></w:b></w:a>"
                       "</w:style>");
    fixtures::ConvertedPackage doc(docx.Entries(), "styled.docx");
    ASSERT_EQ(doc.result(), ResultOk);
    Style *style = doc.service()->FindStyleById(doc.host().beginView.stylesPart, "T");
    ASSERT_NE(style, nullptr);
    // The style's own w:tblPr is what supplies this record; the margins elements outside it write
    // to the record but are not its children.
    ASSERT_NE(style->tblPr, nullptr);
    const CellMargins *margins = style->tblPr->tblCellMar;
    ASSERT_NE(margins, nullptr);
    EXPECT_EQ(margins->topW, 5);  // GG is the style
    EXPECT_STREQ(margins->topType, "dxa");
    EXPECT_EQ(margins->leftW, 0);  // GG is "w:a"
    EXPECT_EQ(margins->leftType, nullptr);
}

}  // namespace
