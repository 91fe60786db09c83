/*
 * Collects a part's notes in a list as they are read, then indexes them by id for lookup. The
 * index copies each id when it is built, so MakeNotesIndex must run after the last AppendNote and
 * once the ids are set.
 */
#include "notes.h"

#include <new>

#include "../records/part_index.h"
#include "../records/records.h"
#include "lookup_index.h"

namespace word2 {

namespace {

// The first note of each id, as the walk of FindNote finds it.
struct NotesIndex : PartIndex {
    NumberIndex byId;
};

}  // namespace

Note *AppendNote(NotesPart *notes) {
    // Charged before the record is linked, so a refusal leaves the list and its count unchanged.
    if (!ReserveRecordBytes(NumberIndex::BytesPerKey)) return nullptr;
    Note *note = NewRecord<Note>();
    if (!note) return nullptr;
    note->kind = notes->kind;
    AppendCounted(notes->firstNote, notes->lastNote, notes->noteCount, note);
    return note;
}

void MakeNotesIndex(NotesPart *notes) {
    auto *index = new (std::nothrow) NotesIndex();
    if (!index || !index->byId.Reserve(static_cast<size_t>(notes->noteCount))) {
        delete index;
        return;
    }
    // Walking in list order makes the first of two equal ids win, since Insert ignores the later
    // one.
    for (Note *note = notes->firstNote; note; note = note->next) index->byId.Insert(note->id, note);
    KeepIndex(notes, index);
}

Note *FindNote(DocumentPart *part, int32_t kind, int32_t id) {
    if (!part) return nullptr;
    NotesPart *notes = kind == NoteKindFootnote ? part->footnotes : kind == NoteKindEndnote ? part->endnotes : nullptr;
    if (!notes) return nullptr;
    // An index's miss is final: the list is not walked as well.
    if (const auto *index = static_cast<const NotesIndex *>(IndexOf(notes)))
        return static_cast<Note *>(index->byId.Find(id));
    Note *note = notes->firstNote;
    while (note && note->id != id) note = note->next;
    return note;
}

}  // namespace word2
