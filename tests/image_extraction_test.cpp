// Image parts copied into the document's output folder during a conversion:
// where each file goes, what is skipped, and that a damaged entry leaves
// neither a file nor a temporary one behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "docx_builder.h"
#include "host.h"
#include "package/pass_context.h"
#include "parts/relationships.h"
#include "record_checks.h"
#include "zip_surgery.h"

namespace {

using fixtures::Conversion;
using fixtures::Docx;
using fixtures::Entry;
using fixtures::EntryDataOffset;
using fixtures::Host;
using fixtures::IsFolder;
using fixtures::ListFiles;
using fixtures::ReadFile;
using fixtures::Rel;
using fixtures::TempDir;
using fixtures::WriteFile;
using Files = std::vector<std::string>;

// Bytes that deflate does not shrink to nothing, the same for the same seed.
std::string Bytes(size_t size, uint32_t seed) {
    std::string data(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = static_cast<char>(i % 7 == 0 ? 'P' : x & 0xFF);
    }
    return data;
}

// Everything in a folder, files and folders, as relative paths.
Files ListAll(const std::string &folder, const std::string &prefix = "") {
    Files all;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return all;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        all.push_back(prefix + name);
        Files inner = ListAll(folder + "/" + name, prefix + name + "/");
        all.insert(all.end(), inner.begin(), inner.end());
    }
    closedir(dir);
    std::sort(all.begin(), all.end());
    return all;
}

// Converts the packages (in queue order) into root and returns the result.
int32_t ConvertAll(const std::vector<std::string> &files, const std::string &root, Host *host = nullptr) {
    Host local;
    Conversion conversion(files, root, host ? *host : local);
    return conversion.result();
}

// A package whose main part (word/document.xml) has these relationships and
// these extra entries.
std::string WritePackage(const TempDir &dir, const std::string &name, const std::string &rels,
                         const std::vector<Entry> &extra) {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
    docx.documentRels = rels;
    docx.extra = extra;
    std::string path = dir / name;
    docx.Write(path);
    return path;
}

TEST(ImageExtraction, TwoRelationshipsToOneTarget) {
    TempDir dir;
    std::string image = Bytes(70000, 1);
    std::string doc = WritePackage(dir, "doc.docx",
                                   Rel("rId1", "image", "media/image1.png") + Rel("rId2", "image", "media/image1.png"),
                                   {{"word/media/image1.png", image}});
    Host host;
    EXPECT_EQ(ConvertAll({doc}, dir.path(), &host), ResultOk);
    EXPECT_EQ(ListFiles(dir / "doc"), Files{"word/media/image1.png"});
    EXPECT_EQ(ReadFile(dir / "doc/word/media/image1.png"), image);
    EXPECT_EQ(host.blocks.size(), 1u);
}

// A target beginning with "/" names the part from the package root; any other
// is joined to the main part's folder. Only image relationships are copied.
TEST(ImageExtraction, RootAndFolderRelativeTargets) {
    TempDir dir;
    std::string doc = WritePackage(dir, "doc.docx",
                                   Rel("rId1", "image", "/media/root.png") + Rel("rId2", "image", "media/a.gif") +
                                       Rel("rId3", "image", "/word/media/b.jpeg") +
                                       Rel("rId4", "hyperlink", "media/c.png"),
                                   {{"media/root.png", "root"}, {"word/media/a.gif", "a", true},
                                    {"word/media/b.jpeg", "b"}, {"word/media/c.png", "c"}});
    Host host;
    Conversion conversion({doc}, dir.path(), host);
    EXPECT_EQ(conversion.result(), ResultOk);
    EXPECT_EQ(ListFiles(dir / "doc"), (Files{"media/root.png", "word/media/a.gif", "word/media/b.jpeg"}));
    EXPECT_EQ(ReadFile(dir / "doc/media/root.png"), "root");
    EXPECT_EQ(ReadFile(dir / "doc/word/media/a.gif"), "a");

    // The host finds a file by the part path, as the library names it.
    char *path = conversion.service()->GetOutputPath(conversion.service(), "word/media/b.jpeg");
    EXPECT_EQ(ReadFile(path), "b");
    std::free(path);
}

// Only a whole ".." segment is refused; nothing is made for it, inside the
// output folder or out of it.
TEST(ImageExtraction, ParentSegmentNotExtracted) {
    TempDir dir;
    std::string doc = WritePackage(dir, "doc.docx",
                                   Rel("rId1", "image", "../media/up.png") + Rel("rId2", "image", "/../x.png") +
                                       Rel("rId3", "image", "media/../../y.png") +
                                       Rel("rId4", "image", "media/..z.png"),
                                   {{"media/up.png", "up"}, {"../x.png", "x"}, {"word/media/..z.png", "z"}});
    EXPECT_EQ(ConvertAll({doc}, dir.path()), ResultOk);
    EXPECT_EQ(ListAll(dir.path()), (Files{"doc", "doc.docx", "doc/word", "doc/word/media", "doc/word/media/..z.png"}));
    EXPECT_FALSE(fixtures::FileExists(dir / "../x.png") && ReadFile(dir / "../x.png") == "x");
}

// A relationship whose part is not in the package makes nothing, not even its
// folders, and the conversion goes on.
TEST(ImageExtraction, MissingPartMakesNothing) {
    TempDir dir;
    std::string doc = WritePackage(dir, "doc.docx",
                                   Rel("rId1", "image", "media/deep/missing.png") + Rel("rId2", "image", "media/b.png"),
                                   {{"word/media/b.png", "b"}});
    Host host;
    EXPECT_EQ(ConvertAll({doc}, dir.path(), &host), ResultOk);
    EXPECT_EQ(ListAll(dir / "doc"), (Files{"word", "word/media", "word/media/b.png"}));
    EXPECT_EQ(host.blocks.size(), 1u);
}

// An image of exactly one chunk (one full read, then an empty one) and one of
// several chunks, stored and deflated.
TEST(ImageExtraction, LargeImagesCopiedExactly) {
    TempDir dir;
    std::string exact = Bytes(word2::ChunkSize, 2);
    ASSERT_EQ(exact.size(), 5242880u);
    std::string longer = Bytes(2 * word2::ChunkSize + 3, 3);
    std::string doc = WritePackage(
        dir, "doc.docx",
        Rel("rId1", "image", "media/stored.bin") + Rel("rId2", "image", "media/deflated.bin") +
            Rel("rId3", "image", "media/longer.bin"),
        {{"word/media/stored.bin", exact, true}, {"word/media/deflated.bin", exact}, {"word/media/longer.bin", longer}});
    EXPECT_EQ(ConvertAll({doc}, dir.path()), ResultOk);
    EXPECT_EQ(ListFiles(dir / "doc"), (Files{"word/media/deflated.bin", "word/media/longer.bin", "word/media/stored.bin"}));
    EXPECT_TRUE(ReadFile(dir / "doc/word/media/stored.bin") == exact);
    EXPECT_TRUE(ReadFile(dir / "doc/word/media/deflated.bin") == exact);
    EXPECT_TRUE(ReadFile(dir / "doc/word/media/longer.bin") == longer);
}

// Raw deflate of data, without zlib's header.
std::string RawDeflate(const std::string &data) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Adds an entry written raw, with the sizes and checksum it claims.
void AppendRawEntry(const std::string &archive, const std::string &name, const std::string &compressed,
                    uLong claimedSize, uLong claimedCrc) {
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_ADDINZIP);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1),
              ZIP_OK);
    zipWriteInFileInZip(zip, compressed.data(), static_cast<unsigned>(compressed.size()));
    zipCloseFileInZipRaw(zip, claimedSize, claimedCrc);
    zipClose(zip, nullptr);
}

// A damaged entry leaves no file and no temporary file; a sound image of the
// same package is still copied, and a later sound copy of the damaged part is
// then written, since no truncated file stands in its way.
TEST(ImageExtraction, DamagedEntriesLeaveNoFile) {
    TempDir dir;
    std::string stored = Bytes(200000, 4), deflated = std::string(300000, 'a') + Bytes(300000, 5),
                shortStream = Bytes(1000, 6);
    std::string rels = Rel("rId1", "image", "media/crc.png") + Rel("rId2", "image", "media/inflate.png") +
                       Rel("rId3", "image", "media/short.png") + Rel("rId4", "image", "media/sound.png");
    std::string doc = WritePackage(dir, "doc.docx", rels,
                                   {{"word/media/crc.png", stored, true},
                                    {"word/media/inflate.png", deflated},
                                    {"word/media/sound.png", "sound"}});
    // The short stream ends early: it claims 100 bytes more than it holds.
    AppendRawEntry(doc, "word/media/short.png", RawDeflate(shortStream), shortStream.size() + 100,
                   crc32(0, reinterpret_cast<const Bytef *>(shortStream.data()), static_cast<uInt>(shortStream.size())));

    std::string archive = ReadFile(doc);
    size_t storedAt = EntryDataOffset(archive, "word/media/crc.png");
    size_t deflatedAt = EntryDataOffset(archive, "word/media/inflate.png");
    ASSERT_NE(storedAt, std::string::npos);
    ASSERT_NE(deflatedAt, std::string::npos);
    archive[storedAt + 150000] ^= 0x20;                         // checksum no longer matches
    archive.replace(deflatedAt + 40, 64, std::string(64, '\xff'));  // not a valid deflate stream
    WriteFile(doc, archive);

    Host host;
    fixtures::MakeFolder(dir / "out");
    EXPECT_EQ(ConvertAll({doc}, dir / "out", &host), ResultOk);
    EXPECT_EQ(ListAll(dir / "out/doc"), (Files{"word", "word/media", "word/media/sound.png"}));
    EXPECT_EQ(host.blocks.size(), 1u);

    // A sound package of the same name, converted into the same output root.
    fixtures::MakeFolder(dir / "again");
    std::string sound = WritePackage(dir, "again/doc.docx", rels,
                                     {{"word/media/crc.png", stored, true}, {"word/media/short.png", shortStream}});
    EXPECT_EQ(ConvertAll({sound}, dir / "out"), ResultOk);
    EXPECT_EQ(ListAll(dir / "out/doc"),
              (Files{"word", "word/media", "word/media/crc.png", "word/media/short.png", "word/media/sound.png"}));
    EXPECT_TRUE(ReadFile(dir / "out/doc/word/media/crc.png") == stored);
    EXPECT_TRUE(ReadFile(dir / "out/doc/word/media/short.png") == shortStream);
}

// The entry is found without regard to ASCII case; the file takes the
// target's spelling.
TEST(ImageExtraction, CaseInsensitiveEntryName) {
    TempDir dir;
    std::string doc = WritePackage(dir, "doc.docx", Rel("rId1", "image", "media/Image1.PNG"),
                                   {{"word/MEDIA/image1.png", "png"}});
    EXPECT_EQ(ConvertAll({doc}, dir.path()), ResultOk);
    EXPECT_EQ(ListFiles(dir / "doc"), Files{"word/media/Image1.PNG"});
    EXPECT_EQ(ReadFile(dir / "doc/word/media/Image1.PNG"), "png");
}

// Two documents of one name share their output folder: a file already there
// is not written again, whatever it holds.
TEST(ImageExtraction, SharedFolderKeepsExistingFile) {
    TempDir dir;
    for (const char *folder : {"a", "b", "out"}) fixtures::MakeFolder(dir / folder);
    std::string first = WritePackage(dir, "a/doc.docx", Rel("rId1", "image", "media/image1.png"),
                                     {{"word/media/image1.png", "first"}});
    std::string second = WritePackage(dir, "b/doc.docx",
                                      Rel("rId1", "image", "media/image1.png") + Rel("rId2", "image", "media/image2.png"),
                                      {{"word/media/image1.png", "second"}, {"word/media/image2.png", "two"}});
    EXPECT_EQ(ConvertAll({first, second}, dir / "out"), ResultOk);
    EXPECT_EQ(ListFiles(dir / "out/doc"), (Files{"word/media/image1.png", "word/media/image2.png"}));
    EXPECT_EQ(ReadFile(dir / "out/doc/word/media/image1.png"), "first");
    EXPECT_EQ(ReadFile(dir / "out/doc/word/media/image2.png"), "two");
}

// A destination that cannot be created (a file stands where its folder would)
// skips that image silently.
TEST(ImageExtraction, UncreatableDestinationSkipped) {
    TempDir dir;
    std::string doc = WritePackage(dir, "doc.docx",
                                   Rel("rId1", "image", "media/image1.png") + Rel("rId2", "image", "/media/ok.png"),
                                   {{"word/media/image1.png", "blocked"}, {"media/ok.png", "ok"}});
    fixtures::MakeFolder(dir / "doc");
    WriteFile(dir / "doc/word", "a file, not a folder");
    Host host;
    EXPECT_EQ(ConvertAll({doc}, dir.path(), &host), ResultOk);
    EXPECT_EQ(ListAll(dir / "doc"), (Files{"media", "media/ok.png", "word"}));
    EXPECT_EQ(ReadFile(dir / "doc/word"), "a file, not a folder");
    EXPECT_EQ(host.blocks.size(), 1u);
}

// The bytes of a package entry, found as the library finds it; false when absent.
bool ReadEntry(const std::string &archive, const std::string &name, std::string *data) {
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return false;
    bool found = unzLocateFile(zip, name.c_str(), 2) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
    if (found) {
        data->clear();
        char buffer[65536];
        int n;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data->append(buffer, static_cast<size_t>(n));
        found = n == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
    }
    unzClose(zip);
    return found;
}

bool HasParentSegment(const std::string &path) {
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// Documents written by word processors: every image part their main part
// names is in the output folder with the entry's bytes, and nothing else is.
TEST(ImageExtraction, CorpusImagesCopiedExactly) {
    std::string corpus = WORD2_CORPUS_DIR;
    Files documents;
    for (const std::string &file : ListFiles(corpus))
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".docx") == 0) documents.push_back(corpus + "/" + file);
    if (documents.empty()) GTEST_SKIP() << "no corpus at " << corpus;

    int images = 0;
    for (const std::string &document : documents) {
        SCOPED_TRACE(document);
        TempDir dir;
        Host host;
        Conversion conversion({document}, dir.path(), host);
        std::string stem = document.substr(document.rfind('/') + 1);
        stem = stem.substr(0, stem.rfind('.'));
        // A package whose main part is not found (another namespace) gets no images.
        DocumentPart *part = host.beginView.documentPart;
        if (!part) {
            EXPECT_EQ(ListFiles(dir / stem), Files{});
            continue;
        }
        Files expected;
        for (Relationship *r = part->relationships->firstRelationship; r; r = r->next) {
            if (!r->type || !r->target || std::strcmp(r->type, ZD_WORD2_REL_IMAGE) != 0) continue;
            char *resolved = word2::ResolveTarget(part, r->target);
            std::string path = resolved[0] == '/' ? resolved + 1 : resolved;
            std::free(resolved);
            std::string bytes;
            if (HasParentSegment(path) || !ReadEntry(document, path, &bytes)) continue;
            expected.push_back(path);
            EXPECT_TRUE(ReadFile(dir / stem + "/" + path) == bytes) << path;
            ++images;
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(ListFiles(dir / stem), expected);
    }
    EXPECT_GT(images, 0);
}

// The current document's output folder, as the host asks for it.
std::string CurrentOutputFolder(const fixtures::ConvertedPackage &c) {
    char *folder = c.service()->GetOutputPath(c.service(), "");
    std::string s = fixtures::Str(folder);
    std::free(folder);
    return s;
}

// A linked picture is an image relationship whose target is a URL outside the
// package. Its part path names no entry, so nothing is written, nothing is
// read from the file system, and the conversion goes on.
TEST(ImageRelationships, ExternalTargetsWriteNoFile) {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
    docx.documentRels = Rel("rIdWeb", "image", "http://example.com/a.png", true) +
                        Rel("rIdFile", "image", "file:///etc/hostname", true) +
                        Rel("rIdImg", "image", "media/image1.png");
    docx.extra = {{"word/media/image1.png", "png bytes"}};
    fixtures::ConvertedPackage c(docx.Entries(), "in.docx");
    EXPECT_EQ(c.result(), ResultOk) << c.errors();
    EXPECT_EQ(c.errors(), "");
    EXPECT_EQ(c.blocks(), 1u);
    EXPECT_EQ(fixtures::ListFiles(CurrentOutputFolder(c)), Files{"word/media/image1.png"});
    Relationship *web = c.service()->FindRelationshipById(c.host().beginView.documentPart, "rIdWeb");
    ASSERT_NE(web, nullptr);
    EXPECT_STREQ(web->target, "http://example.com/a.png");
}

}  // namespace
