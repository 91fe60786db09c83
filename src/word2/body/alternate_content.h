// Markup compatibility in the passes over the main part: of an
// "mc:AlternateContent", the complete reading reads the first "mc:Choice"
// whose requirements it understands, else the "mc:Fallback", and skips the
// others. The row tables make the three elements transparent; this decides,
// at the start of a Choice or a Fallback, whether it is the one read.
#ifndef ZD_WORD2_ALTERNATE_CONTENT_H
#define ZD_WORD2_ALTERNATE_CONTENT_H

#include <cstring>

#include "../package/element_stack.h"
#include "../package/markup_compatibility.h"
#include "../package/pass_context.h"
#include "../package/xml_names.h"
#include "../records/attributes.h"

namespace word2 {

// Whether the element (canonical name, its attributes) starting under the
// top frame is a Choice or Fallback of an AlternateContent that is not to be
// read. Marks the AlternateContent when it is the one read. Only for the
// complete reading (the context has a resolver).
inline bool AlternativeSkipped(PassContext *context, const char *name, Attributes attrs) {
    if (name[0] != 'm' || name[1] != 'c' || name[2] != ':') return false;
    const bool choice = std::strcmp(name, "mc:Choice") == 0;
    if (!choice && std::strcmp(name, "mc:Fallback") != 0) return false;
    ElementFrame *parent = context->topFrame;
    if (!parent || std::strcmp(parent->name, "mc:AlternateContent") != 0) return false;
    if (parent->alternativeTaken) return true;
    if (choice && !ChoiceUnderstood(*context->names, FirstAttribute(attrs, "Requires"))) return true;
    parent->alternativeTaken = true;
    return false;
}

}  // namespace word2

#endif
