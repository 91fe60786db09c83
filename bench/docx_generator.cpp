/*
 * Builds a word-processing package from seeded pseudo-random content, either as one zip file or as
 * loose parts. The Append functions add markup to the string held by a Writer, which passes it to
 * a sink in large pieces, so a huge main part is not held in memory whole. WriteMainPart is the
 * shared path: WritePackage gives it a sink that deflates into the zip, WriteParts one that writes
 * a plain file. The small parts are built whole as strings. Relationship, style and numbering ids
 * are literals repeated in the body markup and in those parts, so both sides have to change
 * together.
 */
#include "docx_generator.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>

namespace bench {

namespace {

// A plain pointer, so users wrap it in std::string before adding a literal; two pointers cannot be
// added.
const char *const XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Prefix of the relationship types; the relationship parts append the last word, such as "styles"
// or "image".
const char *const RelationshipsBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Namespaces as a word processor declares them on the root of the main part.
const char *const DocumentRoot =
    "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:u=\"urn:example:unknown\" mc:Ignorable=\"w14\">";

// The last row holds words outside ASCII, so the text has characters of two and three bytes in
// UTF-8. Adding, removing or moving a word changes what an existing seed produces.
const char *const Words[] = {
    "the", "of", "and", "report", "quarter", "revenue", "growth", "market", "analysis", "customer",
    "service", "project", "delivery", "schedule", "budget", "review", "team", "meeting", "summary", "result",
    "product", "design", "quality", "process", "support", "contract", "supplier", "invoice", "payment", "order",
    "region", "north", "south", "east", "west", "office", "staff", "training", "policy", "safety",
    "with", "for", "from", "into", "over", "under", "between", "during", "after", "before",
    "increase", "decrease", "stable", "strong", "weak", "expected", "planned", "actual", "total", "average",
    "first", "second", "third", "final", "annual", "monthly", "weekly", "daily", "internal", "external",
    "données", "Bericht", "año", "naïve", "café", "Zürich", "Ελλάδα", "日本語", "отчёт", "→",
};
// Taken from the array, so the range drawn in AppendWords follows the list when it grows.
constexpr size_t WordCount = sizeof(Words) / sizeof(Words[0]);

// AppendRun draws an index with a literal 5, which has to match the number of entries here.
const char *const Colors[] = {"2E74B5", "C00000", "auto", "1F3864", "538135"};

// A small deterministic generator (xorshift), so the same seed gives the same package.
class Random {
public:
    // A state of zero would stay zero through every shift and xor, so seed 0 is replaced by a
    // fixed non-zero constant.
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    // The three shift-and-xor steps map a non-zero state to another non-zero state. From seed 1
    // the state becomes 0x2001, stays there after the right shift, and ends as 0x42021, so the
    // first value is 270369.
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Returns a value from 0 to n - 1; n must not be zero, because the remainder would be
    // undefined. With the first value of seed 1, Below(80) is 270369 % 80 = 49.
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint32_t state_;
};

// Appends `count` words, with the XML escapes a word processor writes now and then.
void AppendWords(std::string &out, Random &random, int count) {
    // Each word takes two draws, one for the word and one for the mark after it. Every draw moves
    // the shared state, so an extra one here changes all the text that follows.
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += Words[random.Below(WordCount)];
        // Values 0, 1 and 2 out of 40 add a mark, so about three words in forty carry one.
        uint32_t mark = random.Below(40);
        // The ampersand and the quotes are written as entities; a bare ampersand would make the
        // part malformed XML.
        if (mark == 0) out += " &amp;";
        else if (mark == 1) out += ",";
        else if (mark == 2) out += " &quot;Q3&quot;";
    }
}

// The parameter is unsigned, so a negative argument would wrap to a huge number; callers pass zero
// or more.
std::string Number(uint64_t n) { return std::to_string(n); }

// Writes one run: optional properties, perhaps a tab, the text, perhaps a line break. The order
// follows the element order of a run, where the properties come first.
void AppendRun(std::string &out, Random &random, int words) {
    out += "<w:r w:rsidRPr=\"00C41E2A\">";
    // 0 leaves the run without properties, 1 makes it bold, 2 italic, and 3 sets just the font,
    // color and size shared by all styled runs.
    uint32_t style = random.Below(4);
    if (style) {
        out += "<w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>";
        if (style == 1) out += "<w:b/><w:bCs/>";
        if (style == 2) out += "<w:i/>";
        out += "<w:color w:val=\"";
        out += Colors[random.Below(5)];
        // Sizes are in half-points: 18 + 2 * (0 to 5) gives 18 to 28, that is 9 to 14 points.
        out += "\"/><w:sz w:val=\"" + Number(18 + 2 * random.Below(6)) + "\"/><w:szCs w:val=\"22\"/></w:rPr>";
    }
    if (random.Below(12) == 0) out += "<w:tab/>";
    out += "<w:t xml:space=\"preserve\">";
    AppendWords(out, random, words);
    // The closing space keeps the last word apart from the first word of the next run;
    // xml:space="preserve" above is what makes it count.
    out += " </w:t>";
    if (random.Below(30) == 0) out += "<w:br/>";
    out += "</w:r>";
}

// The unit number counts from 0 and serves as the bookmark id, which keeps the ids distinct
// between units and pairs the start with its end. Unit 0 gives "Chapter 1" and the bookmark
// "_Toc100000".
void AppendHeading(std::string &out, Random &random, uint64_t unit) {
    out += "<w:p w:rsidR=\"00A3F1B2\" w:rsidRDefault=\"00A3F1B2\"><w:pPr><w:pStyle w:val=\"Heading1\"/>"
           "<w:outlineLvl w:val=\"0\"/></w:pPr>"
           "<w:bookmarkStart w:id=\"" + Number(unit) + "\" w:name=\"_Toc" + Number(100000 + unit) + "\"/>"
           "<w:r><w:t>Chapter " + Number(unit + 1) + ": ";
    AppendWords(out, random, 4);
    out += "</w:t></w:r><w:bookmarkEnd w:id=\"" + Number(unit) + "\"/></w:p>";
}

// Writes a justified paragraph of several runs, with a hyperlink after the second run when
// withLink is set. The left indent is 0, 360 or 720 twentieths of a point.
void AppendBodyParagraph(std::string &out, Random &random, bool withLink) {
    out += "<w:p w:rsidR=\"00A3F1B2\" w:rsidRDefault=\"00D1C4E7\" w:rsidP=\"00A3F1B2\"><w:pPr>"
           "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/><w:ind w:left=\"" + Number(random.Below(3) * 360) +
           "\" w:right=\"0\"/><w:jc w:val=\"both\"/></w:pPr>";
    // Gives 3 to 7 runs. The minimum has to stay at 2 or more, because the link is written at
    // index 1.
    int runs = 3 + static_cast<int>(random.Below(5));
    for (int i = 0; i < runs; ++i) {
        // The draw happens just for the second run, since the test on i comes first; swapping the
        // two conditions would consume a draw per run and change the output.
        if (i == 1 && random.Below(3) == 0) out += "<w:proofErr w:type=\"spellStart\"/>";
        AppendRun(out, random, 4 + static_cast<int>(random.Below(12)));
        if (withLink && i == 1) {
            // Picks rIdLink1 to rIdLink3, the three ids that DocumentRelationshipsPart declares.
            // An id outside that range would point to no relationship.
            out += "<w:hyperlink r:id=\"rIdLink" + Number(1 + random.Below(3)) + "\" w:history=\"1\">"
                   "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>";
            AppendWords(out, random, 3);
            out += "</w:t></w:r></w:hyperlink>";
        }
    }
    out += "</w:p>";
}

// The level counts from 0 and the indent grows by 720 with each level: level 0 gives 720, level 1
// gives 1440. These are the same indents NumberingPart sets for its levels. numId has to be one
// that NumberingPart defines, 1 or 2.
void AppendListItem(std::string &out, Random &random, int level, int numId) {
    out += "<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"" + Number(level) +
           "\"/><w:numId w:val=\"" + Number(numId) + "\"/></w:numPr><w:ind w:left=\"" + Number(720 * (level + 1)) +
           "\" w:hanging=\"360\"/></w:pPr>";
    AppendRun(out, random, 6 + static_cast<int>(random.Below(8)));
    out += "</w:p>";
}

// Writes a table of four rows and three columns whose first row is a shaded, bold header. The
// number of gridCol elements and of cells in a row both come from columns, so they agree.
void AppendTable(std::string &out, Random &random) {
    const int columns = 3, rows = 4;
    out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
           "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" "
           "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
    for (int c = 0; c < columns; ++c) out += "<w:gridCol w:w=\"3005\"/>";
    out += "</w:tblGrid>";
    for (int r = 0; r < rows; ++r) {
        out += "<w:tr w:rsidR=\"00B2E4A1\">";
        for (int c = 0; c < columns; ++c) {
            out += "<w:tc><w:tcPr><w:tcW w:w=\"3005\" w:type=\"dxa\"/>";
            if (r == 0) out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/>";
            out += "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/></w:pPr><w:r>";
            if (r == 0) out += "<w:rPr><w:b/></w:rPr>";
            out += "<w:t>";
            // Header cells get two words; the others get a number below 100000, a point and an
            // unpadded number below 100, such as 417.5.
            if (r == 0)
                AppendWords(out, random, 2);
            else
                out += Number(random.Below(100000)) + "." + Number(random.Below(100));
            out += "</w:t></w:r></w:p></w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

// Writes a centered paragraph holding one drawing, either inline or anchored to the page text. All
// pictures embed the same image through rIdImg1, which DocumentRelationshipsPart declares; they
// differ in size, id and description.
void AppendPicture(std::string &out, Random &random, uint64_t unit, bool anchored) {
    std::string id = Number(unit + 1);
    // Kept in a string because the size appears twice, in wp:extent and in a:ext, and both should
    // say the same. The unit is the EMU, 914400 to the inch, so the width starts at 2 inches and
    // the height at 1.5.
    std::string extent = "cx=\"" + Number(1828800 + random.Below(900000)) + "\" cy=\"" +
                         Number(1371600 + random.Below(600000)) + "\"";
    out += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing>";
    // The choice made here is repeated for the wrapping and for the closing tag; the three tests
    // must agree or the element is not closed properly.
    if (anchored)
        out += "<wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
               "relativeHeight=\"251659264\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
               "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset>"
               "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset>"
               "</wp:positionV>";
    else
        out += "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
    out += "<wp:extent " + extent + "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>";
    if (anchored) out += "<wp:wrapSquare wrapText=\"bothSides\"/>";
    out += "<wp:docPr id=\"" + id + "\" name=\"Picture " + id + "\" descr=\"Figure " + id + "\"/>"
           "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + id + "\" name=\"image1.png\" descr=\"Chart of figure " + id +
           "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg1\"/>"
           "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext " + extent + "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
           "</pic:pic></a:graphicData></a:graphic>";
    out += anchored ? "</wp:anchor>" : "</wp:inline>";
    out += "</w:drawing></w:r></w:p>";
}

// Shared by the section breaks and the final section, so all sections have the same page. In
// twentieths of a point, 11906 by 16838 is A4 and 1440 is one inch.
const char *const PageGeometry =
    "<w:pgSz w:w=\"11906\" w:h=\"16838\" w:code=\"9\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
    "<w:cols w:space=\"708\"/><w:docGrid w:linePitch=\"360\"/>";

// A section that ends before the end of the body keeps its properties inside the last paragraph of
// that section, hence the otherwise empty paragraph. The last section has its properties directly
// in the body, written by DocumentTail.
void AppendSectionBreak(std::string &out) {
    out += "<w:p><w:pPr><w:sectPr w:rsidR=\"00A3F1B2\"><w:type w:val=\"nextPage\"/>";
    out += PageGeometry;
    out += "</w:sectPr></w:pPr></w:p>";
}

// One unit of body: about seven kilobytes of what a report page holds.
void AppendUnit(std::string &out, Random &random, uint64_t unit) {
    // The order of the calls below is also the order of the random draws, so moving one changes
    // the text of everything after it.
    AppendHeading(out, random, unit);
    AppendBodyParagraph(out, random, false);
    AppendBodyParagraph(out, random, true);
    // The items sit at levels 0, 1 and 0. Even units use list 1, the bullets, and odd units list
    // 2, the numbers.
    for (int i = 0; i < 3; ++i) AppendListItem(out, random, i == 1 ? 1 : 0, 1 + static_cast<int>(unit % 2));
    AppendTable(out, random);
    AppendBodyParagraph(out, random, unit % 3 == 0);
    // Every eighth picture is anchored, first in unit 7, then in unit 15; the others are inline.
    AppendPicture(out, random, unit, unit % 8 == 7);
    AppendBodyParagraph(out, random, false);
    // Closes a section after units 39, 79 and so on, so a body of 40 units or fewer than 80 has
    // one break.
    if (unit % 40 == 39) AppendSectionBreak(out);
}

std::string DocumentHead() { return std::string(XmlDeclaration) + DocumentRoot + "<w:body>"; }

// Closes what DocumentHead opened. WritePlainBody also measures this string to leave room for it
// in the target size.
std::string DocumentTail() {
    return std::string("<w:sectPr w:rsidR=\"00A3F1B2\">") + PageGeometry + "</w:sectPr></w:body></w:document>";
}

// Buffers the sink's input so that small appends reach it in large pieces.
class Writer {
public:
    // Keeps a reference to the sink, which must outlive the Writer. The extra 65536 bytes let a
    // body unit run past the limit before the next flush without the string growing again.
    explicit Writer(const PartSink &sink) : sink_(sink) { buffer_.reserve(Limit + 65536); }
    // Sends whatever is still buffered; after an explicit Flush the buffer is empty and the sink
    // is not called again.
    ~Writer() { Flush(); }
    // The reference stays good across Ready and Flush, since they empty the string but do not
    // replace it. WriteReferenceBody relies on this.
    std::string &Buffer() { return buffer_; }
    // Appending alone sends nothing, so producers call this between pieces; without it the buffer
    // would hold the whole part.
    void Ready() {
        if (buffer_.size() >= Limit) Flush();
    }
    void Flush() {
        if (!buffer_.empty()) sink_(buffer_.data(), buffer_.size());
        // The size has to be added before the buffer is cleared, or the count would lose it.
        written_ += buffer_.size();
        buffer_.clear();
    }
    // Counts buffered bytes too, so the result does not depend on when the last flush happened.
    uint64_t Written() const { return written_ + buffer_.size(); }

private:
    static constexpr size_t Limit = 1 << 20;
    const PartSink &sink_;
    std::string buffer_;
    uint64_t written_ = 0;
};

// Adds whole units until the part, with its tail, reaches the target. The head is already counted,
// so the final size is the target or at most one unit more. A target no larger than head plus tail
// gives an empty body.
void WritePlainBody(Writer &writer, Random &random, uint64_t target) {
    uint64_t tail = DocumentTail().size();
    for (uint64_t unit = 0; writer.Written() + tail < target; ++unit) {
        AppendUnit(writer.Buffer(), random, unit);
        writer.Ready();
    }
}

// One run with nothing but character references: decimal and hexadecimal,
// one-, two-, three- and four-byte characters in UTF-8.
void WriteReferenceBody(Writer &writer, uint64_t count) {
    static const char *const References[] = {"&#65;", "&#x263A;", "&#228;", "&#x1F600;", "&#x4E2D;", "&#38;"};
    // Taken once and used through all the flushes below.
    std::string &out = writer.Buffer();
    out += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>";
    for (uint64_t i = 0; i < count; ++i) {
        // Cycles through the six forms: a count of 8 writes all six and then the first two again.
        // A count of 0 leaves the text element empty.
        out += References[i % 6];
        // May flush in the middle of the run, but between two references, so a piece never ends
        // inside one of them.
        writer.Ready();
    }
    out += "</w:t></w:r></w:p>";
}

// Unknown elements nested `depth` deep, between two ordinary paragraphs.
void WriteDeepBody(Writer &writer, Random &random, uint64_t depth) {
    AppendBodyParagraph(writer.Buffer(), random, true);
    // The start tags are flushed as they come, so the depth is limited by the count and not by
    // memory here.
    for (uint64_t i = 0; i < depth; ++i) {
        writer.Buffer() += "<u:x>";
        writer.Ready();
    }
    // This paragraph sits inside the innermost unknown element, so a reader meets known content at
    // full depth. With depth 0 the body is just three ordinary paragraphs.
    AppendBodyParagraph(writer.Buffer(), random, false);
    // Writes as many end tags as there were start tags; the loops must use the same count to keep
    // the XML well formed.
    for (uint64_t i = 0; i < depth; ++i) {
        writer.Buffer() += "</u:x>";
        writer.Ready();
    }
    AppendBodyParagraph(writer.Buffer(), random, false);
}

// PNG stores its integers with the highest byte first, whatever the machine's order: 64 becomes 00
// 00 00 40.
void PutBigEndian(std::string &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why those two are joined first. The type must have four
// characters.
void PutChunk(std::string &png, const char *type, const std::string &data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

// Adds one deflated entry to an open zip. The length is passed on as an unsigned int, so data has
// to fit in one.
bool AddEntry(zipFile zip, const char *name, const char *data, size_t length, bool zip64) {
    zip_fileinfo info{};
    // A fixed time stamp keeps these entries the same from one run to the next. tm_mon counts from
    // 0, so 0 is January.
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 15;
    info.tmz_date.tm_hour = 9;
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                              zip64) != ZIP_OK)
        return false;
    bool ok = length == 0 || zipWriteInFileInZip(zip, data, static_cast<unsigned>(length)) == ZIP_OK;
    // The close comes first in the condition so that it also runs after a failed write; the entry
    // must be closed before another can be opened.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// For parts built whole in memory. The size comes from the string, so zero bytes inside the image
// do not cut it short.
bool AddEntry(zipFile zip, const char *name, const std::string &data) {
    return AddEntry(zip, name, data.data(), data.size(), false);
}

}  // namespace

// The three main XML parts are typed by name; the relationship parts and the image fall under the
// defaults for their extensions. A new XML part of a special kind needs its own Override.
std::string ContentTypesPart() {
    return std::string(XmlDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
           "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/></Types>";
}

// The entry point of the package: it leads a reader to the main part. Its target is relative to
// the package root.
std::string PackageRelationshipsPart() {
    return std::string(XmlDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + RelationshipsBase + "officeDocument\" Target=\"word/document.xml\"/>"
           "</Relationships>";
}

// Targets here are relative to the word folder, so "media/image1.png" is the entry
// word/media/image1.png. The ids are those the body markup uses.
std::string DocumentRelationshipsPart() {
    std::string base = RelationshipsBase;
    std::string rels = std::string(XmlDeclaration) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + base + "styles\" Target=\"styles.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"" + base + "numbering\" Target=\"numbering.xml\"/>"
                       "<Relationship Id=\"rIdImg1\" Type=\"" + base + "image\" Target=\"media/image1.png\"/>";
    // One id for each value AppendBodyParagraph can draw. The external mode marks the target as an
    // address and not as a part of the package.
    for (int i = 1; i <= 3; ++i)
        rels += "<Relationship Id=\"rIdLink" + Number(i) + "\" Type=\"" + base +
                "hyperlink\" Target=\"https://www.example.com/reports/" + Number(i) +
                "\" TargetMode=\"External\"/>";
    return rels + "</Relationships>";
}

// Defines the styles that the body names by id: Normal, Heading1, ListParagraph, TableText,
// Hyperlink and TableGrid. Renaming one means changing the Append functions as well.
std::string StylesPart() {
    return std::string(XmlDeclaration) +
           "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>"
           "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
           "<w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
           "<w:qFormat/></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
           "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/>"
           "<w:spacing w:before=\"240\" w:after=\"0\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
           "<w:rPr><w:b/><w:color w:val=\"2F5496\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>"
           "<w:sz w:val=\"32\"/></w:rPr></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>"
           "<w:basedOn w:val=\"Normal\"/><w:pPr><w:ind w:left=\"720\"/><w:contextualSpacing/></w:pPr></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"TableText\"><w:name w:val=\"Table Text\"/>"
           "<w:basedOn w:val=\"Normal\"/><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr></w:style>"
           "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
           "<w:rPr><w:color w:val=\"0563C1\" w:themeColor=\"hyperlink\"/><w:u w:val=\"single\"/></w:rPr></w:style>"
           "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/>"
           "<w:tblPr><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
           "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
           "</w:style></w:styles>";
}

// Defines two lists of three levels: number 1 uses the bullets of abstract list 0, number 2 the
// numbered levels of abstract list 1. The abstract lists come before the numbers, as the schema
// orders them.
std::string NumberingPart() {
    // Builds one level. The indent and tab stop are 720 * (ilvl + 1), so level 2 is at 2160. In
    // the text a mark such as %2 stands for the current number of the second level.
    auto level = [](int ilvl, const char *format, const char *text) {
        return "<w:lvl w:ilvl=\"" + Number(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + format +
               "\"/><w:lvlText w:val=\"" + text + "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:tabs>"
               "<w:tab w:val=\"num\" w:pos=\"" + Number(720 * (ilvl + 1)) + "\"/></w:tabs><w:ind w:left=\"" +
               Number(720 * (ilvl + 1)) + "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    };
    return std::string(XmlDeclaration) +
           "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"hybridMultilevel\"/>" +
           level(0, "bullet", "\xEF\x82\xB7") + level(1, "bullet", "o") + level(2, "bullet", "\xEF\x82\xA7") +
           "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"multilevel\"/>" +
           level(0, "decimal", "%1.") + level(1, "lowerLetter", "%2)") + level(2, "lowerRoman", "%3.") +
           "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
           "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";
}

// Builds a 64 by 48 PNG in memory. Each row is one filter byte and 64 * 3 color bytes, 193 in all,
// so 9264 bytes go into the compressor.
std::string ImagePart() {
    const uint32_t width = 64, height = 48;
    std::string pixels;
    for (uint32_t y = 0; y < height; ++y) {
        pixels += '\0';  // no filter
        for (uint32_t x = 0; x < width; ++x) {
            // The factors keep the gradients within a byte: red reaches 63 * 4 = 252, green 47 * 5
            // = 235, and blue stays between 128 and 191.
            pixels += static_cast<char>(x * 4);
            pixels += static_cast<char>(y * 5);
            pixels += static_cast<char>(128 + ((x ^ y) & 63));
        }
    }
    // Holds the room in the buffer before compress and the bytes used after it, so the IDAT chunk
    // takes just that many.
    uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<Bytef> packed(packedSize);
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef *>(pixels.data()),
             static_cast<uLong>(pixels.size()));
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    // The length is given because the bytes include zeros, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", std::string(reinterpret_cast<const char *>(packed.data()), packedSize));
    PutChunk(png, "IEND", "");
    return png;
}

// Writes head, body and tail through one Writer. The plain kind uses mainPartBytes, the other two
// use count, and the character references ignore the seed. The sink returns nothing, so a caller
// that cares about failed writes has to record them itself.
uint64_t WriteMainPart(const GeneratorOptions &options, const PartSink &sink) {
    Random random(options.seed);
    Writer writer(sink);
    writer.Buffer() += DocumentHead();
    switch (options.kind) {
    case BodyKind::Plain: WritePlainBody(writer, random, options.mainPartBytes); break;
    case BodyKind::CharacterReferences: WriteReferenceBody(writer, options.count); break;
    case BodyKind::DeepNesting: WriteDeepBody(writer, random, options.count); break;
    }
    writer.Buffer() += DocumentTail();
    writer.Flush();
    return writer.Written();
}

// Writes the entries one after another, since a zip being written has one open entry at a time.
// Zero can mean failure because a main part that was written has at least its head and tail.
uint64_t WritePackage(const std::string &path, const GeneratorOptions &options) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return 0;
    bool ok = AddEntry(zip, "[Content_Types].xml", ContentTypesPart()) &&
              AddEntry(zip, "_rels/.rels", PackageRelationshipsPart());
    uint64_t size = 0;
    if (ok) {
        zip_fileinfo info{};
        // The choice has to be made before the size is known. The limit is 65536 bytes below 4
        // GiB, which leaves room for the last unit to pass the target.
        bool zip64 = options.kind == BodyKind::Plain && options.mainPartBytes >= 0xFFFF0000u;
        ok = zipOpenNewFileInZip64(zip, "word/document.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, zip64) == ZIP_OK;
        if (ok) {
            size = WriteMainPart(options, [&](const char *bytes, size_t length) {
                // A failed write is remembered in ok; the generator goes on to the end of the
                // part, as the sink cannot stop it.
                if (zipWriteInFileInZip(zip, bytes, static_cast<unsigned>(length)) != ZIP_OK) ok = false;
            });
            // Closes the entry whether or not the writes succeeded, and keeps an earlier failure
            // in ok.
            ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        }
    }
    ok = ok && AddEntry(zip, "word/_rels/document.xml.rels", DocumentRelationshipsPart()) &&
         AddEntry(zip, "word/styles.xml", StylesPart()) && AddEntry(zip, "word/numbering.xml", NumberingPart()) &&
         AddEntry(zip, "word/media/image1.png", ImagePart());
    // Runs on success and failure alike: it writes the central directory and releases the handle.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    return ok ? size : 0;
}

// Writes the parts side by side under flat names, without the folders of a package. The package
// relationships go to "rels", and the content types are not written.
uint64_t WriteParts(const std::string &folder, const GeneratorOptions &options) {
    auto save = [&](const char *name, const std::string &data) {
        std::FILE *file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file) return false;
        std::fwrite(data.data(), 1, data.size(), file);
        return std::fclose(file) == 0;
    };
    std::FILE *main = std::fopen((folder + "/document.xml").c_str(), "wb");
    if (!main) return 0;
    uint64_t size = WriteMainPart(options, [&](const char *bytes, size_t length) {
        std::fwrite(bytes, 1, length, main);
    });
    // The main part is closed first; the rest are saved in turn until one fails.
    bool ok = std::fclose(main) == 0 && save("styles.xml", StylesPart()) &&
              save("numbering.xml", NumberingPart()) && save("document.xml.rels", DocumentRelationshipsPart()) &&
              save("rels", PackageRelationshipsPart()) && save("image1.png", ImagePart());
    return ok ? size : 0;
}

}  // namespace bench
