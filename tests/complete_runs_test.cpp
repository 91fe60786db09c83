// The run-level records of the complete reading: runs split at their breaks,
// tabs, drawings and note references, the characters of hyphens and symbols,
// emphasis in body, hyperlink and cell runs and in style definitions,
// hyperlink anchors, bookmarks, the alternative text of drawings and what
// each costs in allocations; each fixture also in exact reading, which keeps
// the records as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"

namespace {

using fixtures::Docx;
using fixtures::Host;

// Shows a null string as text, so an absent value and an empty one give different results in a
// comparison.
std::string Str(const char *s) { return s ? s : "(null)"; }

// The emphasis fields and the character style, as " b", " b-", " u=single", ...
std::string Props(const RunProperties *p) {
    // Missing properties and properties with none of the printed fields set both give an empty
    // string. Size and color are not printed, so a test that needs them has to read the record
    // itself.
    if (!p) return "";
    std::string s;
    // 0 prints nothing, 1 the bare name, a negative value the name with "-". Another positive
    // value gets "?", so it cannot pass for on. With b = 1 and i = -1 the result is " b i-".
    auto onOff = [&](const char *name, int32_t value) {
        if (value) s += std::string(" ") + name + (value < 0 ? "-" : value == 1 ? "" : "?");
    };
    onOff("b", p->b);
    onOff("i", p->i);
    onOff("strike", p->strike);
    // The order is fixed, whatever the order in the document, and the style comes last. The
    // expected strings depend on this, and one test cuts the style off the end.
    if (p->u) s += " u=" + std::string(p->u);
    if (p->vertAlign) s += " vert=" + std::string(p->vertAlign);
    if (p->rStyle) s += " style=" + std::string(p->rStyle);
    return s;
}

// "text" space=.. br[=type] tab drawing fn<id>/en<id> and the properties; "empty" for none.
std::string RunText(const Run *r) {
    // Each part brings its own leading space, and the one in front is dropped at the end. A run
    // with text a and a page break gives "a" br=page.
    std::string s;
    if (r->text) s += " \"" + std::string(r->text) + "\"";
    if (r->space) s += " space=" + std::string(r->space);
    // The type is printed only along with a break, so a type set on a run without one would not be
    // seen here.
    if (r->br) s += r->brType ? " br=" + std::string(r->brType) : " br";
    if (r->tab) s += " tab";
    if (r->drawing) s += " drawing";
    // A reference without an id prints 0, as in "fn0", which is how the tables tell it from a run
    // with no reference.
    if (r->noteKind) s += (r->noteKind == NoteKindFootnote ? " fn" : " en") + std::to_string(r->noteId);
    s += Props(r->rPr);
    return s.empty() ? "empty" : s.substr(1);
}

// Items joined by " | ": runs, link(rId)#anchor{runs joined by " / "}, #bookmark.
std::string Items(const Paragraph *p) {
    // A paragraph without items gives an empty string, which is not the "empty" that a run without
    // contents gives.
    std::string s;
    for (const ContentItem *item = p->firstItem; item; item = item->next) {
        if (!s.empty()) s += " | ";
        if (item->kind == ContentItemRun) {
            const auto *run = static_cast<const ::Run *>(item->payload);
            // A run that is an item of a paragraph stands alone, its order coming from the item
            // list. Only the runs inside a hyperlink are chained by `next`, so a split piece must
            // be linked the right way for its place.
            EXPECT_EQ(run->next, nullptr);
            s += RunText(run);
        } else if (item->kind == ContentItemHyperlink) {
            const auto *link = static_cast<const Hyperlink *>(item->payload);
            s += "link";
            if (link->rId) s += "(" + std::string(link->rId) + ")";
            if (link->anchor) s += "#" + std::string(link->anchor);
            s += "{";
            // The chain is counted while it is printed and compared with the stored count, so a
            // piece that was linked but not counted, or the reverse, fails even when the text
            // matches.
            int32_t count = 0;
            for (const Run *run = link->firstRun; run; run = run->next, ++count)
                s += (run == link->firstRun ? "" : " / ") + RunText(run);
            EXPECT_EQ(count, link->runCount);
            s += "}";
        } else if (item->kind == ContentItemBookmark) {
            s += "#" + Str(static_cast<const Bookmark *>(item->payload)->name);
        } else {
            // An item of a kind not handled above still shows up, as "?", instead of vanishing
            // from the description.
            s += "?";
        }
    }
    return s;
}

// A block as the items of its paragraph, or of its first cell's first paragraph.
std::string Describe(const Block *block) {
    // The block's content is untyped and its kind decides the cast. For a table one paragraph is
    // enough, since the fixtures here have a single cell with a single paragraph.
    if (block->kind == BlockKindParagraph) return Items(static_cast<const Paragraph *>(block->content));
    if (block->kind == BlockKindTable) {
        const auto *table = static_cast<const Table *>(block->content);
        const TableCell *cell = table->firstRow ? table->firstRow->firstCell : nullptr;
        return cell && cell->firstParagraph ? Items(cell->firstParagraph) : "no paragraph";
    }
    return "other";
}

enum class Mode { Exact, Complete };

// The two vectors run in parallel, one entry for each block in the order the host sees them.
struct Seen {
    std::vector<std::string> blocks;
    std::vector<int32_t> allocations;
};

// Runs one conversion and describes each block inside the callback, as strings and numbers of its
// own, so no pointer into the records is kept after the callback returns.
Seen Convert(const Docx &docx, Mode mode) {
    Seen seen;
    Host host;
    // Exact reading is what a host gets without preparation; the complete one has to be asked for
    // here, before the conversion starts.
    if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
    host.inspectBlock = [&](const DocumentView *view) {
        seen.blocks.push_back(Describe(view->block));
        seen.allocations.push_back(view->block->allocations);
    };
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), 0);
    return seen;
}

Seen ConvertBody(const std::string &body, Mode mode) {
    Docx docx;
    docx.body = body;
    return Convert(docx, mode);
}

// The one block of the body, described.
std::string One(const std::string &body, Mode mode) {
    Seen seen = ConvertBody(body, mode);
    // A wrong number of blocks comes back as text such as "blocks: 2", so the comparison fails
    // with a readable message instead of indexing an empty vector.
    return seen.blocks.size() == 1 ? seen.blocks[0] : "blocks: " + std::to_string(seen.blocks.size());
}

// One fixture and its description in each reading. Some tests below put only a symbol code in
// `xml`, or leave `exact` empty because they do not read it.
struct Case {
    const char *xml;
    const char *complete;
    const char *exact;
};

// ---- run splitting ----

const Case SplitCases[] = {
    {"<w:t>a</w:t><w:br/><w:t>b</w:t>", R"("a" br | "b")", R"("ab" br)"},
    {"<w:br/><w:t>b</w:t>", R"(br | "b")", R"("b" br)"},
    {"<w:t>a</w:t><w:br/>", R"("a" br)", R"("a" br)"},
    {"<w:br/>", "br", "br"},
    {"<w:t>a</w:t><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br w:type=\"textWrapping\"/><w:t>b</w:t>",
     R"("a" br=page | br=column | br=textWrapping | "b")", R"("ab" br)"},
    {"<w:t>a</w:t><w:tab/><w:t>b</w:t>", R"("a" tab | "b")", R"("ab" tab)"},
    {"<w:tab/><w:t>b</w:t><w:tab/>", R"(tab | "b" tab)", R"("b" tab)"},
    {"<w:t>a</w:t><w:cr/><w:t>b</w:t>", R"("a" br | "b")", R"("ab")"},
    {"<w:t>a</w:t><w:drawing/><w:t>b</w:t>", R"("a" drawing | "b")", R"("ab" drawing)"},
    {"<w:drawing/><w:drawing/>", "drawing | drawing", "drawing"},
    {"<w:t xml:space=\"preserve\">a </w:t><w:br/><w:t>b</w:t>", R"("a " space=preserve br | "b")",
     R"("a b" space=preserve br)"},
    // An empty text after the end still starts a piece.
    {"<w:t>a</w:t><w:br/><w:t/>", R"("a" br | empty)", R"("a" br)"},
    {"<w:t>co</w:t><w:noBreakHyphen/><w:t>op</w:t><w:softHyphen/><w:t>x</w:t>", "\"co\u2011op\u00ADx\"",
     R"("coopx")"},
    {"<w:br/><w:softHyphen/>", "br | \"\u00AD\"", "br"},
    {"<w:footnoteReference w:id=\"2\"/>", "fn2", "empty"},
    {"<w:t>a</w:t><w:endnoteReference w:id=\"3\"/><w:t>b</w:t>", R"("a" en3 | "b")", R"("ab")"},
    {"<w:footnoteReference/>", "fn0", "empty"},
};

// A break, tab, drawing or note reference ends the piece it stands in, and a new piece starts only
// when more content follows. So text a, a break and text b give "a" br | "b", while a break at the
// end adds nothing. Exact reading keeps one run: the texts join to "ab" and the break is only a
// mark on it, its position lost.
TEST(CompleteRuns, ARunIsSplitWhereItsBreaksTabsDrawingsAndNotesStand) {
    for (const Case &c : SplitCases) {
        const std::string body = "<w:p><w:r>" + std::string(c.xml) + "</w:r></w:p>";
        EXPECT_EQ(One(body, Mode::Complete), c.complete) << c.xml;
        EXPECT_EQ(One(body, Mode::Exact), c.exact) << c.xml;
    }
}

TEST(CompleteRuns, ASymbolIsTheCharacterItsHexadecimalCodeNames) {
    // The codes are read as hexadecimal in either case and with any number of leading zeros shown
    // here: 263a gives U+263A and 0000010FFFF gives U+10FFFF, the last code point. 110000 is one
    // past it and gives no text.
    const Case cases[] = {
        {"F0E0", "\"\uF0E0\"", ""},
        {"263a", "\"\u263A\"", ""},
        {"0041", "\"A\"", ""},
        {"e9", "\"\u00E9\"", ""},
        {"1F600", "\"\U0001F600\"", ""},
        {"0000010FFFF", "\"\U0010FFFF\"", ""},
        // No character: not hexadecimal, beyond Unicode, a surrogate, NUL, empty.
        {"zz", "empty", ""},
        {"12G", "empty", ""},
        {"110000", "empty", ""},
        {"D800", "empty", ""},
        {"0", "empty", ""},
        {"", "empty", ""},
    };
    for (const Case &c : cases) {
        const std::string body = "<w:p><w:r><w:sym w:font=\"Symbol\" w:char=\"" + std::string(c.xml) + "\"/></w:r></w:p>";
        EXPECT_EQ(One(body, Mode::Complete), c.complete) << c.xml;
        // Exact reading ignores symbols, so the expectation is the same for each code and the
        // table's third column is not used.
        EXPECT_EQ(One(body, Mode::Exact), "empty") << c.xml;
    }
    // A symbol without a code adds no character and does not split the run either, so the texts on
    // both sides of it join.
    EXPECT_EQ(One("<w:p><w:r><w:t>a</w:t><w:sym/><w:t>b</w:t></w:r></w:p>", Mode::Complete), R"("ab")");
}

// Each piece holds a copy of its own; properties read after an end fill the
// last piece made and go on into the pieces after it.
TEST(CompleteRuns, EachPieceHasItsOwnCopyOfTheProperties) {
    // In the last row the second w:rPr replaces the first instead of adding to it: bold is gone
    // from both pieces. In the third row the italics come after b has started its own piece, so
    // the first piece stays without them.
    const Case cases[] = {
        {"<w:rPr><w:b/><w:u w:val=\"single\"/><w:color w:val=\"FF0000\"/></w:rPr><w:t>a</w:t><w:br/><w:t>b</w:t>",
         R"("a" br b u=single | "b" b u=single)", ""},
        {"<w:t>a</w:t><w:br/><w:rPr><w:i/></w:rPr><w:t>b</w:t>", R"("a" br i | "b" i)", ""},
        {"<w:t>a</w:t><w:br/><w:t>b</w:t><w:rPr><w:i/></w:rPr>", R"("a" br | "b" i)", ""},
        {"<w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:rPr><w:i/></w:rPr><w:t>b</w:t>", R"("a" tab i | "b" i)", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(One("<w:p><w:r>" + std::string(c.xml) + "</w:r></w:p>", Mode::Complete), c.complete) << c.xml;

    // Descriptions cannot tell a copy from a shared pointer, so this part compares the records
    // themselves. Pieces that shared properties would both lead to the same record when they are
    // released.
    Host host;
    host.prepare = fixtures::UseCompleteReading;
    host.inspectBlock = [](const DocumentView *view) {
        const auto *paragraph = static_cast<const Paragraph *>(view->block->content);
        // Two items are required before the first and last are taken as the two pieces. A failed
        // ASSERT leaves only this callback, not the test around it.
        ASSERT_EQ(paragraph->itemCount, 2);
        // The leading :: names the record type. Inside a test body plain Run would find the member
        // function of that name in the test's base class.
        const auto *first = static_cast<const ::Run *>(paragraph->firstItem->payload);
        const auto *second = static_cast<const ::Run *>(paragraph->lastItem->payload);
        ASSERT_NE(first->rPr, nullptr);
        ASSERT_NE(second->rPr, nullptr);
        EXPECT_NE(first->rPr, second->rPr);
        // The size is a number and is copied by value. The color is a record with a string of its
        // own, so below both its address and its contents are checked: a different record, the
        // same value.
        EXPECT_EQ(second->rPr->sz, 28);
        ASSERT_NE(second->rPr->color, nullptr);
        EXPECT_NE(second->rPr->color, first->rPr->color);
        EXPECT_STREQ(second->rPr->color->val, "FF0000");
        EXPECT_NE(second->rPr->u, first->rPr->u);
        EXPECT_STREQ(second->rPr->u, "wave");
    };
    Docx docx;
    docx.body = "<w:p><w:r><w:rPr><w:sz w:val=\"28\"/><w:color w:val=\"FF0000\"/><w:u w:val=\"wave\"/></w:rPr>"
                "<w:t>a</w:t><w:br/><w:t>b</w:t></w:r></w:p>";
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), 0);
}

// An end that closes its run must not leave an empty piece behind. The three runs stay three
// items, and both readings then agree.
TEST(CompleteRuns, RunsEndingInABreakStayOneRecordEach) {
    const std::string body = "<w:p><w:r><w:t>a</w:t><w:br/></w:r><w:r><w:t>b</w:t><w:tab/></w:r><w:r><w:t>c</w:t></w:r></w:p>";
    EXPECT_EQ(One(body, Mode::Complete), R"("a" br | "b" tab | "c")");
    EXPECT_EQ(One(body, Mode::Exact), R"("a" br | "b" tab | "c")");
}

// ---- the other places of runs: hyperlinks and cells ----

struct Place {
    const char *name;
    const char *before;
    const char *after;
};
const Place Body{"body", "<w:p><w:r>", "</w:r></w:p>"};
// The hyperlink has neither a relationship nor an anchor, so its description is a plain link{...}
// and only the runs inside it vary.
const Place Link{"link", "<w:p><w:hyperlink><w:r>", "</w:r></w:hyperlink></w:p>"};
const Place Cell{"cell", "<w:tbl><w:tr><w:tc><w:p><w:r>", "</w:r></w:p></w:tc></w:tr></w:tbl>"};

std::string In(const Place &place, const std::string &xml) { return place.before + xml + place.after; }

TEST(CompleteRuns, HyperlinkAndCellRunsAreSplitToo) {
    struct PlaceCase {
        // A reference is enough because the places are constants that live as long as the program.
        const Place &place;
        const char *xml;
        const char *complete;
        const char *exact;
    };
    // Inside a link the pieces are joined by " / ", since they extend the link's own chain of
    // runs, while in a cell they become separate items of the paragraph. Exact reading drops a
    // break inside a link but keeps its mark in a cell, and does the opposite with a tab.
    const PlaceCase cases[] = {
        {Link, "<w:t>a</w:t><w:br/><w:t>b</w:t>", R"(link{"a" br / "b"})", R"(link{"ab"})"},
        {Link, "<w:t>a</w:t><w:tab/><w:t>b</w:t>", R"(link{"a" tab / "b"})", R"(link{"ab" tab})"},
        {Link, "<w:t>a</w:t><w:cr/><w:softHyphen/>", "link{\"a\" br / \"\u00AD\"}", R"(link{"a"})"},
        {Link, "<w:rPr><w:b/></w:rPr><w:footnoteReference w:id=\"4\"/><w:t>x</w:t>", R"(link{fn4 b / "x" b})",
         R"(link{"x"})"},
        {Cell, "<w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t>", R"("a" br=page | "b")", R"("ab" br)"},
        {Cell, "<w:rPr><w:i/></w:rPr><w:t>a</w:t><w:br/><w:t>b</w:t>", R"("a" br i | "b" i)", R"("ab" br)"},
        {Cell, "<w:endnoteReference w:id=\"1\"/><w:noBreakHyphen/>", "en1 | \"\u2011\"", "empty"},
        // Exact reading reads no tab in a cell; the complete one reads the cell as the body.
        {Cell, "<w:t>a</w:t><w:tab/><w:t>b</w:t>", R"("a" tab | "b")", R"("ab")"},
    };
    for (const PlaceCase &c : cases) {
        EXPECT_EQ(One(In(c.place, c.xml), Mode::Complete), c.complete) << c.place.name << " " << c.xml;
        EXPECT_EQ(One(In(c.place, c.xml), Mode::Exact), c.exact) << c.place.name << " " << c.xml;
    }
}

// ---- emphasis ----

struct EmphasisCase {
    const char *rPr;
    const char *props;  // as Props writes them, complete reading
};
// Single and double strike share one field, and on wins whichever of the two states it: strike on
// with dstrike 0 stays on, and strike 0 with dstrike 1 turns on. An underline without a value sets
// nothing, while "none" is kept as a value, so it differs from no underline.
const EmphasisCase EmphasisCases[] = {
    {"<w:b/>", " b"},
    {"<w:b w:val=\"1\"/>", " b"},
    {"<w:b w:val=\"true\"/>", " b"},
    {"<w:b w:val=\"on\"/>", " b"},
    {"<w:b w:val=\"0\"/>", " b-"},
    {"<w:b w:val=\"false\"/>", " b-"},
    {"<w:b w:val=\"off\"/>", " b-"},
    {"<w:i/>", " i"},
    {"<w:i w:val=\"0\"/>", " i-"},
    {"<w:i w:val=\"true\"/>", " i"},
    {"<w:strike/>", " strike"},
    {"<w:strike w:val=\"false\"/>", " strike-"},
    {"<w:dstrike/>", " strike"},
    {"<w:dstrike w:val=\"off\"/>", " strike-"},
    {"<w:strike/><w:dstrike w:val=\"0\"/>", " strike"},
    {"<w:strike w:val=\"0\"/><w:dstrike w:val=\"1\"/>", " strike"},
    {"<w:u w:val=\"single\"/>", " u=single"},
    {"<w:u w:val=\"none\"/>", " u=none"},
    {"<w:u/>", ""},
    {"<w:vertAlign w:val=\"superscript\"/>", " vert=superscript"},
    {"<w:vertAlign w:val=\"subscript\"/>", " vert=subscript"},
    {"<w:rStyle w:val=\"Strong\"/>", " style=Strong"},
    {"<w:b/><w:i w:val=\"off\"/><w:u w:val=\"double\"/><w:rStyle w:val=\"Emphasis\"/>",
     " b i- u=double style=Emphasis"},
    {"", ""},
};

TEST(CompleteRuns, EmphasisOfBodyHyperlinkAndCellRuns) {
    for (const Place *place : {&Body, &Link, &Cell}) {
        for (const EmphasisCase &c : EmphasisCases) {
            const std::string xml = "<w:rPr>" + std::string(c.rPr) + "</w:rPr><w:t>x</w:t>";
            // Props begins with a space or is empty, so it can be appended to the quoted text as
            // it is: "x" b, or just "x".
            std::string run = "\"x\"" + std::string(c.props);
            // Exact reading reads none of them, except the style of a hyperlink's run.
            const std::string style = std::string(c.props).find(" style=") == std::string::npos
                                          ? ""
                                          : std::string(c.props).substr(std::string(c.props).find(" style="));
            // The style is last in the description, so cutting from " style=" to the end takes
            // nothing else. The row with four properties leaves " style=Emphasis" for a link's run
            // and nothing for the other places.
            std::string exact = "\"x\"" + (place == &Link ? style : std::string());
            if (place == &Link) {
                // The braces go on last, after the properties have been added, because the
                // properties belong to the run and not to the link.
                run = "link{" + run + "}";
                exact = "link{" + exact + "}";
            }
            EXPECT_EQ(One(In(*place, xml), Mode::Complete), run) << place->name << " " << c.rPr;
            EXPECT_EQ(One(In(*place, xml), Mode::Exact), exact) << place->name << " " << c.rPr;
        }
    }
}

// The styles part's records: the style's run properties, and the defaults'
// (which keep only the size).
std::string StyleProps(const std::string &rPr, Mode mode, std::string *defaults) {
    // The same properties are put both in the document defaults and in one character style, so a
    // single conversion shows what each of the two places keeps.
    Docx docx;
    docx.body = "<w:p/>";
    docx.styles = std::string("<?xml version=\"1.0\"?><w:styles ") + fixtures::WordNamespaces +
                  "><w:docDefaults><w:rPrDefault><w:rPr>" + rPr +
                  "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
                  "<w:style w:type=\"character\" w:styleId=\"S\"><w:rPr>" + rPr + "</w:rPr></w:style></w:styles>";
    // Stays in place if the callback finds no styles, so a part that was not read fails the
    // comparison instead of passing as a style without properties.
    std::string props = "no style";
    Host host;
    if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
    // The styles are read from the view given at the beginning, so the document's body can be a
    // single empty paragraph.
    host.inspectBegin = [&](const DocumentView *view) {
        const StylesPart *styles = view->stylesPart;
        if (!styles || !styles->firstStyle) return;
        props = Props(styles->firstStyle->rPr);
        const RunProperties *d = styles->docDefaults->rPrDefault->rPr;
        *defaults = Props(d) + " sz=" + std::to_string(d->sz);
    };
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), 0);
    return props;
}

TEST(CompleteRuns, StyleDefinitionsFillTheSameFields) {
    for (const EmphasisCase &c : EmphasisCases) {
        std::string defaults;
        EXPECT_EQ(StyleProps(c.rPr, Mode::Complete, &defaults), c.props) << c.rPr;
        // The defaults hold the same emphasis as the style, yet only the size of 22 may arrive.
        // The fields stay unset instead of spreading a default emphasis to the runs.
        EXPECT_EQ(defaults, " sz=22") << c.rPr;
        // Exact reading marks "w:b" present whatever its value, and reads nothing else of these.
        const bool bold = std::string(c.rPr).find("<w:b") != std::string::npos;
        // The element alone counts in exact reading: w:b with the value 0 gives " b" here, while
        // the complete reading gives " b-". The search for "<w:b" works because no other element
        // in the table begins that way.
        EXPECT_EQ(StyleProps(c.rPr, Mode::Exact, &defaults), bold ? " b" : "") << c.rPr;
    }
}

// ---- anchors and bookmarks ----

TEST(CompleteRuns, AnchorsAndBookmarks) {
    // Exact reading drops both anchors and bookmarks, so the link keeps its relationship id alone
    // and a paragraph with only a bookmark has no items. A bookmark without a name still makes a
    // record in the complete reading, shown as #(null).
    const Case cases[] = {
        {"<w:p><w:bookmarkStart w:id=\"0\" w:name=\"intro\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
         "<w:hyperlink w:anchor=\"intro\"><w:r><w:t>b</w:t></w:r></w:hyperlink></w:p>",
         R"(#intro | "a" | link#intro{"b"})", R"("a" | link{"b"})"},
        {"<w:p><w:hyperlink r:id=\"rId9\" w:anchor=\"part2\"><w:r><w:t>b</w:t></w:r></w:hyperlink></w:p>",
         R"(link(rId9)#part2{"b"})", R"(link(rId9){"b"})"},
        {"<w:p><w:bookmarkStart w:id=\"1\"/></w:p>", "#(null)", ""},
        {"<w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id=\"2\" w:name=\"cell\"/><w:r><w:t>a</w:t></w:r></w:p>"
         "</w:tc></w:tr></w:tbl>",
         R"(#cell | "a")", R"("a")"},
        // Directly in the body a bookmark stays an empty block.
        {"<w:bookmarkStart w:id=\"3\" w:name=\"top\"/>", "other", "other"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(One(c.xml, Mode::Complete), c.complete) << c.xml;
        EXPECT_EQ(One(c.xml, Mode::Exact), c.exact) << c.xml;
    }
}

// ---- alternative text of drawings ----

TEST(CompleteRuns, DrawingPropertiesKeepTheirDescriptionAndTitle) {
    // The attributes are pasted into the drawing's properties as written, and the other two
    // members are the texts expected from the complete reading.
    struct DocPrCase {
        const char *attributes;
        const char *descr;
        const char *title;
    };
    const DocPrCase cases[] = {
        {"descr=\"A cat on a mat\" title=\"Cat\"", "A cat on a mat", "Cat"},
        {"descr=\"\" title=\"\"", "(null)", "(null)"},
        {"", "(null)", "(null)"},
    };
    for (const DocPrCase &c : cases) {
        for (Mode mode : {Mode::Complete, Mode::Exact}) {
            // "none" means that the callback never ran, while "(null)" means that it ran and found
            // a null field; the two failures stay apart.
            std::string descr = "none", title = "none", name = "none";
            Host host;
            if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
            host.inspectBlock = [&](const DocumentView *view) {
                const auto *paragraph = static_cast<const Paragraph *>(view->block->content);
                const auto *run = static_cast<const ::Run *>(paragraph->firstItem->payload);
                // Reaches the properties through the anchored placement, so the fixture has to use
                // wp:anchor. The path is followed in both readings, which differ only in the two
                // text fields.
                const DocProperties *docPr = run->drawing->anchorPlacement->docPr;
                descr = Str(docPr->descr);
                title = Str(docPr->title);
                name = Str(docPr->name);
            };
            Docx docx;
            docx.body = "<w:p><w:r><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"Picture 1\" " +
                        std::string(c.attributes) + "/></wp:anchor></w:drawing></w:r></w:p>";
            EXPECT_EQ(fixtures::ConvertPackage(docx, host), 0);
            const bool complete = mode == Mode::Complete;
            // An empty description is stored as null, not as an empty string, so it cannot be told
            // from a missing attribute.
            EXPECT_EQ(descr, complete ? c.descr : "(null)") << c.attributes;
            EXPECT_EQ(title, complete ? c.title : "(null)") << c.attributes;
            // The name is read in both modes, which shows that the nulls of exact reading come
            // from the two fields being skipped and not from an unread element.
            EXPECT_EQ(name, "Picture 1");
        }
    }
}

// ---- allocations ----

// A paragraph block counts 2 (block, paragraph), a run with its item 2, each
// record and string 1; a split piece counts its run, item and the copy of the
// properties with their strings.
TEST(CompleteRuns, AllocationsCountEveryPieceAndCopy) {
    struct CountCase {
        const char *body;
        int32_t complete;
        int32_t exact;
    };
    // In the first row exact reading counts block 2, run 2, properties 1 and the joined text 1,
    // which is 6, as it stores no underline. In the link row the complete reading counts block 2,
    // link with item 2, anchor 1, then 2 for each of the two runs with its text, which is 9. A
    // size is a number inside the properties and adds nothing.
    const CountCase cases[] = {
        // block 2, run 2, rPr 1, u 1, "a" 1 | run 2, rPr 1, u 1, "b" 1
        {"<w:p><w:r><w:rPr><w:b/><w:u w:val=\"single\"/></w:rPr><w:t>a</w:t><w:br/><w:t>b</w:t></w:r></w:p>", 12,
         6},
        // block 2, run 2, rPr 1, color 1, its value 1, brType 1 | run 2, the same copies 3, "b" 1
        {"<w:p><w:r><w:rPr><w:color w:val=\"00FF00\"/></w:rPr><w:br w:type=\"page\"/><w:t>b</w:t></w:r></w:p>", 14,
         8},
        // a hyperlink's piece is a run of the link: 1 and its text
        {"<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:hyperlink></w:p>", 9, 6},
        // a bookmark and its name
        {"<w:p><w:bookmarkStart w:name=\"n\"/></w:p>", 5, 2},
        // a symbol is text
        {"<w:p><w:r><w:sym w:char=\"F0E0\"/></w:r></w:p>", 5, 4},
        // no end, no piece: the same records in both readings
        {"<w:p><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>a</w:t></w:r></w:p>", 6, 6},
    };
    for (const CountCase &c : cases) {
        // The braces make a vector of one element holding the count, so the comparison also
        // requires that the body gave exactly one block.
        EXPECT_EQ(ConvertBody(c.body, Mode::Complete).allocations, std::vector<int32_t>{c.complete}) << c.body;
        EXPECT_EQ(ConvertBody(c.body, Mode::Exact).allocations, std::vector<int32_t>{c.exact}) << c.body;
    }
}

}  // namespace
