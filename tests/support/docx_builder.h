// Test fixtures: ZIP packages written with minizip's zip writer from XML
// strings, so each test shows the package it reads.
#ifndef ZD_WORD2_TESTS_DOCX_BUILDER_H
#define ZD_WORD2_TESTS_DOCX_BUILDER_H

#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

struct Entry {
    std::string name;
    std::string data;
    bool stored = false;  // written without compression
};

// Writes a ZIP archive with the entries in order.
void WriteZip(const std::string &path, const std::vector<Entry> &entries);

extern const char *const WordNamespaces;  // xmlns declarations for w:, r:, wp:, a:, pic:

// <w:document ...><w:body>inner</w:body></w:document>
std::string Document(const std::string &bodyInner);

// A relationships part holding the given Relationship elements.
std::string Relationships(const std::string &relationshipElements);
std::string Rel(const std::string &id, const std::string &typeSuffix, const std::string &target,
                bool external = false);

// A typical package: _rels/.rels naming word/document.xml, the main part, its
// relationships (extra Relationship elements may be added) and optional parts.
struct Docx {
    std::string body;                 // inner XML of w:body
    std::string documentXml;          // when set, used instead of Document(body)
    std::string documentRels;         // extra Relationship elements of the main part
    std::string styles;               // word/styles.xml when not empty (with its relationship)
    std::string numbering;            // word/numbering.xml when not empty (with its relationship)
    std::vector<Entry> extra;         // further entries (images...)
    std::vector<Entry> Entries() const;
    void Write(const std::string &path) const;
};

// A temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Paths are UTF-8 strings, as the library takes them; on Windows they reach
// the file functions as UTF-16, so they may hold any character.
std::filesystem::path Path(const std::string &utf8);

bool FileExists(const std::string &path);
// Makes one folder; false when it could not be made (or was there).
bool MakeFolder(const std::string &path);
bool IsFolder(const std::string &path);
std::string ReadFile(const std::string &path);
// Creates or truncates the file and writes the bytes.
void WriteFile(const std::string &path, const std::string &bytes);
// Every regular file below the folder, as paths relative to it, sorted.
std::vector<std::string> ListFiles(const std::string &folder);

}  // namespace fixtures

#endif
