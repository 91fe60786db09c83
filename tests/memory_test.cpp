// Memory budgets and the indexed lookups. Small deflated packages whose parts
// inflate to millions of records are stopped at their part's budget, which the
// bytes charged on this thread show; real documents (a 10,000-row table, the
// corpus) stay far below; a child whose address space is capped comes to its
// end without a crash; and the lookups keep their first-match answers.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    uint64_t bytes = RecordBytesOf([&] { converted.reset(new ConvertedPackage(entries, "doc.docx")); });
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
#else
    fixtures::TempDir dir;
    {
        // Two blocks, the first just within its budget, the second beyond it,
        // after every definitions part has spent its own.
        Docx docx = Body("<w:p>" + Repeat("<w:r/>", 1150000) + "</w:p><w:p>" + Repeat("<w:r/>", 3000000) +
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
