// The records an action of the body pass works on, reached from the open
// records of the pass's state (the open paragraph, the innermost open table)
// along the last-element fields. Each returns null when the record is not
// there (a path can only occur inside the elements it names, so in a part the
// XML reader accepts they are there; the checks keep odd roots harmless).
#ifndef ZD_WORD2_CURRENT_RECORDS_H
#define ZD_WORD2_CURRENT_RECORDS_H

#include "ZD_Word2.h"
#include "body_pass.h"

namespace word2 {

inline Paragraph *CurrentParagraph(BodyState *state) { return state->paragraph; }

inline Run *LastRunItem(Paragraph *paragraph) {
    if (!paragraph || !paragraph->lastItem || paragraph->lastItem->kind != ContentItemRun) return nullptr;
    return static_cast<Run *>(paragraph->lastItem->payload);
}

inline Run *CurrentRun(BodyState *state) { return LastRunItem(CurrentParagraph(state)); }

inline Hyperlink *CurrentHyperlink(BodyState *state) {
    Paragraph *paragraph = CurrentParagraph(state);
    if (!paragraph || !paragraph->lastItem || paragraph->lastItem->kind != ContentItemHyperlink) return nullptr;
    return static_cast<Hyperlink *>(paragraph->lastItem->payload);
}

inline Run *CurrentHyperlinkRun(BodyState *state) {
    Hyperlink *link = CurrentHyperlink(state);
    return link ? link->lastRun : nullptr;
}

inline Table *CurrentTable(BodyState *state) {
    return state->tableDepth ? state->tables[state->tableDepth - 1] : nullptr;
}

inline TableRow *CurrentRow(BodyState *state) {
    Table *table = CurrentTable(state);
    return table ? table->lastRow : nullptr;
}

inline TableCell *CurrentCell(BodyState *state) {
    TableRow *row = CurrentRow(state);
    return row ? row->lastCell : nullptr;
}

}  // namespace word2

#endif
