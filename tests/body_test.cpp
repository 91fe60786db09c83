// The body pass as the host sees it: the document view in the three document
// callbacks, the sequence and lifetime of blocks, the text of runs whatever
// the chunking of the part, and stops in the middle of the part.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "body/body_pass.h"
#include "body/section.h"
#include "docx_builder.h"
#include "host.h"
#include "package/element_stack.h"
#include "package/package.h"
#include "package/pass_context.h"
#include "record_checks.h"

namespace {

using fixtures::Conversion;
using fixtures::ConvertPackage;
using fixtures::Docx;
using fixtures::FirstRun;
using fixtures::Host;
using fixtures::TempDir;

constexpr size_t Chunk = 5u * 1024u * 1024u;  // the size in which parts are fed to the XML reader

const char *const MinimalStyles =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style></w:styles>";
const char *const MinimalNumbering =
    "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:abstractNum w:abstractNumId=\"0\"/><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "</w:numbering>";

// Only the document callbacks, in order.
std::vector<std::string> DocumentEvents(const Host &host) {
    std::vector<std::string> events;
    for (const std::string &e : host.events)
        if (e == "begin" || e == "block" || e == "end") events.push_back(e);
    return events;
}

std::vector<std::string> Events(std::initializer_list<const char *> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// ---- the document view ----

TEST(DocumentView, HoldsThePartRecordsAtTheBeginningAndNothingElse) {
    Docx docx;
    docx.body = "<w:p/>";
    docx.styles = MinimalStyles;
    docx.numbering = MinimalNumbering;
    TempDir dir;
    docx.Write(dir / "doc.docx");
    Host host;
    Conversion conversion({dir / "doc.docx"}, dir / "out", host);
    ASSERT_EQ(conversion.result(), ResultOk);

    const DocumentView &v = host.beginView;
    ASSERT_NE(v.documentPart, nullptr);
    EXPECT_STREQ(v.documentPart->path, "word/document.xml");
    ASSERT_NE(v.numberingPart, nullptr);
    ASSERT_NE(v.stylesPart, nullptr);
    // The very records the lookups return (still alive after Convert).
    Word2Service *s = conversion.service();
    EXPECT_EQ(v.numberingPart, s->GetNumberingPart(v.documentPart, nullptr));
    EXPECT_EQ(v.stylesPart, s->GetStylesPart(v.documentPart, nullptr));
    EXPECT_EQ(v.block, nullptr);
    EXPECT_EQ(v.previousBlock, nullptr);
    EXPECT_EQ(v.blocksStarted, 0);
    EXPECT_EQ(v.section, nullptr);
    EXPECT_EQ(v.newSection, 0);
    // The same part records in the two later callbacks.
    EXPECT_EQ(host.endView.documentPart, v.documentPart);
    EXPECT_EQ(host.endView.numberingPart, v.numberingPart);
    EXPECT_EQ(host.endView.stylesPart, v.stylesPart);
}

TEST(DocumentView, PartPointersAreNullWithoutNumberingOrStyles) {
    Docx docx;
    docx.body = "<w:p/>";
    Host host;
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    EXPECT_NE(host.beginView.documentPart, nullptr);
    EXPECT_EQ(host.beginView.numberingPart, nullptr);
    EXPECT_EQ(host.beginView.stylesPart, nullptr);
    ASSERT_EQ(host.blocks.size(), 1u);
    EXPECT_EQ(host.endView.numberingPart, nullptr);
    EXPECT_EQ(host.endView.stylesPart, nullptr);
}

// A paragraph, a table and the body-level section properties.
TEST(DocumentView, ParagraphTableAndSectionPropertiesAreThreeBlocksInOrder) {
    Docx docx;
    docx.body =
        "<w:p><w:r><w:t>first</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
    docx.styles = MinimalStyles;
    Host host;
    std::vector<std::string> previousText;  // text of the previous block, read while it is still alive
    const DocumentPart *partInBlock = nullptr;
    host.inspectBlock = [&](const DocumentView *view) {
        partInBlock = view->documentPart;
        EXPECT_EQ(view->stylesPart, host.beginView.stylesPart);
        const ::Run *run = FirstRun(view->previousBlock);
        previousText.push_back(run && run->text ? run->text : "-");
    };
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    EXPECT_EQ(DocumentEvents(host), Events({"begin", "block", "block", "block", "end"}));
    ASSERT_EQ(host.blocks.size(), 3u);
    EXPECT_EQ(partInBlock, host.beginView.documentPart);

    const int32_t kinds[] = {BlockKindParagraph, BlockKindTable, BlockKindOther};
    for (size_t i = 0; i < 3; ++i) {
        const fixtures::BlockSeen &b = host.blocks[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.kind, kinds[i]);
        EXPECT_EQ(b.ordinal, i + 1);
        EXPECT_EQ(static_cast<uint64_t>(b.blocksStarted), b.ordinal);
        EXPECT_NE(b.section, nullptr);
        if (i == 0) {
            EXPECT_EQ(b.previousBlock, nullptr);
        } else {
            EXPECT_EQ(b.previousBlock, host.blocks[i - 1].block);
            EXPECT_EQ(b.previousOrdinal, i);
        }
    }
    EXPECT_EQ(host.blocks[2].allocations, 1);
    EXPECT_EQ(previousText, (std::vector<std::string>{"-", "first", "-"}));

    const DocumentView &end = host.endView;
    EXPECT_EQ(end.block, nullptr);
    EXPECT_EQ(end.previousBlock, nullptr);
    EXPECT_EQ(end.blocksStarted, 3);
    EXPECT_EQ(end.section, host.blocks[2].section);
    EXPECT_EQ(end.newSection, host.blocks[2].newSection);
}

TEST(DocumentView, EmptyBodyHasNoBlock) {
    for (const char *body : {"<w:body/>", "<w:body></w:body>", "<w:body>\n  \n</w:body>"}) {
        SCOPED_TRACE(body);
        Docx docx;
        docx.documentXml = std::string("<w:document ") + fixtures::WordNamespaces + ">" + body + "</w:document>";
        Host host;
        ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
        EXPECT_EQ(DocumentEvents(host), Events({"begin", "end"}));
        EXPECT_EQ(host.beginView.blocksStarted, 0);
        EXPECT_EQ(host.endView.blocksStarted, 0);
        EXPECT_EQ(host.endView.block, nullptr);
        EXPECT_EQ(host.endView.previousBlock, nullptr);
        EXPECT_EQ(host.endView.section, nullptr);
    }
}

// ---- empty blocks ----

TEST(EmptyBlocks, BookmarksAndContentControlsAreEmptyBlocks) {
    Docx docx;
    docx.body =
        "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/>"
        "<w:sdt><w:sdtPr><w:alias w:val=\"box\"/></w:sdtPr><w:sdtContent>"
        "<w:p><w:r><w:t>inside</w:t></w:r></w:p><w:p/></w:sdtContent></w:sdt>"
        "<w:bookmarkEnd w:id=\"0\"/>"
        "<w:p/>";
    Host host;
    std::vector<const void *> contents;
    host.inspectBlock = [&](const DocumentView *view) { contents.push_back(view->block->content); };
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    ASSERT_EQ(host.blocks.size(), 4u);  // the paragraphs inside the content control are no blocks
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.blocks[i].kind, BlockKindOther);
        EXPECT_EQ(host.blocks[i].allocations, 1);
        EXPECT_EQ(host.blocks[i].ordinal, i + 1);
        EXPECT_EQ(contents[i], nullptr);
    }
    EXPECT_EQ(host.blocks[3].kind, BlockKindParagraph);
    EXPECT_EQ(host.blocks[3].ordinal, 4u);
    EXPECT_EQ(host.endView.blocksStarted, 4);
}

// A root child beside the body is no block, but its children stand at depth 3.
TEST(EmptyBlocks, ChildrenOfAnotherRootChildAreEmptyBlocks) {
    Docx docx;
    docx.documentXml = std::string("<w:document ") + fixtures::WordNamespaces +
                       "><w:background w:color=\"FFFFFF\"><w:fill/><w:image><w:deeper/></w:image></w:background>"
                       "<w:body><w:p><w:r><w:t>text</w:t></w:r></w:p></w:body></w:document>";
    Host host;
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    ASSERT_EQ(host.blocks.size(), 3u);
    EXPECT_EQ(host.blocks[0].kind, BlockKindOther);
    EXPECT_EQ(host.blocks[1].kind, BlockKindOther);
    EXPECT_EQ(host.blocks[2].kind, BlockKindParagraph);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(host.blocks[i].ordinal, i + 1);
    EXPECT_EQ(host.blocks[2].previousBlock, host.blocks[1].block);
}

// Unknown elements below a block are only framed: they start no block.
TEST(EmptyBlocks, DeeperUnknownElementsStartNoBlock) {
    Docx docx;
    docx.body =
        "<w:p><w:proofErr w:type=\"spellStart\"/><w:customXml><w:r><w:t>x</w:t></w:r></w:customXml></w:p>"
        "<w:customXml w:element=\"c\"><w:p/></w:customXml>";
    Host host;
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    ASSERT_EQ(host.blocks.size(), 2u);
    EXPECT_EQ(host.blocks[0].kind, BlockKindParagraph);
    EXPECT_EQ(host.blocks[0].allocations, 2);
    EXPECT_EQ(host.blocks[1].kind, BlockKindOther);
}

// ---- text of runs ----

struct TextCase {
    const char *name;
    const char *runs;         // inner XML of one paragraph
    const char *text;         // the first run's text; null for none
    int32_t allocations;
};

class RunTextCase : public ::testing::TestWithParam<TextCase> {};

TEST_P(RunTextCase, IsExactlyTheCharacterData) {
    const TextCase &c = GetParam();
    Docx docx;
    docx.body = std::string("<w:p>") + c.runs + "</w:p>";
    Host host;
    bool seen = false;
    host.inspectBlock = [&](const DocumentView *view) {
        const ::Run *run = FirstRun(view->block);
        ASSERT_NE(run, nullptr);
        seen = true;
        if (c.text == nullptr)
            EXPECT_EQ(run->text, nullptr);
        else
            EXPECT_EQ(std::string(run->text ? run->text : "(null)"), c.text);
    };
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    ASSERT_TRUE(seen);
    EXPECT_EQ(host.blocks[0].allocations, c.allocations);
}

// Block and paragraph 2, run with its item 2, the text 1 (on its first chunk only).
const TextCase TextCases[] = {
    {"PlainAscii", "<w:r><w:t>Hello</w:t></w:r>", "Hello", 5},
    {"AmpersandAlone", "<w:r><w:t>&amp;</w:t></w:r>", "&", 5},
    {"AmpersandInThreeChunks", "<w:r><w:t>R&amp;D</w:t></w:r>", "R&D", 5},
    {"PredefinedEntities", "<w:r><w:t>&lt;a&gt; &quot;b&quot; &apos;c&apos;</w:t></w:r>", "<a> \"b\" 'c'", 5},
    {"CharacterReferences", "<w:r><w:t>&#65;&#x42;&#x65E5;&#x1F600;</w:t></w:r>",
     "AB\xE6\x97\xA5\xF0\x9F\x98\x80", 5},
    {"Utf8AsDelivered", "<w:r><w:t>Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC</w:t></w:r>",
     "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC", 5},
    {"NoWhiteSpaceTrimmed", "<w:r><w:t>  two  spaces  </w:t></w:r>", "  two  spaces  ", 5},
    {"PreservedWhiteSpace", "<w:r><w:t xml:space=\"preserve\"> a\tb\nc </w:t></w:r>", " a\tb\nc ", 6},
    {"OnlyBlanks", "<w:r><w:t>   </w:t></w:r>", "   ", 5},
    {"CharacterDataSection", "<w:r><w:t><![CDATA[<x> & y]]></w:t></w:r>", "<x> & y", 5},
    {"TwoTextElementsMakeOneText", "<w:r><w:t>first</w:t><w:t xml:space=\"preserve\"> second</w:t></w:r>",
     "first second", 6},
    {"TextAroundTabAndBreak", "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>", "abc", 5},
    {"EmptyTextElement", "<w:r><w:t></w:t></w:r>", nullptr, 4},
    {"SelfClosingTextElement", "<w:r><w:t/></w:r>", nullptr, 4},
    {"EmptyThenText", "<w:r><w:t/><w:t>x</w:t></w:r>", "x", 5},
    {"StrayRunCharactersDropped", "<w:r>stray<w:t>kept</w:t> more</w:r>", "kept", 5},
    {"InstructionTextNotCollected", "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>", nullptr, 4},
    {"DeletedTextNotCollected", "<w:r><w:delText>gone</w:delText></w:r>", nullptr, 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunTextCase, ::testing::ValuesIn(TextCases),
                         [](const ::testing::TestParamInfo<TextCase> &info) { return info.param.name; });

// Runs inside wrappers are not read; the runs of a field built from field
// characters are, all but the instruction text.
TEST(RunText, RunsInsideWrappersAreNotCollected) {
    struct Case {
        const char *paragraph;
        const char *text;
        int32_t items;
    } cases[] = {
        {"<w:r><w:t>a</w:t></w:r><w:ins w:id=\"1\" w:author=\"x\"><w:r><w:t>b</w:t></w:r></w:ins>", "a", 1},
        {"<w:del w:id=\"2\"><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:t>c</w:t></w:r>", "c", 1},
        {"<w:smartTag w:element=\"place\"><w:r><w:t>Paris</w:t></w:r></w:smartTag>", "", 0},
        {"<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>", "", 0},
        {"<w:sdt><w:sdtContent><w:r><w:t>inline control</w:t></w:r></w:sdtContent></w:sdt>", "", 0},
        {"<w:hyperlink r:id=\"rId1\"><w:ins><w:r><w:t>x</w:t></w:r></w:ins></w:hyperlink>", "", 1},
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         "3", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paragraph);
        Docx docx;
        docx.body = std::string("<w:p>") + c.paragraph + "</w:p>";
        Host host;
        std::string text;
        int32_t items = -1;
        host.inspectBlock = [&](const DocumentView *view) {
            const Paragraph *p = static_cast<const Paragraph *>(view->block->content);
            text = fixtures::ParagraphText(p);
            items = p->itemCount;
        };
        ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(items, c.items);
    }
}

TEST(RunText, HyperlinkAndCellRunsGetTheirOwnText) {
    Docx docx;
    docx.body =
        "<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>b</w:t></w:r>"
        "<w:r><w:t>c&amp;</w:t><w:t>d</w:t></w:r></w:hyperlink><w:r><w:t>e</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x&lt;</w:t><w:t>y</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    Host host;
    std::vector<std::string> texts;
    host.inspectBlock = [&](const DocumentView *view) {
        const Paragraph *p = nullptr;
        if (view->block->kind == BlockKindParagraph) {
            p = static_cast<const Paragraph *>(view->block->content);
            const Hyperlink *link = static_cast<const Hyperlink *>(p->firstItem->next->payload);
            texts.push_back(link->firstRun->text);
            texts.push_back(link->lastRun->text);
        } else {
            p = static_cast<const Table *>(view->block->content)->firstRow->firstCell->firstParagraph;
        }
        texts.push_back(fixtures::ParagraphText(p));
    };
    ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
    EXPECT_EQ(texts, (std::vector<std::string>{"b", "c&d", "abc&de", "x<y"}));
}

// References, each delivered as a chunk of its own, come out whole: a hundred
// thousand, and a million (whose part spans two chunks).
TEST(RunText, ManyCharacterReferencesMakeOneText) {
    for (size_t Count : {size_t(100000), size_t(1000000)}) {
        SCOPED_TRACE(Count);
        std::string refs;
        refs.reserve(Count * 8);
        for (size_t i = 0; i < Count; ++i) refs += "&#x65E5;";
        Docx docx;
        docx.body = "<w:p><w:r><w:t>" + refs + "</w:t></w:r></w:p>";
        Host host;
        size_t length = 0;
        bool exact = false;
        host.inspectBlock = [&](const DocumentView *view) {
            const ::Run *run = FirstRun(view->block);
            if (!run || !run->text) return;
            length = std::strlen(run->text);
            exact = true;
            for (size_t i = 0; i < length && exact; i += 3) exact = std::memcmp(run->text + i, "\xE6\x97\xA5", 3) == 0;
        };
        ASSERT_EQ(ConvertPackage(docx, host), ResultOk);
        EXPECT_EQ(length, Count * 3);
        EXPECT_TRUE(exact);
        EXPECT_EQ(host.blocks[0].allocations, 5);
    }
}

// The handlers fed by hand, so that every way of cutting a text into chunks is tried.
struct HandFed {
    word2::PassContext context{};
    word2::BodyState state{};
    DocumentPart part{};
    std::vector<std::string> texts;
    std::vector<int32_t> allocations;

    static int32_t OnBlock(const DocumentView *view, void *data) {
        auto *self = static_cast<HandFed *>(data);
        const ::Run *run = FirstRun(view->block);
        self->texts.push_back(run && run->text ? run->text : "(null)");
        self->allocations.push_back(view->block->allocations);
        return 0;
    }
    HandFed() {
        context.userData = &state;
        state.view.documentPart = &part;
        state.onBlock = OnBlock;
        state.hostData = this;
    }
    ~HandFed() {
        if (state.view.previousBlock != state.view.block) word2::ReleaseBlock(state.view.previousBlock);
        word2::ReleaseBlock(state.view.block);
        word2::ReleaseDefaultSection(&state.view);
        word2::ReleaseFrames(&context);
    }
    void Start(const char *name) {
        const char *none[] = {nullptr};
        word2::BodyStartElement(&context, name, none);
    }
    void End(const char *name) { word2::BodyEndElement(&context, name); }
    void Text(const std::string &chunk) {
        word2::BodyCharacterData(&context, chunk.data(), static_cast<int>(chunk.size()));
    }
    // One paragraph with one run whose "w:t" receives the chunks.
    void Feed(const std::vector<std::string> &chunks) {
        for (const char *n : {"w:p", "w:r", "w:t"}) Start(n);
        for (const std::string &c : chunks) Text(c);
        for (const char *n : {"w:t", "w:r", "w:p"}) End(n);
    }
};

TEST(RunText, SameTextWhateverTheChunking) {
    // Multi-byte characters may be cut anywhere by the chunking of the bytes.
    const std::string text = "a&\xC3\xBC \xE6\x97\xA5\xF0\x9F\x98\x80z";
    const size_t cuts = text.size() - 1;
    HandFed fed;
    fed.Start("w:document");
    fed.Start("w:body");
    for (uint32_t mask = 0; mask < (1u << cuts); ++mask) {
        std::vector<std::string> chunks;
        size_t begin = 0;
        for (size_t i = 0; i < cuts; ++i)
            if (mask & (1u << i)) {
                chunks.push_back(text.substr(begin, i + 1 - begin));
                begin = i + 1;
            }
        chunks.push_back(text.substr(begin));
        // Empty chunks change nothing either.
        chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(chunks.size() / 2), std::string());
        fed.Feed(chunks);
    }
    ASSERT_EQ(fed.texts.size(), size_t(1) << cuts);
    for (size_t i = 0; i < fed.texts.size(); ++i) {
        ASSERT_EQ(fed.texts[i], text) << "chunking " << i;
        ASSERT_EQ(fed.allocations[i], 5) << "chunking " << i;
    }
    fed.End("w:body");
    fed.End("w:document");
}

TEST(RunText, OneByteChunksGrowLinearly) {
    constexpr size_t Length = 1u << 20;
    HandFed fed;
    fed.Start("w:document");
    fed.Start("w:body");
    for (const char *n : {"w:p", "w:r", "w:t"}) fed.Start(n);
    std::string expected;
    expected.reserve(Length);
    // Amortised growth: the buffer is enlarged a logarithmic number of times,
    // never once per piece (which would copy the text again for every byte).
    size_t growths = 0, capacity = 0;
    for (size_t i = 0; i < Length; ++i) {
        char c = static_cast<char>('a' + i % 26);
        expected += c;
        word2::BodyCharacterData(&fed.context, &c, 1);
        if (fed.state.textCapacity != capacity) {
            capacity = fed.state.textCapacity;
            ++growths;
        }
    }
    for (const char *n : {"w:t", "w:r", "w:p"}) fed.End(n);
    ASSERT_EQ(fed.texts.size(), 1u);
    EXPECT_TRUE(fed.texts[0] == expected);
    EXPECT_EQ(fed.allocations[0], 5);
    EXPECT_LE(growths, 2 * 21u);
    fed.End("w:body");
    fed.End("w:document");
}

// ---- a main part longer than one chunk ----

// A main part of just over one chunk: a first paragraph, a comment that pads
// the part so that byte `borderInText` of the second paragraph's text falls
// on the first byte of the second chunk, the second paragraph, a third one.
std::string TwoChunkDocument(const std::string &textXml, size_t borderInText) {
    const std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:document ") +
                             fixtures::WordNamespaces + "><w:body><w:p><w:r><w:t>one</w:t></w:r></w:p><!--";
    const std::string open = "--><w:p><w:r><w:t xml:space=\"preserve\">";
    const std::string tail = "</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p></w:body></w:document>";
    const size_t before = head.size() + open.size() + borderInText;
    std::string xml = head + std::string(Chunk - before, 'x') + open + textXml + tail;
    EXPECT_GT(xml.size(), Chunk);
    EXPECT_EQ(xml.compare(Chunk - borderInText, textXml.size(), textXml), 0);
    return xml;
}

std::vector<fixtures::Entry> WithMainPart(const std::string &xml, bool stored) {
    Docx docx;
    docx.documentXml = xml;
    std::vector<fixtures::Entry> entries = docx.Entries();
    for (fixtures::Entry &e : entries)
        if (e.name == "word/document.xml") e.stored = stored;
    return entries;
}

TEST(ChunkBorder, TextCrossingTheBorderComesOutWhole) {
    const std::string long_text = std::string(3000, 'L') + "|" + std::string(3000, 'R');
    struct Case {
        const char *where;
        std::string xml;     // as written in the part
        size_t border;       // offset of the border in it
        std::string text;    // as the run must hold it
    } cases[] = {
        {"plain text", long_text, 3000, long_text},
        {"inside an entity reference", "R&amp;D", 3, "R&D"},
        {"inside a character reference", "x&#x1F600;y", 5, "x\xF0\x9F\x98\x80y"},
        {"inside a multi-byte character", "\xE6\x97\xA5\xE6\x9C\xAC", 4, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"right at the start", "start", 0, "start"},
    };
    for (const Case &c : cases) {
        for (bool stored : {false, true}) {
            SCOPED_TRACE(std::string(c.where) + (stored ? ", stored" : ", deflated"));
            Host host;
            std::vector<std::string> texts;
            host.inspectBlock = [&](const DocumentView *view) {
                const ::Run *run = FirstRun(view->block);
                texts.push_back(run && run->text ? run->text : "(null)");
            };
            ASSERT_EQ(ConvertPackage(WithMainPart(TwoChunkDocument(c.xml, c.border), stored), host), ResultOk);
            // Two chunks in each of the two passes over the main part.
            EXPECT_EQ(host.polls, 4);
            ASSERT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts[0], "one");
            EXPECT_TRUE(texts[1] == c.text) << texts[1].size() << " bytes";
            EXPECT_EQ(texts[2], "three");
            EXPECT_EQ(host.blocks[1].ordinal, 2u);
            EXPECT_EQ(host.blocks[1].allocations, 6);  // text once, the xml:space copy once
        }
    }
}

// ---- stops ----

// The poll before the second chunk of the body pass stops it while the
// second paragraph is open: that paragraph is never handed over.
TEST(Stops, CancelledInTheMiddleOfAParagraph) {
    Host host;
    bool ended = false;
    const Block *endBlock = nullptr;
    const Block *endPrevious = nullptr;
    uint64_t endPreviousOrdinal = 0;
    std::string endPreviousText;
    host.answerPoll = [&]() { return host.polls == 4 ? 1 : 0; };
    host.inspectEnd = [&](const DocumentView *view) {
        ended = true;
        endBlock = view->block;
        endPrevious = view->previousBlock;
        if (endPrevious) {
            // Still alive until the callback returns.
            endPreviousOrdinal = endPrevious->ordinal;
            const ::Run *run = FirstRun(endPrevious);
            endPreviousText = run && run->text ? run->text : "";
        }
    };
    int32_t result = ConvertPackage(WithMainPart(TwoChunkDocument(std::string(200, 'm'), 100), false), host);
    EXPECT_EQ(result, ResultCancelled);
    EXPECT_EQ(DocumentEvents(host), Events({"begin", "block", "end"}));
    ASSERT_EQ(host.blocks.size(), 1u);
    EXPECT_EQ(host.blocks[0].ordinal, 1u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(endBlock, nullptr);
    EXPECT_EQ(host.endView.blocksStarted, 2);
    // The block handed over before the stop is still the previous one here;
    // it is released after the callback (checked by the leak checker).
    EXPECT_EQ(endPrevious, host.blocks[0].block);
    EXPECT_EQ(endPreviousOrdinal, 1u);
    EXPECT_EQ(endPreviousText, "one");
    // Nothing after the stop: no step 8 or 9.
    for (const std::string &e : host.events) EXPECT_NE(e, "step 0 8");
}

TEST(Stops, AnyNonZeroPollAnswerCancelsWithResultOne) {
    for (int32_t answer : {1, 7, -1, 42}) {
        SCOPED_TRACE(answer);
        Host host;
        host.answerPoll = [&]() { return host.polls == 4 ? answer : 0; };
        EXPECT_EQ(ConvertPackage(WithMainPart(TwoChunkDocument("abc", 1), false), host), ResultCancelled);
        EXPECT_EQ(host.blocks.size(), 1u);
    }
}

TEST(Stops, CancelledBeforeTheFirstChunkOfTheBody) {
    Host host;
    host.answerPoll = [&]() { return host.polls == 3 ? 1 : 0; };
    EXPECT_EQ(ConvertPackage(WithMainPart(TwoChunkDocument("abc", 1), false), host), ResultCancelled);
    EXPECT_EQ(DocumentEvents(host), Events({"begin", "end"}));
    EXPECT_EQ(host.endView.blocksStarted, 0);
    EXPECT_EQ(host.endView.block, nullptr);
    EXPECT_EQ(host.endView.previousBlock, nullptr);
}

// ReadBody driven directly on an open package, for failures that the section
// pre-pass would otherwise meet first on the same part.
struct DirectBody {
    std::vector<std::string> events;
    std::vector<uint64_t> ordinals;
    DocumentView begin{}, end{};

    static int32_t OnBegin(const DocumentView *v, void *d) {
        auto *self = static_cast<DirectBody *>(d);
        self->events.push_back("begin");
        self->begin = *v;
        return 0;
    }
    static int32_t OnBlock(const DocumentView *v, void *d) {
        auto *self = static_cast<DirectBody *>(d);
        self->events.push_back("block");
        self->ordinals.push_back(v->block->ordinal);
        return 0;
    }
    static int32_t OnEnd(const DocumentView *v, void *d) {
        auto *self = static_cast<DirectBody *>(d);
        self->events.push_back("end");
        self->end = *v;
        return 0;
    }

    int32_t Read(const std::vector<fixtures::Entry> &entries, const char *partPath) {
        TempDir dir;
        fixtures::WriteZip(dir / "doc.docx", entries);
        word2::Package package;
        package.zip = word2::OpenPackage((dir / "doc.docx").c_str());
        EXPECT_NE(package.zip, nullptr);
        std::string path = partPath;
        DocumentPart part{};
        part.path = &path[0];
        int32_t result = word2::ReadBody(&package, &part, OnBegin, OnBlock, OnEnd, this, nullptr);
        word2::ClosePackage(&package);
        return result;
    }
};

TEST(Stops, MissingMainPartStillBeginsAndEndsTheDocument) {
    Docx docx;
    docx.body = "<w:p/>";
    DirectBody body;
    EXPECT_EQ(body.Read(docx.Entries(), "word/missing.xml"), ResultPartMissing);
    EXPECT_EQ(body.events, Events({"begin", "end"}));
    EXPECT_EQ(body.end.block, nullptr);
    EXPECT_EQ(body.end.previousBlock, nullptr);
    EXPECT_EQ(body.end.blocksStarted, 0);
}

// Malformed XML in the second paragraph: the first is handed over, the open
// one and every open frame are released, and the result is the XML error.
TEST(Stops, MalformedPartInTheMiddleOfAParagraph) {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>fine</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"A\"/></w:pPr>"
                "<w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:t>broken</w:x></w:r></w:p>";
    DirectBody body;
    EXPECT_EQ(body.Read(docx.Entries(), "word/document.xml"), ResultXmlError);
    EXPECT_EQ(body.events, Events({"begin", "block", "end"}));
    EXPECT_EQ(body.ordinals, (std::vector<uint64_t>{1}));
    EXPECT_EQ(body.end.block, nullptr);
    EXPECT_EQ(body.end.blocksStarted, 2);
}

TEST(Stops, CompleteReadThroughReadBody) {
    Docx docx;
    docx.body = "<w:p/><w:tbl/><w:sectPr/>";
    DirectBody body;
    EXPECT_EQ(body.Read(docx.Entries(), "word/document.xml"), ResultOk);
    EXPECT_EQ(body.events, Events({"begin", "block", "block", "block", "end"}));
    EXPECT_EQ(body.ordinals, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(body.end.block, nullptr);
    EXPECT_EQ(body.end.previousBlock, nullptr);
    EXPECT_EQ(body.end.blocksStarted, 3);
}

// The first chunk of the main part ends in a comment after the first
// paragraph; the poll before the second chunk of the body pass stops it.
// The last block handed over is both block and previousBlock when the stream
// ends: it is released and both fields are null in OnEndDocument, while the
// section stays the one given to that block. The view is the same record in
// all three callbacks.
TEST(BodyStops, BetweenTwoBlocksTheHostSeesNoReleasedBlock) {
    const std::string head = std::string("<?xml version=\"1.0\"?><w:document ") + fixtures::WordNamespaces +
                             "><w:body><w:p><w:r><w:t>one</w:t></w:r></w:p><!--";
    const std::string tail = "--><w:p><w:r><w:t>two</w:t></w:r></w:p></w:body></w:document>";
    Docx docx;
    docx.documentXml = head + std::string(word2::ChunkSize + 64 - head.size(), 'x') + tail;
    Host host;
    // Polls: two chunks of the section pre-pass, then the body pass.
    host.answerPoll = [&]() { return host.polls == 4 ? 1 : 0; };
    std::vector<const DocumentView *> views;
    const Section *blockSection = nullptr;
    host.inspectBegin = [&](const DocumentView *view) { views.push_back(view); };
    host.inspectBlock = [&](const DocumentView *view) {
        views.push_back(view);
        blockSection = view->section;
    };
    host.inspectEnd = [&](const DocumentView *view) { views.push_back(view); };
    ASSERT_EQ(fixtures::ConvertPackage(docx, host), ResultCancelled);
    ASSERT_EQ(host.blocks.size(), 1u);
    EXPECT_EQ(host.polls, 4);
    EXPECT_EQ(host.endView.block, nullptr);
    EXPECT_EQ(host.endView.previousBlock, nullptr);
    EXPECT_EQ(host.endView.blocksStarted, 1);
    EXPECT_NE(blockSection, nullptr);
    EXPECT_EQ(host.endView.section, blockSection);
    EXPECT_EQ(host.endView.newSection, 1);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0], views[1]);
    EXPECT_EQ(views[1], views[2]);
}

}  // namespace

// A block that replaces one record billions of times keeps counting up to the
// limit of its 32-bit count instead of overflowing it.
TEST(BlockAllocations, StopAtTheLimitOfTheCount) {
    Block block{};
    block.allocations = INT32_MAX - 2;
    word2::CountAllocations(&block, 1);
    EXPECT_EQ(block.allocations, INT32_MAX - 1);
    word2::CountAllocations(&block, 2);
    EXPECT_EQ(block.allocations, INT32_MAX);
    word2::CountAllocations(&block, 1);
    EXPECT_EQ(block.allocations, INT32_MAX);
}

// A run whose text outgrows the memory the process may have stops the part as
// malformed instead of the process. The conversion runs in a child whose
// address space is capped (the sanitizers reserve more than any such cap).
TEST(RunText, TextBeyondTheAvailableMemoryStopsThePart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap";
#elif defined(_WIN32)
    GTEST_SKIP() << "POSIX only: the cap on a child's address space needs fork and setrlimit";
#else
    fixtures::TempDir dir;
    {
        Docx docx;
        docx.body = "<w:p><w:r><w:t>" + std::string(300u << 20, 'a') + "</w:t></w:r></w:p>";
        docx.Write(dir / "huge.docx");
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for what the process holds now and 200 MiB more: the text grows
        // to 128 MiB, and the doubling to 256 MiB cannot be had.
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (200u << 20);
        struct rlimit cap = {limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        fixtures::Host host;
        fixtures::Conversion conversion({dir / "huge.docx"}, dir.path(), host);
        bool noBlock = host.blocks.empty();
        auto called = [&](const char *event) { return std::count(host.events.begin(), host.events.end(), event); };
        bool bothCalled = called("begin") == 1 && called("end") == 1;
        _exit(conversion.result() == ResultXmlError && noBlock && bothCalled ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the conversion crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected result 2, no block, and both document callbacks";
#endif
}
