// The notes pass: in complete reading, the main part's footnotes and endnotes
// parts read into note records before the body, with the body's rows.
#ifndef ZD_WORD2_NOTES_PASS_H
#define ZD_WORD2_NOTES_PASS_H

#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

struct Package;

// Reads the notes parts the main part's first footnotes and endnotes
// relationships name (either conformance class) into part->footnotes and
// part->endnotes, each with its own relationships. A missing part is not
// kept; a malformed one keeps what was read before the fault, and the
// document goes on either way: the result is ResultOk, or ResultCancelled
// when a poll answered non-zero. Throws std::bad_alloc when a part record
// made outside a part's reading is refused.
int32_t ReadNotes(Package *package, DocumentPart *part, Word2ProgressCallback onProgress);

}  // namespace word2

#endif
