// The four path operations of the maker's tool library, which every caller
// uses with UTF-8 paths. This is the library's own small implementation of them.
#ifndef ZD_WORD2_ZD_TOOL_H
#define ZD_WORD2_ZD_TOOL_H

#include <cstdint>
#include <cstdio>

namespace word2 {

// A new NUL-terminated UTF-16 copy (surrogate pairs for characters beyond the
// BMP; a malformed sequence becomes U+FFFD), released by the caller with free.
// *length receives the number of UTF-16 units without the terminator.
uint16_t *ZDUtf82Unicode(const char *utf8, int32_t *length);

// Makes one folder level; an existing folder is fine. The result is not consulted.
int32_t ZDMkdir(const char *folder);

// Non-zero when a file exists at the path.
int32_t ZDIsFileExists(const char *path);

// fopen by a UTF-8 path.
std::FILE *ZDfopen(const char *path, const char *mode);

}  // namespace word2

#endif
