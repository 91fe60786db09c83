// Copying an image part byte for byte into the document's output folder.
#ifndef ZD_WORD2_IMAGE_EXTRACTION_H
#define ZD_WORD2_IMAGE_EXTRACTION_H

#include <cstdint>
#include <string>
#include <unordered_set>

#include "output_tree.h"


namespace word2 {

// What the images of one document may write: files and folders together, and
// bytes: MaxImageBytes, or ImageBytesPerPackageByte times the package's size
// when that is less. Deflate packs some 1000:1, so without the second bound a
// package of 100 KB could fill gigabytes with copies of one entry under names
// that differ in case. Images beyond either bound are skipped, with one line
// on the standard error stream per document: "image limit reached ->" and the
// part skipped first. Documents of real images stay far below both.
constexpr uint64_t MaxImageFiles = 10000;
constexpr uint64_t MaxImageBytes = uint64_t(4) << 30;
constexpr uint64_t ImageBytesPerPackageByte = 100;

struct ImageWrites {
    // Of the current document.
    uint64_t byteLimit = 0;
    uint64_t files = 0;  // files created and folders made
    uint64_t bytes = 0;  // written, also into files that were then removed
    bool limitReached = false;
    std::unordered_set<std::string> tried;  // part paths, each tried once
    // Since the package object was made, across its documents.
    TreeCounts tree;
};

// A new document, whose package has that size, begins: nothing written yet.
void BeginImages(ImageWrites *writes, uint64_t packageSize);

struct Package;

// Copies the part (a leading "/" is dropped) to the package's output folder at
// its path within the package; reports nothing but the limit.
void ExtractImage(Package *package, const char *partPath);

}  // namespace word2

#endif
