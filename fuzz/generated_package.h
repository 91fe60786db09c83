// The benchmark's generated package as the fuzz targets and the seed maker use
// it: its parts in memory, with any main part, and written as a ZIP archive.
#ifndef ZD_WORD2_FUZZ_GENERATED_PACKAGE_H
#define ZD_WORD2_FUZZ_GENERATED_PACKAGE_H

#include <string>
#include <vector>

#include "docx_generator.h"

namespace fuzz {

struct Part {
    std::string name;
    std::string data;
};

// The generated main part, whole.
std::string GeneratedMainPart(const bench::GeneratorOptions &options);

// Every part of the generated package, in archive order, with `main` as word/document.xml.
std::vector<Part> GeneratedPackage(const std::string &main);

// Writes the parts into a new archive, stored uncompressed or deflated; false
// when the archive cannot be made.
bool WritePackage(const std::string &path, const std::vector<Part> &parts, bool stored);

}  // namespace fuzz

#endif
