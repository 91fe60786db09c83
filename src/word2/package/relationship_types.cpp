#include "relationship_types.h"

#include <cstddef>
#include <cstring>

namespace word2 {

namespace {

constexpr char TransitionalBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr char StrictBase[] = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// The last segment of an office document type of either class, with the class;
// null for any other text.
const char *Segment(const char *type, bool *strict) {
    if (std::strncmp(type, TransitionalBase, sizeof TransitionalBase - 1) == 0) {
        *strict = false;
        return type + sizeof TransitionalBase - 1;
    }
    if (std::strncmp(type, StrictBase, sizeof StrictBase - 1) == 0) {
        *strict = true;
        return type + sizeof StrictBase - 1;
    }
    return nullptr;
}

// The one type whose segment the two classes spell differently.
bool TwinSegments(const char *transitional, const char *strict) {
    if (std::strcmp(transitional, "extended-properties") == 0) return std::strcmp(strict, "extendedProperties") == 0;
    return std::strcmp(transitional, strict) == 0;
}

}  // namespace

bool SameRelationshipType(const char *a, const char *b) {
    if (!a || !b) return false;
    if (std::strcmp(a, b) == 0) return true;
    bool aStrict = false, bStrict = false;
    const char *aSegment = Segment(a, &aStrict);
    const char *bSegment = Segment(b, &bStrict);
    if (!aSegment || !bSegment || aStrict == bStrict) return false;
    return aStrict ? TwinSegments(bSegment, aSegment) : TwinSegments(aSegment, bSegment);
}

}  // namespace word2
