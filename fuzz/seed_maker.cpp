// word2_fuzz_seeds: writes the seed corpora of the fuzz targets.
//
//   word2_fuzz_seeds DIR [FILE.docx...]
//
// DIR receives one folder per target (package, document, styles, numbering,
// relationships) holding generated packages and parts, small hand-written
// fixtures of the shapes the library reads, and, for every .docx given, the
// file itself and its parts.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "generated_package.h"

namespace {

std::string root;

void Save(const std::string &target, const std::string &name, const std::string &data) {
    std::FILE *file = std::fopen((root + "/" + target + "/" + name).c_str(), "wb");
    if (!file) return;
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
}

const char *const Namespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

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
    };
    return fixtures;
}

// The generated package around that main part.
void SavePackage(const std::string &name, const std::string &main, bool stored) {
    fuzz::WritePackage(root + "/package/" + name, fuzz::GeneratedPackage(main), stored);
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
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) return;
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
    std::string stem = "given-" + std::to_string(index);
    Save("package", stem + ".docx", bytes);
    unzFile package = unzOpen64(path.c_str());
    if (!package) return;
    const std::pair<const char *, const char *> parts[] = {
        {"document", "word/document.xml"},
        {"styles", "word/styles.xml"},
        {"numbering", "word/numbering.xml"},
        {"relationships", "word/_rels/document.xml.rels"},
    };
    for (const auto &part : parts) {
        bool found = false;
        std::string data = ReadEntry(package, part.second, &found);
        if (found) Save(part.first, stem + ".xml", data);
    }
    unzClose(package);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: word2_fuzz_seeds DIR [FILE.docx...]\n");
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);
    for (const char *target : {"package", "document", "styles", "numbering", "relationships"})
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
    Save("styles", "generated.xml", bench::StylesPart());
    Save("numbering", "generated.xml", bench::NumberingPart());
    Save("relationships", "generated.xml", bench::DocumentRelationshipsPart());
    for (int i = 2; i < argc; ++i) AddDocx(argv[i], i - 1);
    return 0;
}
