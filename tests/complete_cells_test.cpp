// Table cells in the complete reading: a cell's paragraphs read with the body
// paragraph's rows, its content list of paragraphs and nested tables to any
// depth, the row and cell properties of the grid, what each costs in
// allocations, wrappers around cell content and table elements where they do
// not belong. Each fixture is also read exactly, which keeps the narrower
// records: a cell's paragraph list alone, no nested table, none of the row
// and cell fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"
#include "package/pass_context.h"
#include "record_checks.h"

namespace {

using fixtures::Docx;
using fixtures::Host;
using fixtures::ListAgrees;
using fixtures::ParagraphText;

enum class Mode { Exact, Complete };
const char *Name(Mode mode) { return mode == Mode::Complete ? "complete" : "exact"; }

std::string R(const std::string &text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }
std::string P(const std::string &inner) { return "<w:p>" + inner + "</w:p>"; }
std::string Tc(const std::string &inner) { return "<w:tc>" + inner + "</w:tc>"; }
std::string Tr(const std::string &inner) { return "<w:tr>" + inner + "</w:tr>"; }
std::string Tbl(const std::string &inner) { return "<w:tbl>" + inner + "</w:tbl>"; }
// A cell of one paragraph of one run with that text.
std::string TextCell(const std::string &text) { return Tc(P(R(text))); }

std::string Quote(const std::string &text) { return "'" + text + "'"; }

// ---- the structure of tables ----

std::string DescribeTable(const Table *table, Mode mode);

// A cell as its fields in <...>, then its content, "_" when it has neither.
// The complete reading lists the content items (a paragraph as its text, a
// table described); each paragraph item must be the paragraph list's record
// of the same place. The exact reading lists the paragraph list, and its
// content list must be empty. "!" marks a list that disagrees.
std::string DescribeCell(const TableCell *cell, Mode mode) {
    std::vector<std::string> parts;
    if (const CellProperties *pr = cell->tcPr) {
        std::string fields;
        if (pr->gridSpan) fields += "span=" + std::to_string(pr->gridSpan);
        if (pr->vMerge) fields += std::string(fields.empty() ? "" : " ") + "merge=" + pr->vMerge;
        if (!fields.empty()) parts.push_back("<" + fields + ">");
    }
    if (!ListAgrees(cell->firstParagraph, cell->lastParagraph, cell->paragraphCount)) parts.push_back("!paragraphs");
    if (mode == Mode::Exact) {
        if (cell->firstContent || cell->lastContent || cell->contentCount) parts.push_back("!content");
        for (const Paragraph *p = cell->firstParagraph; p; p = p->next) parts.push_back(Quote(ParagraphText(p)));
    } else {
        if (!ListAgrees(cell->firstContent, cell->lastContent, cell->contentCount)) parts.push_back("!content");
        const Paragraph *listed = cell->firstParagraph;
        for (const ContentItem *item = cell->firstContent; item; item = item->next) {
            if (item->kind == ContentItemParagraph) {
                if (item->payload != listed) parts.push_back("!unshared");
                if (listed) listed = listed->next;
                parts.push_back(Quote(ParagraphText(static_cast<const Paragraph *>(item->payload))));
            } else if (item->kind == ContentItemTable) {
                parts.push_back(DescribeTable(static_cast<const Table *>(item->payload), mode));
            } else {
                parts.push_back("?");
            }
        }
        if (listed) parts.push_back("!unlisted");
    }
    std::string out;
    for (const std::string &part : parts) out += (out.empty() ? "" : " ") + part;
    return out.empty() ? "_" : out;
}

// A row as {fields: cells}, its cells joined by " | ".
std::string DescribeRow(const TableRow *row, Mode mode) {
    std::string fields;
    auto field = [&](const std::string &text) { fields += (fields.empty() ? "" : " ") + text; };
    if (row->header) field(row->header == 1 ? "hdr" : row->header == -1 ? "hdr-" : "hdr?");
    if (row->gridBefore) field("gb=" + std::to_string(row->gridBefore));
    if (row->gridAfter) field("ga=" + std::to_string(row->gridAfter));
    if (!ListAgrees(row->firstCell, row->lastCell, row->cellCount)) field("!cells");
    std::string cells;
    for (const TableCell *cell = row->firstCell; cell; cell = cell->next)
        cells += (cell == row->firstCell ? "" : " | ") + DescribeCell(cell, mode);
    return "{" + fields + (!fields.empty() && !cells.empty() ? ": " : "") + cells + "}";
}

// tbl(pr grid=w,w rows), "pr" when the table has properties.
std::string DescribeTable(const Table *table, Mode mode) {
    std::vector<std::string> parts;
    if (table->tblPr) parts.push_back("pr");
    if (const TableGrid *grid = table->tblGrid) {
        std::string columns;
        for (const GridColumn *c = grid->firstCol; c; c = c->next)
            columns += (c == grid->firstCol ? "" : ",") + std::to_string(c->w);
        parts.push_back("grid=" + columns + (ListAgrees(grid->firstCol, grid->lastCol, grid->colCount) ? "" : "!"));
    }
    if (!ListAgrees(table->firstRow, table->lastRow, table->rowCount)) parts.push_back("!rows");
    for (const TableRow *row = table->firstRow; row; row = row->next) parts.push_back(DescribeRow(row, mode));
    std::string out;
    for (const std::string &part : parts) out += (out.empty() ? "" : " ") + part;
    return "tbl(" + out + ")";
}

std::string DescribeBlock(const Block *block, Mode mode) {
    if (block->kind == BlockKindParagraph)
        return "p" + Quote(ParagraphText(static_cast<const Paragraph *>(block->content)));
    if (block->kind == BlockKindTable) return DescribeTable(static_cast<const Table *>(block->content), mode);
    return "-";
}

struct Seen {
    int32_t result = -1;
    std::string blocks;  // " ; " between them
    std::vector<int32_t> allocations;
};

Seen Read(const std::string &body, Mode mode) {
    Seen seen;
    Host host;
    if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
    host.inspectBlock = [&](const DocumentView *view) {
        seen.blocks += (seen.blocks.empty() ? "" : " ; ") + DescribeBlock(view->block, mode);
        seen.allocations.push_back(view->block->allocations);
    };
    Docx docx;
    docx.body = body;
    seen.result = fixtures::ConvertPackage(docx, host);
    return seen;
}

struct Case {
    const char *name;
    std::string body;
    const char *complete;
    std::vector<int32_t> completeAllocations;
    const char *exact;
    std::vector<int32_t> exactAllocations;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Cells : public testing::TestWithParam<Case> {};

TEST_P(Cells, RecordsAndAllocationsInBothReadings) {
    const Case &c = GetParam();
    const Seen complete = Read(c.body, Mode::Complete);
    EXPECT_EQ(complete.result, ResultOk);
    EXPECT_EQ(complete.blocks, c.complete) << c.body;
    EXPECT_EQ(complete.allocations, c.completeAllocations);
    const Seen exact = Read(c.body, Mode::Exact);
    EXPECT_EQ(exact.result, ResultOk);
    EXPECT_EQ(exact.blocks, c.exact) << c.body;
    EXPECT_EQ(exact.allocations, c.exactAllocations);
}

// Allocations: a table block and its table 2, a row 1, a cell 1, a cell's
// paragraph 1 in exact reading and 2 with its content item in complete
// reading, a run with its item 2, its text 1, a nested table with its item 2,
// the table and cell properties, the grid and each column 1, a merge's copy
// 1. A paragraph of one run with text thus costs 4 in exact reading, 5 in
// complete reading. A "w:trPr" is no record and makes nothing.
const Case ContentCases[] = {
    // 4 + 5 + (2 + 2 + 5) + 5 | 4 + 4 + 4
    {"ParagraphTableParagraph", Tbl(Tr(Tc(P(R("before")) + Tbl(Tr(TextCell("inner"))) + P(R("after"))))),
     "tbl({'before' tbl({'inner'}) 'after'})", {23}, "tbl({'before' 'after'})", {12}},
    // Each level's rows and cells stay its own, and after a nested table ends
    // the outer cell's next paragraph, the outer row's next cell and the
    // outer table's next row go to the outer table.
    // 9 paragraphs 45 + 3 tables 6 + 4 rows + 7 cells | 2 + 2 rows + 3 cells + 4 paragraphs 16
    {"ThreeDeepAndBackOut",
     Tbl(Tr(Tc(P(R("a1")) +
               Tbl(Tr(Tc(P(R("b1")) + Tbl(Tr(TextCell("c1") + TextCell("c2"))) + P(R("b2"))) + TextCell("b3"))) +
               P(R("a2"))) +
            TextCell("a3")) +
         Tr(TextCell("a4"))),
     "tbl({'a1' tbl({'b1' tbl({'c1' | 'c2'}) 'b2' | 'b3'}) 'a2' | 'a3'} {'a4'})", {62},
     "tbl({'a1' 'a2' | 'a3'} {'a4'})", {23}},
    // 2 + grid 2 + row + cell + (2 + tblPr 2 + grid 3 + 2 + 5) + empty paragraph 2 | 2 + 2 + 2 + 1
    {"ANestedTablesPropertiesAndGridAreItsOwn",
     Tbl("<w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>" +
         Tr(Tc(Tbl("<w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"50\"/><w:gridCol w:w=\"60\"/>"
                   "</w:tblGrid>" +
                   Tr(TextCell("x"))) +
               P("")))),
     "tbl(grid=100 {tbl(pr grid=50,60 {'x'}) ''})", {22}, "tbl(grid=100 {''})", {7}},
    // Cell properties after a nested table are the outer cell's; the nested
    // row's are its own. 4 + (2 + 2 + 5) + tcPr + 5 | 4 + tcPr + 4
    {"CellPropertiesAfterANestedTableAreTheOuterCells",
     Tbl(Tr(Tc(Tbl("<w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>" + TextCell("in") + "</w:tr>") +
               "<w:tcPr><w:gridSpan w:val=\"3\"/></w:tcPr>" + P(R("out"))))),
     "tbl({<span=3> tbl({gb=1: 'in'}) 'out'})", {19}, "tbl({'out'})", {9}},
    // 4 + 9 + 9 + 2 | 4
    {"TablesOneAfterAnotherAndAnEmptyOne", Tbl(Tr(Tc(Tbl(Tr(TextCell("x"))) + Tbl(Tr(TextCell("y"))) + "<w:tbl/>"))),
     "tbl({tbl({'x'}) tbl({'y'}) tbl()})", {24}, "tbl({_})", {4}},
    // 2 + 2 rows + 3 cells + 10 + 9 | 2 + 2 + 3 + 8
    {"ANestedTableInTheLastCellOfTheLastRow", Tbl(Tr(TextCell("a")) + Tr(TextCell("b") + Tc(Tbl(Tr(TextCell("c")))))),
     "tbl({'a'} {'b' | tbl({'c'})})", {26}, "tbl({'a'} {'b' | _})", {15}},
};
INSTANTIATE_TEST_SUITE_P(Content, Cells, testing::ValuesIn(ContentCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

std::string Header(const std::string &attributes) {
    return "<w:tr><w:trPr><w:tblHeader" + attributes + "/></w:trPr></w:tr>";
}
std::string Merge(const std::string &tcPr) { return Tc("<w:tcPr>" + tcPr + "</w:tcPr>"); }

const Case FieldCases[] = {
    // 2 + 8 rows
    {"HeaderRowOnOffAndAbsent",
     Tbl(Header("") + Header(" w:val=\"1\"") + Header(" w:val=\"on\"") + Header(" w:val=\"0\"") +
         Header(" w:val=\"false\"") + Header(" w:val=\"off\"") +
         "<w:tr><w:trPr><w:trHeight w:val=\"300\"/></w:trPr></w:tr>" +
         "<w:tr><w:tblHeader/></w:tr>"),
     "tbl({hdr} {hdr} {hdr} {hdr-} {hdr-} {hdr-} {} {})", {10}, "tbl({} {} {} {} {} {} {} {})", {10}},
    // Numbers as atoi reads them, saturating; a "w:gridBefore" outside "w:trPr" is not read. 2 + 4 rows + cell
    {"GridBeforeAndAfter",
     Tbl("<w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:gridAfter w:val=\"2\"/></w:trPr>" + Tc("") + "</w:tr>" +
         "<w:tr><w:trPr><w:gridBefore w:val=\"3cols\"/><w:gridAfter w:val=\"99999999999\"/></w:trPr></w:tr>"
         "<w:tr><w:trPr><w:gridBefore w:val=\"-1\"/><w:gridAfter/></w:trPr></w:tr>"
         "<w:tr><w:gridBefore w:val=\"5\"/></w:tr>"),
     "tbl({gb=1 ga=2: _} {gb=3 ga=2147483647} {gb=-1} {})", {7}, "tbl({_} {} {} {})", {7}},
    // 2 + row + 5 cells + 4 tcPr + 4 merge copies | 2 + row + 5 cells + 4 tcPr
    {"SpanAndMerge",
     Tbl(Tr(Merge("<w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>") +
            Merge("<w:vMerge w:val=\"continue\"/>") + Merge("<w:vMerge/>") + Merge("<w:vMerge w:val=\"Restart\"/>") +
            Tc("<w:gridSpan w:val=\"4\"/><w:vMerge/>"))),
     "tbl({<span=2 merge=restart> | <merge=continue> | <merge=continue> | <merge=continue> | _})", {16},
     "tbl({_ | _ | _ | _ | _})", {12}},
};
INSTANTIATE_TEST_SUITE_P(Fields, Cells, testing::ValuesIn(FieldCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Content controls and custom XML around cell content, cells and rows, at
// any level, are transparent in the complete reading; the exact one skips
// what they hold.
const Case WrapperCases[] = {
    // 4 + 5 + 9 + 5 | 4 + 4
    {"ControlsAroundACellsParagraphAndNestedTable",
     Tbl(Tr(Tc("<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" + P(R("a")) +
               "</w:sdtContent></w:sdt><w:sdt><w:sdtContent>" + Tbl(Tr(TextCell("in"))) + "</w:sdtContent></w:sdt>" +
               P(R("b"))))),
     "tbl({'a' tbl({'in'}) 'b'})", {23}, "tbl({'b'})", {8}},
    // 4 + (2 + row + 2 cells + 10) + 5 | 4 + 4
    {"CustomXmlAroundANestedRowAndAControlAroundItsCell",
     Tbl(Tr(Tc(Tbl("<w:customXml w:element=\"r\"><w:customXmlPr/>" +
                   Tr("<w:sdt><w:sdtContent>" + TextCell("x") + "</w:sdtContent></w:sdt>" + TextCell("y")) +
                   "</w:customXml>") +
               P(R("z"))))),
     "tbl({tbl({'x' | 'y'}) 'z'})", {24}, "tbl({'z'})", {8}},
    // 4 + 9 + row + cell + 5 | 4
    {"CustomXmlAroundTheOuterRowAfterANestedTable",
     Tbl(Tr(Tc(Tbl(Tr(TextCell("in"))))) + "<w:customXml>" + Tr(TextCell("next")) + "</w:customXml>"),
     "tbl({tbl({'in'})} {'next'})", {20}, "tbl({_})", {4}},
};
INSTANTIATE_TEST_SUITE_P(Wrappers, Cells, testing::ValuesIn(WrapperCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Table elements where they do not belong read nothing and leave the table
// they stand in whole.
const Case MisplacedCases[] = {
    // 4 + 5 | 4 + 4
    {"ATableDirectlyInARow", Tbl(Tr(Tbl(Tr(TextCell("lost"))) + TextCell("kept"))), "tbl({'kept'})", {9},
     "tbl({'kept'})", {8}},
    // A table in the table's properties or grid, or in row or cell
    // properties: 2 + tblPr + grid 2 + row + cell + tcPr + 5 | the same with 4
    {"ATableInPropertiesOrTheGrid",
     Tbl("<w:tblPr>" + Tbl(Tr(TextCell("lost"))) + "</w:tblPr><w:tblGrid>" + Tbl(Tr(TextCell("lost"))) +
         "<w:gridCol w:w=\"10\"/></w:tblGrid>" +
         Tr("<w:trPr>" + Tbl(Tr(TextCell("lost"))) + "<w:gridAfter w:val=\"1\"/></w:trPr>" +
            Tc("<w:tcPr>" + Tbl(Tr(Tc("<w:tcPr><w:gridSpan w:val=\"5\"/></w:tcPr>" + P(R("lost"))))) +
               "<w:gridSpan w:val=\"2\"/></w:tcPr>" + P(R("kept"))))),
     "tbl(pr grid=10 {ga=1: <span=2> 'kept'})", {13}, "tbl(pr grid=10 {'kept'})", {12}},
    // A cell in the body is an empty block (1); in a paragraph, a table or a
    // cell it is skipped, as are a paragraph or a row directly in a table, a
    // row or a cell's properties. 1 | 5 | 4 + tcPr + 5, or + 4
    {"CellsAndParagraphsOutsideTheirPlaces",
     TextCell("lost") + P(TextCell("lost") + R("kept")) +
         Tbl(TextCell("lost") + P(R("lost")) +
             Tr(P(R("lost")) + Tc("<w:tcPr>" + P(R("lost")) + "</w:tcPr>" + Tr(TextCell("lost")) + TextCell("lost") +
                                 P(R("kept"))))),
     "- ; p'kept' ; tbl({'kept'})", {1, 5, 10}, "- ; p'kept' ; tbl({'kept'})", {1, 5, 9}},
};
INSTANTIATE_TEST_SUITE_P(Misplaced, Cells, testing::ValuesIn(MisplacedCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The content list's paragraph items are the paragraph list's very records,
// the table item owns the nested table, and the paragraph count counts the
// paragraphs alone; the exact reading makes no content list.
TEST(CellContent, ParagraphItemsAreTheParagraphListsRecords) {
    const std::string body = Tbl(Tr(Tc(P(R("a")) + Tbl(Tr(TextCell("in"))) + P(R("b")))));
    for (Mode mode : {Mode::Complete, Mode::Exact}) {
        SCOPED_TRACE(Name(mode));
        Host host;
        if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
        bool inspected = false;
        host.inspectBlock = [&](const DocumentView *view) {
            ASSERT_EQ(view->block->kind, BlockKindTable);
            const TableCell *cell = static_cast<const Table *>(view->block->content)->firstRow->firstCell;
            ASSERT_EQ(cell->paragraphCount, 2);
            ASSERT_NE(cell->firstParagraph, nullptr);
            EXPECT_EQ(cell->firstParagraph->next, cell->lastParagraph);
            EXPECT_EQ(cell->lastParagraph->next, nullptr);
            EXPECT_EQ(ParagraphText(cell->firstParagraph), "a");
            EXPECT_EQ(ParagraphText(cell->lastParagraph), "b");
            inspected = true;
            if (mode == Mode::Exact) {
                EXPECT_EQ(cell->firstContent, nullptr);
                EXPECT_EQ(cell->lastContent, nullptr);
                EXPECT_EQ(cell->contentCount, 0);
                return;
            }
            ASSERT_EQ(cell->contentCount, 3);
            const ContentItem *first = cell->firstContent, *second = first->next, *third = second->next;
            EXPECT_EQ(third, cell->lastContent);
            EXPECT_EQ(third->next, nullptr);
            EXPECT_EQ(first->kind, ContentItemParagraph);
            EXPECT_EQ(first->payload, cell->firstParagraph);
            EXPECT_EQ(third->kind, ContentItemParagraph);
            EXPECT_EQ(third->payload, cell->lastParagraph);
            ASSERT_EQ(second->kind, ContentItemTable);
            const auto *nested = static_cast<const Table *>(second->payload);
            ASSERT_NE(nested, nullptr);
            ASSERT_EQ(nested->rowCount, 1);
            ASSERT_EQ(nested->firstRow->cellCount, 1);
            const TableCell *inner = nested->firstRow->firstCell;
            EXPECT_EQ(inner->paragraphCount, 1);
            ASSERT_EQ(inner->contentCount, 1);
            EXPECT_EQ(inner->firstContent->payload, inner->firstParagraph);
            EXPECT_EQ(ParagraphText(inner->firstParagraph), "in");
        };
        Docx docx;
        docx.body = body;
        EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
        EXPECT_TRUE(inspected);
    }
}

// ---- a cell's paragraphs ----

std::string Str(const char *text) { return text ? text : "(null)"; }

// pStyle, numId/ilvl, left/start indent, line spacing and its rule, outline level.
std::string Properties(const ParagraphProperties *pPr) {
    std::vector<std::string> parts;
    if (pPr->pStyle) parts.push_back("style=" + std::string(pPr->pStyle));
    if (const NumberingReference *num = pPr->numPr)
        parts.push_back("num=" + std::to_string(num->numId) + "/" + std::to_string(num->ilvl));
    if (const Indent *ind = pPr->ind)
        parts.push_back("ind=" + std::to_string(ind->left) + "/" + std::to_string(ind->start));
    if (const Spacing *sp = pPr->spacing) parts.push_back("line=" + std::to_string(sp->line) + "/" + Str(sp->lineRule));
    if (pPr->hasOutlineLvl) parts.push_back("outline=" + std::to_string(pPr->outlineLvl));
    std::string out;
    for (const std::string &part : parts) out += (out.empty() ? "" : " ") + part;
    return "[" + out + "]";
}

std::string RunProps(const RunProperties *p) {
    std::string s;
    if (p->b) s += p->b == 1 ? " b" : " b-";
    if (p->i) s += p->i == 1 ? " i" : " i-";
    if (p->sz) s += " sz=" + std::to_string(p->sz);
    if (p->color) s += " color=" + Str(p->color->val);
    if (p->rStyle) s += " style=" + std::string(p->rStyle);
    return "{" + (s.empty() ? s : s.substr(1)) + "}";
}

// A picture's image id and the alternative texts of its drawing and picture.
std::string DrawingRecord(const Drawing *d) {
    const DrawingPlacement *at = d->inlinePlacement ? d->inlinePlacement : d->anchorPlacement;
    std::string s = "drawing(embed=" + Str(d->embed);
    if (at && at->docPr) s += " descr=" + Str(at->docPr->descr) + " title=" + Str(at->docPr->title);
    const Picture *pic = at && at->graphic && at->graphic->graphicData ? at->graphic->graphicData->picture : nullptr;
    if (pic && pic->nvPicPr && pic->nvPicPr->cNvPr) s += " pic=" + Str(pic->nvPicPr->cNvPr->descr);
    return s + ")";
}

std::string RunRecord(const Run *r) {
    std::string s;
    if (r->text) s += " \"" + std::string(r->text) + "\"";
    if (r->br) s += r->brType ? " br=" + std::string(r->brType) : " br";
    if (r->tab) s += " tab";
    if (r->drawing) s += " " + DrawingRecord(r->drawing);
    if (r->rPr) s += " rPr" + RunProps(r->rPr);
    return s.empty() ? "empty" : s.substr(1);
}

// [properties] then the items joined by " | ": runs, link(rId)#anchor{runs}, #bookmark.
std::string ParagraphRecord(const Paragraph *p) {
    std::string s = p->pPr ? Properties(p->pPr) : "";
    if (!ListAgrees(p->firstItem, p->lastItem, p->itemCount)) s += " !items";
    for (const ContentItem *item = p->firstItem; item; item = item->next) {
        s += item == p->firstItem ? (s.empty() ? "" : " ") : " | ";
        if (item->kind == ContentItemRun) {
            s += RunRecord(static_cast<const Run *>(item->payload));
        } else if (item->kind == ContentItemHyperlink) {
            const auto *link = static_cast<const Hyperlink *>(item->payload);
            s += "link";
            if (link->rId) s += "(" + std::string(link->rId) + ")";
            if (link->anchor) s += "#" + std::string(link->anchor);
            s += "{";
            for (const Run *run = link->firstRun; run; run = run->next)
                s += (run == link->firstRun ? "" : " / ") + RunRecord(run);
            s += "}";
        } else if (item->kind == ContentItemBookmark) {
            s += "#" + Str(static_cast<const Bookmark *>(item->payload)->name);
        } else {
            s += "?";
        }
    }
    return s;
}

// The paragraphs of the first cell of a one-table body, " ; " between them.
std::string CellParagraphs(const std::string &cellInner, Mode mode) {
    std::string out = "no table";
    Host host;
    if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
    host.inspectBlock = [&](const DocumentView *view) {
        if (view->block->kind != BlockKindTable) return;
        out.clear();
        const TableCell *cell = static_cast<const Table *>(view->block->content)->firstRow->firstCell;
        for (const Paragraph *p = cell->firstParagraph; p; p = p->next)
            out += (p == cell->firstParagraph ? "" : " ; ") + ParagraphRecord(p);
    };
    Docx docx;
    docx.body = Tbl(Tr(Tc(cellInner)));
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
    return out;
}

std::string PictureXml(const std::string &docPrAttrs, const std::string &cNvPrAttrs, const std::string &embed) {
    return "<w:drawing><wp:inline><wp:extent cx=\"100\" cy=\"200\"/><wp:docPr id=\"1\" name=\"Picture 1\" " +
           docPrAttrs +
           "/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image1.png\" " +
           cNvPrAttrs + "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + embed +
           "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

TEST(CellParagraphs, ReadAsTheBodysInTheCompleteReadingOnly) {
    struct ParagraphCase {
        const char *name;
        std::string cell;
        const char *complete;
        const char *exact;
    };
    const ParagraphCase cases[] = {
        // Each paragraph keeps its own properties; measures with units in the complete reading.
        {"properties",
         P("<w:pPr><w:pStyle w:val=\"TableText\"/><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>"
           "<w:ind w:left=\"720\"/><w:spacing w:lineRule=\"auto\" w:line=\"360\"/><w:outlineLvl w:val=\"2\"/></w:pPr>" +
           R("a")) +
             P("<w:pPr><w:ind w:start=\"1in\"/><w:spacing w:line=\"12pt\"/></w:pPr>"),
         "[style=TableText num=3/1 ind=720/0 line=0/auto outline=2] \"a\" ; [ind=0/1440 line=240/(null)]",
         "[style=TableText] \"a\" ; []"},
        {"hyperlinks and bookmarks",
         P("<w:bookmarkStart w:id=\"0\" w:name=\"mark\"/><w:hyperlink r:id=\"rId9\" w:anchor=\"part2\">" + R("out") +
           "</w:hyperlink><w:bookmarkEnd w:id=\"0\"/><w:hyperlink w:anchor=\"mark\">" + R("up") + "</w:hyperlink>" +
           R("plain")),
         "#mark | link(rId9)#part2{\"out\"} | link#mark{\"up\"} | \"plain\"", "\"plain\""},
        {"tabs and breaks split the run",
         P("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:cr/><w:t>c</w:t><w:br w:type=\"page\"/></w:r>"),
         "\"a\" tab | \"b\" br | \"c\" br=page", "\"abc\" br"},
        {"run properties and characters",
         P("<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b/><w:i w:val=\"0\"/><w:sz w:val=\"28\"/>"
           "<w:color w:val=\"FF0000\"/></w:rPr><w:t>x</w:t><w:sym w:char=\"263A\"/><w:noBreakHyphen/></w:r>"),
         "\"x\u263A\u2011\" rPr{b i- sz=28 color=FF0000 style=Strong}", "\"x\" rPr{}"},
        {"a picture",
         P("<w:r><w:t>a</w:t>" + PictureXml("descr=\"A cat\" title=\"Cat\"", "descr=\"cat.png\"", "rId5") +
           "<w:t>b</w:t></w:r>"),
         "\"a\" drawing(embed=rId5 descr=A cat title=Cat pic=cat.png) | \"b\"", "\"ab\""},
        {"inline wrappers",
         P("<w:ins>" + R("a") + "</w:ins><w:smartTag>" + R("b") + "</w:smartTag><w:fldSimple>" + R("c") +
           "</w:fldSimple>"),
         "\"a\" | \"b\" | \"c\"", ""},
    };
    for (const ParagraphCase &c : cases) {
        EXPECT_EQ(CellParagraphs(c.cell, Mode::Complete), c.complete) << c.name;
        EXPECT_EQ(CellParagraphs(c.cell, Mode::Exact), c.exact) << c.name;
    }
}

// ---- deep nesting ----

// A table nested `depth` deep: each level one row of one cell holding a
// paragraph "L<level>" and then the next level's table.
std::string NestedTables(int depth) {
    std::string xml;
    for (int level = 0; level < depth; ++level) xml += "<w:tbl><w:tr><w:tc>" + P(R("L" + std::to_string(level)));
    for (int level = 0; level < depth; ++level) xml += "</w:tc></w:tr></w:tbl>";
    return xml;
}

// Walks the nesting level by level, without recursion: the depth reached,
// with "" or the first level that is not as NestedTables wrote it.
struct Nesting {
    int depth = 0;
    std::string fault;
};
Nesting WalkNesting(const Table *table) {
    Nesting out;
    for (; table; ++out.depth) {
        const std::string at = "level " + std::to_string(out.depth);
        if (table->rowCount != 1 || table->firstRow->cellCount != 1) return {out.depth, at + ": rows or cells"};
        const TableCell *cell = table->firstRow->firstCell;
        const ContentItem *item = cell->firstContent;
        const std::string text = "L" + std::to_string(out.depth);
        if (cell->paragraphCount != 1 || !item || item->kind != ContentItemParagraph ||
            item->payload != cell->firstParagraph || ParagraphText(cell->firstParagraph) != text)
            return {out.depth, at + ": paragraph"};
        item = item->next;
        if (!item) break;
        if (item->kind != ContentItemTable || item->next || cell->contentCount != 2) return {out.depth, at + ": table"};
        table = static_cast<const Table *>(item->payload);
    }
    if (table) ++out.depth;
    return out;
}

// Three elements a level (table, row, cell) under the document and body, and
// the innermost paragraph, run and text: within the bound of open elements.
TEST(DeepNesting, TablesThousandsDeepAreReadAndReleased) {
    const int depth = 3000;
    ASSERT_LT(2 + 3 * depth + 3, word2::MaxNestingDepth);
    const std::string body = NestedTables(depth) + P(R("after"));
    for (Mode mode : {Mode::Complete, Mode::Exact}) {
        SCOPED_TRACE(Name(mode));
        Nesting nesting;
        std::vector<int32_t> allocations;
        std::vector<std::string> exactTables;
        Host host;
        if (mode == Mode::Complete) host.prepare = fixtures::UseCompleteReading;
        host.inspectBlock = [&](const DocumentView *view) {
            allocations.push_back(view->block->allocations);
            if (view->block->kind != BlockKindTable) return;
            const auto *table = static_cast<const Table *>(view->block->content);
            if (mode == Mode::Complete)
                nesting = WalkNesting(table);
            else
                exactTables.push_back(DescribeTable(table, mode));
        };
        Docx docx;
        docx.body = body;
        EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
        if (mode == Mode::Complete) {
            EXPECT_EQ(nesting.depth, depth);
            EXPECT_EQ(nesting.fault, "");
            // Each level: its table with its item or block 2, row, cell, paragraph 2, run 2, text.
            EXPECT_EQ(allocations, (std::vector<int32_t>{9 * depth, 5}));
        } else {
            // Only the outermost level is read.
            EXPECT_EQ(exactTables, std::vector<std::string>{"tbl({'L0'})"});
            EXPECT_EQ(allocations, (std::vector<int32_t>{8, 5}));
        }
    }
}

// Nested beyond the bound, the main part stops as malformed. The pre-pass
// over the main part meets the bound before the body pass starts, so no
// block is handed over, not even the paragraph before the table.
TEST(DeepNesting, BeyondTheBoundThePartStopsAsMalformed) {
    const int depth = word2::MaxNestingDepth / 3 + 1;
    Docx docx;
    docx.body = P(R("before")) + NestedTables(depth) + P(R("after"));
    fixtures::ConvertedPackage converted(docx.Entries(), "deep.docx", fixtures::UseCompleteReading);
    EXPECT_EQ(converted.result(), ResultXmlError);
    EXPECT_EQ(converted.errors(), "parsing aborted at line 2 ->word/document.xml\n");
    EXPECT_EQ(converted.blocks(), 0u);
}

}  // namespace
