// Section property sets: the pre-pass that collects them with their page size
// and margins, and the selection of each block's section in the body pass.
#ifndef ZD_WORD2_SECTION_H
#define ZD_WORD2_SECTION_H

#include <cstdint>

#include "ZD_Word2.h"
#include "../rows/row_table.h"

namespace word2 {

struct Package;

// The pre-pass over the main part: its section property sets, in order.
int32_t ScanSections(Package *package, DocumentPart *part, Word2ProgressCallback onProgress,
                     Reading reading = Reading::Exact);

// Points the view at the section of the block of that ordinal (one step at most).
// False when the default page a document without sections gets was refused.
bool SelectSection(DocumentView *view, uint64_t ordinal);

// Releases the default A4 page that SelectSection made for a document without
// section properties, once the body pass no longer shows it.
void ReleaseDefaultSection(DocumentView *view);

}  // namespace word2

#endif
