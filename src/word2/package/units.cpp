#include "units.h"

#include <climits>
#include <cstddef>

namespace word2 {

namespace {

// The white space atoi skips.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Target units per unit written, as a fraction.
struct Ratio {
    uint32_t num;
    uint32_t den;
};

enum Written { Inch, Point, Pica, Centimetre, Millimetre, WrittenCount };

// By target unit, then by unit written: an inch is 72 points, 2.54 cm, 6 picas.
constexpr Ratio Ratios[3][WrittenCount] = {
    {{1440, 1}, {20, 1}, {240, 1}, {72000, 127}, {7200, 127}},         // twips
    {{144, 1}, {2, 1}, {24, 1}, {7200, 127}, {720, 127}},              // half-points
    {{914400, 1}, {12700, 1}, {152400, 1}, {360000, 1}, {36000, 1}},  // EMU
};

// The unit at p, followed by nothing but white space; false for none.
bool ReadUnit(const char *p, Written *unit) {
    const char a = p[0], b = a ? p[1] : '\0';
    if (a == 'i' && b == 'n') *unit = Inch;
    else if (a == 'p' && b == 't') *unit = Point;
    else if (a == 'p' && (b == 'c' || b == 'i')) *unit = Pica;
    else if (a == 'c' && b == 'm') *unit = Centimetre;
    else if (a == 'm' && b == 'm') *unit = Millimetre;
    else return false;
    for (p += 2; *p; ++p)
        if (!IsCSpace(*p)) return false;
    return true;
}

// A whole part from here on saturates every conversion (the smallest ratio,
// millimetres to half-points, is above 5), and reaches both int32 limits.
constexpr uint64_t WholeCap = uint64_t{1} << 31;

int32_t Saturated(uint64_t magnitude, bool negative) {
    if (negative) return magnitude >= WholeCap ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// (whole + 0.fraction) * ratio rounded to the nearest, halves up, exactly for
// any number of fraction digits. The fraction's product num * 0.fraction is
// made digit by digit from the right: its carry is the whole part C, and its
// first digit says whether its own fraction f reaches one half. With
// B = whole * num + C, the value is (B + f) / den: B / den, plus one when
// 2 (B mod den) + 2f reaches den, which is when 2 (B mod den) + (f >= 1/2)
// does, both sides being whole numbers but for 2f < 2.
uint64_t Convert(uint64_t whole, const char *fraction, const char *fractionEnd, Ratio ratio) {
    uint64_t carry = 0;
    unsigned firstDigit = 0;
    for (const char *d = fractionEnd; d != fraction;) {
        uint64_t t = static_cast<uint64_t>(*--d - '0') * ratio.num + carry;
        firstDigit = static_cast<unsigned>(t % 10);
        carry = t / 10;
    }
    const uint64_t b = whole * ratio.num + carry;
    const uint64_t remainder = b % ratio.den;
    return b / ratio.den + (2 * remainder + (firstDigit >= 5 ? 1 : 0) >= ratio.den ? 1 : 0);
}

}  // namespace

int32_t ParseMeasure(const char *text, MeasureUnit target) {
    const char *p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // The whole part saturates at WholeCap, beyond both limits of the plain reading.
    uint64_t whole = 0;
    const char *digits = p;
    for (; IsDigit(*p); ++p)
        if (whole < WholeCap) whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    if (whole > WholeCap) whole = WholeCap;
    bool anyDigit = p != digits;
    const char *fraction = p, *fractionEnd = p;
    if (*p == '.') {
        fraction = ++p;
        while (IsDigit(*p)) ++p;
        fractionEnd = p;
        anyDigit = anyDigit || fractionEnd != fraction;
    }
    Written unit;
    if (!anyDigit || !ReadUnit(p, &unit)) return Saturated(whole, negative);  // the plain reading
    if (whole >= WholeCap) return negative ? INT32_MIN : INT32_MAX;
    const Ratio ratio = Ratios[static_cast<size_t>(target)][unit];
    return Saturated(Convert(whole, fraction, fractionEnd, ratio), negative);
}

}  // namespace word2
