// Table records: their release. A table's rows, cells and cell paragraphs go
// with the table.
#ifndef ZD_WORD2_RECORDS_TABLES_H
#define ZD_WORD2_RECORDS_TABLES_H

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns; null is accepted.
void Release(Table *table);
void Release(TableProperties *properties);
void Release(TableStyle *style);
void Release(TableWidth *width);
void Release(CellMargins *margins);
void Release(TableGrid *grid);
void Release(CellProperties *properties);
void Release(CellWidth *width);
void Release(Shading *shading);

}  // namespace word2

#endif
