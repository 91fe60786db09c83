// An index kept beside a definitions part's record. The records' layout has
// no room for one, so it is found again by the address of the record it
// serves, in a table shared by every service (guarded by a lock), until that
// record is released. The indexes themselves are made by the parts' passes
// (parts/lookup_index.h).
#ifndef ZD_WORD2_PART_INDEX_H
#define ZD_WORD2_PART_INDEX_H

namespace word2 {

// Indexes found by the record they serve.
struct PartIndex {
    virtual ~PartIndex() = default;
};

// Takes the index for the record (replacing any); an index that cannot be kept
// is released, and the record is then searched by walking.
void KeepIndex(const void *record, PartIndex *index);
// The index of the record, or null.
const PartIndex *IndexOf(const void *record);
// Releases the record's index, if any; called as the record is released.
void DropIndex(const void *record);

}  // namespace word2

#endif
