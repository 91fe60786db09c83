#include "notes.h"

#include <cstdlib>

#include "part_index.h"
#include "records.h"
#include "relationships.h"
#include "tables.h"

namespace word2 {

void Release(Note *note) {
    while (note) {
        Note *next = note->next;
        std::free(note->type);
        ReleaseContent(note->firstContent, ContentOwner::Items);
        std::free(note);
        note = next;
    }
}

void Release(NotesPart *notes) {
    if (!notes) return;
    DropIndex(notes);
    Release(notes->firstNote);
    Release(notes->part);
    std::free(notes);
}

namespace {

template <class T>
T *AppendItem(Note *note, int32_t kind) {
    T *payload = NewRecord<T>();
    ContentItem *item = payload ? NewRecord<ContentItem>() : nullptr;
    if (!item) {
        std::free(payload);
        return nullptr;
    }
    item->kind = kind;
    item->payload = payload;
    AppendCounted(note->firstContent, note->lastContent, note->contentCount, item);
    return payload;
}

}  // namespace

Paragraph *AppendNoteParagraph(Note *note) { return AppendItem<Paragraph>(note, ContentItemParagraph); }
Table *AppendNoteTable(Note *note) { return AppendItem<Table>(note, ContentItemTable); }

}  // namespace word2
