// Relationship records: their release with the parts they carry, and the
// test of a relationship's type.
#ifndef ZD_WORD2_RECORDS_RELATIONSHIPS_H
#define ZD_WORD2_RECORDS_RELATIONSHIPS_H

#include <cstring>

#include "ZD_Word2.h"

namespace word2 {

inline bool TypeIs(const Relationship *r, const char *type) { return r->type && std::strcmp(r->type, type) == 0; }

// Each record with what it owns; null is accepted. A Relationship goes with
// the relationships after it, each with the part its type carries; a
// document's handle with its package relationships and the main part; a
// DocumentPart with its notes parts.
void Release(PackageHandle *handle);
void Release(PackageRelationships *list);
void Release(DocumentRelationships *list);
void Release(DocumentPart *part);
void Release(Relationship *first);

}  // namespace word2

#endif
