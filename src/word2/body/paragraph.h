// Paragraph records: their release, shared with style definitions and
// numbering levels, and (in paragraph.cpp) the body paths that build them.
#ifndef ZD_WORD2_PARAGRAPH_H
#define ZD_WORD2_PARAGRAPH_H

#include "ZD_Word2.h"
#include "../package/pass_context.h"

namespace word2 {

// Makes a Run with its ContentItem and appends the item to the paragraph (+2);
// null, and nothing appended, when refused.
Run *AppendRunItem(Paragraph *paragraph);

void ReleaseParagraphs(Paragraph *first);
void ReleaseRuns(Run *first);
void ReleaseHyperlink(Hyperlink *link);
void ReleaseParagraphProperties(ParagraphProperties *properties);
void ReleaseRunProperties(RunProperties *properties);
void ReleaseSpacing(Spacing *spacing);
void ReleaseColor(Color *color);
void ReleaseTabs(Tabs *tabs);
void ReleaseTabStop(TabStop *tab);

}  // namespace word2

#endif
