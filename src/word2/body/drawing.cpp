// Drawings in the runs of paragraphs (in complete reading also of cells' and notes'). The record tree under a run's
// Drawing mirrors the DrawingML elements read; the Drawing keeps two shortcuts
// into it, the image relationship id and the extent, which are the tree's own
// records, never copies. A record that takes an occupied slot releases the one
// it displaces at once, and the shortcuts into a released record are cleared.
#include "../package/element_stack.h"
#include "../records/attributes.h"
#include "../records/slots.h"
#include "body_pass.h"
#include "current_records.h"

namespace word2 {

namespace {

DrawingExtent *ExtentOf(DrawingPlacement *placement) { return placement ? placement->extent : nullptr; }

// What one row of the table works on: the pass's state (its block is counted), the current
// run's Drawing, the placement slot of the procedure's set, the attributes,
// and whether the reading is the complete one.
struct DrawingStep {
    BodyState *state;
    Drawing *drawing;
    DrawingPlacement *&placement;
    Attributes attrs;
    bool complete;  // the complete reading: measures may have units

    void Count(int32_t n) const { CountAllocations(state, n); }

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
template <class T>
T *Make(const DrawingStep &step, T *&slot) {
    T *fresh = NewRecord<T>();
    if (!fresh) return nullptr;
    if (slot) {
        step.Forget(EmbedOf(slot), nullptr);
        Release(slot);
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
        Release(step.placement);
    }
    step.placement = placement;
    step.Count(1);
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "distR")) placement->distR = ParseNumber(a[1], MeasureUnit::Emu, step.complete);
        if (NameIs(a[0], "distL")) placement->distL = ParseNumber(a[1], MeasureUnit::Emu, step.complete);
        if (NameIs(a[0], "distB")) placement->distB = ParseNumber(a[1], MeasureUnit::Emu, step.complete);
        if (NameIs(a[0], "distT")) placement->distT = ParseNumber(a[1], MeasureUnit::Emu, step.complete);
    }
}

void ExtentElement(const DrawingStep &step) {
    DrawingPlacement *placement = step.placement;
    if (!placement) return;
    DrawingExtent *extent = NewRecord<DrawingExtent>();
    if (!extent) return;
    if (placement->extent) {
        step.Forget(nullptr, placement->extent);
        Release(placement->extent);
    }
    placement->extent = extent;
    step.Count(1);
    step.drawing->extent = extent;
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "cy")) extent->cy = ParseFloatNumber(a[1], MeasureUnit::Emu, step.complete);
        if (NameIs(a[0], "cx")) extent->cx = ParseFloatNumber(a[1], MeasureUnit::Emu, step.complete);
    }
}

void DocPropertiesElement(const DrawingStep &step) {
    if (!step.placement) return;
    DocProperties *docPr = Make(step, step.placement->docPr);
    if (!docPr) return;
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "id")) step.Copy(docPr->id, a[1]);
        if (NameIs(a[0], "name") && NotEmpty(a[1])) step.Copy(docPr->name, a[1]);
        // The alternative text as the user typed it lives here, not in the picture's own properties.
        if (step.complete && NameIs(a[0], "descr") && NotEmpty(a[1])) step.Copy(docPr->descr, a[1]);
        if (step.complete && NameIs(a[0], "title") && NotEmpty(a[1])) step.Copy(docPr->title, a[1]);
    }
}

// A step that only makes the record in a slot of the level a finder names.
template <auto Find, auto Slot>
void MakeIn(const DrawingStep &step) {
    if (auto *holder = Find(step)) Make(step, holder->*Slot);
}

DrawingPlacement *PlacementOf(const DrawingStep &step) { return step.placement; }
Graphic *GraphicOf(const DrawingStep &step) { return step.graphic(); }
GraphicData *GraphicDataOf(const DrawingStep &step) { return step.graphicData(); }
Picture *PictureOf(const DrawingStep &step) { return step.picture(); }

void PicturePropertiesElement(const DrawingStep &step) {
    PictureNonVisual *nonVisual = step.nonVisual();
    if (!nonVisual) return;
    PictureProperties *cNvPr = Make(step, nonVisual->cNvPr);
    if (!cNvPr) return;
    for (Attributes a = step.attrs; a[0]; a += 2) {
        if (NameIs(a[0], "id")) step.Copy(cNvPr->id, a[1]);
        if (NameIs(a[0], "name") && NotEmpty(a[1])) step.Copy(cNvPr->name, a[1]);
        if (NameIs(a[0], "descr") && NotEmpty(a[1])) step.Copy(cNvPr->descr, a[1]);
    }
}

// A linked image names its part by "r:link" instead: embed stays null.
void BlipElement(const DrawingStep &step) {
    BlipFill *fill = step.blipFill();
    if (!fill) return;
    Blip *blip = Make(step, fill->blip);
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
    BodyState *state = &Body(context);
    Run *run = CurrentRun(state);
    // The run's Drawing was made when "w:drawing" started; without it there
    // is nothing to attach to.
    if (!placement || !run || !run->drawing) return;
    Drawing *drawing = run->drawing;
    Step(DrawingStep{state, drawing, drawing->*placement->slot, attrs, CompleteReading(context)});
}

}  // namespace

// Below a run's "w:drawing": the placements "wp:inline" and "wp:anchor", and
// the same records below either.
const BodyRow DrawingRows[] = {
    {InDrawing, "wp:inline", InPlacement, {DrawingRowAction<PlacementElement>}, Class::Matched, Class::AsExact,
     &InlineSlot},
    {InDrawing, "wp:anchor", InPlacement, {DrawingRowAction<PlacementElement>}, Class::Matched, Class::AsExact,
     &AnchorSlot},
    {InPlacement, "wp:extent", NoContext, {DrawingRowAction<ExtentElement>}},
    {InPlacement, "wp:docPr", NoContext, {DrawingRowAction<DocPropertiesElement>}},
    {InPlacement, "a:graphic", InGraphic, {DrawingRowAction<MakeIn<PlacementOf, &DrawingPlacement::graphic>>}},
    {InGraphic, "a:graphicData", InGraphicData, {DrawingRowAction<MakeIn<GraphicOf, &Graphic::graphicData>>}},
    {InGraphicData, "pic:pic", InPicture, {DrawingRowAction<MakeIn<GraphicDataOf, &GraphicData::picture>>}},
    {InPicture, "pic:nvPicPr", InPictureNonVisual, {DrawingRowAction<MakeIn<PictureOf, &Picture::nvPicPr>>}},
    {InPictureNonVisual, "pic:cNvPr", NoContext, {DrawingRowAction<PicturePropertiesElement>}},
    {InPicture, "pic:blipFill", InBlipFill, {DrawingRowAction<MakeIn<PictureOf, &Picture::blipFill>>}},
    {InBlipFill, "a:blip", NoContext, {DrawingRowAction<BlipElement>}},
};
const size_t DrawingRowCount = sizeof(DrawingRows) / sizeof(DrawingRows[0]);

}  // namespace word2
