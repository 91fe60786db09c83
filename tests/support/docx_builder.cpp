/*
 * Builds small Word packages from strings and gives the tests the file helpers they need around
 * them. Docx::Entries turns its strings into an ordered list of parts, and Docx::Write hands that
 * list to WriteZip, which adds them one after another to a new archive. TempDir owns a folder for
 * the results and deletes it at the end of its life. Failing to create an archive or a temporary
 * folder throws, while the existence and folder helpers answer false on an error.
 */
#include "docx_builder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <filesystem>

#include <minizip/zip.h>
#include <zlib.h>
#if defined(_WIN32)
#include <minizip/iowin32.h>
#include <windows.h>
#endif

namespace fixtures {

namespace fs = std::filesystem;

// The bytes are read as UTF-8 whatever the system's code page is, which a plain std::string
// constructor would not do on Windows.
fs::path Path(const std::string &utf8) { return fs::u8path(utf8); }

namespace {
zipFile CreateZip(const std::string &path) {
#if defined(_WIN32)
    // Through the wide-character file functions, as the library reads packages.
    zlib_filefunc64_def functions;
    // The table must be filled before the open call. Its open function takes the path pointer as
    // wide characters, which is why the next line passes a wstring.
    fill_win32_filefunc64W(&functions);
    return zipOpen2_64(Path(path).wstring().c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
#else
    return zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
#endif
}
}  // namespace

// Entries go in as given: a repeated name makes a second entry and nothing is sorted. An archive
// or entry that cannot be opened ends the call with an exception.
void WriteZip(const std::string &path, const std::vector<Entry> &entries) {
    zipFile zip = CreateZip(path);
    if (!zip) throw std::runtime_error("cannot create " + path);
    for (const Entry &e : entries) {
        // Zeroed, so the entry does not take its date from the clock.
        zip_fileinfo info{};
        // Method 0 stores the bytes as they are, so the data can be found unchanged inside the
        // archive; otherwise it is deflated at the default level.
        int method = e.stored ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                  e.stored ? 0 : Z_DEFAULT_COMPRESSION, e.data.size() >= 0xffffffffu) != ZIP_OK)
            throw std::runtime_error("cannot add " + e.name);
        // An entry without data skips the write but is still opened and closed, so it appears in
        // the archive with length zero.
        if (!e.data.empty())
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        // Closing the entry completes its checksum and sizes, so it has to come before the next
        // entry is opened.
        zipCloseFileInZip(zip);
    }
    // This writes the central directory, without which readers cannot find the entries.
    zipClose(zip, nullptr);
}

const char *const WordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// The inner XML is inserted without escaping or checking, so a test can pass broken markup on
// purpose and must escape its own text.
std::string Document(const std::string &bodyInner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ") +
           WordNamespaces + "><w:body>" + bodyInner + "</w:body></w:document>";
}

std::string Relationships(const std::string &relationshipElements) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationshipElements + "</Relationships>";
}

std::string Rel(const std::string &id, const std::string &typeSuffix, const std::string &target, bool external) {
    // A value containing "://" is taken as a complete type; anything else is appended to the
    // office prefix, so "styles" becomes ".../relationships/styles".
    std::string type = typeSuffix.find("://") != std::string::npos
                           ? typeSuffix
                           : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + typeSuffix;
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}

// The relationships are gathered before the list is built, because their part is one of the fixed
// four entries. Styles and numbering use the same condition for the relationship and for the part,
// so neither appears without the other.
std::vector<Entry> Docx::Entries() const {
    // A copy, as the method is const. The ids rIdStyles and rIdNumbering are added to it, so
    // documentRels should not use them when those parts are set.
    std::string rels = documentRels;
    if (!styles.empty()) rels += Rel("rIdStyles", "styles", "styles.xml");
    if (!numbering.empty()) rels += Rel("rIdNumbering", "numbering", "numbering.xml");
    std::vector<Entry> entries = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {"_rels/.rels", Relationships(Rel("rId1", "officeDocument", "word/document.xml"))},
        {"word/document.xml", documentXml.empty() ? Document(body) : documentXml},
        {"word/_rels/document.xml.rels", Relationships(rels)},
    };
    if (!styles.empty()) entries.push_back({"word/styles.xml", styles});
    if (!numbering.empty()) entries.push_back({"word/numbering.xml", numbering});
    // Extra entries come last and replace nothing: one named like an earlier part becomes a second
    // entry of that name.
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

void Docx::Write(const std::string &path) const { WriteZip(path, Entries()); }

#if defined(_WIN32)
// Windows has no mkdtemp: a new name until one is made (creation is the test).
TempDir::TempDir() {
    const fs::path base = fs::temp_directory_path();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        // The process id keeps parallel test programs apart, and the attempt number changes the
        // name after a clash: tick count 5000 gives 5000, then 5001, then 5002.
        fs::path candidate = base / ("word2-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(GetTickCount() + attempt));
        // The call fails for a folder that already exists, so success means the folder is new and
        // may later be deleted whole.
        if (CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
            path_ = candidate.generic_u8string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}
#else
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "word2-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable copy, and the copied
    // range lacks the closing zero added below.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}
#endif

TempDir::~TempDir() {
    // With an error code the removal reports failure instead of throwing, which a destructor must
    // not do; whatever cannot be deleted stays behind.
    std::error_code ec;
    fs::remove_all(Path(path_), ec);
}

bool FileExists(const std::string &path) {
    std::error_code ec;
    return fs::exists(Path(path), ec);
}

bool MakeFolder(const std::string &path) {
    std::error_code ec;
    // Only the last folder of the path is made, so a missing parent also gives false.
    return fs::create_directory(Path(path), ec);
}

bool IsFolder(const std::string &path) {
    std::error_code ec;
    return fs::is_directory(Path(path), ec);
}

std::string ReadFile(const std::string &path) {
    // Binary mode keeps line ends as they are on Windows. A file that cannot be opened reads as an
    // empty string, just like an empty file.
    std::ifstream in(Path(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string &path, const std::string &bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes can be read
    // back as soon as the function returns.
    std::ofstream(Path(path), std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> ListFiles(const std::string &folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // When the folder cannot be opened, the iterator made with the error code equals the end
    // iterator, and the list stays empty.
    for (auto it = fs::recursive_directory_iterator(Path(folder), ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), Path(folder)).generic_u8string());
    // Directory order is unspecified, so sorting is what makes the list comparable in a test.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace fixtures
