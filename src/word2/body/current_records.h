// The records an action of the body pass works on, reached from the current
// block along the last-element fields. Each returns null when the record is
// not there (a path can only occur inside the elements it names, so in a part
// the XML reader accepts they are there; the checks keep odd roots harmless).
#ifndef ZD_WORD2_CURRENT_RECORDS_H
#define ZD_WORD2_CURRENT_RECORDS_H

#include "ZD_Word2.h"

namespace word2 {

inline Paragraph *CurrentParagraph(Block *block) {
    return block && block->kind == BlockKindParagraph ? static_cast<Paragraph *>(block->content) : nullptr;
}

inline Run *LastRunItem(Paragraph *paragraph) {
    if (!paragraph || !paragraph->lastItem || paragraph->lastItem->kind != ContentItemRun) return nullptr;
    return static_cast<Run *>(paragraph->lastItem->payload);
}

inline Run *CurrentRun(Block *block) { return LastRunItem(CurrentParagraph(block)); }

inline Hyperlink *CurrentHyperlink(Block *block) {
    Paragraph *paragraph = CurrentParagraph(block);
    if (!paragraph || !paragraph->lastItem || paragraph->lastItem->kind != ContentItemHyperlink) return nullptr;
    return static_cast<Hyperlink *>(paragraph->lastItem->payload);
}

inline Run *CurrentHyperlinkRun(Block *block) {
    Hyperlink *link = CurrentHyperlink(block);
    return link ? link->lastRun : nullptr;
}

inline Table *CurrentTable(Block *block) {
    return block && block->kind == BlockKindTable ? static_cast<Table *>(block->content) : nullptr;
}

inline TableRow *CurrentRow(Block *block) {
    Table *table = CurrentTable(block);
    return table ? table->lastRow : nullptr;
}

inline TableCell *CurrentCell(Block *block) {
    TableRow *row = CurrentRow(block);
    return row ? row->lastCell : nullptr;
}

inline Paragraph *CurrentCellParagraph(Block *block) {
    TableCell *cell = CurrentCell(block);
    return cell ? cell->lastParagraph : nullptr;
}

inline Run *CurrentCellRun(Block *block) { return LastRunItem(CurrentCellParagraph(block)); }

}  // namespace word2

#endif
