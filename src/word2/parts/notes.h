// The footnotes and endnotes parts: the note records their reading appends,
// the index over them and the lookup of the operation table.
#ifndef ZD_WORD2_NOTES_H
#define ZD_WORD2_NOTES_H

#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

// A new note of the part's kind at the end of its list, which also pays for
// its entry in the part's index; null when refused.
Note *AppendNote(NotesPart *notes);
// At the end of the part's reading: the index of the first note of each id.
void MakeNotesIndex(NotesPart *notes);

// The first note with that id in the main part's notes part of that kind.
Note *FindNote(DocumentPart *part, int32_t kind, int32_t id);

}  // namespace word2

#endif
