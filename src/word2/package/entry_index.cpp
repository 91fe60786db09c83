#include "entry_index.h"

#include <cstring>

namespace word2 {

namespace {

// minizip compares names of fewer bytes than this, read into a buffer of this size.
constexpr size_t NameLimit = 256;

// The key under which minizip's case-insensitive comparison makes equal names equal.
std::string FoldedName(const char *name, size_t length) {
    std::string key(name, length);
    for (char &c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return key;
}

}  // namespace

void EntryIndex::Build(unzFile package) {
    positions_.clear();
    package_ = package;
    counts_.directoryWalks += 1;
    // The same walk as minizip's own lookup, which also stops at the first
    // header it cannot read: the entries beyond it are never found either way.
    for (int err = unzGoToFirstFile(package); err == UNZ_OK; err = unzGoToNextFile(package)) {
        // minizip reads at most NameLimit bytes of a name and compares it as
        // a C string: it ends at its first NUL, and one with no NUL among its
        // first NameLimit bytes matches no name minizip accepts.
        char name[NameLimit + 1] = {};
        if (unzGetCurrentFileInfo64(package, nullptr, name, NameLimit, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        counts_.entriesRead += 1;
        size_t length = strnlen(name, NameLimit);
        if (length == NameLimit) continue;
        unz64_file_pos position;
        if (unzGetFilePos64(package, &position) != UNZ_OK) break;
        positions_.emplace(FoldedName(name, length), position);  // the first entry of a name stays
    }
}

bool EntryIndex::Locate(unzFile package, const char *name) {
    if (!package || !name) return false;
    counts_.lookups += 1;
    if (package_ != package) Build(package);
    size_t length = std::strlen(name);
    if (length >= NameLimit) return false;
    auto found = positions_.find(FoldedName(name, length));
    if (found == positions_.end()) return false;
    return unzGoToFilePos64(package, &found->second) == UNZ_OK;
}

void EntryIndex::Clear() {
    positions_.clear();
    package_ = nullptr;
}

}  // namespace word2
