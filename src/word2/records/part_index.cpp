/*
 * Keeps a process-wide map from a record's address to the index built for it, guarded by one
 * mutex. The map owns the indexes: KeepIndex takes one over, IndexOf lends it and DropIndex
 * destroys it, which must happen before the record's memory is reused.
 */
#include "part_index.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace word2 {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<const void *, PartIndex *> indexes;
};

// Made without allocating (an empty map holds no memory).
Registry &Indexes() {
    static Registry registry;
    return registry;
}

}  // namespace

void KeepIndex(const void *record, PartIndex *index) {
    Registry &registry = Indexes();
    std::lock_guard<std::mutex> hold(registry.lock);
    try {
        // A new key starts with a null slot, so the delete is harmless; an existing key loses its
        // old index.
        PartIndex *&slot = registry.indexes[record];
        delete slot;
        slot = index;
    } catch (const std::bad_alloc &) {
        // Ownership was already passed in, so the index is destroyed when the map cannot grow, and
        // IndexOf then gives null.
        delete index;
    }
}

// The pointer outlives the lock and is valid only until the record's index is replaced or dropped.
const PartIndex *IndexOf(const void *record) {
    Registry &registry = Indexes();
    std::lock_guard<std::mutex> hold(registry.lock);
    auto it = registry.indexes.find(record);
    return it == registry.indexes.end() ? nullptr : it->second;
}

void DropIndex(const void *record) {
    Registry &registry = Indexes();
    PartIndex *index = nullptr;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        auto it = registry.indexes.find(record);
        if (it == registry.indexes.end()) return;
        index = it->second;
        registry.indexes.erase(it);
    }
    // Already out of the map, so it is destroyed without holding up other threads.
    delete index;
}

}  // namespace word2
