// The numbers a word processor shows in front of list paragraphs: counted per
// abstract definition and level (so every instance of one definition counts
// on together), from the level's start value, deeper levels starting over
// when a shallower one goes on.
#ifndef WORD2_TOOL_LIST_NUMBERING_H
#define WORD2_TOOL_LIST_NUMBERING_H

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "ZD_Word2.h"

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

private:
    std::map<const AbstractNumbering *, std::vector<std::optional<int64_t>>> counters_;
};

}  // namespace word2tool

#endif
