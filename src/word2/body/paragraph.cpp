// Paragraph content: the body rows that build a top-level paragraph's
// properties, runs and hyperlinks, and the release of those records.
#include "paragraph.h"

#include <cstdlib>

#include "../attributes.h"
#include "../records.h"
#include "body_pass.h"
#include "current_records.h"
#include "drawing.h"

namespace word2 {

namespace {


// Copies value into an owned slot, counting the copy.
void CountedCopy(PassContext *context, char *&slot, const char *value) {
    if (ReplaceString(slot, value)) CountAllocations(context, 1);
}

ParagraphProperties *CurrentProperties(PassContext *context) {
    Paragraph *paragraph = CurrentParagraph(CurrentBlock(context));
    return paragraph ? paragraph->pPr : nullptr;
}

RunProperties *CurrentRunProperties(PassContext *context) {
    Run *run = CurrentRun(CurrentBlock(context));
    return run ? run->rPr : nullptr;
}

RunProperties *CurrentLinkRunProperties(PassContext *context) {
    Run *run = CurrentHyperlinkRun(CurrentBlock(context));
    return run ? run->rPr : nullptr;
}

// "w:t": the first "xml:space" is kept; a later "w:t" of the run with one replaces it.
void TextElement(PassContext *context, Run *run, Attributes attrs) {
    if (!run) return;
    if (const char *space = FirstAttribute(attrs, "xml:space")) CountedCopy(context, run->space, space);
}

// ---- paragraph properties ----

void StartParagraph(PassContext *context, Attributes) {
    StartBlock(context, BlockKindParagraph, NewRecord<Paragraph>());
}

void ParagraphPropertiesElement(PassContext *context, Attributes) {
    Paragraph *paragraph = CurrentParagraph(CurrentBlock(context));
    if (!paragraph) return;
    if (ReplaceRecord(paragraph->pPr, ReleaseParagraphProperties)) CountAllocations(context, 1);
}

void ParagraphStyle(PassContext *context, Attributes attrs) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr) return;
    EveryAttribute(attrs, "w:val", [&](const char *value) { CountedCopy(context, pPr->pStyle, value); });
}

void NumberingReferenceElement(PassContext *context, Attributes) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr) return;
    if (ReplaceRecord(pPr->numPr, FreeRecord)) CountAllocations(context, 1);
}

void NumberingLevel(PassContext *context, Attributes attrs) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr || !pPr->numPr) return;
    EveryAttribute(attrs, "w:val", [&](const char *value) { pPr->numPr->ilvl = ParseInt32(value); });
}

void NumberingId(PassContext *context, Attributes attrs) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr || !pPr->numPr) return;
    EveryAttribute(attrs, "w:val", [&](const char *value) { pPr->numPr->numId = ParseInt32(value); });
}

void IndentElement(PassContext *context, Attributes attrs) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr) return;
    Indent *ind = ReplaceRecord(pPr->ind, FreeRecord);
    if (!ind) return;
    CountAllocations(context, 1);
    const char *value = nullptr;
    switch (FirstOfTwo(attrs, "w:left", "w:start", &value)) {
        case 0: ind->left = ParseInt32(value); break;
        case 1: ind->start = ParseInt32(value); break;
        default: break;
    }
}

void SpacingElement(PassContext *context, Attributes attrs) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr) return;
    Spacing *spacing = ReplaceRecord(pPr->spacing, ReleaseSpacing);
    if (!spacing) return;
    CountAllocations(context, 1);
    const char *value = nullptr;
    switch (FirstOfTwo(attrs, "w:line", "w:lineRule", &value)) {
        case 0: spacing->line = ParseInt32(value); break;
        case 1: CountedCopy(context, spacing->lineRule, value); break;
        default: break;
    }
}

void OutlineLevel(PassContext *context, Attributes attrs) {
    ParagraphProperties *pPr = CurrentProperties(context);
    if (!pPr) return;
    EveryAttribute(attrs, "w:val", [&](const char *value) {
        pPr->hasOutlineLvl = 1;
        pPr->outlineLvl = ParseInt32(value);
    });
}

// ---- runs ----

void RunElement(PassContext *context, Attributes) {
    Paragraph *paragraph = CurrentParagraph(CurrentBlock(context));
    if (!paragraph) return;
    if (AppendRunItem(paragraph)) CountAllocations(context, 2);
}

void RunPropertiesElement(PassContext *context, Attributes) {
    Run *run = CurrentRun(CurrentBlock(context));
    if (!run) return;
    if (ReplaceRecord(run->rPr, ReleaseRunProperties)) CountAllocations(context, 1);
}

void FontSize(PassContext *context, Attributes attrs) {
    RunProperties *rPr = CurrentRunProperties(context);
    if (!rPr) return;
    if (const char *value = FirstAttribute(attrs, "w:val")) rPr->sz = ParseInt32(value);
}

// The complex-script size fills the size only while no non-zero size is set.
void ComplexScriptFontSize(PassContext *context, Attributes attrs) {
    RunProperties *rPr = CurrentRunProperties(context);
    if (!rPr) return;
    for (; attrs[0]; attrs += 2) {
        if (!NameIs(attrs[0], "w:val") || rPr->sz != 0) continue;
        rPr->sz = ParseInt32(attrs[1]);
        return;
    }
}

void ColorElement(PassContext *context, Attributes attrs) {
    RunProperties *rPr = CurrentRunProperties(context);
    if (!rPr) return;
    Color *color = ReplaceRecord(rPr->color, ReleaseColor);
    if (!color) return;
    CountAllocations(context, 1);
    const char *value = nullptr;
    switch (FirstOfTwo(attrs, "w:val", "w:themeColor", &value)) {
        case 0: CountedCopy(context, color->val, value); break;
        case 1: CountedCopy(context, color->themeColor, value); break;
        default: break;
    }
}

void RunTab(PassContext *context, Attributes) {
    if (Run *run = CurrentRun(CurrentBlock(context))) run->tab = 1;
}

void RunBreak(PassContext *context, Attributes) {
    if (Run *run = CurrentRun(CurrentBlock(context))) run->br = 1;
}

void RunText(PassContext *context, Attributes attrs) { TextElement(context, CurrentRun(CurrentBlock(context)), attrs); }

// ---- hyperlinks ----

void HyperlinkElement(PassContext *context, Attributes attrs) {
    Paragraph *paragraph = CurrentParagraph(CurrentBlock(context));
    if (!paragraph) return;
    Hyperlink *link = NewRecord<Hyperlink>();
    ContentItem *item = link ? NewRecord<ContentItem>() : nullptr;
    if (!item) {
        std::free(link);
        return;
    }
    item->kind = ContentItemHyperlink;
    item->payload = link;
    AppendCounted(paragraph->firstItem, paragraph->lastItem, paragraph->itemCount, item);
    CountAllocations(context, 2);
    if (const char *id = FirstAttribute(attrs, "r:id")) CountedCopy(context, link->rId, id);
}

void HyperlinkRun(PassContext *context, Attributes) {
    Hyperlink *link = CurrentHyperlink(CurrentBlock(context));
    if (!link) return;
    Run *run = NewRecord<Run>();
    if (!run) return;
    AppendCounted(link->firstRun, link->lastRun, link->runCount, run);
    CountAllocations(context, 1);
}

void HyperlinkRunProperties(PassContext *context, Attributes) {
    Run *run = CurrentHyperlinkRun(CurrentBlock(context));
    if (!run) return;
    if (ReplaceRecord(run->rPr, ReleaseRunProperties)) CountAllocations(context, 1);
}

void HyperlinkRunStyle(PassContext *context, Attributes attrs) {
    RunProperties *rPr = CurrentLinkRunProperties(context);
    if (!rPr) return;
    if (const char *value = FirstAttribute(attrs, "w:val")) CountedCopy(context, rPr->rStyle, value);
}

void HyperlinkRunTab(PassContext *context, Attributes) {
    if (Run *run = CurrentHyperlinkRun(CurrentBlock(context))) run->tab = 1;
}

void HyperlinkRunText(PassContext *context, Attributes attrs) {
    TextElement(context, CurrentHyperlinkRun(CurrentBlock(context)), attrs);
}

}  // namespace

// Paragraphs of the body with their properties, runs and hyperlinks.
const BodyRow ParagraphRows[] = {
    {InBody, "w:p", InParagraph, {StartParagraph, EndBlock}},
    {InParagraph, "w:pPr", InParagraphProperties, {ParagraphPropertiesElement}},
    {InParagraphProperties, "w:pStyle", NoContext, {ParagraphStyle}},
    {InParagraphProperties, "w:numPr", InNumberingReference, {NumberingReferenceElement}},
    {InNumberingReference, "w:ilvl", NoContext, {NumberingLevel}},
    {InNumberingReference, "w:numId", NoContext, {NumberingId}},
    {InParagraphProperties, "w:ind", NoContext, {IndentElement}},
    {InParagraphProperties, "w:spacing", NoContext, {SpacingElement}},
    {InParagraphProperties, "w:outlineLvl", NoContext, {OutlineLevel}},
    {InParagraph, "w:r", InRun, {RunElement}},
    {InRun, "w:rPr", InRunProperties, {RunPropertiesElement}},
    {InRunProperties, "w:sz", NoContext, {FontSize}},
    {InRunProperties, "w:szCs", NoContext, {ComplexScriptFontSize}},
    {InRunProperties, "w:color", NoContext, {ColorElement}},
    {InRun, "w:tab", NoContext, {RunTab}},
    {InRun, "w:br", NoContext, {RunBreak}},
    {InRun, "w:t", NoContext, {RunText, nullptr, CurrentRun}},
    {InRun, "w:drawing", InDrawing, {StartDrawing}},
    {InParagraph, "w:hyperlink", InHyperlink, {HyperlinkElement}},
    {InHyperlink, "w:r", InHyperlinkRun, {HyperlinkRun}},
    {InHyperlinkRun, "w:rPr", InHyperlinkRunProperties, {HyperlinkRunProperties}},
    {InHyperlinkRunProperties, "w:rStyle", NoContext, {HyperlinkRunStyle}},
    {InHyperlinkRun, "w:tab", NoContext, {HyperlinkRunTab}},
    {InHyperlinkRun, "w:t", NoContext, {HyperlinkRunText, nullptr, CurrentHyperlinkRun}},
};
const size_t ParagraphRowCount = sizeof(ParagraphRows) / sizeof(ParagraphRows[0]);

Run *AppendRunItem(Paragraph *paragraph) {
    Run *run = NewRecord<Run>();
    ContentItem *item = run ? NewRecord<ContentItem>() : nullptr;
    if (!item) {
        std::free(run);
        return nullptr;
    }
    item->kind = ContentItemRun;
    item->payload = run;
    AppendCounted(paragraph->firstItem, paragraph->lastItem, paragraph->itemCount, item);
    return run;
}

void ReleaseParagraphs(Paragraph *paragraph) {
    while (paragraph) {
        Paragraph *next = paragraph->next;
        ReleaseParagraphProperties(paragraph->pPr);
        for (ContentItem *item = paragraph->firstItem; item;) {
            ContentItem *following = item->next;
            void *payload = item->payload;
            item->payload = nullptr;
            if (item->kind == ContentItemRun)
                ReleaseRuns(static_cast<Run *>(payload));
            else if (item->kind == ContentItemHyperlink)
                ReleaseHyperlink(static_cast<Hyperlink *>(payload));
            std::free(item);
            item = following;
        }
        std::free(paragraph);
        paragraph = next;
    }
}

void ReleaseRuns(Run *run) {
    while (run) {
        Run *next = run->next;
        ReleaseRunProperties(run->rPr);
        std::free(run->text);
        std::free(run->space);
        ReleaseDrawing(run->drawing);
        std::free(run);
        run = next;
    }
}

void ReleaseHyperlink(Hyperlink *link) {
    if (!link) return;
    std::free(link->rId);
    ReleaseRuns(link->firstRun);
    std::free(link);
}

void ReleaseSpacing(Spacing *spacing) {
    if (!spacing) return;
    std::free(spacing->lineRule);
    std::free(spacing);
}

void ReleaseColor(Color *color) {
    if (!color) return;
    std::free(color->themeColor);
    std::free(color->themeShade);
    std::free(color->val);
    std::free(color);
}

void ReleaseTabStop(TabStop *tab) {
    if (!tab) return;
    std::free(tab->pos);
    std::free(tab->val);
    std::free(tab);
}

void ReleaseTabs(Tabs *tabs) {
    if (!tabs) return;
    ReleaseTabStop(tabs->tab);
    std::free(tabs);
}

void ReleaseParagraphProperties(ParagraphProperties *properties) {
    if (!properties) return;
    std::free(properties->pStyle);
    ReleaseSpacing(properties->spacing);
    ReleaseTabs(properties->tabs);
    std::free(properties->ind);
    std::free(properties->numPr);
    std::free(properties);
}

void ReleaseRunProperties(RunProperties *properties) {
    if (!properties) return;
    std::free(properties->rStyle);
    ReleaseColor(properties->color);
    std::free(properties);
}

}  // namespace word2
