// Hostile packages converted through the public table. Each case shows the
// result code and what the host received, that the conversion comes to its end
// (no crash; leaks show in the sanitizer build, where every test runs under
// LeakSanitizer), and that nothing is written outside the document's output
// folder. The README's table of hostile input lists these cases.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>

#include "docx_builder.h"
#include "host.h"
#include "package/pass_context.h"
#include "package/windows_names.h"
#include "zip_surgery.h"

namespace {

namespace fs = std::filesystem;
using fixtures::BreakDeflate;
using fixtures::Conversion;
using fixtures::Docx;
using fixtures::EndRecord;
using fixtures::Entry;
using fixtures::FindHeaders;
using fixtures::FlipCrc;
using fixtures::Headers;
using fixtures::Host;
using fixtures::Le;
using fixtures::PutLe;
using fixtures::Rel;
using fixtures::SetCompressedSize;
using fixtures::SetMethod;
using fixtures::SetUncompressedSize;
using fixtures::TempDir;
using Strings = std::vector<std::string>;

// Its text, "hello", is what the cases look for in the blocks when the main part was read.
const char *const Hello = "<w:p><w:r><w:t>hello</w:t></w:r></w:p>";
// The length is given by hand: 8 signature bytes and 13 of text make 21. It has to change with the
// literal, since a larger count would read past its end.
const std::string Png("\x89PNG\r\n\x1a\n-image-bytes-", 21);

// What one conversion gave.
struct Outcome {
    // Stays at a value that is not ResultOk until a conversion has set it.
    int32_t result = -1;
    std::string errors;     // the standard error stream
    Strings blocks;         // per block: the paragraph's text, or "#kind"
    // Shorter than blocks when some paragraphs have no style, so the two lists do not match up by
    // index.
    Strings pStyles;        // the style id of each paragraph block that has one
    Strings styleIds;       // the style definitions the view showed
    Strings written;        // files in the document's output folder, relative to it
    Strings outside;        // anything made outside the input folder and the output folder
    // The temporary folder differs from run to run, so a case that expects the path in a message
    // has to take it from here.
    std::string input;      // the path converted
};

// The documents sit in "in/"; the output root is "jail/a/b/", so a path that
// climbs out of the document's folder by up to four levels still lands inside
// the temporary folder, where it is seen.
Outcome ConvertFile(const std::function<void(const std::string &path)> &write, const std::string &name = "doc.docx",
                    const std::string &folderName = "doc") {
    // The callback puts something at the input path, one conversion runs on it with a recording
    // host, and then the whole temporary folder is walked to sort what was made into written and
    // outside.
    Outcome out;
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "jail/a/b");
    out.input = dir / ("in/" + name);
    // The callback decides what stands at the path, which may be an archive, arbitrary bytes, a
    // FIFO or a folder. It has to be there before the conversion starts.
    write(out.input);

    Host host;
    host.inspectBegin = [&](const DocumentView *view) {
        // The document may have no styles part, and a style may have no id. A std::string cannot
        // be built from a null pointer, so a missing id is recorded as "(null)".
        for (const Style *s = view->stylesPart ? view->stylesPart->firstStyle : nullptr; s; s = s->next)
            out.styleIds.push_back(s->styleId ? s->styleId : "(null)");
    };
    host.inspectBlock = [&](const DocumentView *view) {
        const Block *block = view->block;
        // The content pointer is cast to Paragraph below, which is right for this kind alone.
        // Other kinds are recorded by number, so an unknown element in the body shows as "#0".
        if (block->kind != BlockKindParagraph) {
            out.blocks.push_back("#" + std::to_string(block->kind));
            return;
        }
        // The text and the style id are copied into strings here, so the outcome holds nothing
        // that belongs to the view.
        const Paragraph *paragraph = static_cast<const Paragraph *>(block->content);
        out.blocks.push_back(fixtures::ParagraphText(paragraph));
        if (paragraph->pPr && paragraph->pPr->pStyle) out.pStyles.push_back(paragraph->pPr->pStyle);
    };
    // The capture covers the inner scope, so whatever is printed while the Conversion is destroyed
    // is recorded too.
    testing::internal::CaptureStderr();
    {
        Conversion conversion({out.input}, dir / "jail/a/b", host);
        out.result = conversion.result();
    }
    out.errors = testing::internal::GetCapturedStderr();

    const std::string folder = "jail/a/b/" + folderName;
    // The document's folder itself is allowed, so a conversion that makes it and leaves it empty
    // is not reported, and neither is one that does not make it.
    const Strings allowed = {"in", "in/" + name, "jail", "jail/a", "jail/a/b", folder};
    std::error_code ec;
    // The overloads that take an error code end the walk on a failure instead of throwing out of
    // the test.
    for (auto it = fs::recursive_directory_iterator(dir.path(), ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string relative = fs::relative(it->path(), dir.path()).generic_string();
        if (std::find(allowed.begin(), allowed.end(), relative) != allowed.end()) continue;
        // The slash belongs to the prefix: without it a sibling such as "jail/a/b/doc2" would pass
        // for something inside "doc". What is kept starts after it, so "jail/a/b/doc/word/a.png"
        // is recorded as "word/a.png".
        if (relative.compare(0, folder.size() + 1, folder + "/") == 0) {
            // Folders made inside the document's folder are passed over, so a case that expects no
            // written files may still leave empty folders there.
            if (!it->is_directory()) out.written.push_back(relative.substr(folder.size() + 1));
            continue;
        }
        // Folders count here as well as files: even an empty one made in the wrong place fails a
        // case.
        out.outside.push_back(relative);
    }
    // A directory is walked in no particular order, so the list is sorted to be compared with a
    // fixed one.
    std::sort(out.written.begin(), out.written.end());
    return out;
}

// The folder argument does not steer the conversion. It tells the walk which output folder the
// document's name should have led to, and a wrong one moves the written files to outside.
Outcome ConvertDocx(const Docx &docx, const std::string &name = "doc.docx", const std::string &folder = "doc") {
    return ConvertFile([&](const std::string &path) { docx.Write(path); }, name, folder);
}

// For packages that are edited or damaged as raw bytes and so cannot be described by a Docx.
Outcome ConvertBytes(const std::string &bytes) {
    return ConvertFile([&](const std::string &path) { fixtures::WriteFile(path, bytes); });
}

// A package with a paragraph, styles, numbering and one image.
Docx Typical(const std::string &body = Hello) {
    // Cases take this as a working baseline and replace one field, so a difference in the outcome
    // comes from that field.
    Docx docx;
    docx.body = body;
    // The target is relative to the folder of the main part, word/, which is why the entry added
    // below is "word/media/image1.png".
    docx.documentRels = Rel("rIdImg", "image", "media/image1.png");
    // One style with the id "Normal": it appears in styleIds when the styles part was read and is
    // absent when that part was refused.
    docx.styles = "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                  "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                  "</w:styles>";
    docx.numbering = "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                     "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
                     "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                     "</w:numbering>";
    docx.extra = {{"word/media/image1.png", Png}};
    return docx;
}

// ---- damaged packages ------------------------------------------------------

// The typical package's bytes, changed by `damage`.
std::string Damaged(const std::function<void(std::string &zip)> &damage, bool stored = false) {
    // The package is first written as a valid archive and then changed in memory, so the damage
    // passed in is the one thing wrong with it.
    TempDir dir;
    Docx docx = Typical();
    std::vector<Entry> entries = docx.Entries();
    // A stored entry's bytes in the archive are its content. That lets a case change the content
    // directly, or change the method field and still leave readable data behind it.
    for (Entry &e : entries) e.stored = stored;
    fixtures::WriteZip(dir / "t.zip", entries);
    std::string zip = fixtures::ReadFile(dir / "t.zip");
    damage(zip);
    return zip;
}

// A package whose entries are encrypted with the traditional ZIP password scheme.
void WriteEncrypted(const std::string &path, const char *encryptedEntry) {
    // Opening the entries through the fuller minizip call makes it possible to give a password for
    // one of them and null for the rest, so a case can encrypt a single part.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry &e : Typical().Entries()) {
        zip_fileinfo info{};
        bool encrypt = e.name == encryptedEntry;
        // The encryption header is built from the checksum before any data is written, so minizip
        // wants the CRC up front.
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), static_cast<uInt>(e.data.size()));
        // The negative window size asks for raw deflate data without a zlib header, which is the
        // form a ZIP entry holds.
        ASSERT_EQ(zipOpenNewFileInZip3_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          encrypt ? "secret" : nullptr, crc, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    // The 12-byte encryption header is random; a fixed one keeps the case the same
    // from run to run (its first bits read as an invalid deflate block).
    std::string bytes = fixtures::ReadFile(path);
    // The archive is edited after it was closed, so the offsets found here are final. The flags
    // are at byte 6 of the local header, and bit 0 marks an encrypted entry.
    Headers h = FindHeaders(bytes, encryptedEntry);
    ASSERT_EQ(Le(bytes, h.local + 6, 2) & 1u, 1u) << "the entry is marked encrypted";
    // Twelve bytes replace twelve, so the offsets and sizes recorded elsewhere in the archive
    // still hold.
    bytes.replace(h.data, 12, "\x07\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB");
    fixtures::WriteFile(path, bytes);
}

// Every entry with zip64 extra fields, as writers do for large parts.
void WriteZip64(const std::string &path) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry &e : Typical().Entries()) {
        zip_fileinfo info{};
        // The trailing 1 asks for the zip64 form although the entries are small, so the extra
        // fields are tested without a large file.
        ASSERT_EQ(zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

std::string WithFile(const std::function<void(const std::string &)> &write) {
    // The writers use ASSERT, which returns from the function and so needs one that returns void.
    // They write to a path, and this turns what they wrote into the bytes a container case wants.
    TempDir dir;
    write(dir / "z.zip");
    return fixtures::ReadFile(dir / "z.zip");
}

// ---- the container ---------------------------------------------------------

struct ContainerCase {
    const char *what;
    // A function rather than the bytes themselves, so that the loop builds each archive when its
    // case is reached.
    std::function<std::string()> bytes;
    int32_t result;
    const char *errors;      // exact; "%p" stands for "Cannot open " and the path
    Strings blocks;
    Strings written;
};

TEST(HostileContainer, EachDamageHasItsResultAndWritesOnlyInsideTheFolder) {
    // The three expected lists are named once: the paragraph's text, the one image, and nothing.
    const Strings hello = {"hello"}, image = {"word/media/image1.png"}, none;
    const char *const mainPart = "word/document.xml";
    const char *const imagePart = "word/media/image1.png";
    // The results fall into three groups. A broken container is not opened, or no entry is found
    // in it. A main part that cannot be read ends the conversion with no block and no file. A bad
    // image or styles part costs that part alone, and the result stays ResultOk. In the end
    // record, byte 16 holds the offset of the central directory and byte 10 the total entry count.
    // A declared size of 40 cuts the main part off in the middle of a token.
    const ContainerCase cases[] = {
        {"not a ZIP", [] { return std::string("This is plain text, not an archive.\n"); }, ResultPackageNotOpened,
         "%p", none, none},
        {"empty file", [] { return std::string(); }, ResultPackageNotOpened, "%p", none, none},
        {"truncated to half", [] { std::string z = Damaged([](std::string &) {}); return z.substr(0, z.size() / 2); },
         ResultPackageNotOpened, "%p", none, none},
        // minizip opens the archive but finds no entry in it.
        {"end record cut short",
         [] { std::string z = Damaged([](std::string &) {}); return z.substr(0, z.size() - 10); },
         ResultPartMissing, "", none, none},
        {"central directory beyond the end of the file",
         [] { return Damaged([](std::string &z) { PutLe(z, EndRecord(z) + 16, 4, 0x7FFFFFF0u); }); },
         ResultPackageNotOpened, "%p", none, none},
        {"absurd entry count",
         [] { return Damaged([](std::string &z) { PutLe(z, EndRecord(z) + 10, 2, 0xFFFE); }); },
         ResultPackageNotOpened, "%p", none, none},
        {"unsupported compression method, main part",
         [=] { return Damaged([=](std::string &z) { SetMethod(z, mainPart, 99); }); }, ResultPartNotOpened, "",
         none, none},
        {"unsupported compression method, image",
         [=] { return Damaged([=](std::string &z) { SetMethod(z, imagePart, 12); }); }, ResultOk, "", hello, none},
        {"unsupported compression method, styles",
         [=] { return Damaged([=](std::string &z) { SetMethod(z, "word/styles.xml", 14); }); }, ResultOk, "",
         hello, image},
        // No password is ever given: an encrypted entry cannot be opened.
        {"encrypted main part",
         [] { return WithFile([](const std::string &p) { WriteEncrypted(p, "word/document.xml"); }); },
         ResultPartNotOpened, "", none, none},
        {"encrypted image",
         [] { return WithFile([](const std::string &p) { WriteEncrypted(p, "word/media/image1.png"); }); },
         ResultOk, "", hello, none},
        {"damaged deflate data, main part",
         [=] { return Damaged([=](std::string &z) { BreakDeflate(z, mainPart); }); }, ResultReadError,
         "Error -3 with zipfile: word/document.xml\n", none, none},
        {"damaged deflate data, image",
         [=] { return Damaged([=](std::string &z) { BreakDeflate(z, imagePart); }); }, ResultOk, "", hello, none},
        {"bad CRC, main part (not consulted)", [=] { return Damaged([=](std::string &z) { FlipCrc(z, mainPart); }); },
         ResultOk, "", hello, image},
        {"bad CRC, image (no file)", [=] { return Damaged([=](std::string &z) { FlipCrc(z, imagePart); }); },
         ResultOk, "", hello, none},
        {"zip64 entries", [] { return WithFile(WriteZip64); }, ResultOk, "", hello, image},
        {"declared size of 4 GiB, main part",
         [=] { return Damaged([=](std::string &z) { SetUncompressedSize(z, mainPart, 0xFFFFFFF0u); }); }, ResultOk,
         "", hello, image},
        {"declared size too small, main part",
         [=] { return Damaged([=](std::string &z) { SetUncompressedSize(z, mainPart, 40); }); }, ResultXmlError,
         "unclosed token at line 1 ->word/document.xml\n", none, none},
        {"compressed size beyond the file, main part",
         [=] { return Damaged([=](std::string &z) { SetCompressedSize(z, mainPart, 0x7FFFFFF0u); }); },
         ResultReadError, "Error -1 with zipfile: word/document.xml\n", none, none},
        {"declared size of 4 GiB, stored image (no file)",
         [=] { return Damaged([=](std::string &z) { SetUncompressedSize(z, imagePart, 0xFFFFFFF0u); }, true); },
         ResultOk, "", hello, none},
    };
    for (const ContainerCase &c : cases) {
        // The archive is built outside the conversion, so messages from building it are not
        // captured as errors.
        std::string bytes = c.bytes();
        Outcome out = ConvertBytes(bytes);
        EXPECT_EQ(out.result, c.result) << c.what;
        // The comparison goes through std::string because two char pointers would be compared by
        // address.
        std::string errors = c.errors == std::string("%p") ? "Cannot open " + out.input + "\n" : c.errors;
        EXPECT_EQ(out.errors, errors) << c.what;
        EXPECT_EQ(out.blocks, c.blocks) << c.what;
        EXPECT_EQ(out.written, c.written) << c.what;
        // Checked for the refused packages as well as for those converted.
        EXPECT_EQ(out.outside, Strings{}) << c.what;
    }
}

// minizip opens an entry of any method and reads one it cannot inflate (bzip2,
// which this build lacks) as raw bytes without a checksum. Only stored and
// deflated entries are opened: a stored main part marked with another method
// is not read as it stands, and a damaged image so marked is not kept.
TEST(HostileContainer, OnlyStoredAndDeflatedEntriesAreOpened) {
    // The entries are stored, so a changed method field stands in front of data that could still
    // be read raw. A part accepted by mistake would therefore show up as text, a style or a file.
    const Strings hello = {"hello"}, image = {"word/media/image1.png"}, none;
    struct Case {
        const char *what;
        const char *entry;
        uint16_t method;
        bool damaged;  // the entry's bytes no longer match its checksum
        int32_t result;
        Strings blocks, written, styleIds;
    };
    // The last row writes method 0 over a stored entry and changes nothing, which shows that the
    // edit alone does no harm. In the styles row an empty styleIds beside a "hello" block means
    // the part was refused and the document went on.
    const Case cases[] = {
        {"stored main part, bzip2", "word/document.xml", 12, false, ResultPartNotOpened, none, none, {}},
        {"stored main part, LZMA", "word/document.xml", 14, false, ResultPartNotOpened, none, none, {}},
        {"stored main part, deflate64", "word/document.xml", 9, false, ResultPartNotOpened, none, none, {}},
        {"stored package relationships, bzip2", "_rels/.rels", 12, false, ResultPartNotOpened, none, none, {}},
        {"stored damaged image, bzip2", "word/media/image1.png", 12, true, ResultOk, hello, none, {"Normal"}},
        {"stored styles, bzip2", "word/styles.xml", 12, false, ResultOk, hello, image, {}},
        {"stored main part, stored", "word/document.xml", 0, false, ResultOk, hello, image, {"Normal"}},
    };
    for (const Case &c : cases) {
        Outcome out = ConvertBytes(Damaged(
            [&](std::string &z) {
                // One flipped bit is enough to break the checksum: the image's first byte goes
                // from 0x89 to 0xA9 while the sizes stay the same.
                if (c.damaged) z[FindHeaders(z, c.entry).data] ^= 0x20;
                SetMethod(z, c.entry, c.method);
            },
            true));
        // The result alone would not tell a refused image from a copied one, since both give
        // ResultOk; the written list does.
        EXPECT_EQ(out.result, c.result) << c.what;
        EXPECT_EQ(out.errors, "") << c.what;
        EXPECT_EQ(out.blocks, c.blocks) << c.what;
        EXPECT_EQ(out.written, c.written) << c.what;
        EXPECT_EQ(out.styleIds, c.styleIds) << c.what;
        EXPECT_EQ(out.outside, Strings{}) << c.what;
    }
}

// Only a regular file is opened as a package, and opening never waits: a FIFO
// named like a document (which would block an ordinary open until a writer
// came) and a folder are refused like a file that is not a ZIP.
TEST(HostileContainer, OnlyRegularFilesAreOpened) {
    // These cases pass their own callback to ConvertFile, because a FIFO or a folder is not
    // something that can be written as bytes.
    const std::pair<const char *, std::function<void(const std::string &)>> cases[] = {
#if !defined(_WIN32)  // Windows has no FIFO in a folder (its pipes live under \\.\pipe\)
        {"a FIFO", [](const std::string &path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
#endif
        {"a folder", [](const std::string &path) { ASSERT_TRUE(std::filesystem::create_directory(fixtures::Path(path))); }},
    };
    for (const auto &c : cases) {
        // If opening waited for a writer, the FIFO case would hang here instead of failing.
        Outcome out = ConvertFile(c.second);
        EXPECT_EQ(out.result, ResultPackageNotOpened) << c.first;
        EXPECT_EQ(out.errors, "Cannot open " + out.input + "\n") << c.first;
        EXPECT_EQ(out.written, Strings{}) << c.first;
        EXPECT_EQ(out.outside, Strings{}) << c.first;
    }
}

// ---- XML the reader refuses or contains ------------------------------------

std::string Head(const std::string &doctype = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype;
}

std::string DocumentWith(const std::string &prolog, const std::string &body) {
    return prolog + "<w:document " + fixtures::WordNamespaces + "><w:body>" + body + "</w:body></w:document>";
}

const char *const Laughs =
    "<!DOCTYPE w:document [<!ENTITY l0 \"lol\">"
    "<!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\"><!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
    "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\"><!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
    "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\"><!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">"
    "<!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\"><!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\">"
    "<!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">]>";

TEST(HostileXml, EntityExpansionIsStoppedByTheReader) {
    // This is the XML parser's own wording, compared exactly, so a parser that words it
    // differently fails these cases.
    const std::string breach = "limit on input amplification factor (from DTD and entities) breached";
    {
        SCOPED_TRACE("billion laughs in the text of the main part");
        Docx docx = Typical();
        docx.documentXml = DocumentWith(Head(Laughs), "<w:p><w:r><w:t>&l9;</w:t></w:r></w:p>");
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, breach + " at line 2 ->word/document.xml\n");
        EXPECT_EQ(out.blocks, Strings{});
        EXPECT_EQ(out.outside, Strings{});
    }
    {
        SCOPED_TRACE("billion laughs in an attribute of the main part");
        Docx docx = Typical();
        // Entities in an attribute are expanded while the start tag is read, not delivered as
        // text, so this takes a different way through the parser to the same limit.
        docx.documentXml =
            DocumentWith(Head(Laughs), "<w:p><w:pPr><w:pStyle w:val=\"&l9;\"/></w:pPr></w:p>");
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, breach + " at line 2 ->word/document.xml\n");
    }
    {
        SCOPED_TRACE("billion laughs in the styles part: the document goes on without them");
        Docx docx = Typical();
        // The entity stands in the style's own start tag, so the element is not completed and no
        // style is recorded. The message is still printed, although the result is ResultOk.
        docx.styles = Head(Laughs) +
                      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:style w:styleId=\"&l9;\"/></w:styles>";
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.errors, breach + " at line 2 ->word/styles.xml\n");
        EXPECT_EQ(out.blocks, Strings{"hello"});
        EXPECT_EQ(out.styleIds, Strings{});
        EXPECT_EQ(out.written, Strings{"word/media/image1.png"});
    }
}

TEST(HostileXml, ExternalEntitiesAreNeverLoaded) {
    // The files really exist, in a folder apart from the one being converted, so a parser that
    // followed the address would find the content.
    TempDir secrets;
    std::ofstream(secrets / "secret.txt") << "SECRET-CONTENT";
    std::ofstream(secrets / "secret.dtd") << "<!ENTITY leak \"SECRET-CONTENT\">";
    const std::string file = "file://" + secrets.path();
    // Three of the declarations point to something that would give the entity its content, and the
    // last to a port on the local machine. Loading either file would put SECRET-CONTENT between
    // "before" and "after".
    const std::pair<const char *, std::string> cases[] = {
        {"external general entity",
         "<!DOCTYPE w:document [<!ENTITY leak SYSTEM \"" + file + "/secret.txt\">]>"},
        {"external document type definition", "<!DOCTYPE w:document SYSTEM \"" + file + "/secret.dtd\">"},
        {"external parameter entity",
         "<!DOCTYPE w:document [<!ENTITY % p SYSTEM \"" + file + "/secret.dtd\"> %p;]>"},
        {"entity with a network address",
         "<!DOCTYPE w:document [<!ENTITY leak SYSTEM \"http://127.0.0.1:9/secret.txt\">]>"},
    };
    for (const auto &c : cases) {
        Docx docx = Typical();
        // Text on both sides of the reference shows that it is dropped quietly and that reading
        // goes on after it.
        docx.documentXml = DocumentWith(Head(c.second), "<w:p><w:r><w:t>before&leak;after</w:t></w:r></w:p>");
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk) << c.first;
        EXPECT_EQ(out.errors, "") << c.first;
        EXPECT_EQ(out.blocks, Strings{"beforeafter"}) << c.first;
        EXPECT_EQ(out.outside, Strings{}) << c.first;
    }
}

// UTF-16 of UTF-8 text, with a byte order mark.
std::string Utf16(const std::string &utf8, bool bigEndian) {
    // Works in two steps, from UTF-8 to code points and from those to 16-bit units. The input has
    // to be valid UTF-8: a sequence cut short would index past the end.
    std::u32string points;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence, and the next line masks off its length
        // bits. Each following byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(cp);
        i += static_cast<size_t>(n);
    }
    std::string out;
    // Writes one 16-bit unit, with the high byte first or last as the caller asked.
    auto unit = [&](uint32_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    // The byte order mark comes out as FE FF or FF FE, which is how a reader tells the two orders
    // apart when the declaration says just UTF-16.
    unit(0xFEFF);
    for (char32_t cp : points) {
        // Points above the 16-bit range need a surrogate pair. For U+1F600 the rest is 0xF600,
        // whose upper bits, 0x3D, give D83D and whose lower ten, 0x200, give DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

TEST(HostileXml, PartsInOtherEncodingsArriveAsUtf8) {
    // Holds characters of two, three and four UTF-8 bytes. The last one becomes a surrogate pair
    // in UTF-16, so both branches of the encoder are used.
    const std::string text = "h\xC3\xA9llo \xE2\x98\xBA \xF0\x9F\x98\x80";  // "héllo ☺ 😀"
    const std::string body = "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t>" + text +
                             "</w:t></w:r></w:p>";
    const std::string utf16Head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
        Docx docx = Typical();
        docx.documentXml = Utf16(DocumentWith(utf16Head, body), bigEndian);
        // The style id has a letter outside ASCII, so attribute values are checked as well as
        // text, and in a second part.
        docx.styles = Utf16(utf16Head + "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                        "2006/main\"><w:style w:styleId=\"N\xC3\xB8rmal\"/></w:styles>",
                            bigEndian);
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.errors, "");
        EXPECT_EQ(out.blocks, Strings{text});
        EXPECT_EQ(out.styleIds, Strings{"N\xC3\xB8rmal"});
    }
    {
        SCOPED_TRACE("ISO-8859-1");
        Docx docx = Typical();
        // The single byte E9 is not valid UTF-8 where it stands. It becomes C3 A9 only if the
        // declared encoding is respected.
        docx.documentXml = DocumentWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                        "<w:p><w:r><w:t>caf\xE9</w:t></w:r></w:p>");
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.blocks, Strings{"caf\xC3\xA9"});
    }
    {
        SCOPED_TRACE("an encoding the reader does not know");
        Docx docx = Typical();
        docx.documentXml = DocumentWith("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>", Hello);
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, "unknown encoding at line 1 ->word/document.xml\n");
        // The package holds a good image, yet nothing is written once the main part has failed.
        EXPECT_EQ(out.written, Strings{});
    }
    {
        SCOPED_TRACE("UTF-8 that is not");
        Docx docx = Typical();
        // C3 announces a two-byte sequence, but 28 is an ordinary parenthesis and not a
        // continuation byte.
        docx.documentXml = DocumentWith(Head(), "<w:p><w:r><w:t>\xC3\x28</w:t></w:r></w:p>");
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, "not well-formed (invalid token) at line 2 ->word/document.xml\n");
    }
}

TEST(HostileXml, HugeAttributesAttributeCountsAndNames) {
    {
        SCOPED_TRACE("an attribute value of 6 MiB, across the border of two chunks");
        const std::string huge(6u << 20, 's');
        // The ordinary paragraph after the huge one shows that the reader finds its place again.
        // The first has a style and no text, so its block is the empty string.
        Outcome out = ConvertDocx(Typical("<w:p><w:pPr><w:pStyle w:val=\"" + huge + "\"/></w:pPr></w:p>" + Hello));
        EXPECT_EQ(out.result, ResultOk);
        ASSERT_EQ(out.pStyles.size(), 1u);
        EXPECT_EQ(out.pStyles[0].size(), huge.size());
        EXPECT_EQ(out.blocks, (Strings{"", "hello"}));
    }
    {
        SCOPED_TRACE("50,000 attributes on one element, the one read last");
        std::string attributes;
        // The names are numbered to be distinct, because a repeated one would be refused as a
        // duplicate. The value that is read, w:val, comes after the 50,000 on pStyle.
        for (int i = 0; i < 50000; ++i) attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        Outcome out = ConvertDocx(Typical("<w:p" + attributes + "><w:pPr><w:pStyle" + attributes +
                                          " w:val=\"Last\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>"));
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.pStyles, Strings{"Last"});
        EXPECT_EQ(out.blocks, Strings{"x"});
    }
    {
        SCOPED_TRACE("the same attribute twice");
        // The parser refuses the whole part, so neither of the two values has to be chosen.
        Outcome out = ConvertDocx(Typical("<w:p><w:pPr><w:pStyle w:val=\"a\" w:val=\"b\"/></w:pPr></w:p>"));
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, "duplicate attribute at line 2 ->word/document.xml\n");
    }
    {
        SCOPED_TRACE("element names of 255, 256 and 300,000 bytes in the body and in a run");
        std::string body;
        // Two bytes go to the prefix "u:", so each name has exactly the given length. In the body
        // such an element is one block of kind 0, and the paragraph inside it does not count. In a
        // run its text is dropped while the text after it is kept. That makes two blocks per
        // length, six in all.
        for (size_t length : {size_t(255), size_t(256), size_t(300000)}) {
            std::string name = "u:" + std::string(length - 2, 'n');
            body += "<" + name + "><w:p/></" + name + "><w:p><w:r><" + name + "><w:t>lost</w:t></" + name +
                    "><w:t>kept</w:t></w:r></w:p>";
        }
        Outcome out = ConvertDocx(Typical(body));
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.blocks, (Strings{"#0", "kept", "#0", "kept", "#0", "kept"}));
    }
    {
        SCOPED_TRACE("the text of one run of 12 MiB, over three chunks");
        // The size is compared rather than the text, so a failure does not print 12 MiB.
        const std::string huge(12u << 20, 't');
        Outcome out = ConvertDocx(Typical("<w:p><w:r><w:t>" + huge + "</w:t></w:r></w:p>"));
        EXPECT_EQ(out.result, ResultOk);
        ASSERT_EQ(out.blocks.size(), 1u);
        EXPECT_EQ(out.blocks[0].size(), huge.size());
    }
}

std::string Nested(size_t depth, const std::string &inner) {
    std::string xml;
    // An opening tag has 5 bytes and a closing one 6, hence 11 per level.
    xml.reserve(depth * 11 + inner.size());
    for (size_t i = 0; i < depth; ++i) xml += "<u:x>";
    xml += inner;
    for (size_t i = 0; i < depth; ++i) xml += "</u:x>";
    return xml;
}

TEST(HostileXml, DeepNestingIsReadUpToTheBoundAndStoppedBeyondIt) {
    // Within the bound, whatever the nesting stands in (the root, body and the
    // paragraph, run or style around it take a few levels more).
    const size_t depth = static_cast<size_t>(word2::MaxNestingDepth) - 10;
    {
        SCOPED_TRACE("unknown elements in the body: one empty block, nothing read inside");
        // The paragraphs before and after show that the nested part is passed over as a unit and
        // that normal reading resumes at the right level.
        Outcome out = ConvertDocx(
            Typical(std::string(Hello) + Nested(depth, "<w:p><w:r><w:t>inner</w:t></w:r></w:p>") +
                    "<w:p><w:r><w:t>after</w:t></w:r></w:p>"));
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.blocks, (Strings{"hello", "#0", "after"}));
        EXPECT_EQ(out.written, Strings{"word/media/image1.png"});
    }
    {
        SCOPED_TRACE("unknown elements in a run");
        Outcome out = ConvertDocx(Typical("<w:p><w:r><w:t>a</w:t>" + Nested(depth, "<w:t>lost</w:t>") +
                                          "<w:t>b</w:t></w:r></w:p>"));
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.blocks, Strings{"ab"});
    }
    {
        SCOPED_TRACE("in the styles and numbering parts");
        Docx docx = Typical();
        // "Inner" is a style at the wrong depth and must not be taken for one. "After" is a direct
        // child again, so it has to be found once the nesting has closed.
        docx.styles = "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                      Nested(depth, "<w:style w:styleId=\"Inner\"/>") +
                      "<w:style w:styleId=\"After\"/></w:styles>";
        docx.numbering = "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                         Nested(depth, "<w:abstractNum w:abstractNumId=\"0\"/>") + "</w:numbering>";
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.styleIds, Strings{"After"});
        EXPECT_EQ(out.blocks, Strings{"hello"});
    }
    {
        SCOPED_TRACE("an end tag missing after deep nesting");
        // Nested with nothing inside gives all the opening tags followed by all the closing ones.
        // Cutting at 5 bytes per level keeps just the opening tags: a depth of 2 would leave
        // "<u:x><u:x>".
        std::string open = Nested(depth, "");
        open.resize(depth * 5);
        Outcome out = ConvertDocx(Typical(open + "</w:body>"));
        EXPECT_EQ(out.result, ResultXmlError);
        // Searching backwards from position 0 can match at the start only, so this tests a prefix
        // and accepts output that goes on after the message.
        EXPECT_EQ(out.errors.rfind("mismatched tag at line 2 ->word/document.xml\n", 0), 0u) << out.errors;
    }
    // Has to stay above MaxNestingDepth, or the two cases below would test nothing.
    const size_t beyond = 100000;
    {
        SCOPED_TRACE("beyond the bound in the main part: the part is stopped as malformed");
        // A good paragraph stands before the nesting, and even so the host receives no block from
        // the part.
        Outcome out = ConvertDocx(Typical(std::string(Hello) + Nested(beyond, "")));
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, "parsing aborted at line 2 ->word/document.xml\n");
        EXPECT_TRUE(out.blocks.empty());
    }
    {
        SCOPED_TRACE("beyond the bound in the styles part: the styles read before it stay");
        Docx docx = Typical();
        // Here the outcome differs from the main part: what was read before the stop is kept and
        // the conversion succeeds.
        docx.styles = "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:style w:styleId=\"Before\"/>" +
                      Nested(beyond, "") + "</w:styles>";
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.styleIds, Strings{"Before"});
        EXPECT_EQ(out.blocks, Strings{"hello"});
    }
}

// ---- names ------------------------------------------------------------------

// A package whose main part has the given name (its relationships part is
// "<folder>_rels/<file>.rels"), with an image and a styles part of given names.
std::vector<Entry> Named(const std::string &mainPart, const std::string &imageTarget, const std::string &stylesTarget) {
    // The folder keeps its trailing slash. For a name without one, npos + 1 wraps to 0, so the
    // folder is empty and the file is the whole name.
    size_t slash = mainPart.rfind('/');
    std::string folder = mainPart.substr(0, slash + 1), file = mainPart.substr(slash + 1);
    return {
        {"_rels/.rels", fixtures::Relationships(Rel("rId1", "officeDocument", mainPart))},
        {mainPart, fixtures::Document(Hello)},
        {folder + "_rels/" + file + ".rels",
         fixtures::Relationships(Rel("rIdImg", "image", imageTarget) + Rel("rIdS", "styles", stylesTarget))},
        {folder + imageTarget, Png},
        {folder + stylesTarget, "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:style w:styleId=\"S\"/></w:styles>"},
    };
}

TEST(HostileNames, PartNamesOf255BytesAreReadAndOf256AreMissing) {
    // The package keeps names of any length; the reader finds entries of up to 255 bytes.
    auto name = [](const std::string &prefix, size_t total, const std::string &suffix) {
        // The total has to cover the prefix and the suffix, since the subtraction is unsigned and
        // would wrap to an enormous length.
        return prefix + std::string(total - prefix.size() - suffix.size(), 'n') + suffix;
    };
    struct Case {
        const char *what;
        std::string mainPart, image, styles;
        int32_t result;
        Strings written;
        Strings styleIds;
    };
    // The length that matters is that of the whole part name. The helper therefore counts "word/"
    // in, and substr(5) takes those five bytes off again to leave the relationship's target.
    const std::string image255 = name("word/media/", 255, ".png").substr(5);  // target below word/
    const std::string image256 = name("word/media/", 256, ".png").substr(5);
    const std::string styles255 = name("word/", 255, ".xml").substr(5);
    const std::string styles256 = name("word/", 256, ".xml").substr(5);
    // The relationships part adds "_rels/" and ".rels", 11 bytes, to the main part's name. A main
    // part of 245 bytes is itself within reach, but its relationships part has 256 and is missing,
    // which ends the conversion. A missing image or styles part does not.
    const Case cases[] = {
        {"relationships part of 255 bytes", name("word/", 255 - 11, ".xml"), "media/i.png", "s.xml", ResultOk,
         {"word/media/i.png"}, {"S"}},
        {"relationships part of 256 bytes", name("word/", 256 - 11, ".xml"), "media/i.png", "s.xml",
         ResultPartMissing, {}, {}},
        {"image and styles parts of 255 bytes", "word/document.xml", image255, styles255, ResultOk,
         {"word/" + image255}, {"S"}},
        {"image and styles parts of 256 bytes", "word/document.xml", image256, styles256, ResultOk, {}, {}},
    };
    for (const Case &c : cases) {
        Outcome out = ConvertFile(
            [&](const std::string &path) { fixtures::WriteZip(path, Named(c.mainPart, c.image, c.styles)); });
        EXPECT_EQ(out.result, c.result) << c.what;
        // Names that are too long are treated as missing parts, without a message.
        EXPECT_EQ(out.errors, "") << c.what;
        EXPECT_EQ(out.written, c.written) << c.what;
        EXPECT_EQ(out.styleIds, c.styleIds) << c.what;
        EXPECT_EQ(out.outside, Strings{}) << c.what;
    }
}

TEST(HostileNames, TargetsThatClimbOutAreNotExtracted) {
    Docx docx = Typical();
    // Targets are joined to word/, so "../evil.png" would end in the document's own folder. It is
    // refused all the same: what counts is the ".." in the path, not where it leads. The longest
    // target climbs six levels from word/media/, which is the temporary folder itself, so a file
    // written there would still be found by the walk.
    const char *const climbing[] = {"../evil.png", "media/../../evil.png", "/../evil.png", "..", "media/..",
                                    "media/../../../../../../evil.png", "../../../../evil.png"};
    int i = 0;
    // Relationship ids are numbered so that each target has its own.
    for (const char *target : climbing) docx.documentRels += Rel("rIdUp" + std::to_string(i++), "image", target);
    // The entries are there, so only the check of the path keeps them in.
    for (const char *entry : {"word/../evil.png", "word/media/../../evil.png", "../evil.png", "evil.png",
                              "word/media/../../../../../../evil.png", "word/../../../../evil.png"})
        docx.extra.push_back({entry, Png});
    // A backslash separates nothing here: that name is one file inside the folder.
    docx.documentRels += Rel("rIdBack", "image", "..\\evil.png");
    // The entry name holds one backslash. The two in the source are the C++ escape for it.
    docx.extra.push_back({"word/..\\evil.png", Png});
    Outcome out = ConvertDocx(docx);
    EXPECT_EQ(out.result, ResultOk);
    EXPECT_EQ(out.blocks, Strings{"hello"});
#if defined(_WIN32)
    // On Windows a backslash does separate folders, so the image with that name is not written
    // there.
    EXPECT_EQ(out.written, (Strings{"word/media/image1.png"}));
#else
    EXPECT_EQ(out.written, (Strings{"word/..\\evil.png", "word/media/image1.png"}));
#endif
    EXPECT_EQ(out.outside, Strings{});
}

TEST(HostileNames, MainPartAndDocumentNamesThatClimbOut) {
    {
        // Entries of any name are read; its image's path then holds ".." and is not extracted.
        SCOPED_TRACE("a main part named above the package root");
        Outcome out = ConvertFile([](const std::string &path) {
            // The folder becomes "../word/", so the names of the relationships, image and styles
            // parts start with ".." too, and they match entries of exactly those names.
            fixtures::WriteZip(path, Named("../word/document.xml", "media/i.png", "s.xml"));
        });
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.blocks, Strings{"hello"});
        EXPECT_EQ(out.styleIds, Strings{"S"});
        // Reading just looks a name up in the archive, while copying an image turns it into a path
        // on disk. That is why the same ".." is harmless for the styles and stops the image.
        EXPECT_EQ(out.written, Strings{});
        EXPECT_EQ(out.outside, Strings{});
    }
    {
        SCOPED_TRACE("a document whose name without extension is \"..\"");
        // Without its extension, "...docx" leaves "..", and using that as the folder would put the
        // image in jail/a/. The folder expected instead is "__".
        Outcome out = ConvertDocx(Typical(), "...docx", "__");
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.written, Strings{"word/media/image1.png"});
        EXPECT_EQ(out.outside, Strings{});
    }
}

TEST(HostileNames, ControlCharactersInNames) {
    {
        SCOPED_TRACE("tab, line feed and carriage return in an image name");
        Docx docx = Typical();
        // Character references are needed because an XML parser turns a literal tab or line break
        // in an attribute into a blank. The entry added below holds the real characters.
        docx.documentRels += Rel("rIdCtl", "image", "media/a&#9;b&#10;c&#13;.png");
        docx.extra.push_back({"word/media/a\tb\nc\r.png", Png});
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultOk);
#if defined(_WIN32)
        EXPECT_EQ(out.written, (Strings{"word/media/image1.png"}));  // no such file name on Windows
#else
        EXPECT_EQ(out.written, (Strings{"word/media/a\tb\nc\r.png", "word/media/image1.png"}));
#endif
        EXPECT_EQ(out.outside, Strings{});
    }
#if !defined(_WIN32)  // Windows has no document of such a name to convert
    {
        SCOPED_TRACE("control characters in the document's file name");
        // The literal is split after \x7f because a hex escape takes in as many hex digits as
        // follow, and the "c" would be one of them.
        Outcome out = ConvertDocx(Typical(), "d\x01o\x1f\x7f" "c.docx", "d\x01o\x1f\x7f" "c");
        EXPECT_EQ(out.result, ResultOk);
        EXPECT_EQ(out.written, Strings{"word/media/image1.png"});
        EXPECT_EQ(out.outside, Strings{});
    }
#endif
    {
        SCOPED_TRACE("a reference to a control character, which XML forbids");
        Docx docx = Typical();
        // The error is in the main part's relationships, so it ends the whole conversion, and the
        // ordinary image named in the same part is not written either.
        docx.documentRels += Rel("rIdBad", "image", "media/a&#1;.png");
        Outcome out = ConvertDocx(docx);
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, "reference to invalid character number at line 2 ->word/_rels/document.xml.rels\n");
        EXPECT_EQ(out.written, Strings{});
        // The same rule for text in the main part: the reference to character 27 is well formed as
        // syntax, but XML 1.0 does not allow that character.
        Docx text = Typical("<w:p><w:r><w:t>a&#27;b</w:t></w:r></w:p>");
        out = ConvertDocx(text);
        EXPECT_EQ(out.result, ResultXmlError);
        EXPECT_EQ(out.errors, "reference to invalid character number at line 2 ->word/document.xml\n");
    }
}

// Image names Windows cannot hold as file names: there the file functions
// would open a device, write an alternate data stream, drop a trailing dot or
// blank (another image's name) or fail, so such an image is not copied. Other
// systems hold these names and copy them.
TEST(HostileNames, NamesWindowsCannotHoldAreNotCopiedThere) {
    struct Case {
        const char *target;   // as written in the relationship (XML)
        const char *entry;    // the package entry below word/
        bool windowsName;
    };
    // Device names count in any letter case, with any extension and as a folder, and a blank
    // before the extension does not hide one. The rows marked true are near misses: CONSOLE only
    // begins like a device name, COM0 is none of the numbered ports, and a dot at the start is
    // allowed.
    const Case cases[] = {
        {"media/CON", "media/CON", false},
        {"media/con.png", "media/con.png", false},
        {"media/Lpt1.x.png", "media/Lpt1.x.png", false},
        {"media/NUL .png", "media/NUL .png", false},
        {"media/trailing.png.", "media/trailing.png.", false},
        {"media/blank.png ", "media/blank.png ", false},
        {"media/stream.png:hidden", "media/stream.png:hidden", false},
        {"media/what?.png", "media/what?.png", false},
        {"media/tab&#9;.png", "media/tab\t.png", false},
        {"media./in-a-dotted-folder.png", "media./in-a-dotted-folder.png", false},
        {"AUX/in-a-device-folder.png", "AUX/in-a-device-folder.png", false},
        {"media/CONSOLE.png", "media/CONSOLE.png", true},
        {"media/COM0.png", "media/COM0.png", true},
        {"media/.hidden.png", "media/.hidden.png", true},
        {"media/caf\xC3\xA9 \xF0\x9F\x98\x80.png", "media/caf\xC3\xA9 \xF0\x9F\x98\x80.png", true},
    };
    Docx docx = Typical();
    Strings expected{"word/media/image1.png"};
    int i = 0;
    // The images go into one package, so a name that is refused must not keep the others from
    // being copied.
    for (const Case &c : cases) {
        docx.documentRels += Rel("rIdName" + std::to_string(i++), "image", c.target);
        docx.extra.push_back({std::string("word/") + c.entry, Png});
        // The name check is plain code that runs on any system, so its answers are tested even
        // where the conversion below copies these images.
        EXPECT_EQ(word2::WindowsCanHold(c.entry), c.windowsName) << c.entry;
#if defined(_WIN32)
        if (c.windowsName) expected.push_back(std::string("word/") + c.entry);
#else
        expected.push_back(std::string("word/") + c.entry);
#endif
    }
    // ConvertFile sorts what it found, so the expected names have to be in the same order.
    std::sort(expected.begin(), expected.end());
    Outcome out = ConvertDocx(docx);
    EXPECT_EQ(out.result, ResultOk);
    EXPECT_EQ(out.blocks, Strings{"hello"});
    EXPECT_EQ(out.written, expected);
    EXPECT_EQ(out.outside, Strings{});
}

}  // namespace
