// Drawings in the runs of top-level paragraphs: the record tree under a run's
// Drawing, with the Drawing's shared embed and extent.
#ifndef ZD_WORD2_DRAWING_H
#define ZD_WORD2_DRAWING_H

#include "ZD_Word2.h"
#include "../attributes.h"
#include "../package/pass_context.h"

namespace word2 {

// "w:p|w:r|w:drawing": a new Drawing in the current run (+1).
void StartDrawing(PassContext *context, Attributes attrs);

char *GetInlineImageId(Drawing *drawing);
void ReleaseDrawing(Drawing *drawing);

}  // namespace word2

#endif
