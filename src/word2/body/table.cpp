// Tables that are children of the body: the body rows that build a table's
// properties, grid, rows, cells and cell paragraphs, and the release of them.
// Several records only mark that their element is present; none of their
// attributes is read.
#include "table.h"

#include <cstdlib>

#include "../attributes.h"
#include "../records.h"
#include "body_pass.h"
#include "current_records.h"
#include "paragraph.h"

namespace word2 {

namespace {


void ReleaseGrid(TableGrid *grid) {
    if (!grid) return;
    for (GridColumn *column = grid->firstCol; column;) {
        GridColumn *next = column->next;
        std::free(column);
        column = next;
    }
    std::free(grid);
}

void ReleaseCellWidth(CellWidth *width) {
    if (!width) return;
    std::free(width->type);
    std::free(width);
}

void ReleaseShading(Shading *shading) {
    if (!shading) return;
    std::free(shading->reserved1);
    std::free(shading->reserved2);
    std::free(shading->reserved3);
    std::free(shading->reserved4);
    std::free(shading->reserved5);
    std::free(shading);
}

void ReleaseCellProperties(CellProperties *properties) {
    if (!properties) return;
    ReleaseCellWidth(properties->tcW);
    ReleaseShading(properties->shd);
    std::free(properties);
}

void ReleaseTableStyle(TableStyle *style) {
    if (!style) return;
    std::free(style->val);
    std::free(style);
}

void ReleaseTableWidth(TableWidth *width) {
    if (!width) return;
    std::free(width->type);
    std::free(width);
}

TableProperties *CurrentTableProperties(PassContext *context) {
    Table *table = CurrentTable(CurrentBlock(context));
    return table ? table->tblPr : nullptr;
}

CellProperties *CurrentCellProperties(PassContext *context) {
    TableCell *cell = CurrentCell(CurrentBlock(context));
    return cell ? cell->tcPr : nullptr;
}

// ---- the table and its properties ----

void StartTable(PassContext *context, Attributes) { StartBlock(context, BlockKindTable, NewRecord<Table>()); }

void TablePropertiesElement(PassContext *context, Attributes) {
    Table *table = CurrentTable(CurrentBlock(context));
    if (!table) return;
    if (ReplaceRecord(table->tblPr, ReleaseTableProperties)) CountAllocations(context, 1);
}

void TableStyleElement(PassContext *context, Attributes) {
    TableProperties *tblPr = CurrentTableProperties(context);
    if (!tblPr) return;
    if (ReplaceRecord(tblPr->tblStyle, ReleaseTableStyle)) CountAllocations(context, 1);
}

void TableWidthElement(PassContext *context, Attributes) {
    TableProperties *tblPr = CurrentTableProperties(context);
    if (!tblPr) return;
    if (ReplaceRecord(tblPr->tblW, ReleaseTableWidth)) CountAllocations(context, 1);
}

void CellMarginsElement(PassContext *context, Attributes) {
    TableProperties *tblPr = CurrentTableProperties(context);
    if (!tblPr) return;
    if (ReplaceRecord(tblPr->tblCellMar, ReleaseCellMargins)) CountAllocations(context, 1);
}

// ---- the grid ----

void GridElement(PassContext *context, Attributes) {
    Table *table = CurrentTable(CurrentBlock(context));
    if (!table) return;
    if (ReplaceRecord(table->tblGrid, ReleaseGrid)) CountAllocations(context, 1);
}

void GridColumnElement(PassContext *context, Attributes attrs) {
    Table *table = CurrentTable(CurrentBlock(context));
    if (!table || !table->tblGrid) return;
    TableGrid *grid = table->tblGrid;
    GridColumn *column = NewRecord<GridColumn>();
    if (!column) return;
    AppendCounted(grid->firstCol, grid->lastCol, grid->colCount, column);
    CountAllocations(context, 1);
    EveryAttribute(attrs, "w:w", [&](const char *value) { column->w = ParseInt32(value); });
}

// ---- rows and cells ----

void RowElement(PassContext *context, Attributes) {
    Table *table = CurrentTable(CurrentBlock(context));
    if (!table) return;
    TableRow *row = NewRecord<TableRow>();
    if (!row) return;
    AppendCounted(table->firstRow, table->lastRow, table->rowCount, row);
    CountAllocations(context, 1);
}

void CellElement(PassContext *context, Attributes) {
    TableRow *row = CurrentRow(CurrentBlock(context));
    if (!row) return;
    TableCell *cell = NewRecord<TableCell>();
    if (!cell) return;
    AppendCounted(row->firstCell, row->lastCell, row->cellCount, cell);
    CountAllocations(context, 1);
}

void CellPropertiesElement(PassContext *context, Attributes) {
    TableCell *cell = CurrentCell(CurrentBlock(context));
    if (!cell) return;
    if (ReplaceRecord(cell->tcPr, ReleaseCellProperties)) CountAllocations(context, 1);
}

void CellWidthElement(PassContext *context, Attributes) {
    CellProperties *tcPr = CurrentCellProperties(context);
    if (!tcPr) return;
    if (ReplaceRecord(tcPr->tcW, ReleaseCellWidth)) CountAllocations(context, 1);
}

void ShadingElement(PassContext *context, Attributes) {
    CellProperties *tcPr = CurrentCellProperties(context);
    if (!tcPr) return;
    if (ReplaceRecord(tcPr->shd, ReleaseShading)) CountAllocations(context, 1);
}

// ---- cell paragraphs and their runs ----

void CellParagraphElement(PassContext *context, Attributes) {
    TableCell *cell = CurrentCell(CurrentBlock(context));
    if (!cell) return;
    Paragraph *paragraph = NewRecord<Paragraph>();
    if (!paragraph) return;
    AppendCounted(cell->firstParagraph, cell->lastParagraph, cell->paragraphCount, paragraph);
    CountAllocations(context, 1);
}

void CellParagraphProperties(PassContext *context, Attributes) {
    Paragraph *paragraph = CurrentCellParagraph(CurrentBlock(context));
    if (!paragraph) return;
    if (ReplaceRecord(paragraph->pPr, ReleaseParagraphProperties)) CountAllocations(context, 1);
}

void CellParagraphStyle(PassContext *context, Attributes attrs) {
    Paragraph *paragraph = CurrentCellParagraph(CurrentBlock(context));
    if (!paragraph || !paragraph->pPr) return;
    if (const char *value = FirstAttribute(attrs, "w:val")) {
        if (ReplaceString(paragraph->pPr->pStyle, value)) CountAllocations(context, 1);
    }
}

void CellRunElement(PassContext *context, Attributes) {
    Paragraph *paragraph = CurrentCellParagraph(CurrentBlock(context));
    if (!paragraph) return;
    if (AppendRunItem(paragraph)) CountAllocations(context, 2);
}

// The run properties of a cell run are an empty marker: no child is read.
void CellRunProperties(PassContext *context, Attributes) {
    Run *run = CurrentCellRun(CurrentBlock(context));
    if (!run) return;
    if (ReplaceRecord(run->rPr, ReleaseRunProperties)) CountAllocations(context, 1);
}

void CellRunBreak(PassContext *context, Attributes) {
    if (Run *run = CurrentCellRun(CurrentBlock(context))) run->br = 1;
}

// The text itself arrives through the body pass's character-data handler.
void CellRunText(PassContext *context, Attributes attrs) {
    Run *run = CurrentCellRun(CurrentBlock(context));
    if (!run) return;
    if (const char *space = FirstAttribute(attrs, "xml:space")) {
        if (ReplaceString(run->space, space)) CountAllocations(context, 1);
    }
}

}  // namespace

// Tables of the body. Only a table that is a child of the body is read: a
// table nested in a cell matches no row, and nothing inside it is read.
const BodyRow TableRows[] = {
    {InBody, "w:tbl", InTable, {StartTable, EndBlock}},
    {InTable, "w:tblPr", InTableProperties, {TablePropertiesElement}},
    {InTableProperties, "w:tblStyle", NoContext, {TableStyleElement}},
    {InTableProperties, "w:tblW", NoContext, {TableWidthElement}},
    {InTableProperties, "w:tblCellMar", NoContext, {CellMarginsElement}},
    {InTable, "w:tblGrid", InTableGrid, {GridElement}},
    {InTableGrid, "w:gridCol", NoContext, {GridColumnElement}},
    {InTable, "w:tr", InRow, {RowElement}},
    {InRow, "w:tc", InCell, {CellElement}},
    {InCell, "w:tcPr", InCellProperties, {CellPropertiesElement}},
    {InCellProperties, "w:tcW", NoContext, {CellWidthElement}},
    {InCellProperties, "w:shd", NoContext, {ShadingElement}},
    {InCell, "w:p", InCellParagraph, {CellParagraphElement}},
    {InCellParagraph, "w:pPr", InCellParagraphProperties, {CellParagraphProperties}},
    {InCellParagraphProperties, "w:pStyle", NoContext, {CellParagraphStyle}},
    {InCellParagraph, "w:r", InCellRun, {CellRunElement}},
    {InCellRun, "w:rPr", NoContext, {CellRunProperties}},
    {InCellRun, "w:br", NoContext, {CellRunBreak}},
    {InCellRun, "w:t", NoContext, {CellRunText, nullptr, CurrentCellRun}},
};
const size_t TableRowCount = sizeof(TableRows) / sizeof(TableRows[0]);

void ReleaseTable(Table *table) {
    if (!table) return;
    ReleaseTableProperties(table->tblPr);
    ReleaseGrid(table->tblGrid);
    for (TableRow *row = table->firstRow; row;) {
        TableRow *nextRow = row->next;
        for (TableCell *cell = row->firstCell; cell;) {
            TableCell *nextCell = cell->next;
            ReleaseCellProperties(cell->tcPr);
            ReleaseParagraphs(cell->firstParagraph);
            std::free(cell);
            cell = nextCell;
        }
        std::free(row);
        row = nextRow;
    }
    std::free(table);
}

void ReleaseCellMargins(CellMargins *margins) {
    if (!margins) return;
    std::free(margins->topType);
    std::free(margins->leftType);
    std::free(margins->bottomType);
    std::free(margins->rightType);
    std::free(margins);
}

void ReleaseTableProperties(TableProperties *properties) {
    if (!properties) return;
    ReleaseTableStyle(properties->tblStyle);
    ReleaseCellMargins(properties->tblCellMar);
    ReleaseTableWidth(properties->tblW);
    std::free(properties);
}

}  // namespace word2
