// Drawing records: their release, each level as far down as its slots are
// set, and the image relationship id held below each level.
#ifndef ZD_WORD2_RECORDS_DRAWINGS_H
#define ZD_WORD2_RECORDS_DRAWINGS_H

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns; null is accepted. The Drawing's embed and
// extent belong to its tree and go with it.
void Release(Drawing *drawing);
void Release(DrawingPlacement *placement);
void Release(DrawingExtent *extent);
void Release(DocProperties *properties);
void Release(Graphic *graphic);
void Release(GraphicData *data);
void Release(Picture *picture);
void Release(PictureNonVisual *nonVisual);
void Release(PictureProperties *properties);
void Release(BlipFill *fill);
void Release(Blip *blip);

// The image id ("r:embed") held below the record; null where a level is missing.
char *EmbedOf(DrawingPlacement *placement);
char *EmbedOf(DocProperties *properties);
char *EmbedOf(Graphic *graphic);
char *EmbedOf(GraphicData *data);
char *EmbedOf(Picture *picture);
char *EmbedOf(PictureNonVisual *nonVisual);
char *EmbedOf(PictureProperties *properties);
char *EmbedOf(BlipFill *fill);
char *EmbedOf(Blip *blip);

// The image id of the drawing's inline placement (the operation table's lookup).
char *GetInlineImageId(Drawing *drawing);

}  // namespace word2

#endif
