// Tables that are children of the body: the body rows that build a table's
// properties, grid, rows, cells and cell paragraphs. Several records only
// mark that their element is present; none of their attributes is read.
#include "../records/attributes.h"
#include "../records/slots.h"
#include "body_actions.h"
#include "body_pass.h"
#include "current_records.h"
#include "run_content.h"

namespace word2 {

namespace {

constexpr auto TableProps = Below<CurrentTable, &Table::tblPr>;
constexpr auto Grid = Below<CurrentTable, &Table::tblGrid>;
constexpr auto CellProps = Below<CurrentCell, &TableCell::tcPr>;
constexpr auto CellParagraphProps = Below<CurrentCellParagraph, &Paragraph::pPr>;
constexpr auto CellRunProps = Below<CurrentCellRun, &Run::rPr>;
constexpr auto CellPiece = NewItemPiece<CurrentCellParagraph>;

void StartTable(PassContext *context, Attributes) { StartBlock(context, BlockKindTable, NewRecord<Table>()); }

void GridColumnElement(PassContext *context, Attributes attrs) {
    GridColumn *column =
        AppendRecord<Grid, &TableGrid::firstCol, &TableGrid::lastCol, &TableGrid::colCount>(CurrentBlock(context));
    if (!column) return;
    const bool complete = CompleteReading(context);
    EveryAttribute(attrs, "w:w", [&](const char *v) { column->w = ParseNumber(v, MeasureUnit::Twips, complete); });
}

}  // namespace

// Tables of the body. Only a table that is a child of the body is read: a
// table nested in a cell matches no row, and nothing inside it is read. In
// exact reading the run properties of a cell run are an empty marker: no
// child is read; the complete reading reads their emphasis and splits the
// run at its breaks (run_content.h). The text of its "w:t" arrives through
// the body pass's character-data handler.
const BodyRow TableRows[] = {
    {InBody, "w:tbl", InTable, {StartTable, EndBlock}},
    {InTable, "w:tblPr", InTableProperties, {Fill<CurrentTable, &Table::tblPr>}},
    {InTableProperties, "w:tblStyle", NoContext, {Fill<TableProps, &TableProperties::tblStyle>}},
    {InTableProperties, "w:tblW", NoContext, {Fill<TableProps, &TableProperties::tblW>}},
    {InTableProperties, "w:tblCellMar", NoContext, {Fill<TableProps, &TableProperties::tblCellMar>}},
    {InTable, "w:tblGrid", InTableGrid, {Fill<CurrentTable, &Table::tblGrid>}},
    {InTableGrid, "w:gridCol", NoContext, {GridColumnElement}},
    {InTable, "w:tr", InRow, {Append<CurrentTable, &Table::firstRow, &Table::lastRow, &Table::rowCount>}},
    {InRow, "w:tc", InCell, {Append<CurrentRow, &TableRow::firstCell, &TableRow::lastCell, &TableRow::cellCount>}},
    {InCell, "w:tcPr", InCellProperties, {Fill<CurrentCell, &TableCell::tcPr>}},
    {InCellProperties, "w:tcW", NoContext, {Fill<CellProps, &CellProperties::tcW>}},
    {InCellProperties, "w:shd", NoContext, {Fill<CellProps, &CellProperties::shd>}},
    {InCell, "w:p", InCellParagraph,
     {Append<CurrentCell, &TableCell::firstParagraph, &TableCell::lastParagraph, &TableCell::paragraphCount>}},
    {InCellParagraph, "w:pPr", InCellParagraphProperties, {Fill<CurrentCellParagraph, &Paragraph::pPr>}},
    {InCellParagraphProperties, "w:pStyle", NoContext,
     {CopyFirst<CellParagraphProps, &ParagraphProperties::pStyle, Val>}},
    {InCellParagraph, "w:bookmarkStart", NoContext, {BookmarkElement<CurrentCellParagraph>}, Class::Unnamed,
     Class::Matched},
    {InCellParagraph, "w:r", InCellRun, {AppendRun<CurrentCellParagraph>, EndRun}},
    {InCellRun, "w:rPr", InCellRunProperties, {Fill<CurrentCellRun, &Run::rPr>}},
    {InCellRunProperties, "w:rStyle", NoContext, {CopyFirst<CellRunProps, &RunProperties::rStyle, Val>},
     Class::Unnamed, Class::Matched},
    {InCellRun, "w:br", NoContext, {Ending<CurrentCellRun, CellPiece, BreakElement<CurrentCellRun>>}},
    {InCellRun, "w:t", NoContext,
     {Content<CurrentCellRun, CellPiece, CopyFirst<CurrentCellRun, &Run::space, XmlSpace>>, nullptr,
      CurrentCellRun}},
};
const size_t TableRowCount = sizeof(TableRows) / sizeof(TableRows[0]);

}  // namespace word2
