/*
 * Finds the headers of an entry in a ZIP held as a string and overwrites fields in place.
 * LocateEntry does the search, FindHeaders adds a test failure when it finds nothing, and the
 * setters write through PutLe. The edits never change the string's length, so offsets stay valid
 * and several kinds of damage can be combined.
 */
#include "zip_surgery.h"

#include <gtest/gtest.h>

namespace fixtures {

uint32_t Le(const std::string &b, size_t at, int bytes) {
    uint32_t v = 0;
    // Starts at the highest byte: 34 12 in hex gives 0x12, then 0x1234. The unsigned cast stops
    // bytes from 0x80 up being sign-extended into the higher bits.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

void PutLe(std::string &b, size_t at, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool LocateEntry(const std::string &zip, const std::string &name, Headers *headers) {
    // 46 is the fixed size of a central header, so the fields read below lie inside the string.
    for (size_t i = 0; i + 46 <= zip.size(); ++i) {
        if (zip.compare(i, 4, "PK\x01\x02") != 0) continue;
        size_t length = Le(zip, i + 28, 2);
        // Comparing lengths first keeps a name from matching a longer one that starts with it.
        if (length != name.size() || zip.compare(i + 46, length, name) != 0) continue;
        headers->central = i;
        headers->local = Le(zip, i + 42, 4);
        // The lengths come from the local header, as its extra field may differ from the central
        // one. A local header at 0 with a 19-byte name and no extra field puts the data at 49.
        headers->data = headers->local + 30 + Le(zip, headers->local + 26, 2) + Le(zip, headers->local + 28, 2);
        return true;
    }
    return false;
}

Headers FindHeaders(const std::string &zip, const std::string &name) {
    Headers h;
    if (!LocateEntry(zip, name, &h)) {
        // A non-fatal failure: the test goes on with all offsets zero.
        ADD_FAILURE() << "no entry " << name;
        return Headers{};
    }
    return h;
}

size_t EntryDataOffset(const std::string &zip, const std::string &name) {
    Headers h;
    return LocateEntry(zip, name, &h) ? h.data : std::string::npos;
}

// Searches from the end, since the record closes the archive and entry data could hold the same
// four bytes; npos when there is none.
size_t EndRecord(const std::string &zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }

// The two offsets differ because the central header has two more bytes near its start: the method
// is at 8 locally and at 10 centrally.
void SetField(std::string &zip, const char *entry, size_t local, size_t central, int bytes, uint32_t value) {
    Headers h = FindHeaders(zip, entry);
    PutLe(zip, h.local + local, bytes, value);
    PutLe(zip, h.central + central, bytes, value);
}

void SetMethod(std::string &zip, const char *entry, uint16_t method) { SetField(zip, entry, 8, 10, 2, method); }

void SetCompressedSize(std::string &zip, const char *entry, uint32_t size) { SetField(zip, entry, 18, 20, 4, size); }

void SetUncompressedSize(std::string &zip, const char *entry, uint32_t size) {
    SetField(zip, entry, 22, 24, 4, size);
}

void FlipCrc(std::string &zip, const char *entry) {
    Headers h = FindHeaders(zip, entry);
    // XOR with a non-zero value always changes the checksum, and a second call restores it.
    PutLe(zip, h.local + 14, 4, Le(zip, h.local + 14, 4) ^ 0x5A5A5A5Au);
    PutLe(zip, h.central + 16, 4, Le(zip, h.central + 16, 4) ^ 0x5A5A5A5Au);
}

// The lowest three bits of 0xFF mark a last block of type 3. The entry must be deflated, as stored
// data has no block header.
void BreakDeflate(std::string &zip, const char *entry) { zip[FindHeaders(zip, entry).data] = '\xFF'; }

}  // namespace fixtures
