// Drawings in the runs of top-level paragraphs. The record tree under a run's
// Drawing mirrors the DrawingML elements read; the Drawing keeps two shortcuts
// into it, the image relationship id and the extent, which are the tree's own
// records, never copies. A record that takes an occupied slot releases the one
// it displaces at once, and the shortcuts into a released record are cleared.
#include "drawing.h"

#include <cstdlib>
#include <cstring>

#include "../package/element_stack.h"
#include "../records.h"
#include "body_pass.h"
#include "current_records.h"

namespace word2 {

namespace {

// ---- release, each level as far down as its slots are set ----

void ReleaseBlip(Blip *blip) {
    if (!blip) return;
    std::free(blip->embed);
    std::free(blip);
}

void ReleaseBlipFill(BlipFill *fill) {
    if (!fill) return;
    ReleaseBlip(fill->blip);
    std::free(fill);
}

void ReleasePictureProperties(PictureProperties *properties) {
    if (!properties) return;
    std::free(properties->id);
    std::free(properties->name);
    std::free(properties->descr);
    std::free(properties);
}

void ReleaseNonVisual(PictureNonVisual *nonVisual) {
    if (!nonVisual) return;
    ReleasePictureProperties(nonVisual->cNvPr);
    std::free(nonVisual);
}

void ReleasePicture(Picture *picture) {
    if (!picture) return;
    ReleaseNonVisual(picture->nvPicPr);
    ReleaseBlipFill(picture->blipFill);
    std::free(picture);
}

void ReleaseGraphicData(GraphicData *data) {
    if (!data) return;
    ReleasePicture(data->picture);
    std::free(data);
}

void ReleaseGraphic(Graphic *graphic) {
    if (!graphic) return;
    ReleaseGraphicData(graphic->graphicData);
    std::free(graphic);
}

void ReleaseDocProperties(DocProperties *properties) {
    if (!properties) return;
    std::free(properties->id);
    std::free(properties->name);
    std::free(properties);
}

void ReleasePlacement(DrawingPlacement *placement) {
    if (!placement) return;
    ReleaseDocProperties(placement->docPr);
    std::free(placement->extent);
    ReleaseGraphic(placement->graphic);
    std::free(placement);
}

// ---- the image id held below each level ----

char *EmbedOf(DocProperties *) { return nullptr; }
char *EmbedOf(PictureProperties *) { return nullptr; }
char *EmbedOf(PictureNonVisual *) { return nullptr; }
char *EmbedOf(Blip *blip) { return blip ? blip->embed : nullptr; }
char *EmbedOf(BlipFill *fill) { return fill ? EmbedOf(fill->blip) : nullptr; }
char *EmbedOf(Picture *picture) { return picture ? EmbedOf(picture->blipFill) : nullptr; }
char *EmbedOf(GraphicData *data) { return data ? EmbedOf(data->picture) : nullptr; }
char *EmbedOf(Graphic *graphic) { return graphic ? EmbedOf(graphic->graphicData) : nullptr; }
char *EmbedOf(DrawingPlacement *placement) { return placement ? EmbedOf(placement->graphic) : nullptr; }

DrawingExtent *ExtentOf(DrawingPlacement *placement) { return placement ? placement->extent : nullptr; }

// What one row of the table works on: the block being counted, the current
// run's Drawing, the placement slot of the procedure's set, the attributes.
struct DrawingStep {
    Block *block;
    Drawing *drawing;
    DrawingPlacement *&placement;
    Attributes attrs;

    void Count(int32_t n) const { CountAllocations(block, n); }

    // Clears the Drawing's shortcuts that point into a record about to go.
    void Forget(char *embed, DrawingExtent *extent) const {
        if (embed && drawing->embed == embed) drawing->embed = nullptr;
        if (extent && drawing->extent == extent) drawing->extent = nullptr;
    }

    // Copies an attribute value into an owned slot, counting the copy.
    void Copy(char *&slot, const char *value) const {
        if (ReplaceString(slot, value)) Count(1);
    }

    // The records below the placement, null where a level is missing.
    Graphic *graphic() const { return placement ? placement->graphic : nullptr; }
    GraphicData *graphicData() const { return graphic() ? graphic()->graphicData : nullptr; }
    Picture *picture() const { return graphicData() ? graphicData()->picture : nullptr; }
    PictureNonVisual *nonVisual() const { return picture() ? picture()->nvPicPr : nullptr; }
    BlipFill *blipFill() const { return picture() ? picture()->blipFill : nullptr; }
};

// Makes a record in slot, releasing (after clearing the shortcuts into it) the
// record it displaces; null, with the slot unchanged, when refused.
template <class T, class Release>
T *Make(const DrawingStep &step, T *&slot, Release release) {
    T *fresh = NewRecord<T>();
    if (!fresh) return nullptr;
    if (slot) {
        step.Forget(EmbedOf(slot), nullptr);
        release(slot);
    }
    slot = fresh;
    step.Count(1);
    return slot;
}

bool NotEmpty(const char *value) { return value[0] != '\0'; }

// ---- the rows ----

void PlacementElement(const DrawingStep &step) {
    DrawingPlacement *placement = NewRecord<DrawingPlacement>();
    if (!placement) return;
    if (step.placement) {
        step.Forget(EmbedOf(step.placement), ExtentOf(step.placement));
        ReleasePlacement(step.placement);
    }
    step.placement = placement;
    step.Count(1);
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "distR")) placement->distR = ParseInt32(a[1]);
        if (NameIs(a[0], "distL")) placement->distL = ParseInt32(a[1]);
        if (NameIs(a[0], "distB")) placement->distB = ParseInt32(a[1]);
        if (NameIs(a[0], "distT")) placement->distT = ParseInt32(a[1]);
    }
}

void ExtentElement(const DrawingStep &step) {
    DrawingPlacement *placement = step.placement;
    if (!placement) return;
    DrawingExtent *extent = NewRecord<DrawingExtent>();
    if (!extent) return;
    if (placement->extent) {
        step.Forget(nullptr, placement->extent);
        std::free(placement->extent);
    }
    placement->extent = extent;
    step.Count(1);
    step.drawing->extent = extent;
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "cy")) extent->cy = ParseFloat(a[1]);
        if (NameIs(a[0], "cx")) extent->cx = ParseFloat(a[1]);
    }
}

void DocPropertiesElement(const DrawingStep &step) {
    if (!step.placement) return;
    DocProperties *docPr = Make(step, step.placement->docPr, ReleaseDocProperties);
    if (!docPr) return;
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "id")) step.Copy(docPr->id, a[1]);
        if (NameIs(a[0], "name") && NotEmpty(a[1])) step.Copy(docPr->name, a[1]);
    }
}

void GraphicElement(const DrawingStep &step) {
    if (step.placement) Make(step, step.placement->graphic, ReleaseGraphic);
}

void GraphicDataElement(const DrawingStep &step) {
    if (Graphic *graphic = step.graphic()) Make(step, graphic->graphicData, ReleaseGraphicData);
}

void PictureElement(const DrawingStep &step) {
    if (GraphicData *data = step.graphicData()) Make(step, data->picture, ReleasePicture);
}

void NonVisualElement(const DrawingStep &step) {
    if (Picture *picture = step.picture()) Make(step, picture->nvPicPr, ReleaseNonVisual);
}

void PicturePropertiesElement(const DrawingStep &step) {
    PictureNonVisual *nonVisual = step.nonVisual();
    if (!nonVisual) return;
    PictureProperties *cNvPr = Make(step, nonVisual->cNvPr, ReleasePictureProperties);
    if (!cNvPr) return;
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "id")) step.Copy(cNvPr->id, a[1]);
        if (NameIs(a[0], "name") && NotEmpty(a[1])) step.Copy(cNvPr->name, a[1]);
        if (NameIs(a[0], "descr") && NotEmpty(a[1])) step.Copy(cNvPr->descr, a[1]);
    }
}

void BlipFillElement(const DrawingStep &step) {
    if (Picture *picture = step.picture()) Make(step, picture->blipFill, ReleaseBlipFill);
}

// A linked image names its part by "r:link" instead: embed stays null.
void BlipElement(const DrawingStep &step) {
    BlipFill *fill = step.blipFill();
    if (!fill) return;
    Blip *blip = Make(step, fill->blip, ReleaseBlip);
    if (!blip) return;
    if (const char *embed = FirstAttribute(step.attrs, "r:embed")) {
        step.Copy(blip->embed, embed);
        step.drawing->embed = blip->embed;
    }
}

// The Drawing's field a placement's record goes to: the scope of the
// placement's row, which every element below it sees.
struct PlacementSlot {
    DrawingPlacement *Drawing::*slot;
};
const PlacementSlot InlineSlot{&Drawing::inlinePlacement};
const PlacementSlot AnchorSlot{&Drawing::anchorPlacement};

// One drawing row's action: the step on the current run's Drawing, in the
// placement slot of the element's scope.
template <void (*Step)(const DrawingStep &step)>
void DrawingRowAction(PassContext *context, Attributes attrs) {
    const auto *placement = static_cast<const PlacementSlot *>(context->topFrame->scope);
    Block *block = CurrentBlock(context);
    Run *run = CurrentRun(block);
    // The run's Drawing was made when "w:drawing" started; without it there
    // is nothing to attach to.
    if (!placement || !run || !run->drawing) return;
    Drawing *drawing = run->drawing;
    Step(DrawingStep{block, drawing, drawing->*placement->slot, attrs});
}

}  // namespace

void StartDrawing(PassContext *context, Attributes) {
    Block *block = CurrentBlock(context);
    Run *run = CurrentRun(block);
    if (!run) return;
    // A second "w:drawing" in the run takes the slot; the first goes at once.
    Drawing *drawing = NewRecord<Drawing>();
    if (!drawing) return;
    ReleaseDrawing(run->drawing);
    run->drawing = drawing;
    CountAllocations(block, 1);
}

// Below a run's "w:drawing": the placements "wp:inline" and "wp:anchor", and
// the same records below either.
const BodyRow DrawingRows[] = {
    {InDrawing, "wp:inline", InPlacement, {DrawingRowAction<PlacementElement>}, Class::Matched, Class::AsExact,
     &InlineSlot},
    {InDrawing, "wp:anchor", InPlacement, {DrawingRowAction<PlacementElement>}, Class::Matched, Class::AsExact,
     &AnchorSlot},
    {InPlacement, "wp:extent", NoContext, {DrawingRowAction<ExtentElement>}},
    {InPlacement, "wp:docPr", NoContext, {DrawingRowAction<DocPropertiesElement>}},
    {InPlacement, "a:graphic", InGraphic, {DrawingRowAction<GraphicElement>}},
    {InGraphic, "a:graphicData", InGraphicData, {DrawingRowAction<GraphicDataElement>}},
    {InGraphicData, "pic:pic", InPicture, {DrawingRowAction<PictureElement>}},
    {InPicture, "pic:nvPicPr", InPictureNonVisual, {DrawingRowAction<NonVisualElement>}},
    {InPictureNonVisual, "pic:cNvPr", NoContext, {DrawingRowAction<PicturePropertiesElement>}},
    {InPicture, "pic:blipFill", InBlipFill, {DrawingRowAction<BlipFillElement>}},
    {InBlipFill, "a:blip", NoContext, {DrawingRowAction<BlipElement>}},
};
const size_t DrawingRowCount = sizeof(DrawingRows) / sizeof(DrawingRows[0]);

char *GetInlineImageId(Drawing *drawing) { return drawing ? EmbedOf(drawing->inlinePlacement) : nullptr; }

// The Drawing's embed and extent belong to the tree and go with it.
void ReleaseDrawing(Drawing *drawing) {
    if (!drawing) return;
    ReleasePlacement(drawing->inlinePlacement);
    ReleasePlacement(drawing->anchorPlacement);
    std::free(drawing);
}

}  // namespace word2
