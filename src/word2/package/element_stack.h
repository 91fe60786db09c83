// One frame per open element, for the passes that keep frames (the body,
// numbering and styles passes; the section pre-pass looks rows up by name
// alone and keeps only the depth): the frame keeps the element's name, the
// row it matched and the context its children are looked up in, so the end
// and character-data handlers read the row instead of comparing names again.
#ifndef ZD_WORD2_ELEMENT_STACK_H
#define ZD_WORD2_ELEMENT_STACK_H

#include <cstddef>
#include <cstdint>

#include "pass_context.h"

namespace word2 {

struct ElementFrame {
    int32_t depth;          // 1 for the root element
    char *name;             // as written, prefix included
    ElementFrame *parent;   // null for the root frame; the next spare frame once popped
    const void *row;        // the row the element matched; null when it matched none
    const void *scope;      // the nearest scope a matched row at or above it named
    uint16_t context;       // where the children's names are looked up; 0: nothing inside is read
    size_t capacity;        // bytes for the name, which follows the frame in its allocation
    bool alternativeTaken;  // an "mc:AlternateContent" whose Choice or Fallback is being or was read
};

// A new frame on top for the element, with its parent's scope and no row or
// context yet (the row table sets them). Null when the frame's memory is
// refused: the part is then stopped, and the handler returns at once.
ElementFrame *PushFrame(PassContext *context, const char *name);
void PopFrame(PassContext *context);
// Releases the frames of elements still open after a stopped pass, and the
// popped frames kept for reuse.
void ReleaseFrames(PassContext *context);

// A new string: first, separator, second, allocated at exactly their length
// (a record string, released with free); null when refused.
char *JoinPath(const char *first, const char *separator, const char *second);

}  // namespace word2

#endif
