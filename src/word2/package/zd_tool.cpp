#include "zd_tool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#include <wchar.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace word2 {

// Decodes one UTF-8 sequence at s (n bytes left); returns its code point or
// U+FFFD for a malformed one, and the bytes consumed in *used.
static uint32_t DecodeUtf8(const unsigned char *s, size_t n, size_t *used) {
    unsigned char c = s[0];
    *used = 1;
    if (c < 0x80) return c;
    size_t len;
    uint32_t cp, min;
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return 0xFFFD;
    for (size_t i = 1; i < len; ++i) {
        if (i >= n || (s[i] & 0xC0) != 0x80) { *used = i; return 0xFFFD; }
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    *used = len;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

uint16_t *ZDUtf82Unicode(const char *utf8, int32_t *length) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8);
    size_t n = std::strlen(utf8);
    std::vector<uint16_t> out;
    out.reserve(n + 1);
    for (size_t i = 0; i < n;) {
        size_t used;
        uint32_t cp = DecodeUtf8(s + i, n - i, &used);
        i += used;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
    }
    if (length) *length = static_cast<int32_t>(out.size());
    out.push_back(0);
    uint16_t *copy = static_cast<uint16_t *>(std::malloc(out.size() * sizeof(uint16_t)));
    std::memcpy(copy, out.data(), out.size() * sizeof(uint16_t));
    return copy;
}

#if defined(_WIN32)
std::wstring WidePath(const char *utf8) {
    int32_t length = 0;
    MallocPointer<uint16_t> text(ZDUtf82Unicode(utf8, &length));
    if (!text) return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t *>(text.get()), static_cast<size_t>(length));
}

// A path whose conversion was refused is empty, which no call below accepts.
int32_t ZDMkdir(const char *folder) { return _wmkdir(WidePath(folder).c_str()); }

int32_t ZDIsFileExists(const char *path) { return _waccess(WidePath(path).c_str(), 0) == 0 ? 1 : 0; }

std::FILE *ZDfopen(const char *path, const char *mode) {
    return _wfopen(WidePath(path).c_str(), WidePath(mode).c_str());
}
#else
// The tool library's own call, kept for its interface; the library writes its
// output only through the output tree, which never follows a link.
int32_t ZDMkdir(const char *folder) { return mkdir(folder, 0777); }

int32_t ZDIsFileExists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 ? 1 : 0;
}

std::FILE *ZDfopen(const char *path, const char *mode) { return std::fopen(path, mode); }
#endif

}  // namespace word2
