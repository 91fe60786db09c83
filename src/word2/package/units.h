// Numbers with units. A measure may be written as a plain number in the
// record's unit or, in the strict conformance class and in many transitional
// documents, as a number with a unit: "2.5in", "12pt", "1cm", "3mm", "1pc" or
// "1pi" (a pica, 12 points, either way). Such a measure converts to the
// record's unit, rounded to the nearest (halves away from zero) and saturated
// at the int32 limits.
//
// Anything else reads as a plain number, exactly as the exact reading's
// ParseInt32 reads it (as atoi does on the 32-bit target, saturating): the
// leading white space, a sign and the decimal digits up to the first other
// character; 0 for text that does not begin with a number. So "12" and
// "12.7" read 12, "12 pt", "12ptx" and "12PT" read 12, and "pt" reads 0.
// A measure is: optional white space and sign, digits with an optional
// fraction (at least one digit in all: ".5in" is half an inch), one of the six
// units in lower case, and nothing after it but white space.
#ifndef ZD_WORD2_UNITS_H
#define ZD_WORD2_UNITS_H

#include <cstdint>

namespace word2 {

enum class MeasureUnit : uint8_t {
    Twips,       // twentieths of a point: page sizes, margins, indents, spacing
    HalfPoints,  // font sizes
    Emu,         // English Metric Units, 914,400 an inch: drawings
};

int32_t ParseMeasure(const char *text, MeasureUnit unit);

inline int32_t ParseTwips(const char *text) { return ParseMeasure(text, MeasureUnit::Twips); }
inline int32_t ParseHalfPoints(const char *text) { return ParseMeasure(text, MeasureUnit::HalfPoints); }
inline int32_t ParseEmu(const char *text) { return ParseMeasure(text, MeasureUnit::Emu); }

}  // namespace word2

#endif
