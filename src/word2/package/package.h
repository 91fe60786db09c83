// The package object: an open ZIP package with its entry index, and the
// document's output folder with what its images may still write. Opening a
// package by its UTF-8 path, finding a part and streaming one part through
// the XML reader in chunks, with the pass's handlers and context.
#ifndef ZD_WORD2_PACKAGE_H
#define ZD_WORD2_PACKAGE_H

#include <cstdint>
#include <string>

#include <minizip/unzip.h>

#include "entry_index.h"
#include "image_extraction.h"
#include "pass_context.h"

namespace word2 {

// One document's package while it is converted, and where its images go. The
// converter keeps one and reuses it for each document in turn: the image
// writes' tree counts run on across documents.
struct Package {
    Package() = default;
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    unzFile zip = nullptr;     // the open package; null between documents
    EntryIndex entryIndex;     // the entry names of the open package
    std::string outputRoot;    // ends with "/" unless empty (the working folder)
    std::string outputFolder;  // the document's, below the root, ending with "/"; empty before one begins
    ImageWrites imageWrites;   // what the document's images wrote
};

using StartHandler = void (*)(void *context, const char *name, const char **attrs);
using EndHandler = void (*)(void *context, const char *name);
using TextHandler = void (*)(void *context, const char *text, int length);

// Null when the file cannot be opened, is not a regular file (a FIFO, a
// device or a folder is refused without waiting on it) or its central
// directory cannot be read. *fileSize, when given, receives the file's size.
unzFile OpenPackage(const char *utf8Path, uint64_t *fileSize = nullptr);

// Closes the package's ZIP handle and forgets its entry names.
void ClosePackage(Package *package);

// Streams the part (a leading "/" is dropped) of the open package.
int32_t StreamPart(Package *package, const char *partPath, PassContext *context,
                   StartHandler start, EndHandler end, TextHandler text);

// Whether the package holds an entry of that name (ASCII case ignored).
bool PartExists(Package *package, const char *partPath);

// Locates an entry through the package's index (ASCII case ignored) and opens
// it: 3 when it is not in the package, 5 when it cannot be opened (encrypted, or
// neither stored nor deflated), 0 when it is open.
int32_t OpenEntry(unzFile package, EntryIndex *index, const char *entryName);

}  // namespace word2

#endif
