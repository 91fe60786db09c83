#include "tables.h"

#include <cstdlib>

#include "paragraph.h"

namespace word2 {

void Release(TableGrid *grid) {
    if (!grid) return;
    for (GridColumn *column = grid->firstCol; column;) {
        GridColumn *next = column->next;
        std::free(column);
        column = next;
    }
    std::free(grid);
}

void Release(CellWidth *width) {
    if (!width) return;
    std::free(width->type);
    std::free(width);
}

void Release(Shading *shading) {
    if (!shading) return;
    std::free(shading->reserved1);
    std::free(shading->reserved2);
    std::free(shading->reserved3);
    std::free(shading->reserved4);
    std::free(shading->reserved5);
    std::free(shading);
}

void Release(CellProperties *properties) {
    if (!properties) return;
    Release(properties->tcW);
    Release(properties->shd);
    std::free(properties);
}

void Release(TableStyle *style) {
    if (!style) return;
    std::free(style->val);
    std::free(style);
}

void Release(TableWidth *width) {
    if (!width) return;
    std::free(width->type);
    std::free(width);
}

void Release(CellMargins *margins) {
    if (!margins) return;
    std::free(margins->topType);
    std::free(margins->leftType);
    std::free(margins->bottomType);
    std::free(margins->rightType);
    std::free(margins);
}

void Release(TableProperties *properties) {
    if (!properties) return;
    Release(properties->tblStyle);
    Release(properties->tblCellMar);
    Release(properties->tblW);
    std::free(properties);
}

void Release(Table *table) {
    if (!table) return;
    Release(table->tblPr);
    Release(table->tblGrid);
    for (TableRow *row = table->firstRow; row;) {
        TableRow *nextRow = row->next;
        for (TableCell *cell = row->firstCell; cell;) {
            TableCell *nextCell = cell->next;
            Release(cell->tcPr);
            Release(cell->firstParagraph);
            std::free(cell);
            cell = nextCell;
        }
        std::free(row);
        row = nextRow;
    }
    std::free(table);
}

}  // namespace word2
