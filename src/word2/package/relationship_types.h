// Relationship types of both conformance classes. The strict class names the
// types the transitional one names under another URI: the same last segment
// after http://purl.oclc.org/ooxml/officeDocument/relationships/ instead of
// http://schemas.openxmlformats.org/officeDocument/2006/relationships/ (the
// extended properties also drop the hyphen). The types of the package itself
// (core properties, thumbnail) have one URI in both classes. The records keep
// a type as written; the lookups by type compare types with this.
#ifndef ZD_WORD2_RELATIONSHIP_TYPES_H
#define ZD_WORD2_RELATIONSHIP_TYPES_H

namespace word2 {

// Whether the two type URIs name the same relationship type: the same text,
// or a transitional type and its strict twin. False when either is null.
bool SameRelationshipType(const char *a, const char *b);

}  // namespace word2

#endif
