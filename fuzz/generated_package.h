// The benchmark's generated package as the fuzz targets and the seed maker use
// it: its parts in memory, with any main part, and written as a ZIP archive.
// The fuzz targets' package also holds a footnotes and an endnotes part, named
// from the main part's relationships, so that note references resolve.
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

// A notes part ("w:footnotes" or "w:endnotes") of a separator, a continuation
// separator and two notes holding paragraphs, a hyperlink, a bookmark, emphasis,
// a table and a picture; they name rIdNoteLink and rIdImg1 of the part's own
// relationships.
std::string NotesPart(const char *root, const char *note);
// A paragraph with a reference to each of the notes, and to one that is missing.
std::string NoteReferences();

// The generated package with word/footnotes.xml and word/endnotes.xml, their
// relationships from the main part and their own relationships parts; the
// main part gains the paragraph of note references before its last section.
std::vector<Part> GeneratedPackageWithNotes(const std::string &main);

// Writes the parts into a new archive, stored uncompressed or deflated; false
// when the archive cannot be made.
bool WritePackage(const std::string &path, const std::vector<Part> &parts, bool stored);

}  // namespace fuzz

#endif
