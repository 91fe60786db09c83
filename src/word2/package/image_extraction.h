// Copying an image part byte for byte into the document's output folder.
#ifndef ZD_WORD2_IMAGE_EXTRACTION_H
#define ZD_WORD2_IMAGE_EXTRACTION_H

struct Word2Process;

namespace word2 {

// Copies the part (a leading "/" is dropped) to the current document's output
// folder at its path within the package; reports nothing.
void ExtractImage(Word2Process *process, const char *partPath);

}  // namespace word2

#endif
