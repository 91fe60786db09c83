// word2_fuzz_seeds: writes the seed corpora of the fuzz targets.
//
//   word2_fuzz_seeds DIR [FILE.docx...]
//
// DIR receives one folder per target (package, document, styles, numbering,
// relationships, notes) holding generated packages and parts, small
// hand-written fixtures of the shapes the library reads, and, for every .docx
// given, the file itself and its parts. A target reads each input in the
// reading the parity of its size names, so every seed is written twice, the
// second time one byte longer (a line feed after the XML's root element or
// after the archive's end record, which both readers pass over).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "generated_package.h"

namespace {

std::string root;

void SaveFile(const std::string &path, const std::string &data) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
}

// The seed as NAME and, one byte longer, as NAME with ".1" before its extension.
void Save(const std::string &target, const std::string &name, const std::string &data) {
    const std::string folder = root + "/" + target + "/";
    SaveFile(folder + name, data);
    const size_t dot = name.rfind('.');
    const std::string other = dot == std::string::npos ? name + ".1" : name.substr(0, dot) + ".1" + name.substr(dot);
    SaveFile(folder + other, data + "\n");
}

const char *const Namespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"";

std::string Document(const std::string &body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + Namespaces + "><w:body>" + body +
           "</w:body></w:document>";
}

// Small main parts, one shape each.
const std::vector<std::pair<const char *, std::string>> &DocumentFixtures() {
    static const std::vector<std::pair<const char *, std::string>> fixtures = {
        {"empty-body", Document("")},
        {"runs", Document("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"1\"/><w:numId "
                          "w:val=\"2\"/></w:numPr><w:ind w:start=\"720\"/><w:spacing w:line=\"240\" "
                          "w:lineRule=\"exact\"/><w:outlineLvl w:val=\"2\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"24\"/>"
                          "<w:szCs w:val=\"20\"/><w:color w:themeColor=\"accent1\"/></w:rPr><w:tab/><w:br/>"
                          "<w:t xml:space=\"preserve\"> a &amp; b </w:t><w:t>c</w:t></w:r></w:p>")},
        {"hyperlink", Document("<w:p><w:hyperlink r:id=\"rIdLink1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/>"
                               "</w:rPr><w:tab/><w:t>link</w:t></w:r></w:hyperlink><w:hyperlink w:anchor=\"x\">"
                               "<w:r><w:t>anchor</w:t></w:r></w:hyperlink></w:p>")},
        {"table", Document("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\"/><w:tblCellMar/>"
                           "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"-5\"/></w:tblGrid><w:tr>"
                           "<w:tc><w:tcPr><w:tcW w:w=\"1\"/><w:shd w:fill=\"FF0000\"/></w:tcPr><w:p><w:pPr>"
                           "<w:pStyle w:val=\"TableText\"/></w:pPr><w:r><w:rPr/><w:br/><w:t>cell</w:t></w:r></w:p>"
                           "</w:tc></w:tr></w:tbl>")},
        {"drawings", Document("<w:p><w:r><w:drawing><wp:inline distT=\"1\" distB=\"2\" distL=\"3\" distR=\"4\">"
                              "<wp:extent cx=\"1.5e6\" cy=\"200\"/><wp:docPr id=\"1\" name=\"n\"/><a:graphic>"
                              "<a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\" descr=\"d\"/>"
                              "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg1\"/></pic:blipFill></pic:pic>"
                              "</a:graphicData></a:graphic></wp:inline></w:drawing><w:drawing><wp:anchor>"
                              "<wp:extent cx=\"5\" cy=\"6\"/><wp:docPr id=\"2\"/><a:graphic><a:graphicData>"
                              "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg1\"/></pic:blipFill></pic:pic>"
                              "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>")},
        {"sections", Document("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"/><w:pgMar "
                              "w:top=\"1\" w:bottom=\"2\" w:left=\"3\" w:right=\"4\" w:header=\"5\" w:footer=\"6\"/>"
                              "</w:sectPr></w:pPr></w:p><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
                              "<w:bookmarkStart w:id=\"0\"/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                              "</w:sectPr>")},
        {"entities", "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY e \"&#x263A;\">]><w:document " +
                         std::string(Namespaces) + "><w:body><w:p><w:r><w:t>&e;&#65;&lt;</w:t></w:r></w:p>"
                         "</w:body></w:document>"},
        // The shapes the complete reading adds.
        {"note-references", Document(fuzz::NoteReferences())},
        {"bookmarks-and-anchors",
         Document("<w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:p><w:bookmarkStart w:id=\"1\" w:name=\"_Toc1\"/>"
                  "<w:r><w:t>Heading</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p><w:p><w:hyperlink "
                  "w:anchor=\"_Toc1\" w:history=\"1\"><w:r><w:t>back</w:t></w:r></w:hyperlink><w:hyperlink "
                  "r:id=\"rIdLink1\" w:anchor=\"part\"><w:r><w:t>fragment</w:t></w:r></w:hyperlink>"
                  "<w:bookmarkStart w:id=\"2\"/></w:p><w:bookmarkEnd w:id=\"0\"/>")},
        {"run-content",
         Document("<w:p><w:r><w:rPr><w:i/><w:dstrike/><w:u w:val=\"double\"/><w:vertAlign w:val=\"subscript\"/>"
                  "</w:rPr><w:t>a</w:t><w:cr/><w:t>b</w:t><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/>"
                  "<w:noBreakHyphen/><w:softHyphen/><w:br w:type=\"page\"/><w:tab/><w:t>c</w:t>"
                  "<w:sym w:char=\"D800\"/><w:sym w:char=\"zz\"/><w:sym/></w:r><w:r><w:rPr><w:b w:val=\"0\"/>"
                  "<w:i w:val=\"false\"/><w:strike w:val=\"off\"/><w:u w:val=\"none\"/>"
                  "<w:vertAlign w:val=\"superscript\"/></w:rPr><w:t>d</w:t><w:br w:type=\"column\"/></w:r>"
                  "<w:hyperlink r:id=\"rIdLink1\"><w:r><w:t>e</w:t><w:cr/><w:t>f</w:t></w:r></w:hyperlink></w:p>")},
        {"merged-cells",
         Document("<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/>"
                  "</w:tblGrid><w:tr><w:trPr><w:tblHeader/><w:gridAfter w:val=\"1\"/></w:trPr><w:tc><w:tcPr>"
                  "<w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/></w:tcPr><w:p><w:r><w:t>head</w:t></w:r>"
                  "</w:p></w:tc></w:tr><w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:tblHeader w:val=\"0\"/></w:trPr>"
                  "<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:gridSpan w:val=\"99999999999\"/>"
                  "<w:vMerge w:val=\"continue\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>")},
        {"nested-tables",
         Document("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>outer</w:t></w:r></w:p><w:tbl><w:tblGrid>"
                  "<w:gridCol w:w=\"500\"/></w:tblGrid><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>innermost"
                  "</w:t><w:br/><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl><w:p>"
                  "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>after"
                  "</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:tc></w:tr></w:tbl>")},
        {"alternate-content",
         Document("<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor>"
                  "<wp:extent cx=\"1\" cy=\"1\"/></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict/>"
                  "<w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p><mc:AlternateContent>"
                  "<mc:Choice Requires=\"w14\"><w:p><w:r><w:t>choice</w:t></w:r></w:p></mc:Choice><mc:Fallback><w:p>"
                  "<w:r><w:t>fallback</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent><mc:AlternateContent>"
                  "<mc:Choice Requires=\"undeclared\"/><mc:Fallback><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
                  "</mc:Fallback></mc:AlternateContent>")},
        {"content-controls",
         Document("<w:sdt><w:sdtPr><w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent><w:p><w:sdt><w:sdtPr/>"
                  "<w:sdtContent><w:r><w:t>in control</w:t></w:r></w:sdtContent></w:sdt><w:ins w:id=\"1\" "
                  "w:author=\"a\"><w:r><w:t>inserted</w:t></w:r></w:ins><w:del w:id=\"2\" w:author=\"a\"><w:r>"
                  "<w:delText>gone</w:delText></w:r></w:del><w:smartTag w:uri=\"u\" w:element=\"e\"><w:r><w:t>tag"
                  "</w:t></w:r></w:smartTag><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>"
                  "<w:customXml w:element=\"x\"><w:hyperlink r:id=\"rIdLink1\"><w:hyperlink w:anchor=\"a\"><w:r>"
                  "<w:t>nested</w:t></w:r></w:hyperlink></w:hyperlink></w:customXml></w:p><w:tbl><w:tr><w:sdt>"
                  "<w:sdtContent><w:tc><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt></w:tc></w:sdtContent>"
                  "</w:sdt></w:tr></w:tbl></w:sdtContent></w:sdt>")},
        {"default-namespace",
         "<?xml version=\"1.0\"?><document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:o=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><body><p><pPr>"
         "<pStyle val=\"Heading1\"/></pPr><r><rPr><i/></rPr><t>default</t></r><hyperlink o:id=\"rIdLink1\"><r>"
         "<t>link</t></r></hyperlink></p><x:p xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
         "main\"><x:r><x:t>another prefix</x:t></x:r></x:p></body></document>"},
        {"units", Document("<w:p><w:pPr><w:ind w:left=\"0.5in\"/><w:spacing w:line=\"12pt\"/></w:pPr><w:r><w:rPr>"
                           "<w:sz w:val=\"11pt\"/></w:rPr><w:t>units</w:t></w:r></w:p><w:sectPr><w:pgSz "
                           "w:w=\"8.5in\" w:h=\"27.94cm\"/><w:pgMar w:top=\"1in\" w:bottom=\"25mm\" w:left=\"6pc\" "
                           "w:right=\"72pt\" w:header=\"0.5in\" w:footer=\"1pi\"/></w:sectPr>")},
    };
    return fixtures;
}

std::string PartRoot(const char *name, const std::string &inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:") + name + " " + Namespaces + ">" + inner +
           "</w:" + name + ">";
}

// The generated part with `inner` added before its last end tag `before`.
std::string Inserted(std::string part, const char *before, const std::string &inner) {
    const size_t at = part.rfind(before);
    if (at != std::string::npos) part.insert(at, inner);
    return part;
}

// Style definitions of the emphasis and units the complete reading reads.
std::string StylesEmphasis() {
    return PartRoot("styles",
                    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"11pt\"/></w:rPr></w:rPrDefault><w:pPrDefault>"
                    "<w:pPr><w:spacing w:before=\"6pt\" w:after=\"0.1in\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                    "<w:style w:type=\"character\" w:styleId=\"Emph\"><w:name w:val=\"Emphasis\"/><w:rPr>"
                    "<w:b w:val=\"0\"/><w:i/><w:strike/><w:dstrike w:val=\"0\"/><w:u w:val=\"single\"/>"
                    "<w:vertAlign w:val=\"superscript\"/><w:rStyle w:val=\"Other\"/></w:rPr></w:style>"
                    "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/>"
                    "<w:basedOn w:val=\"Normal\"/><w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr>"
                    "<w:outlineLvl w:val=\"1\"/></w:pPr></w:style>");
}

// The generated numbering with level overrides on the instances the main part uses.
std::string NumberingOverrides() {
    std::string numbering = Inserted(bench::NumberingPart(), "</w:num>",
                                     "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"0\"/></w:lvlOverride>"
                                     "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"5\"/><w:lvl w:ilvl=\"1\">"
                                     "<w:start w:val=\"5\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%2.\"/>"
                                     "<w:lvlJc w:val=\"right\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"1440\"/>"
                                     "</w:tabs><w:ind w:left=\"1in\" w:hanging=\"360\"/></w:pPr></w:lvl>"
                                     "</w:lvlOverride><w:lvlOverride w:ilvl=\"2\"/>");
    return Inserted(numbering, "</w:numbering>",
                    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl "
                    "w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:lvlOverride></w:num>");
}

// Overrides where no instance holds them.
std::string NumberingOverridesOutOfPlace() {
    return PartRoot("numbering",
                    "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/></w:lvlOverride><w:abstractNum "
                    "w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl><w:lvlOverride><w:lvl>"
                    "<w:start w:val=\"9\"/></w:lvl></w:lvlOverride></w:abstractNum><w:num w:numId=\"1\">"
                    "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"1\"><w:lvlOverride w:ilvl=\"2\">"
                    "<w:startOverride w:val=\"4\"/></w:lvlOverride><w:pPr><w:ind w:left=\"5\"/></w:pPr><w:lvl><w:lvl>"
                    "<w:numFmt w:val=\"bullet\"/></w:lvl></w:lvl></w:lvlOverride></w:num><w:wrap><w:num w:numId=\"2\">"
                    "<w:lvlOverride><w:startOverride w:val=\"1\"/></w:lvlOverride></w:num></w:wrap>");
}

// A note holding the body's shapes: content controls, alternate content,
// nested tables, a reference to another note and a picture.
std::string NotesWithBodyShapes() {
    return PartRoot("footnotes",
                    "<w:footnote w:id=\"1\"><w:sdt><w:sdtContent><w:p><w:r><w:t>in a control</w:t></w:r></w:p>"
                    "</w:sdtContent></w:sdt><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p><w:r><w:t>choice"
                    "</w:t></w:r></w:p></mc:Choice><mc:Fallback><w:p/></mc:Fallback></mc:AlternateContent><w:tbl><w:tr>"
                    "<w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>"
                    "</w:tc></w:tr></w:tbl><w:p><w:r><w:footnoteReference w:id=\"1\"/><w:endnoteReference w:id=\"2\"/>"
                    "<w:drawing><wp:inline><wp:extent cx=\"5\" cy=\"6\"/><wp:docPr id=\"3\"/><a:graphic><a:graphicData>"
                    "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg1\"/></pic:blipFill></pic:pic></a:graphicData>"
                    "</a:graphic></wp:inline></w:drawing></w:r></w:p></w:footnote><w:footnote w:id=\"1\"/>"
                    "<w:footnote><w:p/></w:footnote><w:p><w:r><w:t>outside a note</w:t></w:r></w:p>");
}

std::string ReadFile(const std::string &path) {
    std::string bytes;
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) return bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
}

// The generated package, with its notes parts, around that main part.
void SavePackage(const std::string &name, const std::string &main, bool stored) {
    const std::string path = root + "/package/" + name;
    if (!fuzz::WritePackage(path, fuzz::GeneratedPackageWithNotes(main), stored)) return;
    Save("package", name, ReadFile(path));
}

std::string ReadEntry(unzFile package, const char *name, bool *found) {
    std::string data;
    *found = unzLocateFile(package, name, 2) == UNZ_OK && unzOpenCurrentFile(package) == UNZ_OK;
    if (!*found) return data;
    char buffer[65536];
    for (int n; (n = unzReadCurrentFile(package, buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    unzCloseCurrentFile(package);
    return data;
}

void AddDocx(const std::string &path, int index) {
    std::string bytes = ReadFile(path);
    if (bytes.empty()) return;
    std::string stem = "given-" + std::to_string(index);
    Save("package", stem + ".docx", bytes);
    unzFile package = unzOpen64(path.c_str());
    if (!package) return;
    struct Given {
        const char *target, *entry, *suffix;
    };
    const Given parts[] = {
        {"document", "word/document.xml", ".xml"},
        {"styles", "word/styles.xml", ".xml"},
        {"numbering", "word/numbering.xml", ".xml"},
        {"relationships", "word/_rels/document.xml.rels", ".xml"},
        {"notes", "word/footnotes.xml", "-footnotes.xml"},
        {"notes", "word/endnotes.xml", "-endnotes.xml"},
    };
    for (const Given &part : parts) {
        bool found = false;
        std::string data = ReadEntry(package, part.entry, &found);
        if (found) Save(part.target, stem + part.suffix, data);
    }
    unzClose(package);
}

// One package of every shape the complete reading adds: the bodies of those
// fixtures in one main part, with the notes, emphasis styles and overrides.
void SaveCompletePackage() {
    std::string body;
    bool added = false;
    for (const auto &f : DocumentFixtures()) {
        if (std::string(f.first) == "note-references") added = true;  // the first of those shapes
        const size_t open = f.second.find("<w:body>"), close = f.second.rfind("</w:body>");
        if (added && open != std::string::npos && close != std::string::npos)
            body += f.second.substr(open + 8, close - open - 8);
    }
    std::vector<fuzz::Part> parts = fuzz::GeneratedPackageWithNotes(Document(body));
    for (fuzz::Part &part : parts) {
        if (part.name == "word/styles.xml") part.data = StylesEmphasis();
        if (part.name == "word/numbering.xml") part.data = NumberingOverrides();
    }
    const std::string path = root + "/package/complete-shapes.docx";
    if (fuzz::WritePackage(path, parts, false)) Save("package", "complete-shapes.docx", ReadFile(path));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: word2_fuzz_seeds DIR [FILE.docx...]\n");
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);
    for (const char *target : {"package", "document", "styles", "numbering", "relationships", "notes"})
        mkdir((root + "/" + target).c_str(), 0755);

    bench::GeneratorOptions plain;
    plain.mainPartBytes = 4000;
    bench::GeneratorOptions references;
    references.kind = bench::BodyKind::CharacterReferences;
    references.count = 64;
    bench::GeneratorOptions nesting;
    nesting.kind = bench::BodyKind::DeepNesting;
    nesting.count = 40;
    const std::pair<const char *, bench::GeneratorOptions> generated[] = {
        {"generated-plain", plain}, {"generated-references", references}, {"generated-nesting", nesting}};

    for (const auto &g : generated) {
        std::string main = fuzz::GeneratedMainPart(g.second);
        Save("document", std::string(g.first) + ".xml", main);
        SavePackage(std::string(g.first) + ".docx", main, false);
    }
    for (const auto &f : DocumentFixtures()) {
        Save("document", std::string(f.first) + ".xml", f.second);
        SavePackage(std::string(f.first) + ".docx", f.second, true);
    }
    SaveCompletePackage();
    Save("styles", "generated.xml", bench::StylesPart());
    Save("styles", "emphasis.xml", StylesEmphasis());
    Save("numbering", "generated.xml", bench::NumberingPart());
    Save("numbering", "overrides.xml", NumberingOverrides());
    Save("numbering", "overrides-out-of-place.xml", NumberingOverridesOutOfPlace());
    for (const fuzz::Part &part : fuzz::GeneratedPackageWithNotes(""))
        if (part.name == "word/_rels/document.xml.rels") Save("relationships", "generated.xml", part.data);
    Save("relationships", "without-notes.xml", bench::DocumentRelationshipsPart());
    Save("notes", "footnotes.xml", fuzz::NotesPart("footnotes", "footnote"));
    Save("notes", "endnotes.xml", fuzz::NotesPart("endnotes", "endnote"));
    Save("notes", "body-shapes.xml", NotesWithBodyShapes());
    for (int i = 2; i < argc; ++i) AddDocx(argv[i], i - 1);
    return 0;
}
