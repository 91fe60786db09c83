// The notes parts. A "w:footnote" or "w:endnote" of the root is a note; its
// paragraphs and tables are items of its content, read with the rows of the
// body's paragraphs and of its tables (nested tables to any depth). Notes are
// definitions: they are kept until the service is freed and charged to a
// definitions budget of their own.
#include "notes_pass.h"

#include <cstdlib>
#include <new>

#include "../package/package.h"
#include "../parts/notes.h"
#include "../parts/relationships.h"
#include "../records/attributes.h"
#include "../records/notes.h"
#include "../records/records.h"
#include "../records/relationships.h"
#include "../rows/definitions_pass.h"
#include "body_pass.h"

namespace word2 {

namespace {

Note *CurrentNote(BodyState *state) { return state->notes ? state->notes->lastNote : nullptr; }

void StartNote(PassContext *context, Attributes attrs) {
    BodyState &state = Body(context);
    Note *note = state.notes ? AppendNote(state.notes) : nullptr;
    if (!note) return;
    FirstNumber(attrs, "w:id", note->id);
    FirstCopy(attrs, "w:type", note->type);
}

// A note's paragraph and table: the open paragraph, the innermost open
// table, until they end (a refused table is pushed as null, so that its end
// closes what its start opened).
void StartNoteParagraph(PassContext *context, Attributes) {
    Note *note = CurrentNote(&Body(context));
    OpenParagraph(context, note ? AppendNoteParagraph(note) : nullptr);
}
void StartNoteTable(PassContext *context, Attributes) {
    Note *note = CurrentNote(&Body(context));
    PushTable(context, note ? AppendNoteTable(note) : nullptr);
}

int32_t ReadNotesPart(Package *package, DocumentPart *main, const char *type, int32_t kind, NotesPart *&slot,
                      Word2ProgressCallback onProgress) {
    Relationship *r = nullptr;
    FindRelationshipByType(main, type, &r);
    if (!r || !r->target) return ResultOk;
    DocumentPart *part = NewPartAt(main, r->target);
    if (!part) throw std::bad_alloc();
    if (!PartExists(package, part->path)) {
        Release(part);
        return ResultOk;
    }
    NotesPart *notes = NewRecord<NotesPart>();
    if (!notes) {
        Release(part);
        throw std::bad_alloc();
    }
    notes->part = part;
    notes->kind = kind;
    slot = notes;
    // Its hyperlinks and pictures name its own relationships; a malformed
    // relationships part keeps what was read.
    ReadDocumentRelationships(package, part, Reading::Complete, false);

    BodyState state{};
    state.notes = notes;
    DefinitionsPass pass(&state, Reading::Complete);
    pass.context.onProgress = onProgress;
    pass.context.rootContext = InNotesPart;
    int32_t result = StreamWithBodyRows(package, part->path, &pass.context);
    MakeNotesIndex(notes);
    return result == ResultCancelled ? result : ResultOk;
}

}  // namespace

// The structure of a notes part, whichever kind its root names; a note's
// content controls and custom XML are transparent (rows of body_pass.cpp).
const BodyRow NoteRows[] = {
    {InNotesPart, "w:footnotes", InNotes, {}},
    {InNotesPart, "w:endnotes", InNotes, {}},
    {InNotes, "w:footnote", InNote, {StartNote}},
    {InNotes, "w:endnote", InNote, {StartNote}},
    {InNote, "w:p", InParagraph, {StartNoteParagraph, CloseParagraph}},
    {InNote, "w:tbl", InTable, {StartNoteTable, PopTable}},
};
const size_t NoteRowCount = sizeof(NoteRows) / sizeof(NoteRows[0]);

int32_t ReadNotes(Package *package, DocumentPart *part, Word2ProgressCallback onProgress) {
    int32_t r = ReadNotesPart(package, part, ZD_WORD2_REL_FOOTNOTES, NoteKindFootnote, part->footnotes, onProgress);
    if (r != ResultOk) return r;
    return ReadNotesPart(package, part, ZD_WORD2_REL_ENDNOTES, NoteKindEndnote, part->endnotes, onProgress);
}

}  // namespace word2
