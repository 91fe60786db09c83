// The row engine on tables of its own: the three classes per reading, which
// row decides when several could, tables read by element names, scopes, and
// names no row knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <expat.h>

#include "package/element_stack.h"
#include "package/pass_context.h"
#include "rows/row_table.h"

namespace {

using word2::AnyContext;
using word2::Class;
using word2::Context;
using word2::NoContext;
using word2::PartContext;
using word2::PassContext;
using word2::Reading;

struct Label {
    const char *text;
};
using TestRow = word2::Row<Label>;
using TestTable = word2::RowTable<Label>;

enum : Context { InDoc = PartContext + 1, InPara, InRun, InOther, ContextCount };

// A paragraph whose wrappers are skipped in the exact reading; in the complete
// one "w:ins" is transparent and "w:del" stays skipped.
const TestTable &Paragraphs() {
    static const TestTable table(
        {
            {PartContext, "w:document", InDoc, {"document"}},
            {InDoc, "w:p", InPara, {"paragraph"}},
            {InPara, "w:r", InRun, {"run"}},
            {InRun, "w:t", NoContext, {"text"}},
            {InPara, "w:ins", NoContext, {"insertion"}, Class::Skipped, Class::Transparent},
            {InPara, "w:del", NoContext, {"deletion"}, Class::Skipped},
        },
        ContextCount);
    return table;
}

// Each start written down as the label of the row it matched ("-" for none).
struct Trace {
    const TestTable *table;
    Reading reading;
    PassContext context{};
    std::vector<std::string> labels;
};

void TraceStart(void *data, const char *name, const char ** /*attrs*/) {
    auto *trace = static_cast<Trace *>(data);
    const TestRow *row = trace->table->Start(&trace->context, name, trace->reading);
    trace->labels.push_back(row ? row->actions.text : "-");
}

void TraceEnd(void *data, const char *) { word2::PopFrame(&static_cast<Trace *>(data)->context); }

std::string Walk(const TestTable &table, const std::string &xml, Reading reading = Reading::Exact) {
    Trace trace{&table, reading, {}, {}};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &trace);
    XML_SetElementHandler(parser, TraceStart, TraceEnd);
    EXPECT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK);
    XML_ParserFree(parser);
    EXPECT_EQ(trace.context.topFrame, nullptr);
    word2::ReleaseFrames(&trace.context);
    std::string joined;
    for (const std::string &label : trace.labels) joined += (joined.empty() ? "" : " ") + label;
    return joined;
}

TEST(RowTable, ClassesPerReading) {
    struct Case {
        const char *xml;
        const char *exact;
        const char *complete;
    };
    const Case cases[] = {
        {"<w:document><w:p><w:r><w:t/></w:r></w:p></w:document>", "document paragraph run text",
         "document paragraph run text"},
        // The wrapper is skipped: nothing inside it is read. Transparent, its
        // runs are the paragraph's, nested to any depth.
        {"<w:document><w:p><w:ins><w:r><w:t/></w:r></w:ins></w:p></w:document>", "document paragraph - - -",
         "document paragraph - run text"},
        {"<w:document><w:p><w:ins><w:ins><w:r/></w:ins></w:ins></w:p></w:document>",
         "document paragraph - - -", "document paragraph - - run"},
        {"<w:document><w:p><w:ins><w:del><w:r/></w:del></w:ins></w:p></w:document>",
         "document paragraph - - -", "document paragraph - - -"},
        // A name in another context than its row's, and a name no row knows.
        {"<w:document><w:r/><w:p><w:t/><w:x><w:r/></w:x></w:p></w:document>", "document - paragraph - - -",
         "document - paragraph - - -"},
        // The root is looked up in the part: another root reads nothing.
        {"<w:body><w:p/></w:body>", "- -", "- -"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Walk(Paragraphs(), c.xml), c.exact) << c.xml;
        EXPECT_EQ(Walk(Paragraphs(), c.xml, Reading::Complete), c.complete) << c.xml;
    }
}

TEST(RowTable, TheMostSpecificRowDecides) {
    // (context, name), then (any context, name), then (context, any name),
    // then (any, any).
    static const TestTable table(
        {
            {PartContext, "root", InDoc, {"root"}},
            {InDoc, "a", InPara, {"doc a"}},
            {AnyContext, "a", InPara, {"any a"}},
            {AnyContext, "b", InPara, {"any b"}},
            {InPara, nullptr, InRun, {"para default"}},
            {AnyContext, nullptr, InOther, {"default"}},
        },
        ContextCount);
    EXPECT_EQ(Walk(table, "<root><a><a/><b/><c/></a><b/><c><c/></c></root>"),
              "root doc a any a any b para default any b default default");
}

TEST(RowTable, NamedContextsFollowTheElementsOwnName) {
    // The definition parts: an element opens its name's context wherever it
    // stands, also below one that matched no row.
    static const word2::NamedContext named[] = {{"w:lvl", InPara}, {"w:abstractNum", InDoc}};
    static const TestTable table(
        {
            {InDoc, "w:lvl", NoContext, {"level"}},
            {InPara, "w:start", NoContext, {"start"}},
        },
        ContextCount, named, 2, InOther);
    EXPECT_EQ(Walk(table, "<w:numbering><w:abstractNum><w:lvl><w:start/></w:lvl></w:abstractNum>"
                          "<w:num><w:x><w:lvl><w:start/></w:lvl></w:x></w:num></w:numbering>"),
              "- - level start - - - start");
}

TEST(RowTable, AScopeReachesEveryDescendant) {
    static const int inlineScope = 1, anchorScope = 2;
    static const TestTable table(
        {
            {PartContext, "w:drawing", InDoc, {"drawing"}},
            {InDoc, "wp:inline", InPara, {"placement"}, Class::Matched, Class::AsExact, &inlineScope},
            {InDoc, "wp:anchor", InPara, {"placement"}, Class::Matched, Class::AsExact, &anchorScope},
            {InPara, "a:graphic", InRun, {"graphic"}},
            {InRun, "a:graphicData", NoContext, {"data"}},
        },
        ContextCount);
    PassContext context{};
    table.Start(&context, "w:drawing");
    table.Start(&context, "wp:anchor");
    table.Start(&context, "a:graphic");
    const TestRow *row = table.Start(&context, "a:graphicData");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->actions.text, "data");
    EXPECT_EQ(context.topFrame->scope, &anchorScope);
    EXPECT_EQ(context.topFrame->context, NoContext);
    word2::PopFrame(&context);
    word2::PopFrame(&context);
    word2::PopFrame(&context);
    table.Start(&context, "wp:inline");
    table.Start(&context, "a:graphic");
    EXPECT_EQ(context.topFrame->scope, &inlineScope);
    word2::ReleaseFrames(&context);
}

TEST(RowTable, NamesNoRowKnows) {
    const word2::RowIndex &index = Paragraphs().Index();
    EXPECT_EQ(index.NameCount(), 6u);
    EXPECT_NE(index.NameId("w:p"), 0);
    EXPECT_EQ(index.NameId("w:P"), 0);     // byte for byte
    EXPECT_EQ(index.NameId("x:p"), 0);     // the prefix is part of the name as written
    EXPECT_EQ(index.NameId("w:p "), 0);
    EXPECT_EQ(index.NameId(""), 0);
    // A name of any length matches nothing, and what stands below it is not
    // looked up.
    std::string longName(300, 'p');
    PassContext context{};
    Paragraphs().Start(&context, "w:document");
    EXPECT_EQ(Paragraphs().Start(&context, longName.c_str()), nullptr);
    EXPECT_EQ(context.topFrame->context, NoContext);
    EXPECT_EQ(Paragraphs().Start(&context, "w:p"), nullptr);
    word2::ReleaseFrames(&context);
}

TEST(RowTableDeathTest, AKeyGivenTwiceIsAFaultOfTheTable) {
    EXPECT_DEATH(TestTable({{InDoc, "w:p", NoContext, {"a"}}, {InDoc, "w:p", NoContext, {"b"}}}, ContextCount),
                 "key given twice");
    EXPECT_DEATH(TestTable({{ContextCount, "w:p", NoContext, {"a"}}}, ContextCount), "context out of range");
}

}  // namespace
