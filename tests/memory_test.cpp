// Memory budgets and the indexed lookups. Small deflated packages whose parts
// inflate to millions of records are stopped at their part's budget, which the
// bytes charged on this thread show; real documents (a 10,000-row table, the
// corpus) stay far below; a child whose address space is capped comes to its
// end without a crash; and the lookups keep their first-match answers.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"
#include "package/memory_budget.h"

namespace {

using fixtures::ConvertedPackage;
using fixtures::Docx;
using word2::ThreadAllocationTotals;

std::string Repeat(const std::string &unit, size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}

std::string StylesXml(const std::string &inner) {
    return std::string("<?xml version=\"1.0\"?><w:styles ") + fixtures::WordNamespaces + ">" + inner + "</w:styles>";
}

std::string NumberingXml(const std::string &inner) {
    return std::string("<?xml version=\"1.0\"?><w:numbering ") + fixtures::WordNamespaces + ">" + inner +
           "</w:numbering>";
}

// Record bytes charged on this thread while `run` runs.
uint64_t RecordBytesOf(const std::function<void()> &run) {
    uint64_t before = ThreadAllocationTotals().recordBytes;
    run();
    return ThreadAllocationTotals().recordBytes - before;
}

// ---- a part that inflates beyond its budget ----

struct BudgetCase {
    const char *name;
    std::function<Docx()> make;
    int32_t result;        // 2, or 0 when the document goes on
    const char *part;      // the part named in the stop
    size_t budget;         // the budget that stops it
    bool complete = false; // read in complete reading
};

void PrintTo(const BudgetCase &c, std::ostream *os) { *os << c.name; }

class Budgets : public testing::TestWithParam<BudgetCase> {};

// Each package is under a megabyte and inflates to tens of megabytes of XML
// that would make hundreds of megabytes of records: the part is stopped once
// its budget is spent, and the bytes charged for the whole conversion stay
// within that budget and a little more for the other parts.
TEST_P(Budgets, APartBeyondItsBudgetIsStopped) {
    const BudgetCase &c = GetParam();
    Docx docx = c.make();
    std::vector<fixtures::Entry> entries = docx.Entries();
    uint64_t refusals = ThreadAllocationTotals().budgetRefusals;
    std::unique_ptr<ConvertedPackage> converted;
    std::function<void(Word2Service *)> prepare;
    if (c.complete) prepare = fixtures::UseCompleteReading;
    uint64_t bytes = RecordBytesOf([&] { converted.reset(new ConvertedPackage(entries, "doc.docx", prepare)); });
    EXPECT_EQ(converted->result(), c.result);
    EXPECT_NE(converted->errors().find(std::string("parsing aborted at line ")), std::string::npos)
        << converted->errors();
    EXPECT_NE(converted->errors().find(std::string(" ->") + c.part), std::string::npos) << converted->errors();
    EXPECT_GT(ThreadAllocationTotals().budgetRefusals, refusals);
    EXPECT_GE(bytes, c.budget - 4096);
    EXPECT_LE(bytes, c.budget + (1u << 20));
    EXPECT_LE(ThreadAllocationTotals().readerPeak, word2::ReaderBudgetBytes);
}

Docx Body(const std::string &body) {
    Docx docx;
    docx.body = body;
    return docx;
}

const BudgetCase BudgetCases[] = {
    {"runs_in_one_paragraph", [] { return Body("<w:p>" + Repeat("<w:r/>", 3000000) + "</w:p>"); }, 2,
     "word/document.xml", word2::BlockBudgetBytes},
    // Each break of one run is a piece with a copy of the run's properties.
    {"pieces_of_one_run",
     [] {
         return Body("<w:p><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr>" + Repeat("<w:br/>", 1500000) +
                     "</w:r></w:p>");
     },
     2, "word/document.xml", word2::BlockBudgetBytes, true},
    {"cells_in_one_row",
     [] { return Body("<w:tbl><w:tr>" + Repeat("<w:tc/>", 5000000) + "</w:tr></w:tbl>"); }, 2,
     "word/document.xml", word2::BlockBudgetBytes},
    {"sections", [] { return Body(Repeat("<w:sectPr/>", 1500000)); }, 2, "word/document.xml",
     word2::DefinitionsBudgetBytes},
    {"styles",
     [] {
         Docx docx = Body("<w:p/>");
         docx.styles = StylesXml(Repeat("<w:style/>", 400000));
         return docx;
     },
     0, "word/styles.xml", word2::DefinitionsBudgetBytes},
    {"abstract_numberings",
     [] {
         Docx docx = Body("<w:p/>");
         docx.numbering = NumberingXml(Repeat("<w:abstractNum/>", 700000));
         return docx;
     },
     0, "word/numbering.xml", word2::DefinitionsBudgetBytes},
    // Each override of the complete reading is a record with a level record.
    {"level_overrides",
     [] {
         Docx docx = Body("<w:p/>");
         docx.numbering =
             NumberingXml("<w:num w:numId=\"1\">" + Repeat("<w:lvlOverride><w:lvl/></w:lvlOverride>", 500000) +
                          "</w:num>");
         return docx;
     },
     0, "word/numbering.xml", word2::DefinitionsBudgetBytes, true},
    {"relationships",
     [] {
         Docx docx = Body("<w:p/>");
         docx.documentRels = Repeat("<Relationship Id=\"r\" Type=\"t\" Target=\"x\"/>", 400000);
         return docx;
     },
     2, "word/_rels/document.xml.rels", word2::DefinitionsBudgetBytes},
};

INSTANTIATE_TEST_SUITE_P(Parts, Budgets, testing::ValuesIn(BudgetCases),
                         [](const testing::TestParamInfo<BudgetCase> &info) { return std::string(info.param.name); });

// A styles or numbering part stopped for its budget keeps what was read, and
// the document goes on with it.
TEST(BudgetStops, DefinitionsKeepWhatWasRead) {
    Docx docx = Body("<w:p><w:r><w:t>after</w:t></w:r></w:p>");
    docx.styles = StylesXml("<w:style w:styleId=\"First\"><w:name w:val=\"first\"/></w:style>" +
                            Repeat("<w:style/>", 400000));
    docx.numbering = NumberingXml("<w:abstractNum w:abstractNumId=\"7\"/><w:num w:numId=\"1\"><w:abstractNumId "
                                  "w:val=\"7\"/></w:num>" +
                                  Repeat("<w:abstractNum/>", 700000));
    ConvertedPackage converted(docx.Entries(), "doc.docx");
    ASSERT_EQ(converted.result(), ResultOk) << converted.errors();
    ASSERT_EQ(converted.blocks(), 1u);
    const DocumentView &view = converted.host().endView;
    Word2Service *s = converted.service();
    ASSERT_NE(view.stylesPart, nullptr);
    EXPECT_GT(view.stylesPart->styleCount, 1000);
    EXPECT_LT(view.stylesPart->styleCount, 400001);
    EXPECT_EQ(s->FindStyleById(view.stylesPart, "First"), view.stylesPart->firstStyle);
    EXPECT_EQ(s->FindStyleByName(view.stylesPart, "first"), view.stylesPart->firstStyle);
    ASSERT_NE(view.numberingPart, nullptr);
    EXPECT_GT(view.numberingPart->abstractNumCount, 1000);
    EXPECT_EQ(view.numberingPart->numCount, 1);
    EXPECT_EQ(s->FindAbstractNumbering(view.numberingPart, 1), view.numberingPart->firstAbstractNum);
}

// ---- real documents stay far below ----

// Bytes charged for each block, from one hand-over to the next.
struct BlockBytes {
    uint64_t last = 0;
    uint64_t largest = 0;
    int32_t largestAllocations = 0;
    void Begin() { last = ThreadAllocationTotals().recordBytes; }
    void Block(const DocumentView *view) {
        uint64_t now = ThreadAllocationTotals().recordBytes;
        largest = std::max(largest, now - last);
        largestAllocations = std::max(largestAllocations, view->block->allocations);
        last = now;
    }
};

// A table as word processors write it: table properties, a grid, row
// properties, and cells with a width, a paragraph with revision marks and
// spacing, and two runs with properties and text.
std::string RealTable(int rows, int columns) {
    std::string xml = "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
                      "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" "
                      "w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
    for (int c = 0; c < columns; ++c) xml += "<w:gridCol w:w=\"935\"/>";
    xml += "</w:tblGrid>";
    for (int r = 0; r < rows; ++r) {
        xml += "<w:tr w:rsidR=\"00A12B34\" w:rsidTr=\"00A12B34\"><w:trPr><w:trHeight w:val=\"300\"/></w:trPr>";
        for (int c = 0; c < columns; ++c) {
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"935\" w:type=\"dxa\"/></w:tcPr><w:p w:rsidR=\"00A12B34\" "
                   "w:rsidRDefault=\"00A12B34\"><w:pPr><w:pStyle w:val=\"TableContents\"/><w:spacing "
                   "w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"20\"/>"
                   "</w:rPr><w:t xml:space=\"preserve\">Row " +
                   std::to_string(r + 1) + " </w:t></w:r><w:r w:rsidR=\"00C56D78\"><w:rPr><w:sz w:val=\"20\"/>"
                   "</w:rPr><w:t>column " + std::to_string(c + 1) + "</w:t></w:r></w:p></w:tc>";
        }
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

TEST(RealDocuments, ATableOfTenThousandRowsConverts) {
    Docx docx = Body(RealTable(10000, 10));
    BlockBytes bytes;
    fixtures::TempDir dir;
    docx.Write(dir / "table.docx");
    fixtures::Host host;
    host.inspectBegin = [&](const DocumentView *) { bytes.Begin(); };
    host.inspectBlock = [&](const DocumentView *view) {
        bytes.Block(view);
        const auto *table = static_cast<const Table *>(view->block->content);
        EXPECT_EQ(table->rowCount, 10000);
        EXPECT_EQ(table->lastRow->cellCount, 10);
    };
    fixtures::Conversion conversion({dir / "table.docx"}, dir.path(), host);
    ASSERT_EQ(conversion.result(), ResultOk);
    ASSERT_EQ(host.blocks.size(), 1u);
    std::cout << "10,000 x 10 table: " << bytes.largest << " bytes, " << bytes.largestAllocations
              << " allocations\n";
    RecordProperty("tableBytes", std::to_string(bytes.largest));
    EXPECT_LT(bytes.largest, word2::BlockBudgetBytes / 4 * 3);
}

TEST(RealDocuments, CorpusBlocksStayFarBelowTheBudget) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(WORD2_CORPUS_DIR, error)) GTEST_SKIP() << "no corpus at " << WORD2_CORPUS_DIR;
    BlockBytes bytes;
    fixtures::TempDir out;
    int documents = 0;
    for (const auto &entry : fs::recursive_directory_iterator(WORD2_CORPUS_DIR)) {
        if (entry.path().extension() != ".docx") continue;
        fixtures::Host host;
        host.inspectBegin = [&](const DocumentView *) { bytes.Begin(); };
        host.inspectBlock = [&](const DocumentView *view) { bytes.Block(view); };
        testing::internal::CaptureStderr();
        fixtures::Conversion conversion({entry.path().string()}, out.path(), host);
        testing::internal::GetCapturedStderr();
        // The strict-namespace document names no main part of the usual type (7).
        EXPECT_NE(conversion.result(), ResultXmlError) << entry.path();
        ++documents;
    }
    std::cout << documents << " corpus documents, largest block: " << bytes.largest << " bytes, "
              << bytes.largestAllocations << " allocations\n";
    EXPECT_LT(bytes.largest, word2::BlockBudgetBytes / 100);
}

// Every budget spent at once, in a child whose address space is capped at 512
// MiB above what it holds when it starts: the conversion comes to its end
// with result 2 and the system never refuses memory (the budgets stop every
// part first). The sanitizers reserve more address space than any such cap.
TEST(AddressSpace, EveryBudgetSpentStaysUnderTheCap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap";
#elif defined(_WIN32)
    GTEST_SKIP() << "POSIX only: the cap on a child's address space needs fork and setrlimit";
#else
    fixtures::TempDir dir;
    {
        // Two blocks, the first just within its budget, the second beyond it,
        // after every definitions part has spent its own.
        Docx docx = Body("<w:p>" + Repeat("<w:r/>", 1000000) + "</w:p><w:p>" + Repeat("<w:r/>", 3000000) +
                         "</w:p>" + Repeat("<w:sectPr/>", 10));
        docx.styles = StylesXml(Repeat("<w:style/>", 400000));
        docx.numbering = NumberingXml(Repeat("<w:abstractNum/>", 700000));
        docx.documentRels = Repeat("<Relationship Id=\"r\" Type=\"t\" Target=\"x\"/>", 150000);
        docx.Write(dir / "all.docx");
        ASSERT_LT(std::filesystem::file_size(dir / "all.docx"), 1u << 20);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512u << 20);
        struct rlimit cap = {limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        std::freopen("/dev/null", "w", stderr);
        fixtures::Host host;
        fixtures::Conversion conversion({dir / "all.docx"}, dir.path(), host);
        bool firstBlock = host.blocks.size() == 1;
        bool noSystemRefusal = ThreadAllocationTotals().systemRefusals == 0;
        _exit(conversion.result() == ResultXmlError && firstBlock && noSystemRefusal ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the conversion crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected result 2, the first block, and no allocation refused by the system";
#endif
}

}  // namespace

namespace {

// ---- the indexed lookups keep the walks' first matches ----

// The answers of a walk through the list, as the lookups gave them before
// they were indexed.
const Style *WalkStyles(const StylesPart *styles, const char *key, bool byName) {
    for (const Style *style = styles->firstStyle; style; style = style->next) {
        const char *value = byName ? style->name : style->styleId;
        if (value && std::strcmp(value, key) == 0) return style;
    }
    return nullptr;
}

const Relationship *WalkRelationships(const DocumentPart *part, const char *id) {
    for (const Relationship *r = part->relationships->firstRelationship; r; r = r->next)
        if (r->id && std::strcmp(r->id, id) == 0) return r;
    return nullptr;
}

const AbstractNumbering *WalkNumbering(const NumberingPart *numbering, int32_t numId) {
    const NumberingInstance *instance = numbering->firstNum;
    while (instance && instance->numId != numId) instance = instance->next;
    if (!instance) return nullptr;
    for (const AbstractNumbering *d = numbering->firstAbstractNum; d; d = d->next)
        if (d->abstractNumId == instance->abstractNumId) return d;
    return nullptr;
}

TEST(Lookups, FirstMatchesAreKept) {
    Docx docx = Body("<w:p/>");
    // Duplicate ids and names, a style without an id and one without a name,
    // empty strings, keys that differ in case only, a name given twice (the
    // last one read is the style's), and many more keys than the table's
    // smallest size, repeating.
    std::string styles = "<w:style w:styleId=\"A\"><w:name w:val=\"Alpha\"/></w:style>"
                         "<w:style w:styleId=\"A\"><w:name w:val=\"Beta\"/></w:style>"
                         "<w:style><w:name w:val=\"Alpha\"/></w:style>"
                         "<w:style w:styleId=\"B\"/>"
                         "<w:style w:styleId=\"\"><w:name w:val=\"\"/></w:style>"
                         "<w:style w:styleId=\"a\"><w:name w:val=\"alpha\"/></w:style>"
                         "<w:style w:styleId=\"C\"><w:name w:val=\"X\"/><w:name w:val=\"Y\"/></w:style>";
    for (int i = 0; i < 3000; ++i)
        styles += "<w:style w:styleId=\"s" + std::to_string(i % 1000) + "\"><w:name w:val=\"n" +
                  std::to_string(i % 700) + "\"/></w:style>";
    docx.styles = StylesXml(styles);
    // Instances repeating a numId, definitions repeating an abstractNumId, an
    // instance naming no definition, one naming none at all (0).
    std::string numbering = "<w:abstractNum w:abstractNumId=\"3\"/><w:abstractNum w:abstractNumId=\"3\"/>"
                            "<w:abstractNum w:abstractNumId=\"0\"/><w:abstractNum w:abstractNumId=\"-5\"/>";
    numbering += "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"3\"/></w:num>"
                 "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                 "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"99\"/></w:num>"
                 "<w:num w:numId=\"4\"/><w:num w:numId=\"-1\"><w:abstractNumId w:val=\"-5\"/></w:num>";
    for (int i = 0; i < 2000; ++i)
        numbering += "<w:abstractNum w:abstractNumId=\"" + std::to_string(100 + i % 600) + "\"/><w:num w:numId=\"" +
                     std::to_string(10 + i % 900) + "\"><w:abstractNumId w:val=\"" + std::to_string(100 + i % 800) +
                     "\"/></w:num>";
    docx.numbering = NumberingXml(numbering);
    // Ids repeated and differing in case, a relationship without an Id.
    docx.documentRels = fixtures::Rel("rId7", "hyperlink", "http://first", true) +
                        fixtures::Rel("rId7", "hyperlink", "http://second", true) +
                        fixtures::Rel("RID7", "hyperlink", "http://upper", true) +
                        "<Relationship Type=\"t\" Target=\"no-id\"/>";
    for (int i = 0; i < 3000; ++i)
        docx.documentRels += fixtures::Rel("h" + std::to_string(i % 1100), "hyperlink", "t" + std::to_string(i), true);

    ConvertedPackage converted(docx.Entries(), "doc.docx");
    ASSERT_EQ(converted.result(), ResultOk) << converted.errors();
    Word2Service *s = converted.service();
    const DocumentView &view = converted.host().endView;
    StylesPart *stylesPart = view.stylesPart;
    NumberingPart *numberingPart = view.numberingPart;
    DocumentPart *part = view.documentPart;
    ASSERT_TRUE(stylesPart && numberingPart && part);

    const Style *first = stylesPart->firstStyle;
    EXPECT_EQ(s->FindStyleById(stylesPart, "A"), first);
    EXPECT_EQ(s->FindStyleByName(stylesPart, "Alpha"), first);
    EXPECT_EQ(s->FindStyleByName(stylesPart, "Beta"), first->next);
    EXPECT_STREQ(s->FindStyleById(stylesPart, "a")->name, "alpha");
    EXPECT_EQ(s->FindStyleByName(stylesPart, "X"), nullptr);
    EXPECT_STREQ(s->FindStyleByName(stylesPart, "Y")->styleId, "C");
    EXPECT_EQ(s->FindStyleById(stylesPart, nullptr), nullptr);
    EXPECT_EQ(s->FindStyleByName(stylesPart, nullptr), nullptr);
    EXPECT_EQ(s->FindStyleById(stylesPart, "missing"), nullptr);
    std::vector<std::string> keys = {"", "A", "a", "B", "C", "Alpha", "alpha", "Beta", "X", "Y", "s999", "s1000"};
    for (int i = 0; i < 1100; ++i) keys.push_back("s" + std::to_string(i)), keys.push_back("n" + std::to_string(i));
    for (const std::string &key : keys) {
        EXPECT_EQ(s->FindStyleById(stylesPart, key.c_str()), WalkStyles(stylesPart, key.c_str(), false)) << key;
        EXPECT_EQ(s->FindStyleByName(stylesPart, key.c_str()), WalkStyles(stylesPart, key.c_str(), true)) << key;
    }

    EXPECT_EQ(s->FindAbstractNumbering(numberingPart, 1), numberingPart->firstAbstractNum);
    EXPECT_EQ(s->FindAbstractNumbering(numberingPart, 2), nullptr);
    EXPECT_EQ(s->FindAbstractNumbering(numberingPart, 4)->abstractNumId, 0);
    EXPECT_EQ(s->FindAbstractNumbering(numberingPart, -1)->abstractNumId, -5);
    for (int32_t numId = -2; numId < 1000; ++numId)
        EXPECT_EQ(s->FindAbstractNumbering(numberingPart, numId), WalkNumbering(numberingPart, numId)) << numId;

    EXPECT_STREQ(s->FindRelationshipById(part, "rId7")->target, "http://first");
    EXPECT_STREQ(s->FindRelationshipById(part, "RID7")->target, "http://upper");
    EXPECT_EQ(s->FindRelationshipById(part, nullptr), nullptr);
    EXPECT_EQ(s->FindRelationshipById(part, "rid7"), nullptr);
    for (int i = 0; i < 1200; ++i) {
        std::string id = "h" + std::to_string(i);
        EXPECT_EQ(s->FindRelationshipById(part, id.c_str()), WalkRelationships(part, id.c_str())) << id;
    }
}

// Records the host made itself have no index: they are still searched.
TEST(Lookups, RecordsWithoutAnIndexAreWalked) {
    Word2Service *s = CreateWord2Service();
    char first[] = "Normal", second[] = "Normal";
    Style b{}, a{};
    a.styleId = first;
    a.next = &b;
    b.styleId = second;
    StylesPart styles{};
    styles.firstStyle = &a;
    styles.lastStyle = &b;
    styles.styleCount = 2;
    EXPECT_EQ(s->FindStyleById(&styles, "Normal"), &a);
    NumberingInstance instance{};
    instance.numId = 5;
    instance.abstractNumId = 2;
    AbstractNumbering definition{};
    definition.abstractNumId = 2;
    NumberingPart numbering{};
    numbering.firstNum = &instance;
    numbering.firstAbstractNum = &definition;
    EXPECT_EQ(s->FindAbstractNumbering(&numbering, 5), &definition);
    FreeWord2Service(s);
}

}  // namespace
