// A run's content and emphasis as the complete reading reads them, in each
// place runs are read (a paragraph's, a hyperlink's).
//
// Runs in order: a break ("w:br", "w:cr"), a tab, a drawing or a note
// reference ends the piece of the run that holds it, and the next element of
// the run's content ("w:t", a break, tab, drawing, hyphen, symbol or note
// reference) starts a new piece: a Run of its own after it in the same place
// (its own content item in a paragraph; the next run of a hyperlink). So each
// piece holds the text read before what ends it, and that element's mark
// ("br" with "brType", "tab", "drawing", "noteKind" and "noteId"); nothing
// after the last end makes no piece. A new piece starts with a copy of the
// run properties of the piece before it as they are then; a "w:rPr" read
// later fills the last piece made (the one just ended, when no content came
// after the end yet) and is copied on into the pieces made after it.
//
// Exact reading reads every run as one Run: the wrappers here then only run
// the action they wrap.
#ifndef ZD_WORD2_RUN_CONTENT_H
#define ZD_WORD2_RUN_CONTENT_H

#include <cstddef>
#include <cstring>

#include "../records/attributes.h"
#include "../records/slots.h"
#include "body_actions.h"
#include "body_pass.h"
#include "current_records.h"

namespace word2 {

// The new piece after the ended one in a place: a run with its content item
// in the paragraph Find names (+2), or the next run of the hyperlink (+1).
inline Run *NewItemPiece(BodyState *state) {
    Paragraph *paragraph = CurrentParagraph(state);
    Run *run = paragraph ? AppendRunItem(paragraph) : nullptr;
    if (run) CountAllocations(state, 2);
    return run;
}
inline Run *NewLinkPiece(BodyState *state) {
    return AppendRecord<CurrentHyperlink, &Hyperlink::firstRun, &Hyperlink::lastRun, &Hyperlink::runCount>(state);
}

// Starts the new piece when the current one was ended, with a copy of its
// properties; the current run otherwise. Null when there is none (or the
// piece is refused and the part stops).
template <auto Current, auto NewPiece>
Run *ContentRun(PassContext *context) {
    BodyState &state = Body(context);
    Run *run = Current(&state);
    if (!run || run != state.endedRun) return run;
    state.endedRun = nullptr;
    Run *piece = NewPiece(&state);
    if (!piece) return nullptr;
    int32_t made = 0;
    piece->rPr = CopyRunProperties(run->rPr, &made);
    CountAllocations(&state, made);
    return piece;
}

// A row's action on an element of the run's content: in complete reading a
// new piece first when the last one was ended.
template <auto Current, auto NewPiece, BodyAction Action>
void Content(PassContext *context, Attributes attrs) {
    if (CompleteReading(context) && !ContentRun<Current, NewPiece>(context)) return;
    Action(context, attrs);
}

// The same for an element that ends the piece holding it.
template <auto Current, auto NewPiece, BodyAction Action>
void Ending(PassContext *context, Attributes attrs) {
    if (!CompleteReading(context)) return Action(context, attrs);
    Run *run = ContentRun<Current, NewPiece>(context);
    if (!run) return;
    Action(context, attrs);
    Body(context).endedRun = run;
}

// The end of every "w:r": no piece of it is ended any more.
inline void EndRun(PassContext *context) { Body(context).endedRun = nullptr; }

// "w:br" and "w:cr": the break, and in complete reading the break's type.
template <auto Current>
void BreakElement(PassContext *context, Attributes attrs) {
    Run *run = Current(&Body(context));
    if (!run) return;
    run->br = 1;
    if (CompleteReading(context)) CountAllocations(context, FirstCopy(attrs, "w:type", run->brType));
}
template <auto Current>
void CarriageReturn(PassContext *context, Attributes) {
    if (Run *run = Current(&Body(context))) run->br = 1;
}

// The characters a "w:noBreakHyphen", "w:softHyphen" or "w:sym" stands for,
// appended to the run's text.
size_t SymbolCharacter(Attributes attrs, char out[4]);
inline constexpr char NonBreakingHyphen[] = "\xE2\x80\x91";  // U+2011
inline constexpr char SoftHyphen[] = "\xC2\xAD";              // U+00AD
template <auto Current, const char *Text>
void CharacterElement(PassContext *context, Attributes) {
    if (Run *run = Current(&Body(context))) AppendRunText(context, run, Text, std::strlen(Text));
}
template <auto Current>
void SymbolElement(PassContext *context, Attributes attrs) {
    Run *run = Current(&Body(context));
    char utf8[4];
    if (size_t length = run ? SymbolCharacter(attrs, utf8) : 0) AppendRunText(context, run, utf8, length);
}

// "w:footnoteReference" and "w:endnoteReference".
template <auto Current, int32_t Kind>
void NoteReference(PassContext *context, Attributes attrs) {
    Run *run = Current(&Body(context));
    if (!run) return;
    run->noteKind = Kind;
    FirstNumber(attrs, "w:id", run->noteId);
}

// The on/off properties: "w:b" and "w:i" take their value; "w:strike" and
// "w:dstrike" share one field (ReadStrike).
template <auto Find, int32_t RunProperties::*Field>
void OnOff(PassContext *context, Attributes attrs) {
    if (RunProperties *rPr = Find(&Body(context))) ReadOnOff(rPr->*Field, attrs);
}
template <auto Find>
void Strike(PassContext *context, Attributes attrs) {
    if (RunProperties *rPr = Find(&Body(context))) ReadStrike(rPr->strike, attrs);
}

// The rows every place of runs has in complete reading only: the run's
// characters, breaks and note references, and its emphasis.
template <Context InPlaceRun, Context InPlaceRunProperties, auto Current, auto NewPiece>
struct CompleteRunRows {
    static constexpr auto Props = Below<Current, &Run::rPr>;
    static constexpr Class Exact = Class::Unnamed;
    static constexpr Class Read = Class::Matched;
    static inline const BodyRow rows[] = {
        {InPlaceRun, "w:cr", NoContext, {Ending<Current, NewPiece, CarriageReturn<Current>>}, Exact, Read},
        {InPlaceRun, "w:noBreakHyphen", NoContext,
         {Content<Current, NewPiece, CharacterElement<Current, NonBreakingHyphen>>}, Exact, Read},
        {InPlaceRun, "w:softHyphen", NoContext,
         {Content<Current, NewPiece, CharacterElement<Current, SoftHyphen>>}, Exact, Read},
        {InPlaceRun, "w:sym", NoContext, {Content<Current, NewPiece, SymbolElement<Current>>}, Exact, Read},
        {InPlaceRun, "w:footnoteReference", NoContext,
         {Ending<Current, NewPiece, NoteReference<Current, NoteKindFootnote>>}, Exact, Read},
        {InPlaceRun, "w:endnoteReference", NoContext,
         {Ending<Current, NewPiece, NoteReference<Current, NoteKindEndnote>>}, Exact, Read},
        {InPlaceRunProperties, "w:b", NoContext, {OnOff<Props, &RunProperties::b>}, Exact, Read},
        {InPlaceRunProperties, "w:i", NoContext, {OnOff<Props, &RunProperties::i>}, Exact, Read},
        {InPlaceRunProperties, "w:strike", NoContext, {Strike<Props>}, Exact, Read},
        {InPlaceRunProperties, "w:dstrike", NoContext, {Strike<Props>}, Exact, Read},
        {InPlaceRunProperties, "w:u", NoContext, {CopyFirst<Props, &RunProperties::u, Val>}, Exact, Read},
        {InPlaceRunProperties, "w:vertAlign", NoContext, {CopyFirst<Props, &RunProperties::vertAlign, Val>}, Exact,
         Read},
    };
    static constexpr size_t count = sizeof(rows) / sizeof(rows[0]);
};

}  // namespace word2

#endif
