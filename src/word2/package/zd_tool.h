// The four path operations of the maker's tool library, which every caller
// uses with UTF-8 paths. This is the library's own small implementation of them.
#ifndef ZD_WORD2_ZD_TOOL_H
#define ZD_WORD2_ZD_TOOL_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace word2 {

// Owns memory that malloc or the conversion below made, released with free.
struct FreeMemory {
    void operator()(void *memory) const { std::free(memory); }
};
template <class T>
using MallocPointer = std::unique_ptr<T, FreeMemory>;

// A new NUL-terminated UTF-16 copy (surrogate pairs for characters beyond the
// BMP; a malformed sequence becomes U+FFFD), released by the caller with free.
// *length receives the number of UTF-16 units without the terminator.
uint16_t *ZDUtf82Unicode(const char *utf8, int32_t *length);

#if defined(_WIN32)
// A UTF-8 path as Windows takes it, in UTF-16; empty when memory is refused.
std::wstring WidePath(const char *utf8);
#endif

// Makes one folder level; an existing folder is fine. The result is not consulted.
int32_t ZDMkdir(const char *folder);

// Non-zero when a file exists at the path.
int32_t ZDIsFileExists(const char *path);

// fopen by a UTF-8 path.
std::FILE *ZDfopen(const char *path, const char *mode);

}  // namespace word2

#endif
