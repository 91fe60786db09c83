// The paragraphs of a table cell in document order, those of its nested
// tables included, walked without recursion: nesting is as deep as the
// document makes it, the walk's memory grows with the depth on the heap.
#ifndef WORD2_TOOL_CELL_CONTENT_H
#define WORD2_TOOL_CELL_CONTENT_H

#include <functional>

#include "ZD_Word2.h"

namespace word2tool {

// Calls visit for every paragraph of the cell and of the tables nested in
// it, in document order. A cell without a content list (exact reading) has
// its paragraph list only.
void ForEachCellParagraph(const TableCell &cell, const std::function<void(const Paragraph &)> &visit);

// The same for every cell of a table.
void ForEachTableParagraph(const Table &table, const std::function<void(const Paragraph &)> &visit);

// True when the cell's content list holds a nested table.
bool HoldsTable(const TableCell &cell);

}  // namespace word2tool

#endif
