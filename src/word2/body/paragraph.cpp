// Paragraph content: the body rows that build a top-level paragraph's
// properties, runs and hyperlinks.
#include "../records/attributes.h"
#include "../records/slots.h"
#include "body_actions.h"
#include "body_pass.h"
#include "current_records.h"

namespace word2 {

namespace {

constexpr auto Properties = Below<CurrentParagraph, &Paragraph::pPr>;
constexpr auto Reference = Below<Properties, &ParagraphProperties::numPr>;
constexpr auto RunProps = Below<CurrentRun, &Run::rPr>;
constexpr auto LinkRunProps = Below<CurrentHyperlinkRun, &Run::rPr>;

void StartParagraph(PassContext *context, Attributes) {
    StartBlock(context, BlockKindParagraph, NewRecord<Paragraph>());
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
    RunProperties *rPr = RunProps(CurrentBlock(context));
    if (!rPr) return;
    for (; attrs[0]; attrs += 2) {
        if (!NameIs(attrs[0], "w:val") || rPr->sz != 0) continue;
        rPr->sz = ParseNumber(attrs[1], MeasureUnit::HalfPoints, CompleteReading(context));
        return;
    }
}

// A hyperlink with its content item (+2) and its first "r:id".
void HyperlinkElement(PassContext *context, Attributes attrs) {
    Paragraph *paragraph = CurrentParagraph(CurrentBlock(context));
    if (!paragraph) return;
    Hyperlink *link = AppendHyperlinkItem(paragraph);
    if (!link) return;
    CountAllocations(context, 2);
    CountAllocations(context, FirstCopy(attrs, "r:id", link->rId));
}

}  // namespace

// Paragraphs of the body with their properties, runs and hyperlinks.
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
    {InParagraph, "w:r", InRun, {AppendRun<CurrentParagraph>}},
    {InRun, "w:rPr", InRunProperties, {Fill<CurrentRun, &Run::rPr>}},
    {InRunProperties, "w:sz", NoContext, {MeasureFirst<RunProps, &RunProperties::sz, Val, MeasureUnit::HalfPoints>}},
    {InRunProperties, "w:szCs", NoContext, {ComplexScriptFontSize}},
    {InRunProperties, "w:color", NoContext, {FillAndRead<RunProps, &RunProperties::color, ReadRunColor>}},
    {InRun, "w:tab", NoContext, {Mark<CurrentRun, &Run::tab>}},
    {InRun, "w:br", NoContext, {Mark<CurrentRun, &Run::br>}},
    {InRun, "w:t", NoContext, {CopyFirst<CurrentRun, &Run::space, XmlSpace>, nullptr, CurrentRun}},
    // A second "w:drawing" in the run takes the slot; the first goes at once.
    {InRun, "w:drawing", InDrawing, {Fill<CurrentRun, &Run::drawing>}},
    {InParagraph, "w:hyperlink", InHyperlink, {HyperlinkElement}},
    {InHyperlink, "w:r", InHyperlinkRun,
     {Append<CurrentHyperlink, &Hyperlink::firstRun, &Hyperlink::lastRun, &Hyperlink::runCount>}},
    {InHyperlinkRun, "w:rPr", InHyperlinkRunProperties, {Fill<CurrentHyperlinkRun, &Run::rPr>}},
    {InHyperlinkRunProperties, "w:rStyle", NoContext, {CopyFirst<LinkRunProps, &RunProperties::rStyle, Val>}},
    {InHyperlinkRun, "w:tab", NoContext, {Mark<CurrentHyperlinkRun, &Run::tab>}},
    {InHyperlinkRun, "w:t", NoContext,
     {CopyFirst<CurrentHyperlinkRun, &Run::space, XmlSpace>, nullptr, CurrentHyperlinkRun}},
};
const size_t ParagraphRowCount = sizeof(ParagraphRows) / sizeof(ParagraphRows[0]);

}  // namespace word2
