// Filling a record's slot: a repeated element where the schema allows one
// replaces the record in the slot, and the release of the record it displaces
// is chosen by the slot's type. Also the composition of the functions that
// find the record a row fills, so a generic action names its record as a path
// of slots from a finder.
#ifndef ZD_WORD2_RECORDS_SLOTS_H
#define ZD_WORD2_RECORDS_SLOTS_H

#include "drawings.h"
#include "notes.h"
#include "numbering.h"
#include "paragraph.h"
#include "records.h"
#include "relationships.h"
#include "sections.h"
#include "styles.h"
#include "tables.h"

namespace word2 {

// The new zero-filled record takes the slot, and the record it displaces is
// released at once. When the new record is refused the slot keeps the old one
// and the result is null.
template <class T>
T *ReplaceRecord(T *&slot) {
    T *fresh = NewRecord<T>();
    if (!fresh) return nullptr;
    Release(slot);
    slot = fresh;
    return fresh;
}

// What a finder (Record *(*)(Source *)) and a slot (Record *Holder::*) name.
template <class F>
struct FinderOf;
template <class R, class S>
struct FinderOf<R *(*)(S *)> {
    using Record = R;
    using Source = S;
};
template <class M>
struct SlotOf;
template <class H, class T>
struct SlotOf<T *H::*> {
    using Holder = H;
    using Record = T;
};
template <auto Find>
using SourceOf = typename FinderOf<decltype(Find)>::Source;
template <auto Slot>
using RecordIn = typename SlotOf<decltype(Slot)>::Record;

// The finder of the record in a slot of what Find finds; null where either is missing.
template <auto Find, auto Slot>
RecordIn<Slot> *Below(SourceOf<Find> *source) {
    auto *holder = Find(source);
    return holder ? holder->*Slot : nullptr;
}

// Replaces the record in the slot of what Find finds; null when there is no
// holder or the new record is refused.
template <auto Find, auto Slot>
RecordIn<Slot> *FillSlot(SourceOf<Find> *source) {
    auto *holder = Find(source);
    return holder ? ReplaceRecord(holder->*Slot) : nullptr;
}

}  // namespace word2

#endif
