// Numbers with units: measures written with a unit convert to the record's
// unit, rounded to the nearest and saturated; everything else reads exactly
// as the exact reading's plain numbers do.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "package/units.h"
#include "records/records.h"

namespace {

using word2::MeasureUnit;

struct Case {
    const char *text;
    int32_t value;
};

void ExpectAll(MeasureUnit unit, const std::initializer_list<Case> &cases) {
    for (const Case &c : cases) EXPECT_EQ(word2::ParseMeasure(c.text, unit), c.value) << '"' << c.text << '"';
}

TEST(ParseMeasure, Twips) {
    ExpectAll(MeasureUnit::Twips, {
        {"2.5in", 3600}, {"12pt", 240}, {"1pc", 240}, {"1pi", 240}, {"2.54cm", 1440}, {"25.4mm", 1440},
        {"1cm", 567},     // 566.93
        {"3mm", 170},     // 170.08
        {"1mm", 57},      // 56.69
        {"-1mm", -57},
        {"0.5pt", 10}, {"-0.5in", -720}, {"+1in", 1440}, {".5in", 720}, {"5.in", 7200},
        // The strict document of the corpus: A4 and its margins.
        {"595.30pt", 11906}, {"841.90pt", 16838}, {"72pt", 1440}, {"35.40pt", 708}, {"0pt", 0},
        // Halves go away from zero; anything less goes to the nearer.
        {"0.025pt", 1}, {"-0.025pt", -1}, {"0.0249pt", 0}, {"-0.0249pt", 0}, {"0.075pt", 2},
        // Exact however many digits follow.
        {"0.0250000000000000000000000001pt", 1}, {"0.0249999999999999999999999999pt", 0},
        {"0.00000000000000000000000000000000000000001in", 0},
        // White space around the measure.
        {"  12pt", 240}, {"12pt  ", 240}, {"\t12pt\r\n", 240},
        // Saturated at the limits, also when the rounding crosses them.
        {"1491308.088in", 2147483647},  // 2147483646.7
        {"1491308.0888in", INT32_MAX}, {"-1491308.0888in", INT32_MIN},  // -2147483647.9: exactly the limit
        {"1491308.09in", INT32_MAX}, {"-1491308.09in", INT32_MIN},
        {"99999999999999999999in", INT32_MAX}, {"-99999999999999999999mm", INT32_MIN},
        {"4294967296pt", INT32_MAX}, {"-4294967296pt", INT32_MIN},
    });
}

TEST(ParseMeasure, HalfPoints) {
    ExpectAll(MeasureUnit::HalfPoints, {
        {"12pt", 24}, {"10.5pt", 21}, {"10.25pt", 21}, {"-10.25pt", -21}, {"10.2pt", 20}, {"0.24pt", 0},
        {"1in", 144}, {"1pc", 24}, {"1pi", 24},
        {"1cm", 57},  // 56.69
        {"1mm", 6},   // 5.67
        {"2.54cm", 144}, {"378792255mm", INT32_MAX}, {"-378792255mm", INT32_MIN},
        {"378792254mm", 2147483645},  // 2147483644.7
    });
}

TEST(ParseMeasure, Emu) {
    ExpectAll(MeasureUnit::Emu, {
        {"1in", 914400}, {"2.5in", 2286000}, {"1pt", 12700}, {"1pc", 152400}, {"1cm", 360000}, {"1mm", 36000},
        {"-0.5pt", -6350}, {"0.00001in", 9}, {"0.0000005mm", 0}, {"0.0000125mm", 0}, {"0.0000139mm", 1},
        {"2348.5in", 2147468400}, {"2349in", INT32_MAX}, {"-2349in", INT32_MIN},
        {"12700", 12700},  // plain: already EMU
    });
}

// Whatever is not a measure reads as the exact reading reads plain numbers,
// in every unit alike: the leading whole number, as atoi takes it.
TEST(ParseMeasure, PlainNumbersReadAsTheExactReadingDoes) {
    const Case cases[] = {
        {"12", 12}, {"-12", -12}, {"+12", 12}, {"  7", 7}, {"0", 0}, {"", 0}, {"-", 0}, {"+", 0},
        {"12.7", 12}, {"-12.7", -12},        // a fraction without a unit is cut
        {"12 pt", 12}, {"12ptx", 12}, {"12pt 3", 12}, {"12PT", 12}, {"12p", 12}, {"12ft", 12},
        {"12\xC2\xA0pt", 12},                 // no other space than C's
        {"pt", 0}, {"in", 0}, {".in", 0}, {"-.pt", 0}, {"- 12pt", 0}, {"1e3pt", 1}, {"0x10", 0},
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN}, {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN},
        {"00000000000000000000012", 12}, {"12\n", 12},
    };
    for (MeasureUnit unit : {MeasureUnit::Twips, MeasureUnit::HalfPoints, MeasureUnit::Emu}) {
        for (const Case &c : cases) {
            EXPECT_EQ(word2::ParseMeasure(c.text, unit), c.value) << '"' << c.text << '"';
            EXPECT_EQ(word2::ParseMeasure(c.text, unit), word2::ParseInt32(c.text)) << '"' << c.text << '"';
        }
    }
}

TEST(ParseMeasure, ShorthandsPickTheirUnit) {
    EXPECT_EQ(word2::ParseTwips("1in"), 1440);
    EXPECT_EQ(word2::ParseHalfPoints("1in"), 144);
    EXPECT_EQ(word2::ParseEmu("1in"), 914400);
}

}  // namespace
