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

// Most names and paths fit in this, so a popped frame serves the next start.
constexpr size_t FrameTextBytes = 160;

// A frame with room for `bytes` of name and path after it: a spare one when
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
    frame->path = nullptr;
    frame->pathLength = 0;
    return frame;
}

ElementFrame *NewFrame(PassContext *context, const char *name, size_t nameLength, size_t pathBytes) {
    ElementFrame *frame = AcquireFrame(context, nameLength + 1 + pathBytes);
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
    const ElementFrame *parent = context->topFrame;
    size_t nameLength = std::strlen(name);
    // The path is the parent's, "|" and the name; the root's is its name.
    size_t pathLength = parent ? parent->pathLength + 1 + nameLength : nameLength;
    bool keepsPath = (parent == nullptr || parent->path != nullptr) && pathLength <= MaxComparedPath;
    ElementFrame *frame = NewFrame(context, name, nameLength, keepsPath ? pathLength + 1 : 0);
    if (frame && keepsPath) {
        char *path = frame->name + nameLength + 1;
        if (parent) {
            std::memcpy(path, parent->path, parent->pathLength);
            path[parent->pathLength] = '|';
            std::memcpy(path + parent->pathLength + 1, name, nameLength + 1);
        } else {
            std::memcpy(path, name, nameLength + 1);
        }
        frame->path = path;
        frame->pathLength = pathLength;
    }
    return frame;
}

ElementFrame *PushFrame(PassContext *context, const char *name, const char * /*rootName*/) {
    // The parent is always the frame on top before the push, also for an element
    // that repeats the root name below the root, so the stack stays whole.
    return NewFrame(context, name, std::strlen(name), 0);
}

void PopFrame(PassContext *context, const char * /*name*/) {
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
