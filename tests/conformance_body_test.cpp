// Corners of the definition parts and the body pass that the other suites do
// not reach: which enclosing elements the definition rows look at, and a
// stop between two blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"
#include "package/pass_context.h"

namespace {

using fixtures::ConvertedPackage;
using fixtures::Docx;
using fixtures::Host;

const char *const OneParagraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";

std::string Root(const char *name, const std::string &inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + name + " " + fixtures::WordNamespaces +
           ">" + inner + "</" + name + ">";
}

// ---- the numbering rows look at the parent alone ----

// A definition or an instance wrapped in an unknown element is not made, but
// the children of the wrapped elements still match their rows by their parent
// and so fill the last definition and the last instance made before.
TEST(NumberingRows, OnlyTheParentDecides) {
    Docx docx;
    docx.body = OneParagraph;
    docx.numbering = Root("w:numbering",
                          "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl>"
                          "</w:abstractNum>"
                          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                          "<w:wrap><w:abstractNum w:abstractNumId=\"9\"><w:multiLevelType w:val=\"singleLevel\"/>"
                          "<w:lvl w:ilvl=\"4\"><w:start w:val=\"7\"/><w:numFmt w:val=\"upperRoman\"/></w:lvl>"
                          "</w:abstractNum>"
                          "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"5\"/></w:num></w:wrap>");
    ConvertedPackage doc(docx.Entries(), "list.docx");
    ASSERT_EQ(doc.result(), ResultOk);
    const NumberingPart *numbering = doc.host().beginView.numberingPart;
    ASSERT_NE(numbering, nullptr);
    ASSERT_EQ(numbering->abstractNumCount, 1);
    ASSERT_EQ(numbering->numCount, 1);
    const AbstractNumbering *definition = numbering->firstAbstractNum;
    EXPECT_EQ(definition->abstractNumId, 1);
    EXPECT_STREQ(definition->multiLevelType, "singleLevel");
    ASSERT_EQ(definition->levelCount, 2);
    const NumberingLevel *added = definition->lastLevel;
    EXPECT_EQ(added->ilvl, 4);
    EXPECT_EQ(added->start, 7);
    EXPECT_STREQ(added->numFmt, "upperRoman");
    EXPECT_EQ(definition->firstLevel->start, 1);
    EXPECT_EQ(numbering->firstNum->numId, 1);
    EXPECT_EQ(numbering->firstNum->abstractNumId, 5);
}

// ---- the cell margin row of the styles looks two elements up ----

// Row "w:tblCellMar / any name" asks for the grandparent of the margins
// element (GG) to be "w:style", whatever stands between; the margins element
// itself need not be the one the style's "w:tblPr" made.
TEST(StylesRows, CellMarginSidesNeedTheStyleTwoElementsUp) {
    Docx docx;
    docx.body = OneParagraph;
    docx.styles = Root("w:styles",
                       "<w:style w:type=\"table\" w:styleId=\"T\"><w:tblPr><w:tblCellMar/></w:tblPr>"
                       "<w:other><w:tblCellMar><w:top w:w=\"5\" w:type=\"dxa\"/></w:tblCellMar></w:other>"
                       "<w:a><w:b><w:tblCellMar><w:left w:w=\"6\" w:type=\"pct\"/></w:tblCellMar></w:b></w:a>"
                       "</w:style>");
    ConvertedPackage doc(docx.Entries(), "styled.docx");
    ASSERT_EQ(doc.result(), ResultOk);
    Style *style = doc.service()->FindStyleById(doc.host().beginView.stylesPart, "T");
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->tblPr, nullptr);
    const CellMargins *margins = style->tblPr->tblCellMar;
    ASSERT_NE(margins, nullptr);
    EXPECT_EQ(margins->topW, 5);  // GG is the style
    EXPECT_STREQ(margins->topType, "dxa");
    EXPECT_EQ(margins->leftW, 0);  // GG is "w:a"
    EXPECT_EQ(margins->leftType, nullptr);
}

// ---- a stop between two blocks ----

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
