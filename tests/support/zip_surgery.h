// Surgery on the bytes of a ZIP archive, for damaged packages: little-endian
// fields, the headers of an entry, and the usual kinds of damage to them.
// Every change to a field is made in both the local and the central header.
#ifndef ZD_WORD2_TESTS_ZIP_SURGERY_H
#define ZD_WORD2_TESTS_ZIP_SURGERY_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fixtures {

// A little-endian field of 1 to 4 bytes.
uint32_t Le(const std::string &b, size_t at, int bytes);
void PutLe(std::string &b, size_t at, int bytes, uint32_t v);

// Where an entry's local header, central header and data begin.
struct Headers {
    size_t local = 0, central = 0, data = 0;
};

// The entry of that name, found through the central directory; false when
// there is none.
bool LocateEntry(const std::string &zip, const std::string &name, Headers *headers);
// The same, as a test failure when the entry is missing.
Headers FindHeaders(const std::string &zip, const std::string &name);
// Where the entry's data begins, or std::string::npos when there is no entry.
size_t EntryDataOffset(const std::string &zip, const std::string &name);
// The end of central directory record.
size_t EndRecord(const std::string &zip);

// Both headers of an entry get the same field value (local offset, central offset).
void SetField(std::string &zip, const char *entry, size_t local, size_t central, int bytes, uint32_t value);
void SetMethod(std::string &zip, const char *entry, uint16_t method);
void SetCompressedSize(std::string &zip, const char *entry, uint32_t size);
void SetUncompressedSize(std::string &zip, const char *entry, uint32_t size);
// Both checksums no longer match the data.
void FlipCrc(std::string &zip, const char *entry);
// The first deflate block gets type 3, which does not exist.
void BreakDeflate(std::string &zip, const char *entry);

}  // namespace fixtures

#endif
