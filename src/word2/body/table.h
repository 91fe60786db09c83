// Table records and their release; the body paths that build them are in table.cpp.
#ifndef ZD_WORD2_TABLE_H
#define ZD_WORD2_TABLE_H

#include "ZD_Word2.h"

namespace word2 {

void ReleaseTable(Table *table);
void ReleaseTableProperties(TableProperties *properties);
void ReleaseCellMargins(CellMargins *margins);

}  // namespace word2

#endif
