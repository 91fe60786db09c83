/*
 * Frees tables and content lists, and appends paragraphs and tables to cells. Rows and cells are
 * walked in loops, while the content item of each nested table moves to a pending list, which
 * ReleasePending drains even as the tables it frees add to it. Both public entry points start that
 * list empty and finish by draining it. A cell's paragraph is reachable from two lists, and
 * ContentOwner tells which of them frees it.
 */
#include "tables.h"

#include <cstdlib>
#include <cstring>

#include "attributes.h"
#include "paragraph.h"
#include "records.h"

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
    std::free(properties->vMerge);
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

namespace {

// Nested tables are released one after another, not by recursion, so that the
// depth of a document's nesting never becomes the depth of the stack: the items
// of the tables still to release wait in a list linked through their `next`.
void TakeContent(ContentItem *item, ContentOwner owner, ContentItem *&pending) {
    while (item) {
        ContentItem *next = item->next;
        if (item->kind == ContentItemTable) {
            // The item itself becomes the node of the pending list, so queueing a table needs no
            // memory during a release. Its old link is overwritten here, which is why next was
            // saved first.
            item->next = pending;
            pending = item;
            item = next;
            continue;
        }
        if (item->kind == ContentItemParagraph && owner == ContentOwner::Items) {
            auto *paragraph = static_cast<Paragraph *>(item->payload);
            if (paragraph) paragraph->next = nullptr;  // each item owns its paragraph alone
            Release(paragraph);
        }
        std::free(item);
        item = next;
    }
}

// The table's own records; its nested tables join the pending list.
void ReleaseOne(Table *table, ContentItem *&pending) {
    if (!table) return;
    Release(table->tblPr);
    Release(table->tblGrid);
    for (TableRow *row = table->firstRow; row;) {
        TableRow *nextRow = row->next;
        for (TableCell *cell = row->firstCell; cell;) {
            TableCell *nextCell = cell->next;
            Release(cell->tcPr);
            // With ParagraphList the items are freed but their paragraphs are left alone; the
            // cell's paragraph list on the next line frees those, once each.
            TakeContent(cell->firstContent, ContentOwner::ParagraphList, pending);
            Release(cell->firstParagraph);
            std::free(cell);
            cell = nextCell;
        }
        std::free(row);
        row = nextRow;
    }
    std::free(table);
}

void ReleasePending(ContentItem *pending) {
    while (pending) {
        ContentItem *item = pending;
        // Unlinked before ReleaseOne, which pushes this table's own nested tables onto the same
        // list. If a cell holds tables B then C, the list reads C, B; once C is taken off, a table
        // D inside it goes in front, giving D, B.
        pending = item->next;
        auto *table = static_cast<Table *>(item->payload);
        std::free(item);
        ReleaseOne(table, pending);
    }
}

}  // namespace

void Release(Table *table) {
    ContentItem *pending = nullptr;
    ReleaseOne(table, pending);
    ReleasePending(pending);
}

void ReleaseContent(ContentItem *first, ContentOwner owner) {
    ContentItem *pending = nullptr;
    TakeContent(first, owner, pending);
    ReleasePending(pending);
}

namespace {

// Appends only after the item exists, so a refusal leaves the cell unchanged and the payload still
// with the caller.
ContentItem *AppendContent(TableCell *cell, int32_t kind, void *payload) {
    ContentItem *item = NewRecord<ContentItem>();
    if (!item) return nullptr;
    item->kind = kind;
    item->payload = payload;
    AppendCounted(cell->firstContent, cell->lastContent, cell->contentCount, item);
    return item;
}

}  // namespace

Paragraph *AppendCellParagraph(TableCell *cell) {
    Paragraph *paragraph = NewRecord<Paragraph>();
    if (!paragraph) return nullptr;
    // The content item is the last step that can be refused, so it comes before the paragraph list
    // is touched. The new paragraph is still zero-filled and owns nothing, so a plain free is
    // enough.
    if (!AppendContent(cell, ContentItemParagraph, paragraph)) {
        std::free(paragraph);
        return nullptr;
    }
    AppendCounted(cell->firstParagraph, cell->lastParagraph, cell->paragraphCount, paragraph);
    return paragraph;
}

Table *AppendCellTable(TableCell *cell) {
    Table *table = NewRecord<Table>();
    if (!table) return nullptr;
    if (!AppendContent(cell, ContentItemTable, table)) {
        std::free(table);
        return nullptr;
    }
    return table;
}

// The match is exact and case-sensitive: "restart" stays, while null, "" or "Restart" gives
// "continue".
const char *VMergeValue(const char *val) { return val && std::strcmp(val, "restart") == 0 ? "restart" : "continue"; }

// The literal is copied because Release(CellProperties *) frees vMerge. On a refused copy the
// earlier value stays and the result is 0.
int32_t ReadVMerge(CellProperties *properties, const char **attrs) {
    return ReplaceString(properties->vMerge, VMergeValue(FirstAttribute(attrs, "w:val"))) ? 1 : 0;
}

}  // namespace word2
