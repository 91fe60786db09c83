// The number conversions every attribute goes through and the UTF-8 to UTF-16
// conversion that package paths go through on the way to the file functions.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "package/zd_tool.h"
#include "records/records.h"

namespace {

// Each test feeds a table of inputs, or a few single ones, to one conversion and compares the
// results exactly in nearly all checks, naming the failing input in the message. The UTF-16 tables
// go through Utf16, which copies the converter's buffer into a vector and frees it. Malformed
// input also passes through FoldReplacements, so the tables need not fix how many replacement
// characters appear. The only process-wide state touched is the numeric locale, which one test
// changes and puts back before it checks its result.
struct IntCase {
    const char *text;
    int32_t expected;
};

// atoi on a 32-bit target, except that values beyond the range saturate
// instead of wrapping.
TEST(ParseInt32, ReadsAsAtoiAndSaturates) {
    // At most one sign may stand directly before the digits, so "+-3" and " - 3" give 0. Leading
    // zeros do not count towards the range: the long run of zeros before 42 still gives 42.
    const IntCase cases[] = {
        {"42", 42},
        {" 42", 42},
        {"+7", 7},
        {"-13x", -13},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-3", 0},
        {" - 3", 0},
        {"\t\n 5", 5},
        {"\v\f\r9", 9},
        {"0012", 12},
        {"12.9", 12},
        {"1e3", 1},
        {"0x1F", 0},
        {"-0", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"4294967296", INT32_MAX},     // would wrap to 0 in 32 bits
        {"4294967297", INT32_MAX},     // would wrap to 1
        {"-4294967295", INT32_MIN},    // would wrap to 1
        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
        {"00000000000000000000000042", 42},
        {"99999999999999999999x7", INT32_MAX},
    };
    for (const IntCase &c : cases) EXPECT_EQ(word2::ParseInt32(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseInt32, StopsAtTheFirstNonDigit) {
    // Digits after a separator are not part of the number, however many.
    EXPECT_EQ(word2::ParseInt32("7 8"), 7);
    // The literal is split before "4" because a hex escape takes every hex digit that follows it.
    // The two bytes are a no-break space in UTF-8, which ends the number like any other non-digit.
    EXPECT_EQ(word2::ParseInt32("3\xC2\xA0" "4"), 3);
    EXPECT_EQ(word2::ParseInt32("\xEF\xBC\x95"), 0);  // a full-width digit is not a digit
}

struct FloatCase {
    const char *text;
    float expected;
};

// atof to double precision, then stored in single precision.
TEST(ParseFloat, ReadsAsAtofThenRoundsToSingle) {
    const FloatCase cases[] = {
        {"914400", 914400.0f},
        {"  -2.25", -2.25f},
        {"+1.5", 1.5f},
        {"12.5abc", 12.5f},
        {"1e3", 1000.0f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"16777216", 16777216.0f},
        {"16777217", 16777216.0f},  // 2^24 + 1 is not representable; nearest even
        {"16777218", 16777218.0f},
        {"0.1", 0.1f},
    };
    for (const FloatCase &c : cases) EXPECT_EQ(word2::ParseFloat(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseFloat, ValuesBeyondSinglePrecisionBecomeInfinite) {
    // 1e39 is finite in double precision but above the single-precision maximum of about
    // 3.4028e38, so the overflow happens in the narrowing step.
    float big = word2::ParseFloat("1e39");
    float small = word2::ParseFloat("-1e39");
    EXPECT_TRUE(std::isinf(big) && big > 0);
    EXPECT_TRUE(std::isinf(small) && small < 0);
    EXPECT_FLOAT_EQ(word2::ParseFloat("3.4e38"), 3.4e38f);
}

TEST(ParseFloat, IgnoresTheProcessLocale) {
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string that the query returned, so the name is
    // copied before any locale is tried.
    std::string restore = saved ? saved : "C";
    // Locale names differ between systems, so the first one that is accepted is used. A refused
    // call leaves the locale as it was, which is why the skip below has nothing to restore.
    const char *commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    const char *chosen = nullptr;
    for (const char *name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
    // A conversion that followed the locale would stop at the point and give 1 instead of 1.5.
    float value = word2::ParseFloat("1.5");
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_EQ(value, 1.5f) << chosen;
}

std::vector<uint16_t> Utf16(const std::string &utf8, int32_t *length = nullptr) {
    int32_t n = 0;
    uint16_t *wide = word2::ZDUtf82Unicode(utf8.c_str(), &n);
    std::vector<uint16_t> units;
    // Units are counted up to the terminator and not up to n, so a caller can check the reported
    // length against an independent count.
    for (const uint16_t *p = wide; *p; ++p) units.push_back(*p);
    std::free(wide);
    if (length) *length = n;
    return units;
}

// Runs of U+FFFD count as one: how many replacement characters a malformed
// sequence gives is not fixed, only that it gives them and nothing else.
std::vector<uint16_t> FoldReplacements(const std::vector<uint16_t> &units) {
    std::vector<uint16_t> folded;
    // For example, 'a', U+FFFD, U+FFFD, 'b' becomes 'a', U+FFFD, 'b'. Equal neighbours of any
    // other value are kept.
    for (uint16_t u : units)
        if (!(u == 0xFFFD && !folded.empty() && folded.back() == 0xFFFD)) folded.push_back(u);
    return folded;
}

struct Utf16Case {
    const char *name;
    std::string utf8;
    std::vector<uint16_t> expected;
};

TEST(ZDUtf82Unicode, ConvertsWellFormedText) {
    // Beyond the BMP one character gives two units: U+1F600 less 0x10000 is 0xF600, whose upper
    // ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
    const Utf16Case cases[] = {
        {"empty", "", {}},
        {"ascii", "in/a b.docx", {'i', 'n', '/', 'a', ' ', 'b', '.', 'd', 'o', 'c', 'x'}},
        {"two bytes", "\xC3\xA9t\xC3\xA9", {0x00E9, 't', 0x00E9}},
        {"three bytes", "\xE2\x82\xAC" "1", {0x20AC, '1'}},
        {"last of the BMP", "\xEF\xBF\xBF", {0xFFFF}},
        {"four bytes", "a\xF0\x9F\x98\x80" "b", {'a', 0xD83D, 0xDE00, 'b'}},
        {"first beyond the BMP", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {"last code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"CJK path", "\xE6\x96\x87\xE6\xA1\xA3/x", {0x6587, 0x6863, '/', 'x'}},
    };
    for (const Utf16Case &c : cases) {
        int32_t length = -1;
        EXPECT_EQ(Utf16(c.utf8, &length), c.expected) << c.name;
        // The length is in UTF-16 units without the terminator, so the row with 'a', a four-byte
        // character and 'b' reports 4.
        EXPECT_EQ(length, static_cast<int32_t>(c.expected.size())) << c.name;
    }
}

TEST(ZDUtf82Unicode, ReplacesMalformedSequencesWithoutSwallowingTheNextCharacter) {
    const uint16_t R = 0xFFFD;
    // A byte that breaks a sequence must be read again as a possible start: in C3 C3 A9 the second
    // C3 begins a valid U+00E9. Overlong forms must not decode to their plain value, or C0 AF
    // would become a path separator and E0 80 80 would end the string early.
    const Utf16Case cases[] = {
        {"lone continuation byte", "a\x80" "b", {'a', R, 'b'}},
        {"truncated three-byte sequence", "\xE2\x82" "A", {R, 'A'}},
        {"truncated at the end", "x\xF0\x9F\x98", {'x', R}},
        {"lead byte followed by a lead byte", "\xC3\xC3\xA9", {R, 0x00E9}},
        {"overlong slash", "\xC0\xAF/", {R, '/'}},
        {"overlong three-byte NUL", "\xE0\x80\x80" "z", {R, 'z'}},
        {"encoded surrogate", "\xED\xA0\x80" "q", {R, 'q'}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80" "q", {R, 'q'}},
        {"invalid lead bytes", "\xF8\xFE\xFF" "k", {R, 'k'}},
    };
    for (const Utf16Case &c : cases) {
        std::vector<uint16_t> units = Utf16(c.utf8);
        EXPECT_EQ(FoldReplacements(units), c.expected) << c.name;
        for (uint16_t u : units) EXPECT_FALSE(u >= 0xD800 && u <= 0xDFFF) << c.name << ": stray surrogate";
    }
}

TEST(ZDUtf82Unicode, TheCopyIsNulTerminatedAndLeavesTheInputAlone) {
    std::string input = "\xF0\x9F\x98\x80" "ab";
    std::string before = input;
    int32_t length = 0;
    uint16_t *wide = word2::ZDUtf82Unicode(input.c_str(), &length);
    // The assertion ends the test on null, since the checks below index the buffer.
    ASSERT_NE(wide, nullptr);
    // The four-byte character takes two units and "ab" two more, which puts the terminator at
    // index 4.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(wide[4], 0);
    EXPECT_EQ(input, before);
    std::free(wide);
}

}  // namespace
