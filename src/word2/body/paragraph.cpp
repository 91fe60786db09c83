// Paragraph content: the body rows that build a top-level paragraph's
// properties, runs and hyperlinks.
#include "../records/attributes.h"
#include "../records/slots.h"
#include "body_actions.h"
#include "body_pass.h"
#include "current_records.h"
#include "run_content.h"

namespace word2 {

namespace {

constexpr auto Properties = Below<CurrentParagraph, &Paragraph::pPr>;
constexpr auto Reference = Below<Properties, &ParagraphProperties::numPr>;
constexpr auto RunProps = Below<CurrentRun, &Run::rPr>;
constexpr auto LinkRunProps = Below<CurrentHyperlinkRun, &Run::rPr>;

void StartParagraph(PassContext *context, Attributes) {
    auto *paragraph = NewRecord<Paragraph>();
    if (StartBlock(context, BlockKindParagraph, paragraph)) OpenParagraph(context, paragraph);
}

// "w:spacing" of a body paragraph: the line and its rule, whichever comes first.
int32_t ReadLineSpacing(Spacing *spacing, Attributes attrs, bool complete) {
    const char *value = nullptr;
    switch (FirstOfTwo(attrs, "w:line", "w:lineRule", &value)) {
        case 0: spacing->line = ParseNumber(value, MeasureUnit::Twips, complete); return 0;
        case 1: return ReplaceString(spacing->lineRule, value) ? 1 : 0;
        default: return 0;
    }
}

// "w:color" of a body run: the value or the theme colour, whichever comes first.
int32_t ReadRunColor(Color *color, Attributes attrs) {
    const char *value = nullptr;
    switch (FirstOfTwo(attrs, "w:val", "w:themeColor", &value)) {
        case 0: return ReplaceString(color->val, value) ? 1 : 0;
        case 1: return ReplaceString(color->themeColor, value) ? 1 : 0;
        default: return 0;
    }
}

// The complex-script size fills the size only while no non-zero size is set.
void ComplexScriptFontSize(PassContext *context, Attributes attrs) {
    RunProperties *rPr = RunProps(&Body(context));
    if (!rPr) return;
    for (; attrs[0]; attrs += 2) {
        if (!NameIs(attrs[0], "w:val") || rPr->sz != 0) continue;
        rPr->sz = ParseNumber(attrs[1], MeasureUnit::HalfPoints, CompleteReading(context));
        return;
    }
}

// A hyperlink with its content item (+2) and its first "r:id"; in complete
// reading also its first "w:anchor".
void HyperlinkElement(PassContext *context, Attributes attrs) {
    Paragraph *paragraph = CurrentParagraph(&Body(context));
    if (!paragraph) return;
    Hyperlink *link = AppendHyperlinkItem(paragraph);
    if (!link) return;
    CountAllocations(context, 2);
    CountAllocations(context, FirstCopy(attrs, "r:id", link->rId));
    if (CompleteReading(context)) CountAllocations(context, FirstCopy(attrs, "w:anchor", link->anchor));
}

constexpr auto Piece = NewItemPiece;
constexpr auto LinkPiece = NewLinkPiece;

}  // namespace

// Paragraphs of the body with their properties, runs and hyperlinks; the
// rows of a run's content split it in complete reading (run_content.h).
const BodyRow ParagraphRows[] = {
    {InBody, "w:p", InParagraph, {StartParagraph, EndBlock}},
    {InParagraph, "w:pPr", InParagraphProperties, {Fill<CurrentParagraph, &Paragraph::pPr>}},
    {InParagraphProperties, "w:pStyle", NoContext, {CopyEvery<Properties, &ParagraphProperties::pStyle, Val>}},
    {InParagraphProperties, "w:numPr", InNumberingReference, {Fill<Properties, &ParagraphProperties::numPr>}},
    {InNumberingReference, "w:ilvl", NoContext, {NumberEvery<Reference, &NumberingReference::ilvl, Val>}},
    {InNumberingReference, "w:numId", NoContext, {NumberEvery<Reference, &NumberingReference::numId, Val>}},
    {InParagraphProperties, "w:ind", NoContext, {FillAndRead<Properties, &ParagraphProperties::ind, ReadIndent>}},
    {InParagraphProperties, "w:spacing", NoContext,
     {FillAndRead<Properties, &ParagraphProperties::spacing, ReadLineSpacing>}},
    {InParagraphProperties, "w:outlineLvl", NoContext, {Read<Properties, ReadOutlineLevel>}},
    {InParagraph, "w:r", InRun, {AppendRun<CurrentParagraph>, EndRun}},
    {InRun, "w:rPr", InRunProperties, {Fill<CurrentRun, &Run::rPr>}},
    {InRunProperties, "w:sz", NoContext, {MeasureFirst<RunProps, &RunProperties::sz, Val, MeasureUnit::HalfPoints>}},
    {InRunProperties, "w:szCs", NoContext, {ComplexScriptFontSize}},
    {InRunProperties, "w:color", NoContext, {FillAndRead<RunProps, &RunProperties::color, ReadRunColor>}},
    {InRunProperties, "w:rStyle", NoContext, {CopyFirst<RunProps, &RunProperties::rStyle, Val>}, Class::Unnamed,
     Class::Matched},
    {InRun, "w:tab", NoContext, {Ending<CurrentRun, Piece, Mark<CurrentRun, &Run::tab>>}},
    {InRun, "w:br", NoContext, {Ending<CurrentRun, Piece, BreakElement<CurrentRun>>}},
    {InRun, "w:t", NoContext,
     {Content<CurrentRun, Piece, CopyFirst<CurrentRun, &Run::space, XmlSpace>>, nullptr, CurrentRun}},
    // A second "w:drawing" in the run takes the slot; the first goes at once.
    {InRun, "w:drawing", InDrawing, {Ending<CurrentRun, Piece, Fill<CurrentRun, &Run::drawing>>}},
    {InParagraph, "w:hyperlink", InHyperlink, {HyperlinkElement}},
    {InParagraph, "w:bookmarkStart", NoContext, {BookmarkElement<CurrentParagraph>}, Class::Unnamed,
     Class::Matched},
    {InHyperlink, "w:r", InHyperlinkRun,
     {Append<CurrentHyperlink, &Hyperlink::firstRun, &Hyperlink::lastRun, &Hyperlink::runCount>, EndRun}},
    {InHyperlinkRun, "w:rPr", InHyperlinkRunProperties, {Fill<CurrentHyperlinkRun, &Run::rPr>}},
    {InHyperlinkRunProperties, "w:rStyle", NoContext, {CopyFirst<LinkRunProps, &RunProperties::rStyle, Val>}},
    {InHyperlinkRun, "w:tab", NoContext, {Ending<CurrentHyperlinkRun, LinkPiece, Mark<CurrentHyperlinkRun, &Run::tab>>}},
    {InHyperlinkRun, "w:br", NoContext, {Ending<CurrentHyperlinkRun, LinkPiece, BreakElement<CurrentHyperlinkRun>>},
     Class::Unnamed, Class::Matched},
    {InHyperlinkRun, "w:t", NoContext,
     {Content<CurrentHyperlinkRun, LinkPiece, CopyFirst<CurrentHyperlinkRun, &Run::space, XmlSpace>>, nullptr,
      CurrentHyperlinkRun}},
};
const size_t ParagraphRowCount = sizeof(ParagraphRows) / sizeof(ParagraphRows[0]);

}  // namespace word2
