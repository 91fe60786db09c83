/*
 * Frees note lists and whole notes parts, and appends paragraphs and tables to a note by passing
 * its own first, last and count fields to the shared content append.
 */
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
    // The index is keyed by this record's address, so it goes before free makes that address
    // reusable.
    DropIndex(notes);
    Release(notes->firstNote);
    Release(notes->part);
    std::free(notes);
}

Paragraph *AppendNoteParagraph(Note *note) {
    return AppendContentItem<Paragraph>(note->firstContent, note->lastContent, note->contentCount,
                                        ContentItemParagraph);
}
Table *AppendNoteTable(Note *note) {
    return AppendContentItem<Table>(note->firstContent, note->lastContent, note->contentCount, ContentItemTable);
}

}  // namespace word2
