/*
 * Builds a small .docx package in memory as a list of named parts and writes such a list to disk
 * as a zip archive. A generated main part goes into the basic package, which can then be extended
 * with footnotes and endnotes: references are spliced into the body, relationships are added for
 * the new parts, and the parts themselves are appended. The pieces are tied together only by
 * matching strings, so a relationship id, note id or part name changed in one place must be
 * changed where it is used too.
 */
#include "generated_package.h"

#include <minizip/zip.h>
#include <zlib.h>

namespace fuzz {

// The writer hands over its output in chunks, and the callback appends them in order to one
// string.
std::string GeneratedMainPart(const bench::GeneratorOptions &options) {
    std::string main;
    bench::WriteMainPart(options, [&](const char *bytes, size_t length) { main.append(bytes, length); });
    return main;
}

std::vector<Part> GeneratedPackage(const std::string &main) {
    return {
        {"[Content_Types].xml", bench::ContentTypesPart()},
        {"_rels/.rels", bench::PackageRelationshipsPart()},
        {"word/document.xml", main},
        {"word/_rels/document.xml.rels", bench::DocumentRelationshipsPart()},
        {"word/styles.xml", bench::StylesPart()},
        {"word/numbering.xml", bench::NumberingPart()},
        {"word/media/image1.png", bench::ImagePart()},
    };
}

namespace {

// Both prefixes belong on the root of a notes part, because its hyperlink and picture use r:
// attributes without declaring the prefix themselves.
const char *const WordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const char *const RelationshipsBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One Relationship element of the main part.
std::string Relationship(const char *id, const char *type, const char *target, const char *mode = "") {
    // The mode is pasted straight after the closing quote of Target, so a non-empty one must begin
    // with a space. Values are not escaped and must already be valid inside an XML attribute.
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + RelationshipsBase + type + "\" Target=\"" +
           target + "\"" + mode + "/>";
}

// The relationships of a notes part: its hyperlink and its picture (the main part's image).
std::string NotesRelationships() {
    // Ids are resolved per part, so both ids used in the notes need entries here. The image target
    // is relative to the word folder and leads to word/media/image1.png.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           Relationship("rIdNoteLink", "hyperlink", "https://www.example.com/notes", " TargetMode=\"External\"") +
           Relationship("rIdImg1", "image", "media/image1.png") + "</Relationships>";
}

const char *const NotePicture =
    "<w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
    "<wp:extent cx=\"5\" cy=\"6\"/><wp:docPr id=\"3\" name=\"p\" descr=\"in a note\"/><a:graphic "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData><pic:pic "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:blipFill><a:blip "
    "r:embed=\"rIdImg1\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";

// The main part with a body child added last, before the body's own section
// properties when they close it; unchanged without a body.
std::string WithBodyChild(std::string main, const std::string &child) {
    // Without paragraphs or tables lastBlock stays 0, and any section properties found count as
    // the body's own.
    const size_t end = main.rfind("</w:body>");
    if (end == std::string::npos) return main;
    const size_t section = main.rfind("<w:sectPr", end);
    const size_t paragraph = main.rfind("</w:p>", end), table = main.rfind("</w:tbl>", end);
    size_t lastBlock = paragraph == std::string::npos ? 0 : paragraph;
    if (table != std::string::npos && table > lastBlock) lastBlock = table;
    // Section properties held by a paragraph start before that paragraph's end tag, so only ones
    // after the last block close the body. With </w:p> at 100 and <w:sectPr at 106 the child goes
    // in at 106; with <w:sectPr at 40 it goes in just before </w:body>.
    const bool bodySection = section != std::string::npos && (lastBlock == 0 || section > lastBlock);
    main.insert(bodySection ? section : end, child);
    return main;
}

}  // namespace

std::string NotesPart(const char *root, const char *note) {
    // The opening tag is left without its closing bracket so that each note can add its own type
    // and id attributes.
    const std::string open = std::string("<w:") + note, close = std::string("</w:") + note + ">";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:") + root + " " +
           WordNamespaces + ">" + open +
           " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>" + close + open +
           " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>" +
           close + open +
           " w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr>"
           "<w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/>"
           "</w:r><w:r><w:t xml:space=\"preserve\"> A note with </w:t></w:r><w:hyperlink r:id=\"rIdNoteLink\">"
           "<w:r><w:t>a link</w:t></w:r></w:hyperlink><w:bookmarkStart w:id=\"7\" w:name=\"inNote\"/><w:r><w:rPr>"
           "<w:i/><w:u w:val=\"single\"/></w:rPr><w:t>, emphasis</w:t><w:br/><w:t>and a break.</w:t></w:r>"
           "<w:bookmarkEnd w:id=\"7\"/></w:p>" +
           close + open +
           " w:id=\"2\"><w:p><w:r><w:t>A note with a table:</w:t></w:r></w:p><w:tbl><w:tblGrid>"
           "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr>"
           "</w:tbl><w:p><w:r>" + NotePicture + "</w:r></w:p>" +
           close + "</w:" + root + ">";
}

// Ids 1 and 2 exist in both notes parts, while footnote 99 has no definition and exercises a
// dangling reference. The second run mixes text and several references.
std::string NoteReferences() {
    return "<w:p><w:r><w:t>Notes</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr>"
           "<w:footnoteReference w:id=\"1\"/></w:r><w:r><w:footnoteReference w:id=\"2\"/><w:t>, </w:t>"
           "<w:endnoteReference w:id=\"1\"/><w:endnoteReference w:id=\"2\"/></w:r><w:r>"
           "<w:footnoteReference w:id=\"99\"/></w:r></w:p>";
}

std::vector<Part> GeneratedPackageWithNotes(const std::string &main) {
    std::vector<Part> parts = GeneratedPackage(main);
    for (Part &part : parts) {
        if (part.name == "word/document.xml") {
            part.data = WithBodyChild(part.data, NoteReferences());
        } else if (part.name == "word/_rels/document.xml.rels") {
            // The new relationships must land inside the root element, hence the search for its
            // end tag.
            size_t end = part.data.rfind("</Relationships>");
            if (end != std::string::npos)
                part.data.insert(end, Relationship("rIdFootnotes", "footnotes", "footnotes.xml") +
                                          Relationship("rIdEndnotes", "endnotes", "endnotes.xml"));
        }
    }
    // Appending waits until the loop is done, since growing the vector could invalidate the
    // iterators the loop uses.
    parts.push_back({"word/footnotes.xml", NotesPart("footnotes", "footnote")});
    parts.push_back({"word/_rels/footnotes.xml.rels", NotesRelationships()});
    parts.push_back({"word/endnotes.xml", NotesPart("endnotes", "endnote")});
    parts.push_back({"word/_rels/endnotes.xml.rels", NotesRelationships()});
    return parts;
}

bool WritePackage(const std::string &path, const std::vector<Part> &parts, bool stored) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    for (const Part &part : parts) {
        // The zeroed entry information carries no clock time, so equal parts do not differ by when
        // they were written.
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                              stored ? 0 : Z_DEFAULT_COMPRESSION, 0);
        // An empty part still gets its entry, with no content.
        if (!part.data.empty()) zipWriteInFileInZip(zip, part.data.data(), static_cast<unsigned>(part.data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, without which readers cannot find the entries.
    zipClose(zip, nullptr);
    return true;
}

}  // namespace fuzz
