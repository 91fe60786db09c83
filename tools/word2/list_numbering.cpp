#include "list_numbering.h"

#include <algorithm>

namespace word2tool {

namespace {

constexpr int64_t kMaxOrderedNumber = 999999999;  // CommonMark allows nine digits

}  // namespace

int64_t ListNumbering::Next(const AbstractNumbering *abstract, int ilvl, int64_t start) {
    std::vector<std::optional<int64_t>> &counts = counters_[abstract];
    counts.resize(kLevels);
    ilvl = std::clamp(ilvl, 0, kLevels - 1);
    int64_t number = counts[ilvl] ? *counts[ilvl] + 1 : start;
    counts[ilvl] = number;
    for (int deeper = ilvl + 1; deeper < kLevels; ++deeper) counts[deeper].reset();
    return std::clamp<int64_t>(number, 0, kMaxOrderedNumber);
}

void ListNumbering::Restart(const AbstractNumbering *abstract, int ilvl) {
    auto found = counters_.find(abstract);
    if (found == counters_.end() || ilvl < 0 || ilvl >= kLevels) return;
    for (int level = ilvl; level < kLevels; ++level) found->second[level].reset();
}

}  // namespace word2tool
