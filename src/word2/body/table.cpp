// Tables: the body rows that build a table's properties, grid, rows, cells
// and cell content. Several records only mark that their element is present;
// none of their attributes is read.
#include "../records/attributes.h"
#include "../records/paragraph.h"
#include "../records/slots.h"
#include "../records/tables.h"
#include "body_actions.h"
#include "body_pass.h"
#include "current_records.h"
#include "run_content.h"

namespace word2 {

namespace {

constexpr auto TableProps = Below<CurrentTable, &Table::tblPr>;
constexpr auto Grid = Below<CurrentTable, &Table::tblGrid>;
constexpr auto CellProps = Below<CurrentCell, &TableCell::tcPr>;
constexpr auto CellParagraphProps = Below<CurrentParagraph, &Paragraph::pPr>;
constexpr Class Exact = Class::Unnamed;  // a row of the complete reading alone
constexpr Class Complete = Class::Matched;

// A table of the body is a block; its rows fill it as the innermost open table.
void StartTable(PassContext *context, Attributes) {
    auto *table = NewRecord<Table>();
    if (StartBlock(context, BlockKindTable, table)) PushTable(context, table);
}

// A table in a cell (complete reading): an item of the cell's content, and
// the innermost open table until it ends. A refused table is pushed as null,
// so that its end closes what its start opened.
void StartNestedTable(PassContext *context, Attributes) {
    TableCell *cell = CurrentCell(&Body(context));
    Table *table = cell ? AppendCellTable(cell) : nullptr;
    if (table) CountAllocations(context, 2);
    PushTable(context, table);
}
void EndNestedTable(PassContext *context) { PopTable(context); }

// A cell's paragraph, the open paragraph until it ends: in exact reading in
// the cell's paragraph list only; in complete reading also an item of its
// content, read with the body paragraph's rows.
void StartCellParagraph(PassContext *context, Attributes) {
    BodyState &state = Body(context);
    TableCell *cell = CurrentCell(&state);
    Paragraph *paragraph = nullptr;
    if (!CompleteReading(context)) {
        paragraph =
            AppendRecord<CurrentCell, &TableCell::firstParagraph, &TableCell::lastParagraph, &TableCell::paragraphCount>(
                &state);
    } else if (cell && (paragraph = AppendCellParagraph(cell))) {
        CountAllocations(context, 2);
    }
    OpenParagraph(context, paragraph);
}
void EndCellParagraph(PassContext *context) { CloseParagraph(context); }

void GridColumnElement(PassContext *context, Attributes attrs) {
    GridColumn *column =
        AppendRecord<Grid, &TableGrid::firstCol, &TableGrid::lastCol, &TableGrid::colCount>(&Body(context));
    if (!column) return;
    const bool complete = CompleteReading(context);
    EveryAttribute(attrs, "w:w", [&](const char *v) { column->w = ParseNumber(v, MeasureUnit::Twips, complete); });
}

void RowHeader(PassContext *context, Attributes attrs) {
    if (TableRow *row = CurrentRow(&Body(context))) ReadOnOff(row->header, attrs);
}

void CellMerge(PassContext *context, Attributes attrs) {
    if (CellProperties *properties = CellProps(&Body(context))) CountAllocations(context, ReadVMerge(properties, attrs));
}

}  // namespace

// Tables of the body, and in complete reading the tables nested in their
// cells to any depth, read with the same rows. In exact reading only a table
// that is a child of the body is read (a table in a cell matches no row), a
// cell paragraph reads its style and its runs' text and breaks, and the run
// properties of a cell run are an empty marker. The complete reading reads a
// cell's paragraphs with the body paragraph's rows, and the row and cell
// properties that shape the grid. The text of a cell run's "w:t" arrives
// through the body pass's character-data handler.
const BodyRow TableRows[] = {
    {InBody, "w:tbl", InTable, {StartTable, EndBlock}},
    {InTable, "w:tblPr", InTableProperties, {Fill<CurrentTable, &Table::tblPr>}},
    {InTableProperties, "w:tblStyle", NoContext, {Fill<TableProps, &TableProperties::tblStyle>}},
    {InTableProperties, "w:tblW", NoContext, {Fill<TableProps, &TableProperties::tblW>}},
    {InTableProperties, "w:tblCellMar", NoContext, {Fill<TableProps, &TableProperties::tblCellMar>}},
    {InTable, "w:tblGrid", InTableGrid, {Fill<CurrentTable, &Table::tblGrid>}},
    {InTableGrid, "w:gridCol", NoContext, {GridColumnElement}},
    {InTable, "w:tr", InRow, {Append<CurrentTable, &Table::firstRow, &Table::lastRow, &Table::rowCount>}},
    {InRow, "w:trPr", InRowProperties, {}, Exact, Complete},
    {InRowProperties, "w:tblHeader", NoContext, {RowHeader}, Exact, Complete},
    {InRowProperties, "w:gridBefore", NoContext, {NumberFirst<CurrentRow, &TableRow::gridBefore, Val>}, Exact, Complete},
    {InRowProperties, "w:gridAfter", NoContext, {NumberFirst<CurrentRow, &TableRow::gridAfter, Val>}, Exact, Complete},
    {InRow, "w:tc", InCell, {Append<CurrentRow, &TableRow::firstCell, &TableRow::lastCell, &TableRow::cellCount>}},
    {InCell, "w:tcPr", InCellProperties, {Fill<CurrentCell, &TableCell::tcPr>}},
    {InCellProperties, "w:tcW", NoContext, {Fill<CellProps, &CellProperties::tcW>}},
    {InCellProperties, "w:shd", NoContext, {Fill<CellProps, &CellProperties::shd>}},
    {InCellProperties, "w:gridSpan", NoContext, {NumberFirst<CellProps, &CellProperties::gridSpan, Val>}, Exact,
     Complete},
    {InCellProperties, "w:vMerge", NoContext, {CellMerge}, Exact, Complete},
    {InCell, "w:p", InCellParagraph, {StartCellParagraph, EndCellParagraph}, Class::Matched, Class::AsExact, nullptr,
     InParagraph},
    {InCell, "w:tbl", InTable, {StartNestedTable, EndNestedTable}, Exact, Complete},
    {InCellParagraph, "w:pPr", InCellParagraphProperties, {Fill<CurrentParagraph, &Paragraph::pPr>}},
    {InCellParagraphProperties, "w:pStyle", NoContext,
     {CopyFirst<CellParagraphProps, &ParagraphProperties::pStyle, Val>}},
    {InCellParagraph, "w:r", InCellRun, {AppendRun<CurrentParagraph>, EndRun}},
    {InCellRun, "w:rPr", InCellRunProperties, {Fill<CurrentRun, &Run::rPr>}},
    {InCellRun, "w:br", NoContext, {BreakElement<CurrentRun>}},
    {InCellRun, "w:t", NoContext, {CopyFirst<CurrentRun, &Run::space, XmlSpace>, nullptr, CurrentRun}},
};
const size_t TableRowCount = sizeof(TableRows) / sizeof(TableRows[0]);

}  // namespace word2
