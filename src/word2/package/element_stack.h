// One frame per open element. The path-keeping passes (sections, body) give
// each frame the names from the root down joined with "|"; the definition
// passes (numbering, styles) keep names only and dispatch on the parent's name.
#ifndef ZD_WORD2_ELEMENT_STACK_H
#define ZD_WORD2_ELEMENT_STACK_H

#include <cstddef>
#include <cstdint>

#include "pass_context.h"

namespace word2 {

struct ElementFrame {
    int32_t depth;          // 1 for the root element
    char *name;             // as written, prefix included
    char *path;             // path-keeping passes only; null when longer than any compared path
    ElementFrame *parent;   // null for the root frame; the next spare frame once popped
    size_t pathLength;      // length of path, so a child joins without measuring it
    size_t capacity;        // bytes for name and path, which follow the frame in its allocation
};

// No pass compares a path longer than this; a deeper frame keeps no path, so
// memory stays linear in the nesting depth and such frames match nothing.
constexpr size_t MaxComparedPath = 255;

// Push with path (section pre-pass and body pass). Null when the frame's memory
// is refused: the part is then stopped, and the handler returns at once.
ElementFrame *PushFrame(PassContext *context, const char *name);
// Push without path (numbering and styles): rootName is the part's root name.
ElementFrame *PushFrame(PassContext *context, const char *name, const char *rootName);
void PopFrame(PassContext *context, const char *name);
// Releases the frames of elements still open after a stopped pass, and the
// popped frames kept for reuse.
void ReleaseFrames(PassContext *context);

// A new string: first, separator, second, allocated at exactly their length
// (a record string, released with free); null when refused.
char *JoinPath(const char *first, const char *separator, const char *second);

}  // namespace word2

#endif
