// Constant-time lookups over a definitions part's records. At the end of the
// part's pass an index is made over its keyed records (style ids and names,
// relationship ids, numbering ids): an open-addressing table of record
// pointers, at most half full, that keeps the first record of each key in
// document order, kept beside the record it serves (records/part_index.h). A record
// without an index (one the host made, or one whose index could not be made)
// is still searched, by walking its list.
#ifndef ZD_WORD2_LOOKUP_INDEX_H
#define ZD_WORD2_LOOKUP_INDEX_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../records/part_index.h"

namespace word2 {

// Slots one key may take: the table has at most 4 slots per key (a power of
// two at least twice the number of keys). The pass charges this to the part's
// budget for each keyed record it makes, so the index always fits there.
constexpr size_t IndexSlotsPerKey = 4;

// A table from keys to the first record with that key. Key is const char * (a
// string owned by the record, compared with strcmp) or int32_t.
template <class Key>
class FlatIndex {
public:
    FlatIndex() = default;
    ~FlatIndex();
    FlatIndex(const FlatIndex &) = delete;
    FlatIndex &operator=(const FlatIndex &) = delete;

    // Room for `keys` keys; false when the memory is refused.
    bool Reserve(size_t keys);
    // Adds the record unless a record with an equal key is there already.
    void Insert(Key key, void *record);
    // The first record with the key, or null.
    void *Find(Key key) const;

    struct Slot {
        Key key;
        void *record;  // null: the slot is free
    };
    static constexpr size_t BytesPerKey = IndexSlotsPerKey * sizeof(Slot);

private:
    size_t SlotOf(Key key) const;
    Slot *slots_ = nullptr;
    size_t mask_ = 0;
    uint64_t seed_ = 0;
};

using StringIndex = FlatIndex<const char *>;
using NumberIndex = FlatIndex<int32_t>;

}  // namespace word2

#endif
