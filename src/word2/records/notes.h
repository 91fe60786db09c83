// Note records: their release, and the content appends of a note.
#ifndef ZD_WORD2_RECORDS_NOTES_H
#define ZD_WORD2_RECORDS_NOTES_H

#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns, a part's index with the part; null is
// accepted. A Note goes with the notes after it; a NotesPart with its own
// DocumentPart.
void Release(NotesPart *notes);
void Release(Note *first);

// A new paragraph, or table, at the end of the note's content (owned by its
// item); null, and nothing appended, when refused.
Paragraph *AppendNoteParagraph(Note *note);
Table *AppendNoteTable(Note *note);

}  // namespace word2

#endif
