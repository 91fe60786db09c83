// The fixed kinds of attribute walk the parts use. The XML reader hands the
// attributes as name, value pairs in document order ending at a null name.
#ifndef ZD_WORD2_ATTRIBUTES_H
#define ZD_WORD2_ATTRIBUTES_H

#include <cstring>

namespace word2 {

using Attributes = const char **;

inline bool NameIs(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// "first": the value of the first attribute with the name, or null.
inline const char *FirstAttribute(Attributes attrs, const char *name) {
    for (; attrs[0]; attrs += 2)
        if (NameIs(attrs[0], name)) return attrs[1];
    return nullptr;
}

// "every": calls take(value) for each attribute with the name, in order.
template <class F>
void EveryAttribute(Attributes attrs, const char *name, F take) {
    for (; attrs[0]; attrs += 2)
        if (NameIs(attrs[0], name)) take(attrs[1]);
}

// "first of two": stops at the first attribute named a or b; returns 0 for a,
// 1 for b, -1 for neither, with its value in *value.
inline int FirstOfTwo(Attributes attrs, const char *a, const char *b, const char **value) {
    for (; attrs[0]; attrs += 2) {
        if (NameIs(attrs[0], a)) { *value = attrs[1]; return 0; }
        if (NameIs(attrs[0], b)) { *value = attrs[1]; return 1; }
    }
    return -1;
}

}  // namespace word2

#endif
