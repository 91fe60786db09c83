#include "lookup_index.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace word2 {

namespace {

// A bijective mix of 64 bits, so that keys a document chooses cannot be made to
// crowd one stretch of the table without knowing the table's seed.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

uint64_t HashOf(const char *key, uint64_t seed) {
    uint64_t h = seed;
    size_t length = std::strlen(key);
    for (size_t i = 0; i < length; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, key + i, length - i < 8 ? length - i : 8);
        h = Mix(h ^ word) + length;
    }
    return Mix(h ^ length);
}

uint64_t HashOf(int32_t key, uint64_t seed) { return Mix(seed ^ static_cast<uint32_t>(key)); }

bool Same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }
bool Same(int32_t a, int32_t b) { return a == b; }

// Each table gets its own seed, from a counter and the table's address.
uint64_t NewSeed(const void *where) {
    static std::atomic<uint64_t> counter{0x9e3779b97f4a7c15ULL};
    uint64_t n = counter.fetch_add(0x9e3779b97f4a7c15ULL, std::memory_order_relaxed);
    return Mix(n ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(where)));
}

}  // namespace

template <class Key>
FlatIndex<Key>::~FlatIndex() {
    std::free(slots_);
}

template <class Key>
bool FlatIndex<Key>::Reserve(size_t keys) {
    size_t capacity = 8;
    while (capacity < keys * 2) capacity *= 2;
    slots_ = static_cast<Slot *>(std::calloc(capacity, sizeof(Slot)));
    if (!slots_) return false;
    mask_ = capacity - 1;
    seed_ = NewSeed(slots_);
    return true;
}

template <class Key>
size_t FlatIndex<Key>::SlotOf(Key key) const {
    size_t at = static_cast<size_t>(HashOf(key, seed_)) & mask_;
    while (slots_[at].record && !Same(slots_[at].key, key)) at = (at + 1) & mask_;
    return at;
}

template <class Key>
void FlatIndex<Key>::Insert(Key key, void *record) {
    Slot &slot = slots_[SlotOf(key)];
    if (slot.record) return;
    slot.key = key;
    slot.record = record;
}

template <class Key>
void *FlatIndex<Key>::Find(Key key) const {
    return slots_ ? slots_[SlotOf(key)].record : nullptr;
}

template class FlatIndex<const char *>;
template class FlatIndex<int32_t>;

}  // namespace word2
