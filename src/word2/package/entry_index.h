// The entry names of one open package, read once from its central directory,
// so that a part lookup is one hash probe and one jump rather than a walk of
// the directory: a package of n entries with n image relationships then costs
// n directory headers read, not n squared.
#ifndef ZD_WORD2_ENTRY_INDEX_H
#define ZD_WORD2_ENTRY_INDEX_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include <minizip/unzip.h>

namespace word2 {

class EntryIndex {
public:
    // Since the index was made, over every package it served (the tests count them).
    struct Counts {
        uint64_t directoryWalks = 0;  // central directories read
        uint64_t entriesRead = 0;     // directory headers read while indexing
        uint64_t lookups = 0;         // names asked for
    };

    // Makes the package's entry of that name its current entry, matching names
    // as minizip's case-insensitive comparison does: ASCII letters fold to upper
    // case, every other byte must be equal, a name ends at its first NUL byte,
    // and of several matching entries the first in directory order wins. Names
    // of 256 bytes or more are never found (minizip refuses them too). The
    // directory is read on the first lookup after Clear.
    bool Locate(unzFile package, const char *name);

    // Forgets the names; called when the package is closed.
    void Clear();

    const Counts &counts() const { return counts_; }

private:
    void Build(unzFile package);

    unzFile package_ = nullptr;  // the package the names were read from
    std::unordered_map<std::string, unz64_file_pos> positions_;
    Counts counts_;
};

}  // namespace word2

#endif
