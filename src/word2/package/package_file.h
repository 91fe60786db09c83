// The file functions through which minizip reads a package. The file is
// opened without waiting (a FIFO named like a document would otherwise block
// the open until a writer came) and kept only when it is a regular file,
// checked on the descriptor (on Windows the handle) that is then read, so that nothing can be swapped
// in between the check and the reading.
#ifndef ZD_WORD2_PACKAGE_FILE_H
#define ZD_WORD2_PACKAGE_FILE_H

#include <cstdint>

#include <minizip/ioapi.h>

namespace word2 {

// What the opening found out, written by the open function.
struct PackageFileOpening {
    uint64_t size = 0;  // in bytes, once the file is open
};

// Fills the table; its open function records into *opening, which must outlive
// the call of unzOpen2_64 that uses the table (the other functions ignore it).
void FillPackageFileFunctions(zlib_filefunc64_def *functions, PackageFileOpening *opening);

}  // namespace word2

#endif
