#include "element_stack.h"

#include <cstdlib>
#include <cstring>

#include "../records.h"

namespace word2 {

char *JoinPath(const char *first, const char *separator, const char *second) {
    size_t a = std::strlen(first), b = std::strlen(separator), c = std::strlen(second);
    char *joined = static_cast<char *>(std::malloc(a + b + c + 1));
    std::memcpy(joined, first, a);
    std::memcpy(joined + a, separator, b);
    std::memcpy(joined + a + b, second, c + 1);
    return joined;
}

static ElementFrame *NewFrame(PassContext *context, const char *name) {
    context->depth += 1;
    ElementFrame *frame = NewRecord<ElementFrame>();
    frame->depth = context->depth;
    frame->name = CopyString(name);
    frame->parent = context->topFrame;
    context->topFrame = frame;
    return frame;
}

ElementFrame *PushFrame(PassContext *context, const char *name) {
    ElementFrame *frame = NewFrame(context, name);
    ElementFrame *parent = frame->parent;
    size_t nameLength = std::strlen(name);
    if (parent == nullptr) {
        if (nameLength <= MaxComparedPath) {
            frame->path = CopyBytes(name, nameLength);
            frame->pathLength = nameLength;
        }
    } else if (parent->path && parent->pathLength + 1 + nameLength <= MaxComparedPath) {
        frame->path = JoinPath(parent->path, "|", name);
        frame->pathLength = parent->pathLength + 1 + nameLength;
    }
    return frame;
}

ElementFrame *PushFrame(PassContext *context, const char *name, const char * /*rootName*/) {
    // The parent is always the frame on top before the push, also for an element
    // that repeats the root name below the root, so the stack stays whole.
    return NewFrame(context, name);
}

static void DropTop(PassContext *context) {
    ElementFrame *frame = context->topFrame;
    context->topFrame = frame->parent;
    std::free(frame->name);
    std::free(frame->path);
    std::free(frame);
    context->depth -= 1;
}

void PopFrame(PassContext *context, const char * /*name*/) {
    // The XML reader rejects a mismatched end tag before calling the handler, so
    // the top frame is always the ending element's.
    if (context->topFrame) DropTop(context);
}

void ReleaseFrames(PassContext *context) {
    while (context->topFrame) DropTop(context);
    context->depth = 0;
}

}  // namespace word2
