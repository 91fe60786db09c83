// Record allocation, owned strings, attribute numbers and list appends shared
// by every pass. Records are plain C structures the host reads, so they are
// allocated zero-filled with calloc one at a time and released with free; the
// release of each record is in the file of its section (slots.h has them all).
//
// Every allocation here is checked and charged to the budget of the part being
// read (package/memory_budget.h): when it is refused the helper returns null
// (or false) and the part is asked to stop, so a caller only has to leave its
// records whole and return; no further element reaches the pass.
#ifndef ZD_WORD2_RECORDS_H
#define ZD_WORD2_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../package/memory_budget.h"
#include "../package/units.h"
#include "attributes.h"

namespace word2 {

// A zero-filled record, or null when refused.
template <class T>
T *NewRecord() {
    return static_cast<T *>(AllocateRecordBytes(sizeof(T), true));
}

// Owned NUL-terminated copies; null when refused.
char *CopyString(const char *text);
char *CopyBytes(const char *bytes, size_t length);

// Replaces an owned string slot with a copy of value, releasing the old one;
// when the copy is refused the slot keeps its old value and the result is false.
bool ReplaceString(char *&slot, const char *value);

// Attribute numbers read as atoi reads them on a 32-bit target: optional white
// space and sign, then the leading decimal digits; saturated at the int32 limits.
int32_t ParseInt32(const char *text);

// Decimal (or any text atof accepts) to double, independent of the locale, then
// stored in single precision.
float ParseFloat(const char *text);

// A measure as the reading reads it: in the complete reading with its unit
// (ParseMeasure), in the exact one as ParseInt32 reads it, cut at the first letter.
inline int32_t ParseNumber(const char *text, MeasureUnit unit, bool complete) {
    return complete ? ParseMeasure(text, unit) : ParseInt32(text);
}

// A measure kept as a float (a drawing's extent): as ParseFloat reads it,
// except that the complete reading converts a number with a unit.
float ParseFloatNumber(const char *text, MeasureUnit unit, bool complete);

// Attribute readers for a record's slot. The copying ones return the number
// of copies made (0 or 1 for "first", any number for "every"), which the body
// pass counts as allocations of its block.
// "first": the first attribute of the name, when there is one.
inline void FirstNumber(Attributes attrs, const char *name, int32_t &slot) {
    if (const char *value = FirstAttribute(attrs, name)) slot = ParseInt32(value);
}
inline int32_t FirstCopy(Attributes attrs, const char *name, char *&slot) {
    const char *value = FirstAttribute(attrs, name);
    return value && ReplaceString(slot, value) ? 1 : 0;
}
// "every": each attribute of the name in turn replaces the slot's value.
void EveryNumber(Attributes attrs, const char *name, int32_t &slot);
int32_t EveryCopy(Attributes attrs, const char *name, char *&slot);

// Appends to a counted list linked through `next`: the first append is told
// apart by the count, so the list stays in document order.
template <class T>
void AppendCounted(T *&first, T *&last, int32_t &count, T *item) {
    if (count == 0)
        first = item;
    else
        last->next = item;
    last = item;
    ++count;
}

// A zero-filled payload and its content item of that kind, appended to a
// counted item list; null, with nothing appended, when memory is refused.
template <class T, class Item>
T *AppendContentItem(Item *&first, Item *&last, int32_t &count, int32_t kind) {
    T *payload = NewRecord<T>();
    Item *item = payload ? NewRecord<Item>() : nullptr;
    if (!item) {
        std::free(payload);
        return nullptr;
    }
    item->kind = kind;
    item->payload = payload;
    AppendCounted(first, last, count, item);
    return payload;
}

}  // namespace word2

#endif
