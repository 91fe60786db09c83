#include "element_stack.h"

#include <cstdlib>
#include <cstring>

#include "memory_budget.h"

namespace word2 {

char *JoinPath(const char *first, const char *separator, const char *second) {
    size_t a = std::strlen(first), b = std::strlen(separator), c = std::strlen(second);
    char *joined = static_cast<char *>(AllocateRecordBytes(a + b + c + 1, false));
    if (!joined) return nullptr;
    std::memcpy(joined, first, a);
    std::memcpy(joined + a, separator, b);
    std::memcpy(joined + a + b, second, c + 1);
    return joined;
}

namespace {

// Most names fit in this, so a popped frame serves the next start.
constexpr size_t FrameTextBytes = 160;

// A frame with room for `bytes` of name after it: a spare one when
// the last frame popped is large enough, else a new allocation. Each frame is
// one allocation, and a pass in its steady state allocates none. Frames are
// charged to the XML reader's budget, whose open elements they mirror; null
// (and the part asked to stop) when refused.
ElementFrame *AcquireFrame(PassContext *context, size_t bytes) {
    ElementFrame *frame = context->spareFrames;
    if (frame && frame->capacity >= bytes) {
        context->spareFrames = frame->parent;
    } else {
        size_t capacity = bytes > FrameTextBytes ? bytes : FrameTextBytes;
        frame = static_cast<ElementFrame *>(AllocateFrameBytes(sizeof(ElementFrame) + capacity));
        if (!frame) return nullptr;
        frame->capacity = capacity;
    }
    frame->name = reinterpret_cast<char *>(frame + 1);
    frame->row = nullptr;
    frame->scope = nullptr;
    frame->context = 0;
    frame->alternativeTaken = false;
    return frame;
}

ElementFrame *NewFrame(PassContext *context, const char *name, size_t nameLength) {
    ElementFrame *frame = AcquireFrame(context, nameLength + 1);
    if (!frame) return nullptr;
    context->depth += 1;
    frame->depth = context->depth;
    std::memcpy(frame->name, name, nameLength + 1);
    frame->parent = context->topFrame;
    context->topFrame = frame;
    return frame;
}

void DropTop(PassContext *context) {
    ElementFrame *frame = context->topFrame;
    context->topFrame = frame->parent;
    frame->parent = context->spareFrames;
    context->spareFrames = frame;
    context->depth -= 1;
}

}  // namespace

ElementFrame *PushFrame(PassContext *context, const char *name) {
    // The parent is always the frame on top before the push, so the stack stays
    // whole whatever the part's names are.
    const ElementFrame *parent = context->topFrame;
    ElementFrame *frame = NewFrame(context, name, std::strlen(name));
    if (frame) frame->scope = parent ? parent->scope : nullptr;
    return frame;
}

void PopFrame(PassContext *context) {
    // The XML reader rejects a mismatched end tag before calling the handler, so
    // the top frame is always the ending element's.
    if (context->topFrame) DropTop(context);
}

void ReleaseFrames(PassContext *context) {
    while (context->topFrame) DropTop(context);
    while (ElementFrame *frame = context->spareFrames) {
        context->spareFrames = frame->parent;
        FreeFrameBytes(frame, sizeof(ElementFrame) + frame->capacity);
    }
    context->depth = 0;
}

}  // namespace word2
