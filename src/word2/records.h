// Record allocation, owned strings, attribute numbers and list appends shared
// by every pass. Records are plain C structures the host reads, so they are
// allocated zero-filled with calloc one at a time and released with free.
#ifndef ZD_WORD2_RECORDS_H
#define ZD_WORD2_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace word2 {

template <class T>
T *NewRecord() {
    return static_cast<T *>(std::calloc(1, sizeof(T)));
}

// Owned NUL-terminated copies.
char *CopyString(const char *text);
char *CopyBytes(const char *bytes, size_t length);

// Replaces an owned string slot with a copy of value, releasing the old one.
void ReplaceString(char *&slot, const char *value);

// Attribute numbers read as atoi reads them on a 32-bit target: optional white
// space and sign, then the leading decimal digits; saturated at the int32 limits.
int32_t ParseInt32(const char *text);

// Decimal (or any text atof accepts) to double, independent of the locale, then
// stored in single precision.
float ParseFloat(const char *text);

// A repeated element where the schema allows one: the new zero-filled record
// takes the slot, and the record it displaces is released at once.
template <class T, class ReleaseOld>
T *ReplaceRecord(T *&slot, ReleaseOld release) {
    release(slot);
    slot = NewRecord<T>();
    return slot;
}

// Releases a record that owns nothing else (free accepts null).
inline void FreeRecord(void *record) { std::free(record); }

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

}  // namespace word2

#endif
