// The numbers a word processor shows in front of list paragraphs: counted per
// abstract definition and level (so every instance of one definition counts
// on together), from the level's start value, deeper levels starting over
// when a shallower one goes on.
#ifndef WORD2_TOOL_LIST_NUMBERING_H
#define WORD2_TOOL_LIST_NUMBERING_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "document_lookups.h"

namespace word2tool {

class ListNumbering {
public:
    static constexpr int kLevels = 9;  // ilvl 0..8

    // The number of the next item at the level (0..8), `start` being the
    // level's start value.
    int64_t Next(const AbstractNumbering *abstract, int ilvl, int64_t start);

    // The level's next item starts again from its start value (an
    // instance's start override, or a restart of the level).
    void Restart(const AbstractNumbering *abstract, int ilvl);

    // The number of a list paragraph's item at the level (0..8): counted on
    // over every instance of the abstract definition, an instance's start
    // override restarting its level where the instance is first used and
    // giving the level's start in it.
    int64_t ItemNumber(const DocumentLookups &lookups, const ListMembership &list, int ilvl);

    // An item's number as the level's format shows it: letters ("a", ...,
    // "z", "aa", "bb", ...) for "lowerLetter" and "upperLetter", roman
    // numerals for "lowerRoman" and "upperRoman" (below 4,000), digits for
    // every other format.
    static std::string Label(int64_t number, const char *numFmt);

private:
    std::map<const AbstractNumbering *, std::vector<std::optional<int64_t>>> counters_;
    std::set<int32_t> instancesUsed_;  // numIds met so far
};

}  // namespace word2tool

#endif
