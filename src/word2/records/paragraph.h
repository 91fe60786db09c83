// Paragraph content records: their release, the run item a paragraph appends,
// and the property readers that body paragraphs, numbering levels and style
// definitions share.
#ifndef ZD_WORD2_RECORDS_PARAGRAPH_H
#define ZD_WORD2_RECORDS_PARAGRAPH_H

#include <cstdint>

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns; null is accepted. A record of a list linked
// through `next` (Paragraph, Run) goes with the records after it.
void Release(Paragraph *first);
void Release(Run *first);
void Release(Hyperlink *link);
void Release(Bookmark *bookmark);
void Release(ParagraphProperties *properties);
void Release(RunProperties *properties);
void Release(Spacing *spacing);
void Release(Color *color);
void Release(Tabs *tabs);
void Release(TabStop *tab);
void Release(Indent *indent);
void Release(NumberingReference *reference);

// Makes a Run with its ContentItem and appends the item to the paragraph (two
// records); null, and nothing appended, when refused.
Run *AppendRunItem(Paragraph *paragraph);
// The same for a Hyperlink, and for a Bookmark.
Hyperlink *AppendHyperlinkItem(Paragraph *paragraph);
Bookmark *AppendBookmarkItem(Paragraph *paragraph);

// A copy of the run properties with everything they own, for each piece a
// run is split into; null when there are none or memory is refused (then
// nothing is kept). made receives the records and strings of the copy.
RunProperties *CopyRunProperties(const RunProperties *from, int32_t *made);

// An on/off property ("w:b", "w:i", "w:strike", "w:dstrike", "w:tblHeader"),
// present with the "w:val" given (null when it has none): -1 when explicitly
// off ("0", "false", "off"), else 1. Absent properties leave the field 0.
int32_t OnOffValue(const char *val);
// Sets the slot from the element's first "w:val".
void ReadOnOff(int32_t &slot, const char **attrs);
// "w:strike" and "w:dstrike" share one slot: on when either is on, else off
// when either is explicitly off.
void ReadStrike(int32_t &slot, const char **attrs);

// "w:ind": only the left (or start) indent is kept, whichever comes first.
// complete: the complete reading, which converts numbers with units.
void ReadIndent(Indent *indent, const char **attrs, bool complete = false);
// "w:outlineLvl": each "w:val" sets the level and marks it read.
void ReadOutlineLevel(ParagraphProperties *properties, const char **attrs);

}  // namespace word2

#endif
