// Drawings in the runs of top-level paragraphs: the record tree under a run's
// Drawing, with the Drawing's shared embed and extent.
#ifndef ZD_WORD2_DRAWING_H
#define ZD_WORD2_DRAWING_H

#include "ZD_Word2.h"
#include "../attributes.h"
#include "../package/pass_context.h"

namespace word2 {

struct ElementFrame;

// "w:p|w:r|w:drawing": a new Drawing in the current run (+1).
void StartDrawing(PassContext *context, Attributes attrs);

// Each handles the paths below its placement ("wp:inline", "wp:anchor") and
// returns true when the frame's path was one of its own.
bool InlineStartElement(PassContext *context, Attributes attrs, ElementFrame *frame);
bool AnchorStartElement(PassContext *context, Attributes attrs, ElementFrame *frame);

char *GetInlineImageId(Drawing *drawing);
void ReleaseDrawing(Drawing *drawing);

}  // namespace word2

#endif
