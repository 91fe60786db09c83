/*
 * Frees a drawing tree from the leaves upward and finds the image id at its bottom. Each Release
 * frees what a record owns before the record itself, because the pointers to its children are gone
 * once its memory is. EmbedOf walks down from placement to blip and stops with null at the first
 * empty level. The id it returns is the blip's own string, so callers must not free it or use it
 * after the tree is released.
 */
#include "drawings.h"

#include <cstdlib>

namespace word2 {

void Release(Blip *blip) {
    if (!blip) return;
    std::free(blip->embed);
    std::free(blip);
}

void Release(BlipFill *fill) {
    if (!fill) return;
    Release(fill->blip);
    std::free(fill);
}

void Release(PictureProperties *properties) {
    if (!properties) return;
    std::free(properties->id);
    std::free(properties->name);
    std::free(properties->descr);
    std::free(properties);
}

void Release(PictureNonVisual *nonVisual) {
    if (!nonVisual) return;
    Release(nonVisual->cNvPr);
    std::free(nonVisual);
}

void Release(Picture *picture) {
    if (!picture) return;
    Release(picture->nvPicPr);
    Release(picture->blipFill);
    std::free(picture);
}

void Release(GraphicData *data) {
    if (!data) return;
    Release(data->picture);
    std::free(data);
}

void Release(Graphic *graphic) {
    if (!graphic) return;
    Release(graphic->graphicData);
    std::free(graphic);
}

void Release(DocProperties *properties) {
    if (!properties) return;
    std::free(properties->id);
    std::free(properties->name);
    std::free(properties->descr);
    std::free(properties->title);
    std::free(properties);
}

void Release(DrawingExtent *extent) { std::free(extent); }

void Release(DrawingPlacement *placement) {
    if (!placement) return;
    Release(placement->docPr);
    Release(placement->extent);
    Release(placement->graphic);
    std::free(placement);
}

void Release(Drawing *drawing) {
    if (!drawing) return;
    Release(drawing->inlinePlacement);
    Release(drawing->anchorPlacement);
    std::free(drawing);
}

// These records sit beside the path that leads to the blip, so the answer is null whatever the
// argument.
char *EmbedOf(DocProperties *) { return nullptr; }
char *EmbedOf(PictureProperties *) { return nullptr; }
char *EmbedOf(PictureNonVisual *) { return nullptr; }
char *EmbedOf(Blip *blip) { return blip ? blip->embed : nullptr; }
char *EmbedOf(BlipFill *fill) { return fill ? EmbedOf(fill->blip) : nullptr; }
char *EmbedOf(Picture *picture) { return picture ? EmbedOf(picture->blipFill) : nullptr; }
char *EmbedOf(GraphicData *data) { return data ? EmbedOf(data->picture) : nullptr; }
char *EmbedOf(Graphic *graphic) { return graphic ? EmbedOf(graphic->graphicData) : nullptr; }
char *EmbedOf(DrawingPlacement *placement) { return placement ? EmbedOf(placement->graphic) : nullptr; }

// Only inlinePlacement is consulted: a drawing that has just an anchorPlacement gives null here,
// and its id is reached through EmbedOf on that placement.
char *GetInlineImageId(Drawing *drawing) { return drawing ? EmbedOf(drawing->inlinePlacement) : nullptr; }

}  // namespace word2
