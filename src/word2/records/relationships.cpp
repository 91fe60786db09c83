/*
 * Frees a package's records from the top down: the handle leads to its package relationships, the
 * officeDocument relationship to the main part, and that part's own relationships to its styles
 * and numbering. Which release a payload gets depends on the relationship's type string alone.
 * Relationships of one list are freed in a loop, so recursion follows only the nesting of parts.
 */
#include "relationships.h"

#include <cstdlib>

#include "../package/relationship_types.h"
#include "notes.h"
#include "numbering.h"
#include "part_index.h"
#include "sections.h"
#include "styles.h"

namespace word2 {

void Release(Relationship *r) {
    while (r) {
        Relationship *next = r->next;
        std::free(r->id);
        std::free(r->target);
        // Only the package's officeDocument relationship and the main part's
        // styles and numbering relationships carry a part, of either class.
        if (SameRelationshipType(r->type, ZD_WORD2_REL_OFFICE_DOCUMENT))
            Release(static_cast<DocumentPart *>(r->payload));
        if (SameRelationshipType(r->type, ZD_WORD2_REL_STYLES)) Release(static_cast<StylesPart *>(r->payload));
        if (SameRelationshipType(r->type, ZD_WORD2_REL_NUMBERING))
            Release(static_cast<NumberingPart *>(r->payload));
        // Freed after the three tests above, which still read it to choose the payload's release.
        std::free(r->type);
        std::free(r);
        r = next;
    }
}

void Release(DocumentRelationships *list) {
    if (!list) return;
    // The index is keyed by this address, which a later allocation may reuse once the record is
    // freed.
    DropIndex(list);
    std::free(list->path);
    Release(list->firstRelationship);
    std::free(list);
}

void Release(PackageRelationships *list) {
    if (!list) return;
    std::free(list->path);
    Release(list->firstRelationship);
    std::free(list);
}

void Release(DocumentPart *part) {
    if (!part) return;
    std::free(part->folder);
    std::free(part->path);
    Release(part->firstSection);
    Release(part->footnotes);
    Release(part->endnotes);
    Release(part->relationships);
    std::free(part);
}

void Release(PackageHandle *handle) {
    if (!handle) return;
    Release(handle->packageRelationships);
    std::free(handle);
}

}  // namespace word2
