// Opening a package by its UTF-8 path and streaming one part of it through
// the XML reader in chunks, with the pass's handlers and context.
#ifndef ZD_WORD2_PACKAGE_H
#define ZD_WORD2_PACKAGE_H

#include <cstdint>

#include <minizip/unzip.h>

#include "entry_index.h"
#include "pass_context.h"

struct Word2Process;

namespace word2 {

using StartHandler = void (*)(void *context, const char *name, const char **attrs);
using EndHandler = void (*)(void *context, const char *name);
using TextHandler = void (*)(void *context, const char *text, int length);

// Null when the file cannot be opened, is not a regular file (a FIFO, a
// device or a folder is refused without waiting on it) or its central
// directory cannot be read. *fileSize, when given, receives the file's size.
unzFile OpenPackage(const char *utf8Path, uint64_t *fileSize = nullptr);

// Closes the process's package and forgets its entry names.
void ClosePackage(Word2Process *process);

// Streams the part (a leading "/" is dropped) of the process's open package.
int32_t StreamPart(Word2Process *process, const char *partPath, PassContext *context,
                   StartHandler start, EndHandler end, TextHandler text);

// Whether the package holds an entry of that name (ASCII case ignored).
bool PartExists(Word2Process *process, const char *partPath);

// Locates an entry through the package's index (ASCII case ignored) and opens
// it: 3 when it is not in the package, 5 when it cannot be opened (encrypted, or
// neither stored nor deflated), 0 when it is open.
int32_t OpenEntry(unzFile package, EntryIndex *index, const char *entryName);

}  // namespace word2

#endif
