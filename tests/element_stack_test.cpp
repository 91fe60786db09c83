// The element stack that the section, body, numbering and styles passes keep:
// depths, parents, names and scopes, the reuse of popped frames, and the
// release of frames left open by a stopped pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <expat.h>

#include "docx_builder.h"
#include "host.h"
#include "package/element_stack.h"
#include "package/pass_context.h"
#include "record_checks.h"

namespace {

using fixtures::Str;
using word2::ElementFrame;
using word2::PassContext;

TEST(JoinPath, AllocatesTheThreeStringsJoined) {
    char *joined = word2::JoinPath("w:document|w:body", "|", "w:p");
    EXPECT_STREQ(joined, "w:document|w:body|w:p");
    std::free(joined);
    char *empty = word2::JoinPath("", "", "");
    EXPECT_STREQ(empty, "");
    std::free(empty);
    char *noSeparator = word2::JoinPath("out/doc/", "", "word/media/a.png");
    EXPECT_STREQ(noSeparator, "out/doc/word/media/a.png");
    std::free(noSeparator);
}

// The stack must agree with itself: depths count down by one along the parent
// links from the top to the root, and the context's depth is the top's.
void ExpectStackWhole(const PassContext &context) {
    int32_t expected = context.depth;
    const ElementFrame *f = context.topFrame;
    for (; f; f = f->parent) {
        ASSERT_EQ(f->depth, expected);
        --expected;
    }
    EXPECT_EQ(expected, 0);
}

TEST(PushFrame, KeepsNamesAndParents) {
    PassContext context{};
    ElementFrame *root = word2::PushFrame(&context, "w:document");
    ElementFrame *body = word2::PushFrame(&context, "w:body");
    ElementFrame *p = word2::PushFrame(&context, "ns0:p");
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->depth, 1);
    EXPECT_EQ(p->depth, 3);
    EXPECT_STREQ(p->name, "ns0:p");  // as written, prefix included
    EXPECT_EQ(p->parent, body);
    EXPECT_EQ(context.topFrame, p);
    EXPECT_EQ(context.depth, 3);
    // No row yet: the row table sets the row and the children's context.
    EXPECT_EQ(p->row, nullptr);
    EXPECT_EQ(p->context, 0);
    ExpectStackWhole(context);
    word2::PopFrame(&context);
    EXPECT_EQ(context.topFrame, body);
    EXPECT_EQ(context.depth, 2);
    word2::ReleaseFrames(&context);
    EXPECT_EQ(context.depth, 0);
    EXPECT_EQ(context.topFrame, nullptr);
}

TEST(PushFrame, AScopeIsInheritedFromTheParent) {
    PassContext context{};
    static const int scope = 1;
    word2::PushFrame(&context, "a")->scope = &scope;
    ElementFrame *child = word2::PushFrame(&context, "b");
    ElementFrame *grandchild = word2::PushFrame(&context, "c");
    EXPECT_EQ(child->scope, &scope);
    EXPECT_EQ(grandchild->scope, &scope);
    word2::ReleaseFrames(&context);
}

TEST(PushFrame, TheRootNameBelowTheRootStillHangsFromTheTop) {
    // A part that repeats its root name inside, or begins with another element:
    // the parent is always the frame on top before the push, so the stack
    // stays whole and every pop finds its frame.
    PassContext context{};
    ElementFrame *first = word2::PushFrame(&context, "w:document");
    ElementFrame *root = word2::PushFrame(&context, "w:numbering");
    ElementFrame *again = word2::PushFrame(&context, "w:numbering");
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(root->parent, first);
    EXPECT_EQ(again->parent, root);
    EXPECT_EQ(again->depth, 3);
    ExpectStackWhole(context);
    word2::PopFrame(&context);
    EXPECT_EQ(context.topFrame, root);
    word2::PopFrame(&context);
    EXPECT_EQ(context.topFrame, first);
    word2::PopFrame(&context);
    EXPECT_EQ(context.topFrame, nullptr);
    EXPECT_EQ(context.depth, 0);
    word2::ReleaseFrames(&context);  // the frames kept for reuse
}

TEST(PushFrame, DeepNestingCostsMemoryLinearInTheDepth) {
    const int32_t levels = 200000;
    PassContext context{};
    word2::PushFrame(&context, "w:document");
    for (int32_t i = 1; i < levels; ++i) word2::PushFrame(&context, "w:sdt");
    EXPECT_EQ(context.depth, levels);
    ExpectStackWhole(context);
    for (int32_t i = 0; i < levels; ++i) word2::PopFrame(&context);
    EXPECT_EQ(context.depth, 0);
    EXPECT_EQ(context.topFrame, nullptr);
    word2::ReleaseFrames(&context);  // the frames kept for reuse
}

// A popped frame serves the next start when it has room for its name; the frames kept for reuse go with ReleaseFrames (the sanitizer build
// shows a leak otherwise).
TEST(PushFrame, PoppedFramesAreReusedWithTheirOwnText) {
    PassContext context{};
    word2::PushFrame(&context, "w:document");
    ElementFrame *first = word2::PushFrame(&context, "w:body");
    word2::PopFrame(&context);
    ElementFrame *again = word2::PushFrame(&context, "w:background");
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->name, "w:background");
    EXPECT_EQ(again->depth, 2);
    word2::PopFrame(&context);
    // A name longer than the spare's room takes a frame of its own.
    std::string longName(400, 'n');
    ElementFrame *large = word2::PushFrame(&context, longName.c_str());
    EXPECT_EQ(Str(large->name), longName);
    ExpectStackWhole(context);
    word2::ReleaseFrames(&context);
    EXPECT_EQ(context.spareFrames, nullptr);
}

TEST(ReleaseFrames, EmptiesAStackLeftOpen) {
    PassContext context{};
    word2::PushFrame(&context, "w:document");
    word2::PushFrame(&context, "w:body");
    word2::PushFrame(&context, "w:p");
    word2::ReleaseFrames(&context);
    EXPECT_EQ(context.depth, 0);
    EXPECT_EQ(context.topFrame, nullptr);
    word2::ReleaseFrames(&context);  // an empty stack is fine
    EXPECT_EQ(context.depth, 0);
}

// The stack driven by the XML reader itself, as the passes drive it: each
// start and end event is written down with the depth and parent it saw.
struct Trace {
    PassContext context{};
    std::vector<std::string> events;
};

void TraceStart(void *data, const char *name, const char ** /*attrs*/) {
    Trace *trace = static_cast<Trace *>(data);
    ElementFrame *f = word2::PushFrame(&trace->context, name);
    std::string parent = f->parent ? f->parent->name : "-";
    trace->events.push_back("+" + std::to_string(f->depth) + " " + parent + ">" + name);
}

void TraceEnd(void *data, const char *name) {
    Trace *trace = static_cast<Trace *>(data);
    trace->events.push_back("-" + std::to_string(trace->context.depth) + " " + name);
    word2::PopFrame(&trace->context);
}

std::vector<std::string> Walk(const std::string &xml) {
    Trace trace;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &trace);
    XML_SetElementHandler(parser, TraceStart, TraceEnd);
    bool parsed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    EXPECT_TRUE(parsed);
    EXPECT_EQ(trace.context.depth, 0);
    EXPECT_EQ(trace.context.topFrame, nullptr);
    word2::ReleaseFrames(&trace.context);
    return trace.events;
}

TEST(ElementStack, FollowsTheXmlReadersEvents) {
    std::vector<std::string> events =
        Walk("<w:styles><w:docDefaults/><w:style><w:name/><w:rPr><w:b/></w:rPr></w:style></w:styles>");
    std::vector<std::string> expected = {
        "+1 ->w:styles",
        // A self-closing element is pushed and popped at once.
        "+2 w:styles>w:docDefaults",
        "-2 w:docDefaults",
        "+2 w:styles>w:style",
        "+3 w:style>w:name",
        "-3 w:name",
        "+3 w:style>w:rPr",
        "+4 w:rPr>w:b",
        "-4 w:b",
        "-3 w:rPr",
        "-2 w:style",
        "-1 w:styles",
    };
    EXPECT_EQ(events, expected);
}

// The body pass over a paragraph nested deeply: the elements below the first
// that matches no row are not looked up, and the pass finishes in linear
// memory (the sanitizer build would report a leak of any frame left behind).
// A paragraph holding `levels` nested content controls around a text, between two plain paragraphs.
static void WriteNested(const std::string &path, int levels) {
    std::string inner;
    inner.reserve(static_cast<size_t>(levels) * 16);
    for (int i = 0; i < levels; ++i) inner += "<w:sdt>";
    inner += "<w:t>deep</w:t>";
    for (int i = 0; i < levels; ++i) inner += "</w:sdt>";
    fixtures::Docx docx;
    docx.body = "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p>" + inner + "</w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>";
    docx.Write(path);
}

TEST(ElementStack, TheBodyPassReadsDeepNestingUpToTheBound) {
    // document, body and paragraph, the controls, the text: exactly the bound.
    fixtures::TempDir dir;
    WriteNested(dir / "deep.docx", word2::MaxNestingDepth - 4);
    fixtures::Host host;
    std::vector<std::string> texts;
    host.inspectBlock = [&](const DocumentView *view) {
        texts.push_back(view->block->kind == BlockKindParagraph
                            ? fixtures::ParagraphText(static_cast<const Paragraph *>(view->block->content))
                            : "?");
    };
    fixtures::Conversion conversion({dir / "deep.docx"}, dir.path(), host);
    EXPECT_EQ(conversion.result(), ResultOk);
    // The text deep inside matches no row and is not taken.
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "b"}));
}

TEST(ElementStack, NestingBeyondTheBoundStopsThePart) {
    fixtures::TempDir dir;
    WriteNested(dir / "deeper.docx", word2::MaxNestingDepth - 3);
    WriteNested(dir / "deepest.docx", 200000);
    for (const char *name : {"deeper.docx", "deepest.docx"}) {
        SCOPED_TRACE(name);
        fixtures::Host host;
        testing::internal::CaptureStderr();
        fixtures::Conversion conversion({dir / name}, dir.path(), host);
        std::string messages = testing::internal::GetCapturedStderr();
        // The section pre-pass meets the depth first (the body is on line 2 of
        // the part); the body is never read.
        EXPECT_EQ(conversion.result(), ResultXmlError);
        EXPECT_EQ(messages, "parsing aborted at line 2 ->word/document.xml\n");
        EXPECT_TRUE(host.blocks.empty());
    }
}

}  // namespace
