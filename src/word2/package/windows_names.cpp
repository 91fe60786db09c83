/*
 * Checks a path segment by segment in place, by pointer and length, without copying it; the first
 * segment that fails decides the result.
 */
#include "windows_names.h"

#include <cstring>

namespace word2 {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The name up to its first dot, without trailing blanks, is a device name.
bool IsDeviceName(const char *name, std::size_t length) {
    // For "com1 .txt" the dot stops base at 5 and the blank takes it to 4, leaving "COM1", a
    // device; "COM10" has five characters and is not one.
    std::size_t base = 0;
    while (base < length && name[base] != '.') ++base;
    while (base > 0 && name[base - 1] == ' ') --base;
    char upper[5] = {0};
    if (base < 3 || base > 4) return false;
    for (std::size_t i = 0; i < base; ++i) upper[i] = Upper(name[i]);
    if (base == 3)
        return std::strcmp(upper, "CON") == 0 || std::strcmp(upper, "PRN") == 0 || std::strcmp(upper, "AUX") == 0 ||
               std::strcmp(upper, "NUL") == 0;
    return (std::strncmp(upper, "COM", 3) == 0 || std::strncmp(upper, "LPT", 3) == 0) && upper[3] >= '1' &&
           upper[3] <= '9';
}

}  // namespace

bool IsWindowsFileName(const char *name, std::size_t length) {
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 128 up, as in UTF-8 names, don't turn negative and fail the
        // c < 32 test.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || std::strchr("<>:\"|?*/\\", c)) return false;
    }
    if (name[length - 1] == '.' || name[length - 1] == ' ') return false;
    return !IsDeviceName(name, length);
}

// An empty path, or a leading, doubled or trailing separator, gives an empty segment and so false.
bool WindowsCanHold(const char *path) {
    const char *segment = path;
    for (const char *p = path;; ++p) {
        if (*p == '\0' || *p == '/' || *p == '\\') {
            if (!IsWindowsFileName(segment, static_cast<std::size_t>(p - segment))) return false;
            if (*p == '\0') return true;
            segment = p + 1;
        }
    }
}

}  // namespace word2
