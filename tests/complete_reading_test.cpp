// The complete reading against the exact one on the same packages: wrappers
// at every level, deleted content, alternate content, names by namespace,
// strict documents, numbers with units and a main part without
// relationships. Each case gives the blocks as both readings hand them over.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"

namespace {

using fixtures::ConvertPackage;
using fixtures::Docx;
using fixtures::Entry;
using fixtures::Host;

const char *const MarkupNamespaces =
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

std::string Runs(const Run *run) {
    std::string out;
    for (; run; run = run->next) out += std::string(out.empty() ? "" : ",") + (run->text ? run->text : "");
    return out;
}

// A block in a few characters: "p:" and the items of a paragraph (a run's
// text, "h(...)" a hyperlink's runs), "t:" and the rows of a table ("/"
// between rows, "|" between cells, "+" between a cell's paragraphs), "-" for
// any other block.
std::string Describe(const Block *block) {
    if (block->kind == BlockKindParagraph) {
        std::string out = "p:";
        bool first = true;
        for (const ContentItem *item = static_cast<const Paragraph *>(block->content)->firstItem; item;
             item = item->next, first = false) {
            if (!first) out += ",";
            if (item->kind == ContentItemRun)
                out += Runs(static_cast<const Run *>(item->payload));
            else
                out += "h(" + Runs(static_cast<const Hyperlink *>(item->payload)->firstRun) + ")";
        }
        return out;
    }
    if (block->kind == BlockKindTable) {
        std::string out = "t:";
        for (const TableRow *row = static_cast<const Table *>(block->content)->firstRow; row; row = row->next) {
            if (row != static_cast<const Table *>(block->content)->firstRow) out += "/";
            for (const TableCell *cell = row->firstCell; cell; cell = cell->next) {
                if (cell != row->firstCell) out += "|";
                for (const Paragraph *p = cell->firstParagraph; p; p = p->next)
                    out += (p == cell->firstParagraph ? "" : "+") + fixtures::ParagraphText(p);
            }
        }
        return out;
    }
    return "-";
}

struct Reading {
    int32_t result = -1;
    std::string blocks;                  // the blocks described, " ; " between them
    std::vector<uint64_t> sectionBlocks;  // each section's blockOrdinal
};

Reading Read(const std::vector<Entry> &entries, int32_t reading, std::function<void(const DocumentView *)> each = {}) {
    Reading out;
    Host host;
    host.reading = reading;
    host.inspectBlock = [&](const DocumentView *view) {
        out.blocks += (out.blocks.empty() ? "" : " ; ") + Describe(view->block);
        if (each) each(view);
    };
    host.inspectEnd = [&](const DocumentView *view) {
        for (const Section *s = view->documentPart ? view->documentPart->firstSection : nullptr; s; s = s->next)
            out.sectionBlocks.push_back(s->blockOrdinal);
    };
    testing::internal::CaptureStderr();
    out.result = ConvertPackage(entries, host);
    testing::internal::GetCapturedStderr();
    return out;
}

Reading Read(const Docx &docx, int32_t reading, std::function<void(const DocumentView *)> each = {}) {
    return Read(docx.Entries(), reading, each);
}

std::string DocumentWith(const std::string &namespaces, const std::string &bodyInner) {
    return std::string("<w:document ") + fixtures::WordNamespaces + " " + namespaces + "><w:body>" + bodyInner +
           "</w:body></w:document>";
}

std::string R(const std::string &text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }
std::string P(const std::string &inner) { return "<w:p>" + inner + "</w:p>"; }
std::string Cell(const std::string &inner) { return "<w:tc>" + inner + "</w:tc>"; }

struct Case {
    const char *name;
    std::string body;
    const char *complete;
    const char *exact;
};

class Wrappers : public testing::TestWithParam<Case> {};

TEST_P(Wrappers, AreTransparentInTheCompleteReadingAndSkippedInTheExactOne) {
    const Case &c = GetParam();
    Docx docx;
    docx.documentXml = DocumentWith(MarkupNamespaces, c.body);
    Reading complete = Read(docx, Word2ReadingComplete);
    Reading exact = Read(docx, Word2ReadingExact);
    EXPECT_EQ(complete.result, ResultOk);
    EXPECT_EQ(exact.result, ResultOk);
    EXPECT_EQ(complete.blocks, c.complete) << c.body;
    EXPECT_EQ(exact.blocks, c.exact) << c.body;
}

const Case WrapperCases[] = {
    {"InsertionInAParagraph", P(R("a") + "<w:ins w:id=\"1\">" + R("b") + "</w:ins>" + R("c")), "p:a,b,c", "p:a,c"},
    {"EachInlineWrapper",
     P("<w:moveTo>" + R("1") + "</w:moveTo><w:smartTag w:element=\"x\"><w:smartTagPr/>" + R("2") +
       "</w:smartTag><w:customXml><w:customXmlPr/>" + R("3") + "</w:customXml><w:fldSimple w:instr=\"PAGE\">" +
       R("4") + "</w:fldSimple><w:dir w:val=\"rtl\">" + R("5") + "</w:dir><w:bdo w:val=\"rtl\">" + R("6") +
       "</w:bdo>"),
     "p:1,2,3,4,5,6", "p:"},
    {"NestedInEveryCombination",
     P("<w:smartTag><w:customXml><w:sdt><w:sdtPr>" + R("props") + "</w:sdtPr><w:sdtContent>"
       "<w:fldSimple><w:dir><w:bdo><w:ins><w:moveTo>" + R("deep") +
       "</w:moveTo></w:ins></w:bdo></w:dir></w:fldSimple></w:sdtContent><w:sdtEndPr>" + R("end") +
       "</w:sdtEndPr></w:sdt></w:customXml></w:smartTag>" + R("after")),
     "p:deep,after", "p:after"},
    {"DeletedContentIsSkipped",
     P("<w:del><w:r><w:delText>gone</w:delText></w:r>" + R("gone") + "</w:del><w:ins><w:del>" + R("gone") +
       "</w:del></w:ins><w:moveFrom>" + R("moved") + "</w:moveFrom>" + R("kept")),
     "p:kept", "p:kept"},
    {"WrappersInAHyperlinkAndAHyperlinkInAHyperlink",
     P("<w:hyperlink r:id=\"rId9\"><w:ins>" + R("a") + "</w:ins><w:hyperlink>" + R("b") + "<w:smartTag>" + R("c") +
       "</w:smartTag></w:hyperlink><w:del>" + R("x") + "</w:del></w:hyperlink>"),
     "p:h(a,b,c)", "p:h()"},
    {"HyperlinksInsideWrappers",
     P("<w:sdt><w:sdtContent><w:hyperlink>" + R("a") + "</w:hyperlink></w:sdtContent></w:sdt>" +
       "<w:ins><w:hyperlink>" + R("b") + "</w:hyperlink></w:ins>"),
     "p:h(a),h(b)", "p:"},
    {"BodyContentControl",
     "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" + P(R("a")) + "<w:tbl><w:tr>" +
         Cell(P(R("c"))) + "</w:tr></w:tbl><w:bookmarkStart w:id=\"0\"/></w:sdtContent><w:sdtEndPr/></w:sdt>" +
         P(R("b")),
     "p:a ; t:c ; - ; p:b", "- ; p:b"},
    {"BodyCustomXmlAroundANestedControl",
     "<w:customXml w:element=\"e\"><w:customXmlPr/><w:sdt><w:sdtContent><w:sdt><w:sdtContent>" + P(R("a")) +
         "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>" + P(R("b")) + "</w:customXml>",
     "p:a ; p:b", "-"},
    {"RowsInsideWrappers",
     "<w:tbl><w:sdt><w:sdtPr/><w:sdtContent><w:tr>" + Cell(P(R("a"))) + "</w:tr></w:sdtContent></w:sdt>"
         "<w:customXml><w:tr>" + Cell(P(R("b"))) + "</w:tr></w:customXml><w:tr>" + Cell(P(R("c"))) + "</w:tr></w:tbl>",
     "t:a/b/c", "t:c"},
    {"CellsAndCellContentInsideWrappers",
     "<w:tbl><w:tr><w:sdt><w:sdtPr/><w:sdtContent>" + Cell(P(R("a"))) + "</w:sdtContent></w:sdt>" +
         Cell("<w:customXml>" + P(R("b")) + "</w:customXml><w:sdt><w:sdtContent>" +
              P("<w:ins>" + R("c") + "</w:ins>") + "</w:sdtContent></w:sdt>") +
         "</w:tr></w:tbl>",
     "t:a|b+c", "t:"},
    {"AlternateContentTakesTheFirstUnderstoodChoice",
     P("<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>shape</w:t></mc:Choice>"
       "<mc:Choice Requires=\"\"><w:t>empty</w:t></mc:Choice><mc:Choice><w:t>none</w:t></mc:Choice>"
       "<mc:Choice Requires=\"w r\"><w:t>chosen</w:t></mc:Choice><mc:Choice Requires=\"w\"><w:t>second</w:t>"
       "</mc:Choice><mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r>"),
     "p:chosen", "p:"},
    {"AlternateContentFallsBack",
     P("<mc:AlternateContent><mc:Choice Requires=\"wps w\">" + R("shape") + "</mc:Choice><mc:Fallback>" +
       R("fallback") + "</mc:Fallback></mc:AlternateContent>"),
     "p:fallback", "p:"},
    {"AlternateContentOfTheBody",
     "<mc:AlternateContent><mc:Choice Requires=\"w14\">" + P(R("new")) + "</mc:Choice><mc:Fallback>" + P(R("f")) +
         P(R("g")) + "</mc:Fallback></mc:AlternateContent>" + P(R("h")),
     "p:f ; p:g ; p:h", "- ; p:h"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Wrappers, testing::ValuesIn(WrapperCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The pre-pass numbers the blocks as the body pass hands them over, so each
// section's ordinal names the block that carries it in both readings.
TEST(CompleteSections, OrdinalsNameTheBlocksOfTheReading) {
    Docx docx;
    const std::string sectPr = "<w:sectPr><w:pgSz w:w=\"100\" w:h=\"200\"/></w:sectPr>";
    docx.documentXml = DocumentWith(
        MarkupNamespaces, "<w:sdt><w:sdtContent>" + P(R("a")) + P(R("b")) + "</w:sdtContent></w:sdt>" +
                              "<w:customXml>" + P("<w:pPr>" + sectPr + "</w:pPr>" + R("c")) + "</w:customXml>" +
                              "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + P("") + P("") +
                              "</mc:Choice><mc:Fallback>" + P("") + "</mc:Fallback></mc:AlternateContent>" + sectPr);
    Reading complete = Read(docx, Word2ReadingComplete);
    EXPECT_EQ(complete.blocks, "p:a ; p:b ; p:c ; p: ; -");
    EXPECT_EQ(complete.sectionBlocks, (std::vector<uint64_t>{3, 5}));
    Reading exact = Read(docx, Word2ReadingExact);
    EXPECT_EQ(exact.blocks, "- ; - ; - ; -");
    EXPECT_EQ(exact.sectionBlocks, (std::vector<uint64_t>{2, 4}));
}

// Other prefixes and default namespaces read as the canonical ones; an
// unprefixed attribute of a WordprocessingML element is that namespace's.
TEST(CompleteNames, PrefixesAndDefaultNamespacesReadAsTheUsualOnes) {
    const std::string main = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    Docx docx;
    docx.documentXml = "<document xmlns=\"" + main + "\" xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships\"><body><p><pPr><pStyle val=\"Title\"/></pPr><r><t>a</t></r>"
                       "<hyperlink rel:id=\"rId5\"><r><t>b</t></r></hyperlink></p>"
                       "<ns0:p xmlns:ns0=\"" + main + "\"><ns0:r><ns0:t>c</ns0:t></ns0:r></ns0:p>"
                       "<w:p xmlns:w=\"urn:other\"><w:r><w:t>other</w:t></w:r></w:p></body></document>";
    std::vector<std::string> styles, links;
    Reading complete = Read(docx, Word2ReadingComplete, [&](const DocumentView *view) {
        if (view->block->kind != BlockKindParagraph) return;
        const Paragraph *p = static_cast<const Paragraph *>(view->block->content);
        styles.push_back(p->pPr && p->pPr->pStyle ? p->pPr->pStyle : "");
        for (const ContentItem *item = p->firstItem; item; item = item->next)
            if (item->kind == ContentItemHyperlink) {
                const char *id = static_cast<const Hyperlink *>(item->payload)->rId;
                links.push_back(id ? id : "");
            }
    });
    EXPECT_EQ(complete.result, ResultOk);
    EXPECT_EQ(complete.blocks, "p:a,h(b) ; p:c ; -");
    EXPECT_EQ(styles, (std::vector<std::string>{"Title", ""}));
    EXPECT_EQ(links, std::vector<std::string>{"rId5"});
    // The exact reading reads names as written: none of these is "w:document".
    EXPECT_EQ(Read(docx, Word2ReadingExact).blocks, "- ; - ; -");
}

// A package of the strict conformance class, with its own prefixes: the
// exact reading finds no main part, the complete one reads it all.
TEST(CompleteStrict, AStrictPackageReads) {
    const std::string rels = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    const std::string main = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    auto relationships = [](const std::string &inner) {
        return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + inner +
               "</Relationships>";
    };
    std::vector<Entry> entries = {
        {"_rels/.rels", relationships("<Relationship Id=\"rId1\" Type=\"" + rels +
                                      "officeDocument\" Target=\"word/document.xml\"/>")},
        {"word/_rels/document.xml.rels",
         relationships("<Relationship Id=\"rId1\" Type=\"" + rels + "styles\" Target=\"styles.xml\"/>")},
        {"word/document.xml",
         "<w:document xmlns:w=\"" + main + "\" w:conformance=\"strict\"><w:body><w:p><w:pPr><w:pStyle "
         "w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"14pt\"/></w:rPr><w:t>Strict</w:t></w:r></w:p>"
         "<w:sectPr><w:pgSz w:w=\"8.5in\" w:h=\"11in\"/><w:pgMar w:top=\"1in\" w:left=\"2.54cm\"/></w:sectPr>"
         "</w:body></w:document>"},
        {"word/styles.xml", "<s:styles xmlns:s=\"" + main + "\"><s:style s:type=\"paragraph\" s:styleId=\"Heading1\">"
                            "<s:name s:val=\"heading 1\"/><s:rPr><s:sz s:val=\"16pt\"/></s:rPr></s:style></s:styles>"},
    };
    Reading exact = Read(entries, Word2ReadingExact);
    EXPECT_EQ(exact.result, ResultNoMainPart);

    const Style *heading = nullptr;
    const Section *section = nullptr;
    int32_t size = 0;
    std::string type;
    Reading complete = Read(entries, Word2ReadingComplete, [&](const DocumentView *view) {
        heading = view->stylesPart ? view->stylesPart->firstStyle : nullptr;
        section = view->section;
        type = view->documentPart->relationships->firstRelationship->type;  // kept as written
        if (view->block->kind == BlockKindParagraph) {
            const ContentItem *item = static_cast<const Paragraph *>(view->block->content)->firstItem;
            const ::Run *run = item ? static_cast<const ::Run *>(item->payload) : nullptr;
            if (run && run->rPr) size = run->rPr->sz;
        }
        // Read inside the callback: the records are the library's until the service goes.
        if (heading && heading->rPr) {
            EXPECT_EQ(heading->rPr->sz, 32);
        }
        if (section && section->pageSize) {
            EXPECT_EQ(section->pageSize->w, 12240);
            EXPECT_EQ(section->pageSize->h, 15840);
        }
        if (section && section->pageMargins) {
            EXPECT_EQ(section->pageMargins->top, 1440);
            EXPECT_EQ(section->pageMargins->left, 1440);
        }
    });
    EXPECT_EQ(complete.result, ResultOk);
    EXPECT_EQ(complete.blocks, "p:Strict ; -");
    EXPECT_NE(heading, nullptr);
    EXPECT_EQ(size, 28);
    EXPECT_EQ(type, rels + "styles");
}

TEST(CompleteStrict, TheCorpusStrictDocumentReads) {
    const std::string path = std::string(WORD2_CORPUS_DIR) + "/mammoth/strict-format.docx";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) GTEST_SKIP() << "no " << path;
    auto convert = [&](int32_t reading, std::string *text) {
        Host host;
        host.reading = reading;
        host.inspectBlock = [&](const DocumentView *view) {
            if (view->block->kind == BlockKindParagraph)
                *text += fixtures::ParagraphText(static_cast<const Paragraph *>(view->block->content));
        };
        fixtures::TempDir dir;
        testing::internal::CaptureStderr();
        fixtures::Conversion conversion({path}, dir / "out", host);
        testing::internal::GetCapturedStderr();
        return conversion.result();
    };
    std::string exactText, completeText;
    EXPECT_EQ(convert(Word2ReadingExact, &exactText), ResultNoMainPart);
    EXPECT_EQ(convert(Word2ReadingComplete, &completeText), ResultOk);
    EXPECT_FALSE(completeText.empty());
}

// Numbers with units convert in the complete reading and are cut at the
// first letter in the exact one.
TEST(CompleteUnits, MeasuresWithUnitsConvert) {
    Docx docx;
    docx.body = P("<w:pPr><w:spacing w:line=\"0.5in\"/><w:ind w:left=\"1cm\"/></w:pPr><w:r><w:rPr>"
                  "<w:sz w:val=\"10.5pt\"/></w:rPr><w:t>a</w:t></w:r>") +
                "<w:tbl><w:tblGrid><w:gridCol w:w=\"3mm\"/><w:gridCol w:w=\"1pc\"/></w:tblGrid></w:tbl>";
    struct Seen {
        int32_t line = 0, left = 0, size = 0;
        std::vector<int32_t> columns;
    };
    auto read = [&](int32_t reading) {
        Seen seen;
        Read(docx, reading, [&](const DocumentView *view) {
            if (view->block->kind == BlockKindParagraph) {
                const Paragraph *p = static_cast<const Paragraph *>(view->block->content);
                seen.line = p->pPr->spacing->line;
                seen.left = p->pPr->ind->left;
                seen.size = static_cast<const ::Run *>(p->firstItem->payload)->rPr->sz;
            } else {
                for (const GridColumn *c = static_cast<const Table *>(view->block->content)->tblGrid->firstCol; c;
                     c = c->next)
                    seen.columns.push_back(c->w);
            }
        });
        return seen;
    };
    Seen complete = read(Word2ReadingComplete);
    EXPECT_EQ(complete.line, 720);
    EXPECT_EQ(complete.left, 567);  // 566.93 twips
    EXPECT_EQ(complete.size, 21);
    EXPECT_EQ(complete.columns, (std::vector<int32_t>{170, 240}));
    Seen exact = read(Word2ReadingExact);
    EXPECT_EQ(exact.line, 0);
    EXPECT_EQ(exact.left, 1);
    EXPECT_EQ(exact.size, 10);
    EXPECT_EQ(exact.columns, (std::vector<int32_t>{3, 1}));
}

// Documents that only the complete reading reads: a main part without a
// relationships part, and relationships written with a prefix.
TEST(CompletePackages, NoRelationshipsPartAndPrefixedRelationships) {
    Docx docx;
    docx.body = P(R("text"));
    std::vector<Entry> withoutRels;
    for (const Entry &e : docx.Entries())
        if (e.name != "word/_rels/document.xml.rels") withoutRels.push_back(e);
    const DocumentRelationships *seen = nullptr;
    Reading complete = Read(withoutRels, Word2ReadingComplete, [&](const DocumentView *view) {
        seen = view->documentPart->relationships;
        EXPECT_EQ(seen->firstRelationship, nullptr);
        EXPECT_EQ(view->stylesPart, nullptr);
    });
    EXPECT_EQ(complete.result, ResultOk);
    EXPECT_EQ(complete.blocks, "p:text");
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(Read(withoutRels, Word2ReadingExact).result, ResultPartMissing);

    std::vector<Entry> prefixed = docx.Entries();
    for (Entry &e : prefixed)
        if (e.name == "_rels/.rels")
            e.data = "<pr:Relationships xmlns:pr=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<pr:Relationship Id=\"rId1\" Type=\"" ZD_WORD2_REL_OFFICE_DOCUMENT
                     "\" Target=\"word/document.xml\"/></pr:Relationships>";
    EXPECT_EQ(Read(prefixed, Word2ReadingComplete).blocks, "p:text");
    EXPECT_EQ(Read(prefixed, Word2ReadingExact).result, ResultNoMainPart);
}

}  // namespace
