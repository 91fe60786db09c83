// The package relationships and the main part's relationships: their passes,
// and the lookups of the operation table.
#ifndef ZD_WORD2_RELATIONSHIPS_H
#define ZD_WORD2_RELATIONSHIPS_H

#include <cstdint>

#include "ZD_Word2.h"
#include "../rows/row_table.h"

namespace word2 {

struct Package;

// Makes a document's handle with its PackageRelationships ("_rels/.rels");
// throws std::bad_alloc when refused.
PackageHandle *NewPackageHandle();

// The package relationships "_rels/.rels" into the handle's list. The exact
// reading recognises the transitional relationship types only, the complete
// reading both conformance classes' (and reads the parts' names by namespace).
int32_t ReadPackageRelationships(Package *package, PackageHandle *handle, Reading reading = Reading::Exact);
// The main part's relationships; throws std::bad_alloc when the list record
// itself is refused. In the complete reading a missing relationships part
// reads as one with none.
// A part other than the main one (a notes part) has no fallback name: without
// its own relationships part it has none.
int32_t ReadDocumentRelationships(Package *package, DocumentPart *part, Reading reading = Reading::Exact,
                                  bool mainPart = true);

// A part record for the target of a relationship of `from`: its path resolved
// and its folder; null when refused.
DocumentPart *NewPartAt(const DocumentPart *from, const char *target);

// A target of the main part's relationships as a path from the package root:
// without its leading "/" when it has one, else joined to the main part's folder.
char *ResolveTarget(const DocumentPart *part, const char *target);

DocumentPart *GetDocumentPart(PackageHandle *handle, Relationship **found);
void *FindRelationshipByType(DocumentPart *part, const char *type, Relationship **found);
Relationship *FindRelationshipById(DocumentPart *part, const char *id);
StylesPart *GetStylesPart(DocumentPart *part, Relationship **found);
NumberingPart *GetNumberingPart(DocumentPart *part, Relationship **found);

}  // namespace word2

#endif
