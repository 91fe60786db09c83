// The values of a run's content and emphasis that the complete reading reads.
#include "run_content.h"

#include <cstdint>

namespace word2 {

// "w:char" in hexadecimal, leading zeros allowed: the Unicode scalar value it
// names, NUL and surrogates excepted, as UTF-8. 0 for anything else.
size_t SymbolCharacter(Attributes attrs, char out[4]) {
    const char *hex = FirstAttribute(attrs, "w:char");
    if (!hex || !*hex) return 0;
    uint32_t code = 0;
    for (const char *p = hex; *p; ++p) {
        const char c = *p;
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return 0;
        code = code * 16 + digit;
        // Checking after each digit keeps the next multiplication inside 32 bits: the largest
        // value is 0x10FFFF * 16 + 15 = 0x10FFFFF, however long the attribute is.
        if (code > 0x10FFFF) return 0;
    }
    // Surrogates have no valid UTF-8 form, and a value of only zeros such as "0000" ends here too.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    // For example "F0B7" gives the three bytes EF 82 B7: the top 4 bits, the middle 6 and the low
    // 6.
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    // This fills all of out, with no terminating NUL, so the caller must use the returned length,
    // as SymbolElement does.
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}


namespace {

using BodyRuns = CompleteRunRows<InRun, InRunProperties, CurrentRun, NewItemPiece>;
using LinkRuns = CompleteRunRows<InHyperlinkRun, InHyperlinkRunProperties, CurrentHyperlinkRun, NewLinkPiece>;

}  // namespace

// Both sets come from one template, so a row added there reaches paragraph runs and hyperlink runs
// alike; they differ in contexts, run finder and piece maker.
const RowSet CompleteRunRowSets[] = {
    {BodyRuns::rows, BodyRuns::count},
    {LinkRuns::rows, LinkRuns::count},
};
const size_t CompleteRunRowSetCount = sizeof(CompleteRunRowSets) / sizeof(CompleteRunRowSets[0]);

}  // namespace word2
