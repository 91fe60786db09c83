/*
 * Tells whether an mc:Choice can be read by splitting its Requires list into prefixes and testing
 * the namespace each one resolves to against a fixed set.
 */
#include "markup_compatibility.h"

namespace word2 {

bool Understood(Namespace ns) {
    switch (ns) {
    case Namespace::WordprocessingML:
    case Namespace::Relationships:
    case Namespace::DrawingML:
    case Namespace::WordprocessingDrawing:
    case Namespace::Picture:
    case Namespace::MarkupCompatibility:
        return true;
    default:
        return false;
    }
}

namespace {

// White space as XML has it, which separates the items of a list.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool ChoiceUnderstood(const NameResolver &names, const char *required) {
    if (!required) return false;
    bool any = false;
    for (const char *p = required; *p;) {
        if (IsXmlSpace(*p)) {
            ++p;
            continue;
        }
        const char *start = p;
        while (*p && !IsXmlSpace(*p)) ++p;
        // One prefix outside the set settles the answer, whatever the others are.
        if (!Understood(names.NamespaceOfPrefix(start, static_cast<size_t>(p - start)))) return false;
        any = true;
    }
    // Still false when the list held nothing but white space.
    return any;
}

}  // namespace word2
