#include "records.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>

#include "attributes.h"

namespace word2 {

char *CopyBytes(const char *bytes, size_t length) {
    char *copy = static_cast<char *>(AllocateRecordBytes(length + 1, false));
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

char *CopyString(const char *text) { return CopyBytes(text, std::strlen(text)); }

bool ReplaceString(char *&slot, const char *value) {
    char *copy = CopyString(value);
    if (!copy) return false;
    std::free(slot);
    slot = copy;
    return true;
}

static bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t ParseInt32(const char *text) {
    const char *p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // Accumulate towards the limit on the sign's side so INT32_MIN is reachable.
    int64_t value = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) {
            value = limit;
            // Skip the remaining digits: the result is saturated.
            while (p[1] >= '0' && p[1] <= '9') ++p;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

float ParseFloat(const char *text) {
#if defined(_WIN32)
    static _locale_t c_locale = _create_locale(LC_NUMERIC, "C");
    double d = _strtod_l(text, nullptr, c_locale);
#else
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    double d = strtod_l(text, nullptr, c_locale);
#endif
    // Rounded to the nearest single-precision value: up to halfway between the
    // largest float and 2^128 that is the largest float, from there infinity
    // (the conversion of a value beyond the float range is not defined in C++).
    const double overflow = 0x1.ffffffp+127;
    if (d >= overflow) return HUGE_VALF;
    if (d <= -overflow) return -HUGE_VALF;
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

float ParseFloatNumber(const char *text, MeasureUnit unit, bool complete) {
    // A measure reads otherwise than the plain number only when it has a unit.
    if (complete) {
        int32_t measure = ParseMeasure(text, unit);
        if (measure != ParseInt32(text)) return static_cast<float>(measure);
    }
    return ParseFloat(text);
}

void EveryNumber(Attributes attrs, const char *name, int32_t &slot) {
    EveryAttribute(attrs, name, [&](const char *value) { slot = ParseInt32(value); });
}

int32_t EveryCopy(Attributes attrs, const char *name, char *&slot) {
    int32_t copies = 0;
    EveryAttribute(attrs, name, [&](const char *value) { copies += ReplaceString(slot, value) ? 1 : 0; });
    return copies;
}

}  // namespace word2
