// The generic actions of body rows that only fill a record: each names the
// function that finds the record from the pass's open records (a path of slots from
// one of current_records.h, composed with Below) and what it fills, so such a
// row is one line in its table. Every record and string made is counted in
// the block; a refused one leaves the record as it was (and stops the part).
#ifndef ZD_WORD2_BODY_ACTIONS_H
#define ZD_WORD2_BODY_ACTIONS_H

#include <type_traits>

#include "../records/attributes.h"
#include "../records/records.h"
#include "../records/slots.h"
#include "body_pass.h"
#include "current_records.h"

namespace word2 {

inline constexpr char Val[] = "w:val";
inline constexpr char XmlSpace[] = "xml:space";

// A new record in the slot, replacing the one there (+1).
template <auto Find, auto Slot>
void Fill(PassContext *context, Attributes) {
    if (FillSlot<Find, Slot>(&Body(context))) CountAllocations(context, 1);
}

// A new record in the slot (+1), then read from the attributes by Reader,
// which returns the strings it copied when it copies any. A Reader with a
// third argument reads numbers with units in the complete reading.
template <auto Find, auto Slot, auto Reader>
void FillAndRead(PassContext *context, Attributes attrs) {
    auto *record = FillSlot<Find, Slot>(&Body(context));
    if (!record) return;
    CountAllocations(context, 1);
    if constexpr (std::is_invocable_v<decltype(Reader), decltype(record), Attributes, bool>) {
        const bool complete = CompleteReading(context);
        if constexpr (std::is_void_v<decltype(Reader(record, attrs, complete))>)
            Reader(record, attrs, complete);
        else
            CountAllocations(context, Reader(record, attrs, complete));
    } else if constexpr (std::is_void_v<decltype(Reader(record, attrs))>) {
        Reader(record, attrs);
    } else {
        CountAllocations(context, Reader(record, attrs));
    }
}

// Reads the attributes into the record that is there.
template <auto Find, auto Reader>
void Read(PassContext *context, Attributes attrs) {
    if (auto *record = Find(&Body(context))) Reader(record, attrs);
}

// A flag of the record set by the element's presence.
template <auto Find, auto Flag>
void Mark(PassContext *context, Attributes) {
    if (auto *record = Find(&Body(context))) record->*Flag = 1;
}

// The first or every attribute of the name copied into a string slot (+1 a copy).
template <auto Find, auto Slot, const char *Name>
void CopyFirst(PassContext *context, Attributes attrs) {
    auto *record = Find(&Body(context));
    if (record && FirstCopy(attrs, Name, record->*Slot)) CountAllocations(context, 1);
}
template <auto Find, auto Slot, const char *Name>
void CopyEvery(PassContext *context, Attributes attrs) {
    if (auto *record = Find(&Body(context))) CountAllocations(context, EveryCopy(attrs, Name, record->*Slot));
}

// The first or every attribute of the name read as a number into the slot.
template <auto Find, auto Slot, const char *Name>
void NumberFirst(PassContext *context, Attributes attrs) {
    if (auto *record = Find(&Body(context))) FirstNumber(attrs, Name, record->*Slot);
}
// The first attribute of the name read as a measure in that unit.
template <auto Find, auto Slot, const char *Name, MeasureUnit Unit>
void MeasureFirst(PassContext *context, Attributes attrs) {
    auto *record = Find(&Body(context));
    const char *value = record ? FirstAttribute(attrs, Name) : nullptr;
    if (value) record->*Slot = ParseNumber(value, Unit, CompleteReading(context));
}
template <auto Find, auto Slot, const char *Name>
void NumberEvery(PassContext *context, Attributes attrs) {
    if (auto *record = Find(&Body(context))) EveryNumber(attrs, Name, record->*Slot);
}

// A new record appended to the holder's counted list (+1); null when there
// is no holder or the record is refused.
template <auto Find, auto First, auto Last, auto Count>
RecordIn<First> *AppendRecord(BodyState *state) {
    auto *holder = Find(state);
    if (!holder) return nullptr;
    auto *record = NewRecord<RecordIn<First>>();
    if (!record) return nullptr;
    AppendCounted(holder->*First, holder->*Last, holder->*Count, record);
    CountAllocations(state, 1);
    return record;
}
template <auto Find, auto First, auto Last, auto Count>
void Append(PassContext *context, Attributes) {
    AppendRecord<Find, First, Last, Count>(&Body(context));
}

// A new run with its content item in the paragraph (+2).
template <auto FindParagraph>
void AppendRun(PassContext *context, Attributes) {
    Paragraph *paragraph = FindParagraph(&Body(context));
    if (paragraph && AppendRunItem(paragraph)) CountAllocations(context, 2);
}

// A bookmark with its content item in the paragraph (+2) and its first "w:name".
template <auto FindParagraph>
void BookmarkElement(PassContext *context, Attributes attrs) {
    Paragraph *paragraph = FindParagraph(&Body(context));
    Bookmark *bookmark = paragraph ? AppendBookmarkItem(paragraph) : nullptr;
    if (!bookmark) return;
    CountAllocations(context, 2);
    CountAllocations(context, FirstCopy(attrs, "w:name", bookmark->name));
}

}  // namespace word2

#endif
