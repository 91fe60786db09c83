#include "cell_content.h"

#include <vector>

namespace word2tool {

namespace {

// Where the walk stands in one table: its row and cell, and the cell's next
// content item (or next paragraph, for a cell without a content list).
struct Frame {
    const TableRow *row;
    const TableCell *cell;
    const ContentItem *item;
    const Paragraph *paragraph;
};

void Enter(Frame &frame, const TableCell *cell) {
    frame.cell = cell;
    frame.item = cell ? cell->firstContent : nullptr;
    frame.paragraph = cell && !cell->firstContent ? cell->firstParagraph : nullptr;
}

// Moves to the next cell of the table, row by row; false after the last.
bool NextCell(Frame &frame) {
    const TableCell *cell = frame.cell ? frame.cell->next : nullptr;
    while (!cell && frame.row) {
        frame.row = frame.row->next;
        cell = frame.row ? frame.row->firstCell : nullptr;
    }
    Enter(frame, cell);
    return cell != nullptr;
}

void Walk(std::vector<Frame> &stack, const std::function<void(const Paragraph &)> &visit) {
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.paragraph) {
            const Paragraph *paragraph = frame.paragraph;
            frame.paragraph = paragraph->next;
            visit(*paragraph);
        } else if (frame.item) {
            const ContentItem *item = frame.item;
            frame.item = item->next;
            if (!item->payload) continue;
            if (item->kind == ContentItemParagraph) {
                visit(*static_cast<const Paragraph *>(item->payload));
            } else if (item->kind == ContentItemTable) {
                const Table *table = static_cast<const Table *>(item->payload);
                Frame inner{table->firstRow, nullptr, nullptr, nullptr};
                Enter(inner, table->firstRow ? table->firstRow->firstCell : nullptr);
                if (!inner.cell && !NextCell(inner)) continue;
                stack.push_back(inner);  // frame is not used past this point
            }
        } else if (!frame.row || !NextCell(frame)) {
            stack.pop_back();
        }
    }
}

}  // namespace

void ForEachCellParagraph(const TableCell &cell, const std::function<void(const Paragraph &)> &visit) {
    std::vector<Frame> stack(1, Frame{nullptr, nullptr, nullptr, nullptr});
    Enter(stack.back(), &cell);
    Walk(stack, visit);
}

void ForEachTableParagraph(const Table &table, const std::function<void(const Paragraph &)> &visit) {
    Frame frame{table.firstRow, nullptr, nullptr, nullptr};
    Enter(frame, table.firstRow ? table.firstRow->firstCell : nullptr);
    if (!frame.cell && !NextCell(frame)) return;
    std::vector<Frame> stack(1, frame);
    Walk(stack, visit);
}

bool HoldsTable(const TableCell &cell) {
    for (const ContentItem *item = cell.firstContent; item; item = item->next)
        if (item->kind == ContentItemTable && item->payload) return true;
    return false;
}

}  // namespace word2tool
