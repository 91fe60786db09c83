// Paragraph blocks as the host receives them: each case converts a body of one
// paragraph and compares a compact description of its records, which names
// every field that is set, with the block's allocation count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"
#include "record_checks.h"

namespace {

using fixtures::Conversion;
using fixtures::Docx;
using fixtures::Host;
using fixtures::ListAgrees;
using fixtures::Quoted;
using fixtures::TempDir;

// Output order is fixed here, not by the XML, so a case may list its elements in any order and
// still has one expected string. A trailing "!" marks a field that should stay unset; no expected
// string contains one, so such a field fails its case as soon as it is set.
std::string DescribeProperties(const ParagraphProperties *p) {
    std::string s = "pPr";
    // Level 0 is a real value, so presence comes from the flag: val="0" prints "outline=0", while
    // an element without a value prints nothing.
    if (p->hasOutlineLvl) s += " outline=" + std::to_string(p->outlineLvl);
    // With the flag clear the level itself must still be zero, otherwise a stray number would go
    // unnoticed.
    if (!p->hasOutlineLvl && p->outlineLvl) s += " outline!";
    if (p->contextualSpacing) s += " contextualSpacing!";
    if (p->pStyle) s += " style=" + Quoted(p->pStyle);
    // The record's presence is printed apart from its fields, so an indent with only right and
    // firstLine gives "ind()" and not the same text as no indent at all. The indent cases expect
    // one of the two values, whichever attribute came first: start=400 then left=720 gives
    // "ind(start=400)".
    if (const Indent *i = p->ind) {
        s += " ind(";
        // Zero counts as unset here. Out-of-range input is expected clamped to 32 bits, so
        // 99999999999 prints as 2147483647.
        if (i->left) s += "left=" + std::to_string(i->left);
        if (i->left && i->start) s += ",";
        if (i->start) s += "start=" + std::to_string(i->start);
        s += ")";
    }
    if (const Spacing *sp = p->spacing) {
        s += " spacing(";
        if (sp->line) s += "line=" + std::to_string(sp->line);
        // The separator appears only when both fields are set. The spacing cases expect just one
        // of them, so a comma in the output already means the first attribute did not win.
        if (sp->line && sp->lineRule) s += ",";
        if (sp->lineRule) s += "rule=" + Quoted(sp->lineRule);
        if (sp->before || sp->after) s += " before/after!";
        s += ")";
    }
    // Both numbers are printed even when zero, since an empty numPr still produces a record:
    // "num(id=0,lvl=0)". Text is read as atoi would, so " +12abc" gives 12 and "x1" gives 0.
    if (const NumberingReference *n = p->numPr)
        s += " num(id=" + std::to_string(n->numId) + ",lvl=" + std::to_string(n->ilvl) + ")";
    if (p->tabs) s += " tabs!";
    return s;
}

// The flag says whether the run sits in a hyperlink's run list, where a next pointer is normal. A
// run held by a content item is chained through the item instead, so its own next must be null and
// is reported otherwise.
std::string DescribeRun(const Run *run, bool linked) {
    std::string s = "run";
    if (const RunProperties *r = run->rPr) {
        // Fields are collected first and joined later, so the spaces fall only between them and a
        // properties record with nothing set still prints as "rPr()".
        std::vector<std::string> fields;
        // A size of zero prints nothing, the same as no size.
        if (r->sz) fields.push_back("sz=" + std::to_string(r->sz));
        if (const Color *c = r->color) {
            std::string color = "color(";
            if (c->val) color += "val=" + Quoted(c->val);
            if (c->val && c->themeColor) color += ",";
            if (c->themeColor) color += "theme=" + Quoted(c->themeColor);
            if (c->themeShade) color += " shade!";
            fields.push_back(color + ")");
        }
        if (r->rStyle) fields.push_back("style=" + Quoted(r->rStyle));
        if (r->b) fields.push_back("b!");
        if (r->reserved) fields.push_back("reserved!");
        std::string joined;
        for (const std::string &f : fields) joined += (joined.empty() ? "" : " ") + f;
        s += " rPr(" + joined + ")";
    }
    // Text is tested for null, not for emptiness: an empty element with only xml:space prints the
    // space attribute and no quoted text.
    if (run->text) s += " " + Quoted(run->text);
    if (run->space) s += " space=" + Quoted(run->space);
    // Only presence is shown, so page, column and plain breaks all read "br", and two tabs in one
    // run read as a single "tab".
    if (run->br) s += " br";
    if (run->tab) s += " tab";
    if (run->drawing) s += " drawing";
    if (run->next && !linked) s += " next!";
    return s;
}

// A dash stands for a missing properties record, which keeps it distinct from an empty one,
// printed as "pPr". Items follow in list order, each after a bar.
std::string DescribeParagraph(const Paragraph *p) {
    std::string s = p->pPr ? DescribeProperties(p->pPr) : "-";
    // Head, tail and count are checked together because the walk below uses only the head and the
    // next pointers; a wrong tail or count would otherwise leave the description unchanged.
    if (!ListAgrees(p->firstItem, p->lastItem, p->itemCount)) s += " !items";
    if (p->next) s += " next!";
    for (const ContentItem *item = p->firstItem; item; item = item->next) {
        // The kind decides what the payload is cast to, so it has to be tested before the payload
        // is touched.
        if (item->kind == ContentItemRun) {
            s += " | " + DescribeRun(static_cast<const Run *>(item->payload), false);
        } else if (item->kind == ContentItemHyperlink) {
            const Hyperlink *link = static_cast<const Hyperlink *>(item->payload);
            // A null id gives "link()", as for a link that has only an anchor; an id that is
            // present but empty would print as rId=''.
            s += " | link(" + (link->rId ? "rId=" + Quoted(link->rId) : std::string()) + ")";
            if (!ListAgrees(link->firstRun, link->lastRun, link->runCount)) s += " !runs";
            // The brackets are left out for a link without runs, so "link()" alone means an empty
            // run list.
            if (link->firstRun) {
                s += " [";
                for (const Run *r = link->firstRun; r; r = r->next)
                    s += (r == link->firstRun ? "" : ", ") + DescribeRun(r, true);
                s += "]";
            }
        } else {
            // An unknown kind is reported by number and its payload is left alone, since its type
            // is not known here.
            s += " | kind " + std::to_string(item->kind) + "!";
        }
    }
    return s;
}

// Holds only strings and numbers, no pointers into the records, so it can be examined after the
// conversion has ended. The two vectors grow together: the same index refers to the same
// paragraph.
struct Seen {
    int32_t result = -1;
    std::vector<std::string> paragraphs;
    std::vector<int32_t> allocations;
};

// Describes the records inside the callback, while the view is at hand. The callback captures the
// result by reference and must be set before the conversion starts.
Seen ConvertBody(const std::string &body) {
    Docx docx;
    docx.body = body;
    Host host;
    Seen seen;
    host.inspectBlock = [&](const DocumentView *view) {
        // Other block kinds are skipped, so indexes in the result count paragraphs, not blocks.
        if (view->block->kind != BlockKindParagraph) return;
        seen.paragraphs.push_back(DescribeParagraph(static_cast<const Paragraph *>(view->block->content)));
        seen.allocations.push_back(view->block->allocations);
    };
    seen.result = fixtures::ConvertPackage(docx, host);
    return seen;
}

// One row per case. The name becomes part of the test's name, and the count covers everything
// allocated for the block, including records that were later displaced.
struct ParagraphCase {
    const char *name;
    const char *inner;        // inner XML of the paragraph
    const char *expected;     // DescribeParagraph
    int32_t allocations;
};

class ParagraphCases : public ::testing::TestWithParam<ParagraphCase> {};

// The first two checks are fatal because the later ones index element 0, which exists only if the
// conversion delivered exactly one paragraph.
TEST_P(ParagraphCases, RecordsAndAllocations) {
    const ParagraphCase &c = GetParam();
    Seen seen = ConvertBody(std::string("<w:p>") + c.inner + "</w:p>");
    ASSERT_EQ(seen.result, ResultOk);
    ASSERT_EQ(seen.paragraphs.size(), 1u);
    EXPECT_EQ(seen.paragraphs[0], c.expected);
    // The count catches what the description cannot show. Two pStyle elements leave only 'B'
    // visible, yet the total is 5: block and paragraph 2, pPr 1, and two string copies.
    EXPECT_EQ(seen.allocations[0], c.allocations);
}

// Allocations: block and paragraph 2; pPr, numPr, ind, spacing, rPr, color 1
// each; a run with its item 2; a hyperlink with its item 2, a hyperlink run 1;
// every string copy 1 (text on its first chunk only).
const ParagraphCase PropertyCases[] = {
    {"Empty", "", "-", 2},
    {"EmptyProperties", "<w:pPr/>", "pPr", 3},
    {"IndentLeftWithHanging", "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>", "pPr ind(left=720)", 4},
    {"IndentStartBeforeLeft", "<w:pPr><w:ind w:start=\"400\" w:left=\"720\"/></w:pPr>", "pPr ind(start=400)", 4},
    {"IndentLeftBeforeStart", "<w:pPr><w:ind w:left=\"720\" w:start=\"400\"/></w:pPr>", "pPr ind(left=720)", 4},
    {"IndentWithoutLeftOrStart", "<w:pPr><w:ind w:right=\"100\" w:firstLine=\"200\"/></w:pPr>", "pPr ind()", 4},
    {"SpacingLineBeforeRule",
     "<w:pPr><w:spacing w:before=\"120\" w:after=\"240\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>",
     "pPr spacing(line=276)", 4},
    {"SpacingRuleBeforeLine", "<w:pPr><w:spacing w:lineRule=\"exact\" w:line=\"240\"/></w:pPr>",
     "pPr spacing(rule='exact')", 5},
    {"SpacingBeforeAfterOnly", "<w:pPr><w:spacing w:before=\"120\" w:after=\"240\"/></w:pPr>", "pPr spacing()", 4},
    {"OutlineLevelZero", "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>", "pPr outline=0", 3},
    {"OutlineLevelThree", "<w:pPr><w:outlineLvl w:val=\"3\"/></w:pPr>", "pPr outline=3", 3},
    {"OutlineLevelWithoutValue", "<w:pPr><w:outlineLvl/></w:pPr>", "pPr", 3},
    {"Style", "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>", "pPr style='Heading1'", 4},
    {"StyleWithoutValue", "<w:pPr><w:pStyle/></w:pPr>", "pPr", 3},
    {"EmptyStyleValue", "<w:pPr><w:pStyle w:val=\"\"/></w:pPr>", "pPr style=''", 4},
    {"Numbering", "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>",
     "pPr num(id=3,lvl=1)", 4},
    {"NumberingIdFirst", "<w:pPr><w:numPr><w:numId w:val=\"7\"/><w:ilvl w:val=\"2\"/></w:numPr></w:pPr>",
     "pPr num(id=7,lvl=2)", 4},
    {"EmptyNumbering", "<w:pPr><w:numPr/></w:pPr>", "pPr num(id=0,lvl=0)", 4},
    {"NumbersAsAtoiReadsThem",
     "<w:pPr><w:numPr><w:ilvl w:val=\"x1\"/><w:numId w:val=\" +12abc\"/></w:numPr>"
     "<w:ind w:left=\"99999999999\"/><w:spacing w:line=\"-240\"/></w:pPr>",
     "pPr ind(left=2147483647) spacing(line=-240) num(id=12,lvl=0)", 6},
    {"NegativeSaturates", "<w:pPr><w:ind w:start=\"-99999999999\"/></w:pPr>", "pPr ind(start=-2147483648)", 4},
    {"AllPropertiesTogether",
     "<w:pPr><w:pStyle w:val=\"List\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
     "<w:spacing w:line=\"360\"/><w:ind w:left=\"360\"/><w:outlineLvl w:val=\"1\"/></w:pPr>",
     "pPr outline=1 style='List' ind(left=360) spacing(line=360) num(id=1,lvl=0)", 7},
    // Children of the paragraph properties that the body pass does not read.
    {"OtherChildrenIgnored",
     "<w:pPr><w:keepNext/><w:jc w:val=\"center\"/><w:contextualSpacing/>"
     "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"
     "<w:rPr><w:sz w:val=\"40\"/><w:color w:val=\"FF0000\"/></w:rPr>"
     "<w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr></w:pPr>",
     "pPr", 3},
    // Elements the schema allows once: the later one takes the slot, the
    // count keeps both, and the displaced record is released at once.
    {"SecondPropertiesTakeTheSlot",
     "<w:pPr><w:pStyle w:val=\"A\"/><w:ind w:left=\"1\"/></w:pPr><w:pPr><w:pStyle w:val=\"B\"/></w:pPr>",
     "pPr style='B'", 7},
    {"SecondStyleCopy", "<w:pPr><w:pStyle w:val=\"A\"/><w:pStyle w:val=\"B\"/></w:pPr>", "pPr style='B'", 5},
    {"SecondIndent", "<w:pPr><w:ind w:left=\"1\"/><w:ind w:start=\"2\"/></w:pPr>", "pPr ind(start=2)", 5},
    {"SecondSpacing", "<w:pPr><w:spacing w:lineRule=\"auto\"/><w:spacing w:lineRule=\"exact\"/></w:pPr>",
     "pPr spacing(rule='exact')", 7},
    {"SecondNumbering",
     "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr>",
     "pPr num(id=0,lvl=2)", 5},
};

// The complex size fills the slot only while it is zero: 24 then szCs 28 stays 24, 0 then szCs 28
// becomes 28, and a later plain sz overwrites either way. For colour the first of val and
// themeColor wins, and the loser is not copied. SecondColor reaches 9 as block and paragraph 2,
// run with item 2, rPr 1, two colours 2, two copies 2.
const ParagraphCase RunCases[] = {
    {"BareRun", "<w:r/>", "- | run", 4},
    {"EmptyRunProperties", "<w:r><w:rPr/></w:r>", "- | run rPr()", 5},
    {"SizeThenComplexSize", "<w:r><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/></w:rPr></w:r>",
     "- | run rPr(sz=24)", 5},
    {"ComplexSizeAlone", "<w:r><w:rPr><w:szCs w:val=\"28\"/></w:rPr></w:r>", "- | run rPr(sz=28)", 5},
    {"ZeroSizeThenComplexSize", "<w:r><w:rPr><w:sz w:val=\"0\"/><w:szCs w:val=\"28\"/></w:rPr></w:r>",
     "- | run rPr(sz=28)", 5},
    {"ComplexSizeThenSize", "<w:r><w:rPr><w:szCs w:val=\"28\"/><w:sz w:val=\"24\"/></w:rPr></w:r>",
     "- | run rPr(sz=24)", 5},
    {"NonNumericSizeThenComplexSize", "<w:r><w:rPr><w:sz w:val=\"big\"/><w:szCs w:val=\"28\"/></w:rPr></w:r>",
     "- | run rPr(sz=28)", 5},
    {"ColorValueBeforeTheme",
     "<w:r><w:rPr><w:color w:val=\"2E74B5\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/></w:rPr></w:r>",
     "- | run rPr(color(val='2E74B5'))", 7},
    {"ColorThemeBeforeValue", "<w:r><w:rPr><w:color w:themeColor=\"accent1\" w:val=\"2E74B5\"/></w:rPr></w:r>",
     "- | run rPr(color(theme='accent1'))", 7},
    {"ColorWithNeither", "<w:r><w:rPr><w:color w:themeShade=\"BF\"/></w:rPr></w:r>", "- | run rPr(color())", 6},
    {"OwnRunStyleNotRead", "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b/><w:i/><w:u w:val=\"single\"/>"
                           "<w:rFonts w:ascii=\"Arial\"/></w:rPr></w:r>",
     "- | run rPr()", 5},
    {"SecondRunProperties",
     "<w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:r>",
     "- | run rPr(sz=20)", 8},
    {"SecondColor", "<w:r><w:rPr><w:color w:val=\"FF0000\"/><w:color w:themeColor=\"accent2\"/></w:rPr></w:r>",
     "- | run rPr(color(theme='accent2'))", 9},
    {"PageBreak", "<w:r><w:br w:type=\"page\"/></w:r>", "- | run br", 4},
    {"ColumnBreak", "<w:r><w:br w:type=\"column\"/></w:r>", "- | run br", 4},
    {"PlainBreak", "<w:r><w:br/></w:r>", "- | run br", 4},
    {"TwoTabs", "<w:r><w:tab/><w:tab/></w:r>", "- | run tab", 4},
    {"TextTabText", "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", "- | run 'ab' tab", 5},
    {"SpaceOnSecondTextOnly", "<w:r><w:t>a</w:t><w:t xml:space=\"preserve\"> b</w:t></w:r>",
     "- | run 'a b' space='preserve'", 6},
    {"SecondSpaceReplacesFirst",
     "<w:r><w:t xml:space=\"default\">a</w:t><w:t xml:space=\"preserve\">b</w:t></w:r>",
     "- | run 'ab' space='preserve'", 7},
    {"SpaceOnEmptyText", "<w:r><w:t xml:space=\"preserve\"/></w:r>", "- | run space='preserve'", 5},
    {"OtherRunChildrenIgnored",
     "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:fldChar w:fldCharType=\"begin\"/><w:cr/>"
     "<w:lastRenderedPageBreak/><w:footnoteReference w:id=\"1\"/><w:noBreakHyphen/></w:r>",
     "- | run", 4},
    {"RunsInOrder", "<w:r><w:t>1</w:t></w:r><w:r><w:t>2</w:t></w:r><w:r><w:t>3</w:t></w:r>",
     "- | run '1' | run '2' | run '3'", 11},
};

// Runs inside a link follow other rules than runs of the paragraph: rStyle is read here and
// ignored there, while size, colour and break are the reverse. The first case totals 11: block and
// paragraph 2, two outer runs with items 4, link with item 2, its id 1, two inner runs 2.
const ParagraphCase HyperlinkCases[] = {
    // The worked case: three items, the link with its "r:id" and two runs.
    {"RunLinkOfTwoRunsRun", "<w:r/><w:hyperlink r:id=\"rId9\"><w:r/><w:r/></w:hyperlink><w:r/>",
     "- | run | link(rId='rId9') [run, run] | run", 11},
    {"WorkedCaseWithText",
     "<w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r>"
     "</w:hyperlink><w:r><w:t>d</w:t></w:r>",
     "- | run 'a' | link(rId='rId9') [run 'b', run 'c'] | run 'd'", 15},
    {"LinkToBookmark", "<w:hyperlink w:anchor=\"_Toc1\" w:history=\"1\"/>", "- | link()", 4},
    {"LinkWithId", "<w:hyperlink w:tooltip=\"tip\" r:id=\"rId5\"/>", "- | link(rId='rId5')", 5},
    {"LinkRunStyle",
     "<w:hyperlink r:id=\"rId5\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>x</w:t></w:r>"
     "</w:hyperlink>",
     "- | link(rId='rId5') [run rPr(style='Hyperlink') 'x']", 9},
    // Size, colour, breaks and drawings of a hyperlink's run are not read.
    {"LinkRunIgnoresSizeColorBreakDrawing",
     "<w:hyperlink r:id=\"rId5\"><w:r><w:rPr><w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/>"
     "<w:color w:val=\"0000FF\"/></w:rPr><w:br/><w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"10\"/>"
     "<wp:docPr id=\"1\" name=\"p\"/></wp:inline></w:drawing></w:r></w:hyperlink>",
     "- | link(rId='rId5') [run rPr()]", 7},
    {"LinkRunTabAndSpace",
     "<w:hyperlink><w:r><w:tab/><w:t xml:space=\"preserve\"> y</w:t></w:r></w:hyperlink>",
     "- | link() [run ' y' space='preserve' tab]", 7},
    {"LinkRunStyleWithoutValue", "<w:hyperlink><w:r><w:rPr><w:rStyle/></w:rPr></w:r></w:hyperlink>",
     "- | link() [run rPr()]", 6},
    {"LinkRunSecondProperties",
     "<w:hyperlink r:id=\"rId5\"><w:r><w:rPr><w:rStyle w:val=\"A\"/></w:rPr><w:rPr/></w:r></w:hyperlink>",
     "- | link(rId='rId5') [run rPr()]", 9},
    {"LinkRunSecondSpace",
     "<w:hyperlink><w:r><w:t xml:space=\"default\">a</w:t><w:t xml:space=\"preserve\">b</w:t></w:r></w:hyperlink>",
     "- | link() [run 'ab' space='preserve']", 8},
    {"RunAfterLinkGetsItsOwnProperties",
     "<w:hyperlink><w:r/></w:hyperlink><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>z</w:t></w:r>",
     "- | link() [run] | run rPr(sz=22) 'z'", 9},
};

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique within one instantiation.
std::string CaseName(const ::testing::TestParamInfo<ParagraphCase> &info) { return info.param.name; }

// The prefix keeps the three tables apart in test names, for example
// Properties/ParagraphCases.RecordsAndAllocations/Empty.
INSTANTIATE_TEST_SUITE_P(Properties, ParagraphCases, ::testing::ValuesIn(PropertyCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Runs, ParagraphCases, ::testing::ValuesIn(RunCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Hyperlinks, ParagraphCases, ::testing::ValuesIn(HyperlinkCases), CaseName);

// The links of the worked case, beyond what the description shows.
TEST(ParagraphRecords, ItemsAndHyperlinkRunsAreLinkedInOrder) {
    Docx docx;
    docx.body = "<w:p><w:r/><w:hyperlink r:id=\"rId9\"><w:r/><w:r/></w:hyperlink><w:r/></w:p>";
    Host host;
    // A fatal assertion inside the lambda leaves only the lambda, and a callback that is never
    // called fails nothing. The flag, set on the last line, covers both.
    bool checked = false;
    host.inspectBlock = [&](const DocumentView *view) {
        ASSERT_EQ(view->block->kind, BlockKindParagraph);
        const Paragraph *p = static_cast<const Paragraph *>(view->block->content);
        // Fatal, because the next line follows two next pointers without testing them.
        ASSERT_EQ(p->itemCount, 3);
        const ContentItem *a = p->firstItem, *b = a->next, *c = b->next;
        EXPECT_EQ(a->kind, ContentItemRun);
        EXPECT_EQ(b->kind, ContentItemHyperlink);
        EXPECT_EQ(c->kind, ContentItemRun);
        EXPECT_EQ(c, p->lastItem);
        EXPECT_EQ(c->next, nullptr);
        const Hyperlink *link = static_cast<const Hyperlink *>(b->payload);
        ASSERT_EQ(link->runCount, 2);
        EXPECT_EQ(link->firstRun->next, link->lastRun);
        EXPECT_EQ(link->lastRun->next, nullptr);
        // The two outer runs must be separate records, not one reused for both items.
        EXPECT_NE(a->payload, c->payload);
        // The leading :: is needed because the test body is a member of a class derived from
        // testing::Test, whose own Run member would otherwise hide the record type.
        EXPECT_EQ(static_cast<const ::Run *>(a->payload)->next, nullptr);
        checked = true;
    };
    ASSERT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
    EXPECT_TRUE(checked);
    ASSERT_EQ(host.blocks.size(), 1u);
    EXPECT_EQ(host.blocks[0].allocations, 11);
}

// The hyperlink's id resolves through the operation table to the main part's relationship.
TEST(ParagraphRecords, HyperlinkIdResolvesToTheRelationship) {
    Docx docx;
    docx.body = "<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>";
    docx.documentRels = fixtures::Rel("rIdLink", "hyperlink", "https://example.org/", true);
    TempDir dir;
    docx.Write(dir / "doc.docx");
    Host host;
    // A string copy, so the id can still be used after the callback has returned.
    std::string rId;
    host.inspectBlock = [&](const DocumentView *view) {
        const Paragraph *p = static_cast<const Paragraph *>(view->block->content);
        // The body holds nothing but the link, so the first item's payload is cast without looking
        // at its kind.
        rId = static_cast<const Hyperlink *>(p->firstItem->payload)->rId;
    };
    // The conversion object is kept, unlike in the other tests, because the lookup below goes
    // through its service. Directory and host are declared earlier and therefore outlive it.
    Conversion conversion({dir / "doc.docx"}, dir / "out", host);
    ASSERT_EQ(conversion.result(), ResultOk);
    ASSERT_EQ(rId, "rIdLink");
    // Relationship ids are looked up relative to a part, so the main document part from the begin
    // view is passed along with the id.
    const Relationship *r = conversion.service()->FindRelationshipById(host.beginView.documentPart, rId.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->target, "https://example.org/");
}

// Paragraphs are built afresh per block: nothing of one leaks into the next.
TEST(ParagraphRecords, ConsecutiveParagraphsAreIndependent) {
    // The three paragraphs differ on purpose: the second has no style and the third is empty, so a
    // leftover from an earlier one would show in the description.
    Seen seen = ConvertBody(
        "<w:p><w:pPr><w:pStyle w:val=\"A\"/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>two</w:t></w:r></w:p>"
        "<w:p/>");
    ASSERT_EQ(seen.result, ResultOk);
    EXPECT_EQ(seen.paragraphs, (std::vector<std::string>{"pPr style='A' | run 'one'",
                                                         "- | run rPr(sz=20) 'two'", "-"}));
    // Counts restart for each block; a running total would read 7, 13, 15. The first is block and
    // paragraph 2, pPr 1, style copy 1, run with item 2, text 1.
    EXPECT_EQ(seen.allocations, (std::vector<int32_t>{7, 6, 2}));
}

}  // namespace
