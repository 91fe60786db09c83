// Table records: their release, and the content lists of cells and notes. A
// table's rows, cells, cell paragraphs and nested tables go with the table.
#ifndef ZD_WORD2_RECORDS_TABLES_H
#define ZD_WORD2_RECORDS_TABLES_H

#include <cstdint>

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

// Who releases the paragraphs of a content list: a cell's list shares them with
// its paragraph list (which releases them), a note's items own theirs. Table
// items always own their tables.
enum class ContentOwner { ParagraphList, Items };
// The content list from `first` on, with what its items own; nested tables to
// any depth are released without recursion.
void ReleaseContent(ContentItem *first, ContentOwner owner);

// A new paragraph at the end of the cell: in its content list and its
// paragraph list; null, and nothing appended, when refused.
Paragraph *AppendCellParagraph(TableCell *cell);
// A new table at the end of the cell's content list; null when refused.
Table *AppendCellTable(TableCell *cell);

// "w:vMerge": "restart" for that value, else "continue" (also with no value).
const char *VMergeValue(const char *val);
// Copies the cell's merge from the element's first "w:val"; the copies made (0 or 1).
int32_t ReadVMerge(CellProperties *properties, const char **attrs);

}  // namespace word2

#endif
