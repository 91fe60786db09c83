// Section property sets: the records the pre-pass collects, the section each
// block of the body pass is given, the default page, and stops in the pre-pass.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"
#include "record_checks.h"

namespace {

using fixtures::Conversion;
using fixtures::Docx;
using fixtures::Host;
using fixtures::Quoted;
using fixtures::TempDir;

constexpr size_t Chunk = 5u * 1024u * 1024u;

// "2 size(12240,15840,null) mar(t,r,b,l,h,f)" with the margins in attribute order.
std::string DescribeSection(const Section *s) {
    std::string d = std::to_string(s->blockOrdinal);
    if (const PageSize *p = s->pageSize)
        d += " size(" + std::to_string(p->w) + "," + std::to_string(p->h) + "," + Quoted(p->code) + ")";
    if (const PageMargins *m = s->pageMargins)
        d += " mar(" + std::to_string(m->top) + "," + std::to_string(m->right) + "," + std::to_string(m->bottom) +
             "," + std::to_string(m->left) + "," + std::to_string(m->header) + "," + std::to_string(m->footer) + ")";
    return d;
}

struct Outcome {
    int32_t result = -1;
    std::vector<std::string> sections;  // the DocumentPart's list, in order
    // Per block "ordinal:X" with X the letter of its section in the list (A
    // first) or D for a section outside it, and "+" when the block opens it.
    std::string assignment;
    std::vector<const Section *> outside;  // sections given that are not in the list
    Host host;
};

// The DocumentPart's sections, at the beginning of the document.
void RecordSections(Outcome &out, const DocumentView *view, std::vector<const Section *> &list) {
    for (const Section *s = view->documentPart->firstSection; s; s = s->next) {
        list.push_back(s);
        out.sections.push_back(DescribeSection(s));
    }
}

void Record(Outcome &out, const DocumentView *view, std::vector<const Section *> &list) {
    std::string letter = "?";
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == view->section) letter = std::string(1, static_cast<char>('A' + i));
    if (letter == "?" && view->section) {
        letter = "D";
        out.outside.push_back(view->section);
    }
    if (!out.assignment.empty()) out.assignment += " ";
    out.assignment += std::to_string(view->block->ordinal) + ":" + letter + (view->newSection ? "+" : "");
}

Outcome ConvertDocument(const Docx &docx) {
    Outcome out;
    std::vector<const Section *> list;
    out.host.inspectBegin = [&](const DocumentView *view) {
        RecordSections(out, view, list);
        EXPECT_EQ(view->documentPart->lastSection, list.empty() ? nullptr : list.back());
    };
    out.host.inspectBlock = [&](const DocumentView *view) { Record(out, view, list); };
    out.result = fixtures::ConvertPackage(docx, out.host);
    out.host.inspectBegin = nullptr;
    out.host.inspectBlock = nullptr;
    return out;
}

Outcome ConvertBody(const std::string &body) {
    Docx docx;
    docx.body = body;
    return ConvertDocument(docx);
}

const char *const Table =
    "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr>"
    "<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";

// ---- which section each block is given ----

struct AssignmentCase {
    const char *name;
    std::string documentXml;  // the whole main part
    std::vector<std::string> sections;
    const char *assignment;
};

std::string Body(const std::string &inner) { return fixtures::Document(inner); }
std::string Root(const std::string &inner) {
    return std::string("<w:document ") + fixtures::WordNamespaces + ">" + inner + "</w:document>";
}

class SectionAssignment : public ::testing::TestWithParam<AssignmentCase> {};

TEST_P(SectionAssignment, BlocksGetTheirSection) {
    const AssignmentCase &c = GetParam();
    Docx docx;
    docx.documentXml = c.documentXml;
    Outcome out = ConvertDocument(docx);
    ASSERT_EQ(out.result, ResultOk);
    EXPECT_EQ(out.sections, c.sections);
    EXPECT_EQ(out.assignment, c.assignment);
}

const AssignmentCase AssignmentCases[] = {
    // A paragraph, a paragraph ending section A, a table, a paragraph and the
    // body-level set B; the paragraphs of the table's cells are not counted.
    {"WorkedExample",
     Body(std::string("<w:p/><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                      "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\""
                      " w:footer=\"992\" w:gutter=\"0\"/></w:sectPr></w:pPr></w:p>") +
          Table +
          "<w:p><w:r><w:t>after</w:t></w:r></w:p>"
          "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>"),
     {"2 size(11906,16838,null) mar(1440,1800,1440,1800,851,992)", "5 size(16838,11906,null)"},
     "1:A+ 2:A 3:B+ 4:B 5:B"},
    {"OnlyTheBodyLevelSet", Body("<w:p/><w:p/><w:p/><w:sectPr/>"), {"4"}, "1:A+ 2:A 3:A 4:A"},
    {"ParagraphLevelInBlockTwo",
     Body("<w:p/><w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p/><w:p/><w:sectPr/>"), {"2", "5"},
     "1:A+ 2:A 3:B+ 4:B 5:B"},
    {"ParagraphLevelInTheFirstBlock", Body("<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p/><w:sectPr/>"), {"1", "3"},
     "1:A+ 2:B+ 3:B"},
    // The body-level element's own block opens the last section.
    {"ParagraphLevelRightBeforeTheBodyLevel",
     Body("<w:p/><w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:sectPr/>"), {"2", "3"}, "1:A+ 2:A 3:B+"},
    {"ThreeSections",
     Body("<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p/><w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p/><w:sectPr/>"),
     {"1", "3", "5"}, "1:A+ 2:B+ 3:B 4:C+ 5:C"},
    // A set nested in another (a tracked change of section properties): two
    // records of one ordinal, stepped through one per block.
    {"NestedSet",
     Body("<w:p/><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1\"/><w:sectPrChange w:id=\"0\"><w:sectPr>"
          "<w:pgSz w:w=\"2\"/><w:pgMar w:top=\"3\"/></w:sectPr></w:sectPrChange></w:sectPr></w:pPr></w:p>"
          "<w:p/><w:p/><w:sectPr><w:pgSz w:w=\"4\"/></w:sectPr>"),
     {"2 size(1,0,null)", "2 size(2,0,null) mar(3,0,0,0,0,0)", "5 size(4,0,null)"},
     "1:A+ 2:A 3:B+ 4:C+ 5:C"},
    // After the nested set ends, its page records still go to the list's last section.
    {"PageRecordsAfterANestedSet",
     Body("<w:p><w:pPr><w:sectPr><w:sectPrChange><w:sectPr/></w:sectPrChange><w:pgSz w:w=\"7\"/></w:sectPr>"
          "</w:pPr></w:p><w:sectPr/>"),
     {"1", "1 size(7,0,null)", "2"}, "1:A+ 2:B+"},
    {"InATableCell",
     Body("<w:p/><w:tbl><w:tr><w:tc><w:p/><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"5\"/></w:sectPr></w:pPr></w:p>"
          "</w:tc></w:tr></w:tbl><w:p/><w:sectPr/>"),
     {"2 size(5,0,null)", "4"}, "1:A+ 2:A 3:B+ 4:B"},
    {"InAContentControl",
     Body("<w:p/><w:sdt><w:sdtContent><w:p/><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:sdtContent></w:sdt>"
          "<w:p/><w:sectPr/>"),
     {"2", "4"}, "1:A+ 2:A 3:B+ 4:B"},
    // The children of a root child beside the body count in both passes alike.
    {"BesideABackground",
     Root("<w:background w:color=\"FFFFFF\"><w:fill/></w:background><w:body><w:p><w:pPr><w:sectPr/></w:pPr>"
          "</w:p><w:p/><w:sectPr/></w:body>"),
     {"2", "4"}, "1:A+ 2:A 3:B+ 4:B"},
    {"BlocksAfterTheLastSection", Body("<w:p/><w:sectPr/><w:p/><w:p/>"), {"2"}, "1:A+ 2:A 3:A 4:A"},
    // A set before the body has ordinal 0; the first block takes it without
    // a comparison, the next one moves on.
    {"SetBeforeTheBody",
     Root("<w:sectPr><w:pgSz w:w=\"9\"/></w:sectPr><w:body><w:p/><w:p/><w:sectPr/></w:body>"),
     {"0 size(9,0,null)", "4"}, "1:A+ 2:B+ 3:B 4:B"},
    {"PageRecordsBeforeAnySetAreIgnored",
     Body("<w:p><w:pgSz w:w=\"5\"/><w:pgMar w:top=\"5\"/></w:p><w:sectPr><w:pgMar w:left=\"6\"/></w:sectPr>"),
     {"2 mar(0,0,0,6,0,0)"}, "1:A+ 2:A"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SectionAssignment, ::testing::ValuesIn(AssignmentCases),
                         [](const ::testing::TestParamInfo<AssignmentCase> &info) { return info.param.name; });

// ---- page records ----

struct PageCase {
    const char *name;
    const char *sectPrInner;
    const char *expected;  // DescribeSection of the body-level set (ordinal 1)
};

class PageRecords : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageRecords, AreReadFromTheirAttributes) {
    const PageCase &c = GetParam();
    Outcome out = ConvertBody(std::string("<w:sectPr>") + c.sectPrInner + "</w:sectPr>");
    ASSERT_EQ(out.result, ResultOk);
    ASSERT_EQ(out.sections.size(), 1u);
    EXPECT_EQ(out.sections[0], c.expected);
}

const PageCase PageCases[] = {
    {"NoPageRecords", "<w:cols w:space=\"720\"/><w:docGrid w:linePitch=\"360\"/>", "1"},
    {"FullPageSize", "<w:pgSz w:w=\"12240\" w:h=\"15840\" w:code=\"1\"/>", "1 size(12240,15840,'1')"},
    {"OnlyWidth", "<w:pgSz w:w=\"12240\"/>", "1 size(12240,0,null)"},
    {"EmptyCode", "<w:pgSz w:code=\"\"/>", "1 size(0,0,'')"},
    {"OrientationNotKept", "<w:pgSz w:orient=\"landscape\" w:w=\"16838\" w:h=\"11906\"/>", "1 size(16838,11906,null)"},
    {"LaterPageSizeKept", "<w:pgSz w:w=\"1\" w:h=\"2\" w:code=\"9\"/><w:pgSz w:w=\"3\"/>", "1 size(3,0,null)"},
    {"NegativeTopMargin", "<w:pgMar w:top=\"-1440\" w:bottom=\"1440\"/>", "1 mar(-1440,0,1440,0,0,0)"},
    {"AllMargins",
     "<w:pgMar w:top=\"1\" w:right=\"2\" w:bottom=\"3\" w:left=\"4\" w:header=\"5\" w:footer=\"6\" w:gutter=\"7\"/>",
     "1 mar(1,2,3,4,5,6)"},
    {"LaterMarginsKept", "<w:pgMar w:top=\"1\" w:left=\"2\"/><w:pgMar w:right=\"8\"/>", "1 mar(0,8,0,0,0,0)"},
    {"NumbersAsAtoiReadsThem",
     "<w:pgSz w:w=\" 12240twips\" w:h=\"abc\"/><w:pgMar w:top=\"+720\" w:left=\"99999999999\""
     " w:right=\"-99999999999\" w:bottom=\"1e3\"/>",
     "1 size(12240,0,null) mar(720,-2147483648,1,2147483647,0,0)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PageRecords, ::testing::ValuesIn(PageCases),
                         [](const ::testing::TestParamInfo<PageCase> &info) { return info.param.name; });

// The host reads the record by field order, which is not the attribute order.
TEST(PageRecordLayout, MarginsStandFooterHeaderLeftRightBottomTop) {
    Docx docx;
    docx.body = "<w:p/><w:sectPr><w:pgMar w:top=\"1\" w:right=\"2\" w:bottom=\"3\" w:left=\"4\" w:header=\"5\""
                " w:footer=\"6\"/></w:sectPr>";
    Host host;
    int32_t words[6] = {};
    host.inspectBlock = [&](const DocumentView *view) {
        ASSERT_NE(view->section->pageMargins, nullptr);
        static_assert(sizeof(PageMargins) == sizeof(words), "six 32-bit fields");
        std::memcpy(words, view->section->pageMargins, sizeof(words));
    };
    ASSERT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
    const int32_t expected[6] = {6, 5, 4, 2, 3, 1};  // footer, header, left, right, bottom, top
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], expected[i]) << "field " << i;
}

// The records stay with the document part after the body pass, until the service is freed.
TEST(SectionList, OutlivesTheBodyPass) {
    Docx docx;
    docx.body = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1\" w:code=\"x\"/></w:sectPr></w:pPr></w:p><w:sectPr/>";
    TempDir dir;
    docx.Write(dir / "doc.docx");
    Host host;
    Conversion conversion({dir / "doc.docx"}, dir / "out", host);
    ASSERT_EQ(conversion.result(), ResultOk);
    const DocumentPart *part = host.beginView.documentPart;
    ASSERT_NE(part->firstSection, nullptr);
    EXPECT_EQ(DescribeSection(part->firstSection), "1 size(1,0,'x')");
    ASSERT_NE(part->firstSection->next, nullptr);
    EXPECT_EQ(part->firstSection->next, part->lastSection);
    EXPECT_EQ(part->lastSection->next, nullptr);
    EXPECT_EQ(host.endView.section, part->lastSection);
    EXPECT_EQ(host.endView.newSection, 1);
}

// ---- the default page ----

TEST(DefaultPage, GivenToEveryBlockOfADocumentWithoutSections) {
    Docx docx;
    docx.body = std::string("<w:p/>") + Table + "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:p/>";
    Outcome out;
    std::string described;
    bool linked = true;
    const Section *atEnd = nullptr;
    std::string atEndDescribed;
    std::vector<const Section *> list;
    out.host.inspectBlock = [&](const DocumentView *view) {
        Record(out, view, list);
        if (view->block->ordinal != 1) return;
        const Section *s = view->section;
        described = DescribeSection(s);
        linked = s->next != nullptr || view->documentPart->firstSection != nullptr;
    };
    out.host.inspectEnd = [&](const DocumentView *view) {
        atEnd = view->section;  // still valid in this callback
        if (atEnd) atEndDescribed = DescribeSection(atEnd);
    };
    ASSERT_EQ(fixtures::ConvertPackage(docx, out.host), ResultOk);
    EXPECT_EQ(out.assignment, "1:D+ 2:D 3:D 4:D");
    ASSERT_EQ(out.outside.size(), 4u);
    for (const Section *s : out.outside) EXPECT_EQ(s, out.outside[0]);
    // A4 portrait, margins 880 left and right, 720 top and bottom, no header or footer.
    EXPECT_EQ(described, "0 size(11907,16839,null) mar(720,880,720,880,0,0)");
    EXPECT_FALSE(linked);
    EXPECT_EQ(atEnd, out.outside[0]);
    EXPECT_EQ(atEndDescribed, described);
    EXPECT_EQ(out.host.endView.newSection, 0);
}

TEST(DefaultPage, NotMadeForADocumentWithoutBlocks) {
    Outcome out = ConvertBody("");
    ASSERT_EQ(out.result, ResultOk);
    EXPECT_EQ(out.assignment, "");
    EXPECT_EQ(out.host.endView.section, nullptr);
}

// Each document of a queue gets its own sections; the default page of one
// is not carried over to the next.
TEST(DefaultPage, EachDocumentStartsAfresh) {
    TempDir dir;
    Docx plain, sectioned;
    plain.body = "<w:p/><w:p/>";
    sectioned.body = "<w:p/><w:sectPr><w:pgSz w:w=\"5\"/></w:sectPr>";
    plain.Write(dir / "a.docx");
    sectioned.Write(dir / "b.docx");
    plain.Write(dir / "c.docx");
    Host host;
    std::vector<std::string> seen;
    host.inspectBlock = [&](const DocumentView *view) {
        seen.push_back(std::to_string(view->block->ordinal) + ":" + DescribeSection(view->section) +
                       (view->newSection ? "+" : ""));
    };
    Conversion conversion({dir / "a.docx", dir / "b.docx", dir / "c.docx"}, dir / "out", host);
    ASSERT_EQ(conversion.result(), ResultOk);
    const std::string page = "0 size(11907,16839,null) mar(720,880,720,880,0,0)";
    EXPECT_EQ(seen, (std::vector<std::string>{"1:" + page + "+", "2:" + page, "1:2 size(5,0,null)+",
                                              "2:2 size(5,0,null)", "1:" + page + "+", "2:" + page}));
}

// ---- stops in the pre-pass ----

// A main part of two chunks with a section property set in each.
std::vector<fixtures::Entry> TwoChunkSections() {
    const std::string head = std::string("<?xml version=\"1.0\"?><w:document ") + fixtures::WordNamespaces +
                             "><w:body><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1\" w:code=\"a\"/></w:sectPr></w:pPr>"
                             "</w:p><!--";
    const std::string tail = "--><w:p/><w:sectPr><w:pgSz w:w=\"2\" w:code=\"b\"/><w:pgMar w:top=\"1\"/></w:sectPr>"
                             "</w:body></w:document>";
    Docx docx;
    docx.documentXml = head + std::string(Chunk + 100 - head.size(), 'x') + tail;
    return docx.Entries();
}

TEST(PrePassStops, CancelledAfterTheFirstChunk) {
    for (int32_t stopAt : {1, 2}) {
        SCOPED_TRACE(stopAt);
        Host host;
        host.answerPoll = [&]() { return host.polls == stopAt ? 1 : 0; };
        EXPECT_EQ(fixtures::ConvertPackage(TwoChunkSections(), host), ResultCancelled);
        EXPECT_EQ(host.polls, stopAt);
        // The body pass never ran; the sections made so far go with the part.
        for (const std::string &e : host.events) {
            EXPECT_NE(e, "begin");
            EXPECT_NE(e, "step 0 6");
        }
    }
}

TEST(PrePassStops, BothChunksReadWhenNotCancelled) {
    Outcome out;
    std::vector<const Section *> list;
    out.host.inspectBegin = [&](const DocumentView *view) { RecordSections(out, view, list); };
    out.host.inspectBlock = [&](const DocumentView *view) { Record(out, view, list); };
    ASSERT_EQ(fixtures::ConvertPackage(TwoChunkSections(), out.host), ResultOk);
    EXPECT_EQ(out.host.polls, 4);
    EXPECT_EQ(out.sections, (std::vector<std::string>{"1 size(1,0,'a')", "3 size(2,0,'b') mar(1,0,0,0,0,0)"}));
    EXPECT_EQ(out.assignment, "1:A+ 2:B+ 3:B");
}

}  // namespace
