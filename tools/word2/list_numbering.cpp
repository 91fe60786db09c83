/*
 * Gives list items their numbers and spells them as labels. Counters are kept per abstract
 * definition and level, so instances sharing a definition continue one count unless a start
 * override restarts it. ItemNumber must be called once per item in document order, because each
 * call advances the count.
 */
#include "list_numbering.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace word2tool {

namespace {

constexpr int64_t kMaxOrderedNumber = 999999999;  // CommonMark allows nine digits

}  // namespace

int64_t ListNumbering::Next(const AbstractNumbering *abstract, int ilvl, int64_t start) {
    std::vector<std::optional<int64_t>> &counts = counters_[abstract];
    counts.resize(kLevels);
    ilvl = std::clamp(ilvl, 0, kLevels - 1);
    // An empty counter takes start itself: with start 3 the items become 3, 4, 5.
    int64_t number = counts[ilvl] ? *counts[ilvl] + 1 : start;
    counts[ilvl] = number;
    // Deeper levels begin afresh under a new item: after 1, a, b, 2 the next sub-item is a again.
    for (int deeper = ilvl + 1; deeper < kLevels; ++deeper) counts[deeper].reset();
    // Only the returned number is limited; the stored count goes on unclamped.
    return std::clamp<int64_t>(number, 0, kMaxOrderedNumber);
}

void ListNumbering::Restart(const AbstractNumbering *abstract, int ilvl) {
    auto found = counters_.find(abstract);
    if (found == counters_.end() || ilvl < 0 || ilvl >= kLevels) return;
    for (int level = ilvl; level < kLevels; ++level) found->second[level].reset();
}

int64_t ListNumbering::ItemNumber(const DocumentLookups &lookups, const ListMembership &list, int ilvl) {
    const NumberingInstance *instance = lookups.Instance(list.numId);
    bool firstUse = instancesUsed_.insert(list.numId).second;
    int64_t start = list.level ? list.level->start : 1;
    for (const NumberingOverride *o = instance ? instance->firstOverride : nullptr; o; o = o->next) {
        if (!o->hasStartOverride || o->ilvl < 0 || o->ilvl >= kLevels) continue;
        // Restarting only on first use matters: with a start override of 5 the first item is 5 and
        // the second 6, not 5 again.
        if (firstUse) Restart(list.abstract, o->ilvl);
        if (o->ilvl == ilvl) start = o->startOverride;
    }
    return Next(list.abstract, ilvl, start);
}

std::string ListNumbering::Label(int64_t number, const char *numFmt) {
    const bool upper = numFmt && (!std::strcmp(numFmt, "upperLetter") || !std::strcmp(numFmt, "upperRoman"));
    std::string label;
    if (numFmt && number > 0 && (!std::strcmp(numFmt, "lowerLetter") || !std::strcmp(numFmt, "upperLetter"))) {
        // The letter repeats once more for each round of the alphabet (capped: a hostile start).
        const int64_t rounds = std::min<int64_t>((number - 1) / 26 + 1, 100);
        // For 28, rounds is 27 / 26 + 1 = 2 and the letter is 'a' + 1, giving "bb".
        label.assign(static_cast<size_t>(rounds), static_cast<char>('a' + (number - 1) % 26));
    } else if (numFmt && number > 0 && number < 4000 &&
               (!std::strcmp(numFmt, "lowerRoman") || !std::strcmp(numFmt, "upperRoman"))) {
        static const struct {
            int value;
            const char *text;
        } numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        // Largest value first, with the subtractive pairs listed: 14 takes "x", then "iv".
        for (const auto &numeral : numerals)
            for (; number >= numeral.value; number -= numeral.value) label += numeral.text;
    } else {
        return std::to_string(number);
    }
    if (upper)
        for (char &c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

}  // namespace word2tool
