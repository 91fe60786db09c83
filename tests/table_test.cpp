// Table blocks as the host receives them: each case converts a one-table body
// and compares a compact description of the Table with the block's count.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "records/tables.h"
#include "docx_builder.h"
#include "host.h"
#include "record_checks.h"

namespace {

using fixtures::Docx;
using fixtures::Host;
using fixtures::ListAgrees;

std::string DescribeRun(const Run *run) {
    std::string s = run->text ? "'" + std::string(run->text) + "'" : "-";
    if (run->rPr) {
        bool filled = run->rPr->b || run->rPr->sz || run->rPr->color || run->rPr->rStyle;
        s += filled ? "(rPr*)" : "(rPr)";
    }
    if (run->space) s += "(space=" + std::string(run->space) + ")";
    if (run->br) s += "(br)";
    if (run->tab) s += "(tab)";
    if (run->drawing) s += "(drawing)";
    if (run->next) s += "(next!)";
    return s;
}

std::string DescribeParagraph(const Paragraph *p) {
    std::string s = "p";
    if (p->pPr) {
        const ParagraphProperties *pPr = p->pPr;
        s += "(";
        if (pPr->pStyle) s += "pStyle=" + std::string(pPr->pStyle);
        if (pPr->spacing || pPr->ind || pPr->numPr || pPr->tabs || pPr->hasOutlineLvl) s += "+other";
        s += ")";
    }
    if (!ListAgrees(p->firstItem, p->lastItem, p->itemCount)) s += "!count";
    for (const ContentItem *item = p->firstItem; item; item = item->next) {
        if (item->kind != ContentItemRun) {
            s += " link!";
            continue;
        }
        s += " " + DescribeRun(static_cast<const Run *>(item->payload));
    }
    return s;
}

std::string DescribeCell(const TableCell *cell) {
    std::string s = "cell";
    if (cell->tcPr) {
        s += "[";
        if (const CellWidth *w = cell->tcPr->tcW) s += (w->w || w->type) ? "tcW*" : "tcW";
        if (cell->tcPr->tcW && cell->tcPr->shd) s += " ";
        if (const Shading *h = cell->tcPr->shd)
            s += (h->reserved1 || h->reserved2 || h->reserved3 || h->reserved4 || h->reserved5) ? "shd*" : "shd";
        s += "]";
    }
    if (!ListAgrees(cell->firstParagraph, cell->lastParagraph, cell->paragraphCount)) s += "!count";
    s += "{";
    for (const Paragraph *p = cell->firstParagraph; p; p = p->next) s += (p == cell->firstParagraph ? "" : " ") + DescribeParagraph(p);
    return s + "}";
}

// Present records by name; "*" marks a record with a field filled, which the
// body pass never does.
std::string DescribeTable(const Table *t) {
    std::vector<std::string> parts;
    if (const TableProperties *pr = t->tblPr) {
        std::string s = "tblPr[";
        std::vector<std::string> names;
        if (pr->tblStyle) names.push_back(pr->tblStyle->val ? "style*" : "style");
        if (pr->tblW) names.push_back(pr->tblW->w || pr->tblW->type ? "width*" : "width");
        if (const CellMargins *m = pr->tblCellMar) {
            bool filled = m->topW || m->topType || m->leftW || m->leftType || m->bottomW || m->bottomType ||
                          m->rightW || m->rightType;
            names.push_back(filled ? "margins*" : "margins");
        }
        for (size_t i = 0; i < names.size(); ++i) s += (i ? " " : "") + names[i];
        parts.push_back(s + "]");
    }
    if (const TableGrid *g = t->tblGrid) {
        std::string s = "grid[";
        for (const GridColumn *c = g->firstCol; c; c = c->next)
            s += (c == g->firstCol ? "" : " ") + std::to_string(c->w);
        if (!ListAgrees(g->firstCol, g->lastCol, g->colCount)) s += "!count";
        parts.push_back(s + "]");
    }
    if (!ListAgrees(t->firstRow, t->lastRow, t->rowCount)) parts.push_back("!rows");
    for (const TableRow *row = t->firstRow; row; row = row->next) {
        std::string s = "row{";
        if (!ListAgrees(row->firstCell, row->lastCell, row->cellCount)) s += "!count";
        for (const TableCell *c = row->firstCell; c; c = c->next) s += (c == row->firstCell ? "" : " ") + DescribeCell(c);
        parts.push_back(s + "}");
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? " " : "") + parts[i];
    return out;
}

struct Seen {
    int32_t kind;
    int32_t allocations;
    std::string description;
};

// Converts a package with that body and describes every block it hands over.
std::vector<Seen> ConvertBody(const std::string &body) {
    Docx docx;
    docx.body = body;
    Host host;
    std::vector<Seen> seen;
    host.inspectBlock = [&](const DocumentView *view) {
        const Block *b = view->block;
        seen.push_back({b->kind, b->allocations,
                        b->kind == BlockKindTable ? DescribeTable(static_cast<const Table *>(b->content)) : ""});
    };
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
    return seen;
}

struct TableCase {
    const char *name;
    const char *body;
    const char *description;
    int32_t allocations;
};

// Allocations: 2 for the block and its table, then 1 per record or string and
// 2 per cell run with its item, as listed with each case.
const TableCase Cases[] = {
    // 2 + row + 2 cells + 2 paragraphs + 2 x (run 2 + text 1).
    {"one row of two cells",
     "<w:tbl><w:tr>"
     "<w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc>"
     "<w:tc><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc>"
     "</w:tr></w:tbl>",
     "row{cell{p 'A'} cell{p 'B'}}", 13},
    // 2 + grid + 3 columns; widths as atoi reads them.
    {"grid columns in order",
     "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"1440.75\"/><w:gridCol/></w:tblGrid></w:tbl>",
     "grid[2880 1440 0]", 6},
    // 2 + tblPr + style + width + margins; their attributes and children unread.
    {"table properties are presence markers",
     "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/>"
     "<w:jc w:val=\"center\"/><w:tblCellMar><w:top w:w=\"72\" w:type=\"dxa\"/><w:left w:w=\"115\" w:type=\"dxa\"/>"
     "</w:tblCellMar><w:tblLook w:val=\"04A0\"/></w:tblPr></w:tbl>",
     "tblPr[style width margins]", 6},
    // 2 + row + cell + tcPr + tcW + shd + paragraph.
    {"cell properties are presence markers",
     "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"4675\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"
     "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9D9D9\"/><w:vAlign w:val=\"center\"/></w:tcPr>"
     "<w:p/></w:tc></w:tr></w:tbl>",
     "row{cell[tcW shd]{p}}", 8},
    // 2 + 2 rows + 3 cells + 3 paragraphs + tcPr of the spanning cell.
    {"merged cells are plain cells",
     "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc></w:tr>"
     "<w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>",
     "row{cell[]{p}} row{cell{p} cell{p}}", 11},
    // 2 + row + cell + paragraph + pPr + pStyle copy; the rest of the pPr unread.
    {"cell paragraph keeps only its style",
     "<w:tbl><w:tr><w:tc><w:p><w:pPr><w:pStyle w:val=\"TableText\"/><w:jc w:val=\"center\"/>"
     "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/><w:ind w:left=\"720\"/><w:outlineLvl w:val=\"1\"/>"
     "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:p></w:tc></w:tr></w:tbl>",
     "row{cell{p(pStyle=TableText)}}", 7},
    // 2 + row + cell + paragraph; runs: (2 + rPr + text) + (2 + space + text) + 2.
    {"cell runs: empty rPr, tab dropped, break kept",
     "<w:tbl><w:tr><w:tc><w:p>"
     "<w:r><w:rPr><w:b/><w:sz w:val=\"28\"/><w:color w:val=\"FF0000\"/><w:rStyle w:val=\"Strong\"/></w:rPr>"
     "<w:t>Bold</w:t></w:r>"
     "<w:r><w:tab/><w:t xml:space=\"preserve\"> x </w:t></w:r>"
     "<w:r><w:br/></w:r>"
     "</w:p></w:tc></w:tr></w:tbl>",
     "row{cell{p 'Bold'(rPr) ' x '(space=preserve) -(br)}}", 15},
    // 2 + row + cell + 2 paragraphs with a run and text each; nothing of the inner table.
    {"nested table not recorded",
     "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>before</w:t></w:r></w:p>"
     "<w:tbl><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
     "<w:tr><w:tc><w:tcPr><w:shd/></w:tcPr><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
     "<w:p><w:r><w:t>after</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
     "row{cell{p 'before' p 'after'}}", 12},
    // 2 + row + cell + paragraph + the plain run with its text; the link adds nothing.
    {"hyperlink in a cell not recorded",
     "<w:tbl><w:tr><w:tc><w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
     "<w:r><w:t>plain</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
     "row{cell{p 'plain'}}", 8},
    // 2 + row + cell + paragraph + 2 runs with text; several w:t and chunks make one text.
    {"one Run per w:r, its w:t elements joined",
     "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Fish </w:t><w:t>&amp; chips</w:t></w:r>"
     "<w:r><w:t>!</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
     "row{cell{p 'Fish & chips' '!'}}", 11},
    // Only runs directly in the cell paragraph: wrapped runs and other text are dropped.
    {"wrapped runs and other text in cells dropped",
     "<w:tbl><w:tr><w:tc><w:p><w:ins><w:r><w:t>inserted</w:t></w:r></w:ins>"
     "<w:r><w:instrText>PAGE</w:instrText><w:delText>gone</w:delText></w:r></w:p></w:tc></w:tr></w:tbl>",
     "row{cell{p -}}", 7},
    // Repeated elements take the slot: 2 + 2 tblPr + style + width + row + cell + 2 tcPr + shd + paragraph
    // + 2 pPr + pStyle + run + 2 rPr + 2 space copies + text.
    {"repeated property elements take the slot",
     "<w:tbl><w:tblPr><w:tblStyle/></w:tblPr><w:tblPr><w:tblW/></w:tblPr>"
     "<w:tr><w:tc><w:tcPr><w:shd/></w:tcPr><w:tcPr/>"
     "<w:p><w:pPr><w:pStyle w:val=\"First\"/></w:pPr><w:pPr/>"
     "<w:r><w:rPr/><w:rPr/><w:t xml:space=\"preserve\">a</w:t><w:t xml:space=\"default\">b</w:t></w:r>"
     "</w:p></w:tc></w:tr></w:tbl>",
     "tblPr[width] row{cell[]{p() 'ab'(rPr)(space=default)}}", 22},
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class TableCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableCases, RecordsAndAllocations) {
    const TableCase &c = GetParam();
    std::vector<Seen> seen = ConvertBody(c.body);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, BlockKindTable);
    EXPECT_EQ(seen[0].description, c.description);
    EXPECT_EQ(seen[0].allocations, c.allocations);
}

std::string CaseName(const ::testing::TestParamInfo<TableCase> &info) {
    std::string name;
    for (const char *p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tables, TableCases, ::testing::ValuesIn(Cases), CaseName);

// A table between paragraphs is one block of its own, and the paragraph blocks
// around it are not touched by its paths.
TEST(Tables, TableBlockBetweenParagraphs) {
    std::vector<Seen> seen = ConvertBody(
        "<w:p><w:r><w:t>x</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>in</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p/>");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, BlockKindParagraph);
    EXPECT_EQ(seen[0].allocations, 5);
    EXPECT_EQ(seen[1].kind, BlockKindTable);
    EXPECT_EQ(seen[1].description, "row{cell{p 'in'}}");
    EXPECT_EQ(seen[2].kind, BlockKindParagraph);
    EXPECT_EQ(seen[2].allocations, 2);
}

// A table whose element never ends is released without being handed over.
TEST(Tables, UnfinishedTableReleased) {
    Docx docx;
    docx.documentXml = std::string("<w:document ") + fixtures::WordNamespaces +
                       "><w:body><w:tbl><w:tblPr><w:tblStyle/></w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid>"
                       "<w:tr><w:tc><w:tcPr><w:tcW/><w:shd/></w:tcPr><w:p><w:r><w:t>cut";
    Host host;
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultXmlError);
    EXPECT_TRUE(host.blocks.empty());
}

TEST(Tables, ReleaseAcceptsNull) {
    word2::Release(static_cast<Table *>(nullptr));
    word2::Release(static_cast<TableProperties *>(nullptr));
}

}  // namespace
