// Compile-time checks of the records the host reads directly.
//
// A host built by another compiler reads these structures field by field, so
// on the 32-bit target their layout is part of the interface: 4 bytes a field
// (pointer, int32_t or float), 8 for a uint64_t ordinal, no padding. The table
// below gives every record's fields in order with their byte offsets on that
// target and the record's size. On every target the listed order must match the
// declaration order; on a 32-bit target the offsets and sizes must match
// exactly. The file produces no code.
#include <stddef.h>  // the C header: also checked by a compiler for MSVC hosts without its C++ library

#include "ZD_Word2.h"

namespace {

// Pointer size picks the mode at compile time. Where pointers take 8 bytes this is false, and the
// listed 32-bit offsets and sizes are carried along but not compared; only the order of the fields
// is.
constexpr bool kTarget32 = sizeof(void *) == 4;

// Plain aggregate, so that an array of these can be built from braces inside a constant
// expression. A constructor that is not constexpr would make the static_asserts below fail to
// compile.
struct Field {
    size_t offset;   // offsetof on this target
    size_t offset32; // where the host expects it on the 32-bit target
};

// The fields as listed stand in declaration order (offsets strictly increase)
// and, on the 32-bit target, at their expected offsets in a record of size32.
template <size_t N>
constexpr bool Laid(size_t size, size_t size32, const Field (&fields)[N]) {
    // N comes from the length of the braced list, so no field count is kept by hand. With 8-byte
    // pointers Relationship gives offsets 0, 8, 16, 24, 32, which pass as increasing although the
    // list says 0, 4, 8, 12, 16.
    for (size_t i = 0; i < N; ++i) {
        // The test for i > 0 must come first: reading fields[-1] in a constant expression is a
        // compile error. Equal offsets are refused too, so a field listed twice or two members of
        // a union do not pass.
        if (i > 0 && fields[i].offset <= fields[i - 1].offset) return false;
        // Catches a field inserted or removed ahead of a listed one, since every later offset then
        // moves by its size. Elsewhere such a change passes as long as the order holds.
        if (kTarget32 && fields[i].offset != fields[i].offset32) return false;
    }
    // The size finds what the offsets cannot: an unlisted field at the end, or padding there.
    // Section has its 8-byte ordinal at 8 and a last field at 16; with 8-byte alignment every
    // offset would still match, but the size would round up from 20 to 24 and be refused.
    return !kTarget32 || size == size32;
}

}  // namespace

// Both arguments go to offsetof unchanged, so a renamed or deleted field stops the build on every
// target, before any offset is compared.
#define WORD2_AT(Record, field, offset32) Field{offsetof(Record, field), offset32}
// Variadic because the fields arrive separated by commas; the braces turn them into the array that
// Laid deduces N from, so a record needs at least one field. The stringized record name is what
// tells a failed assertion apart from the others.
#define WORD2_RECORD(Record, size32, ...)                                   \
    static_assert(Laid(sizeof(Record), size32, {__VA_ARGS__}),            \
                  #Record ": field order, offsets or size differ from the " \
                  "host's 32-bit record")

// ---- Relationships --------------------------------------------------------

WORD2_RECORD(Relationship, 20,
             WORD2_AT(Relationship, target, 0),
             WORD2_AT(Relationship, type, 4),
             WORD2_AT(Relationship, id, 8),
             WORD2_AT(Relationship, payload, 12),
             WORD2_AT(Relationship, next, 16));

// payloadCount is not the length of the list: it rises only when a relationship gets a part record
// as its payload, while AppendRelationship links the others in without counting them.
WORD2_RECORD(PackageRelationships, 16,
             WORD2_AT(PackageRelationships, path, 0),
             WORD2_AT(PackageRelationships, firstRelationship, 4),
             WORD2_AT(PackageRelationships, lastRelationship, 8),
             WORD2_AT(PackageRelationships, payloadCount, 12));

// Four fields of 4 bytes fill the 16, so the index of ids has no place in the record. It is
// attached through KeepIndex and fetched through IndexOf; a field for it here would change what
// the host reads.
WORD2_RECORD(DocumentRelationships, 16,
             WORD2_AT(DocumentRelationships, path, 0),
             WORD2_AT(DocumentRelationships, firstRelationship, 4),
             WORD2_AT(DocumentRelationships, lastRelationship, 8),
             WORD2_AT(DocumentRelationships, payloadCount, 12));

// With a single field the loop has no predecessor to compare, so off the 32-bit target this checks
// only that the field exists. The same goes for the other one-field records.
WORD2_RECORD(PackageHandle, 4,
             WORD2_AT(PackageHandle, packageRelationships, 0));

// folder keeps its trailing slash, as in "word/" for "word/document.xml", and is null when the
// path has no slash. Readers of offset 4 have to allow for that null, as ResolveTarget does.
WORD2_RECORD(DocumentPart, 28,
             WORD2_AT(DocumentPart, path, 0),
             WORD2_AT(DocumentPart, folder, 4),
             WORD2_AT(DocumentPart, relationships, 8),
             WORD2_AT(DocumentPart, firstSection, 12),
             WORD2_AT(DocumentPart, lastSection, 16),
             WORD2_AT(DocumentPart, footnotes, 20),
             WORD2_AT(DocumentPart, endnotes, 24));

// ---- Paragraph content ----------------------------------------------------

WORD2_RECORD(Spacing, 16,
             WORD2_AT(Spacing, before, 0),
             WORD2_AT(Spacing, after, 4),
             WORD2_AT(Spacing, line, 8),
             WORD2_AT(Spacing, lineRule, 12));

WORD2_RECORD(TabStop, 8,
             WORD2_AT(TabStop, val, 0),
             WORD2_AT(TabStop, pos, 4));

// A TabStop takes 8 bytes and this record only 4, so a tab stop cannot be embedded here by value.
WORD2_RECORD(Tabs, 4,
             WORD2_AT(Tabs, tab, 0));

WORD2_RECORD(Indent, 8,
             WORD2_AT(Indent, left, 0),
             WORD2_AT(Indent, start, 4));

// numId comes before ilvl here, whereas NumberingLevel and NumberingOverride begin with ilvl. The
// style rows store only numId.
WORD2_RECORD(NumberingReference, 8,
             WORD2_AT(NumberingReference, numId, 0),
             WORD2_AT(NumberingReference, ilvl, 4));

// Outline level 0 is a real level, so a zero in outlineLvl alone cannot mean that none was given;
// hasOutlineLvl at 4 makes the difference. Styles and document defaults both use this record, so a
// moved field affects both.
WORD2_RECORD(ParagraphProperties, 32,
             WORD2_AT(ParagraphProperties, outlineLvl, 0),
             WORD2_AT(ParagraphProperties, hasOutlineLvl, 4),
             WORD2_AT(ParagraphProperties, contextualSpacing, 8),
             WORD2_AT(ParagraphProperties, spacing, 12),
             WORD2_AT(ParagraphProperties, pStyle, 16),
             WORD2_AT(ParagraphProperties, tabs, 20),
             WORD2_AT(ParagraphProperties, ind, 24),
             WORD2_AT(ParagraphProperties, numPr, 28));

// All three stay text: ReadStyleColor copies the attribute strings and converts nothing.
WORD2_RECORD(Color, 12,
             WORD2_AT(Color, val, 0),
             WORD2_AT(Color, themeShade, 4),
             WORD2_AT(Color, themeColor, 8));

// The order is not by topic: b is at 0 and i at 20. reserved holds bytes 8 to 11; without it color
// would slide from 12 to 8 and everything after it would follow. One strike field serves both
// "w:strike" and "w:dstrike".
WORD2_RECORD(RunProperties, 36,
             WORD2_AT(RunProperties, b, 0),
             WORD2_AT(RunProperties, sz, 4),
             WORD2_AT(RunProperties, reserved, 8),
             WORD2_AT(RunProperties, color, 12),
             WORD2_AT(RunProperties, rStyle, 16),
             WORD2_AT(RunProperties, i, 20),
             WORD2_AT(RunProperties, strike, 24),
             WORD2_AT(RunProperties, u, 28),
             WORD2_AT(RunProperties, vertAlign, 32));

// The link to the next run is at 24, ahead of brType, noteKind and noteId, so it cannot be taken
// for the last field.
WORD2_RECORD(Run, 40,
             WORD2_AT(Run, rPr, 0),
             WORD2_AT(Run, text, 4),
             WORD2_AT(Run, space, 8),
             WORD2_AT(Run, br, 12),
             WORD2_AT(Run, tab, 16),
             WORD2_AT(Run, drawing, 20),
             WORD2_AT(Run, next, 24),
             WORD2_AT(Run, brType, 28),
             WORD2_AT(Run, noteKind, 32),
             WORD2_AT(Run, noteId, 36));

WORD2_RECORD(Hyperlink, 20,
             WORD2_AT(Hyperlink, rId, 0),
             WORD2_AT(Hyperlink, firstRun, 4),
             WORD2_AT(Hyperlink, lastRun, 8),
             WORD2_AT(Hyperlink, runCount, 12),
             WORD2_AT(Hyperlink, anchor, 16));

WORD2_RECORD(Bookmark, 4,
             WORD2_AT(Bookmark, name, 0));

// Only positions are compared, not types. An int32_t replaced by a float or a 32-bit pointer keeps
// every offset and the size, so such a change has to be matched in the host by hand.
WORD2_RECORD(ContentItem, 12,
             WORD2_AT(ContentItem, kind, 0),
             WORD2_AT(ContentItem, payload, 4),
             WORD2_AT(ContentItem, next, 8));

// Where pointers take 8 bytes, a 4-byte count in front of one is followed by padding. That is
// accepted there, because offsets need only increase.
WORD2_RECORD(Paragraph, 20,
             WORD2_AT(Paragraph, pPr, 0),
             WORD2_AT(Paragraph, firstItem, 4),
             WORD2_AT(Paragraph, lastItem, 8),
             WORD2_AT(Paragraph, itemCount, 12),
             WORD2_AT(Paragraph, next, 16));

// ---- Tables ---------------------------------------------------------------

WORD2_RECORD(TableStyle, 4,
             WORD2_AT(TableStyle, val, 0));

WORD2_RECORD(TableWidth, 8,
             WORD2_AT(TableWidth, w, 0),
             WORD2_AT(TableWidth, type, 4));

// Four pairs of width and type, each 8 bytes: bottom is the third, so it starts at 2 * 8 = 16 with
// its type at 20. CellMargin writes them through member pointers and does not depend on this
// order; the host does.
WORD2_RECORD(CellMargins, 32,
             WORD2_AT(CellMargins, topW, 0),
             WORD2_AT(CellMargins, topType, 4),
             WORD2_AT(CellMargins, leftW, 8),
             WORD2_AT(CellMargins, leftType, 12),
             WORD2_AT(CellMargins, bottomW, 16),
             WORD2_AT(CellMargins, bottomType, 20),
             WORD2_AT(CellMargins, rightW, 24),
             WORD2_AT(CellMargins, rightType, 28));

// CellMargins takes 32 bytes but tblCellMar only 4, so the margins are a record of their own. It
// can be absent, which is why CellMargin tests for null before storing.
WORD2_RECORD(TableProperties, 12,
             WORD2_AT(TableProperties, tblStyle, 0),
             WORD2_AT(TableProperties, tblCellMar, 4),
             WORD2_AT(TableProperties, tblW, 8));

WORD2_RECORD(GridColumn, 8,
             WORD2_AT(GridColumn, w, 0),
             WORD2_AT(GridColumn, next, 4));

WORD2_RECORD(TableGrid, 12,
             WORD2_AT(TableGrid, firstCol, 0),
             WORD2_AT(TableGrid, lastCol, 4),
             WORD2_AT(TableGrid, colCount, 8));

WORD2_RECORD(CellWidth, 8,
             WORD2_AT(CellWidth, w, 0),
             WORD2_AT(CellWidth, type, 4));

// Five placeholders add up to the 20 bytes; dropping one would leave 16 and fail the size check.
WORD2_RECORD(Shading, 20,
             WORD2_AT(Shading, reserved1, 0),
             WORD2_AT(Shading, reserved2, 4),
             WORD2_AT(Shading, reserved3, 8),
             WORD2_AT(Shading, reserved4, 12),
             WORD2_AT(Shading, reserved5, 16));

WORD2_RECORD(CellProperties, 16,
             WORD2_AT(CellProperties, tcW, 0),
             WORD2_AT(CellProperties, shd, 4),
             WORD2_AT(CellProperties, gridSpan, 8),
             WORD2_AT(CellProperties, vMerge, 12));

WORD2_RECORD(TableCell, 32,
             WORD2_AT(TableCell, tcPr, 0),
             WORD2_AT(TableCell, firstParagraph, 4),
             WORD2_AT(TableCell, lastParagraph, 8),
             WORD2_AT(TableCell, paragraphCount, 12),
             WORD2_AT(TableCell, next, 16),
             WORD2_AT(TableCell, firstContent, 20),
             WORD2_AT(TableCell, lastContent, 24),
             WORD2_AT(TableCell, contentCount, 28));

WORD2_RECORD(TableRow, 28,
             WORD2_AT(TableRow, firstCell, 0),
             WORD2_AT(TableRow, lastCell, 4),
             WORD2_AT(TableRow, cellCount, 8),
             WORD2_AT(TableRow, next, 12),
             WORD2_AT(TableRow, header, 16),
             WORD2_AT(TableRow, gridBefore, 20),
             WORD2_AT(TableRow, gridAfter, 24));

// There is no next field, so a table cannot chain to another by itself as a Paragraph can.
WORD2_RECORD(Table, 20,
             WORD2_AT(Table, tblPr, 0),
             WORD2_AT(Table, tblGrid, 4),
             WORD2_AT(Table, firstRow, 8),
             WORD2_AT(Table, lastRow, 12),
             WORD2_AT(Table, rowCount, 16));

// ---- Drawings -------------------------------------------------------------

WORD2_RECORD(DrawingExtent, 8,
             WORD2_AT(DrawingExtent, cy, 0),
             WORD2_AT(DrawingExtent, cx, 4));

WORD2_RECORD(DocProperties, 16,
             WORD2_AT(DocProperties, id, 0),
             WORD2_AT(DocProperties, name, 4),
             WORD2_AT(DocProperties, descr, 8),
             WORD2_AT(DocProperties, title, 12));

// Matches DocProperties up to offset 8 but has no title. Read as a DocProperties, offset 12 would
// lie past its end.
WORD2_RECORD(PictureProperties, 12,
             WORD2_AT(PictureProperties, id, 0),
             WORD2_AT(PictureProperties, name, 4),
             WORD2_AT(PictureProperties, descr, 8));

WORD2_RECORD(PictureNonVisual, 4,
             WORD2_AT(PictureNonVisual, cNvPr, 0));

WORD2_RECORD(Blip, 4,
             WORD2_AT(Blip, embed, 0));

// Blip is itself 4 bytes, so holding it by value or by pointer gives the same offset and size.
// This check cannot tell the two apart, though the host would have to read them differently.
WORD2_RECORD(BlipFill, 4,
             WORD2_AT(BlipFill, blip, 0));

WORD2_RECORD(Picture, 8,
             WORD2_AT(Picture, nvPicPr, 0),
             WORD2_AT(Picture, blipFill, 4));

WORD2_RECORD(GraphicData, 4,
             WORD2_AT(GraphicData, picture, 0));

WORD2_RECORD(Graphic, 4,
             WORD2_AT(Graphic, graphicData, 0));

WORD2_RECORD(DrawingPlacement, 28,
             WORD2_AT(DrawingPlacement, distR, 0),
             WORD2_AT(DrawingPlacement, distL, 4),
             WORD2_AT(DrawingPlacement, distB, 8),
             WORD2_AT(DrawingPlacement, distT, 12),
             WORD2_AT(DrawingPlacement, docPr, 16),
             WORD2_AT(DrawingPlacement, graphic, 20),
             WORD2_AT(DrawingPlacement, extent, 24));

WORD2_RECORD(Drawing, 16,
             WORD2_AT(Drawing, inlinePlacement, 0),
             WORD2_AT(Drawing, anchorPlacement, 4),
             WORD2_AT(Drawing, embed, 8),
             WORD2_AT(Drawing, extent, 12));

// ---- Sections -------------------------------------------------------------

WORD2_RECORD(PageSize, 12,
             WORD2_AT(PageSize, w, 0),
             WORD2_AT(PageSize, h, 4),
             WORD2_AT(PageSize, code, 8));

// Swapping left and right in the declaration alone would put left above right in memory, so the
// increasing-order test would fail on every target, not just the 32-bit one.
WORD2_RECORD(PageMargins, 24,
             WORD2_AT(PageMargins, footer, 0),
             WORD2_AT(PageMargins, header, 4),
             WORD2_AT(PageMargins, left, 8),
             WORD2_AT(PageMargins, right, 12),
             WORD2_AT(PageMargins, bottom, 16),
             WORD2_AT(PageMargins, top, 20));

// The ordinal takes 8 bytes and the next field follows it without a gap.
WORD2_RECORD(Section, 20,
             WORD2_AT(Section, pageSize, 0),
             WORD2_AT(Section, pageMargins, 4),
             WORD2_AT(Section, blockOrdinal, 8),
             WORD2_AT(Section, next, 16));

// ---- Numbering definitions ------------------------------------------------

WORD2_RECORD(NumberingLevel, 32,
             WORD2_AT(NumberingLevel, ilvl, 0),
             WORD2_AT(NumberingLevel, start, 4),
             WORD2_AT(NumberingLevel, numFmt, 8),
             WORD2_AT(NumberingLevel, reserved, 12),
             WORD2_AT(NumberingLevel, lvlText, 16),
             WORD2_AT(NumberingLevel, lvlJc, 20),
             WORD2_AT(NumberingLevel, pPr, 24),
             WORD2_AT(NumberingLevel, next, 28));

WORD2_RECORD(AbstractNumbering, 24,
             WORD2_AT(AbstractNumbering, abstractNumId, 0),
             WORD2_AT(AbstractNumbering, multiLevelType, 4),
             WORD2_AT(AbstractNumbering, next, 8),
             WORD2_AT(AbstractNumbering, firstLevel, 12),
             WORD2_AT(AbstractNumbering, lastLevel, 16),
             WORD2_AT(AbstractNumbering, levelCount, 20));

// hasStartOverride keeps an override that starts at 0 distinct from no override at all.
WORD2_RECORD(NumberingOverride, 20,
             WORD2_AT(NumberingOverride, ilvl, 0),
             WORD2_AT(NumberingOverride, startOverride, 4),
             WORD2_AT(NumberingOverride, hasStartOverride, 8),
             WORD2_AT(NumberingOverride, lvl, 12),
             WORD2_AT(NumberingOverride, next, 16));

// The instance names its definition through abstractNumId, which is at 4 here and at 0 in
// AbstractNumbering.
WORD2_RECORD(NumberingInstance, 24,
             WORD2_AT(NumberingInstance, numId, 0),
             WORD2_AT(NumberingInstance, abstractNumId, 4),
             WORD2_AT(NumberingInstance, next, 8),
             WORD2_AT(NumberingInstance, firstOverride, 12),
             WORD2_AT(NumberingInstance, lastOverride, 16),
             WORD2_AT(NumberingInstance, overrideCount, 20));

// AttachPart fills path when the main part's relationships are read, so a record can have a path
// while its two lists are still unread.
WORD2_RECORD(NumberingPart, 28,
             WORD2_AT(NumberingPart, path, 0),
             WORD2_AT(NumberingPart, firstAbstractNum, 4),
             WORD2_AT(NumberingPart, lastAbstractNum, 8),
             WORD2_AT(NumberingPart, abstractNumCount, 12),
             WORD2_AT(NumberingPart, firstNum, 16),
             WORD2_AT(NumberingPart, lastNum, 20),
             WORD2_AT(NumberingPart, numCount, 24));

// ---- Notes ----------------------------------------------------------------

WORD2_RECORD(Note, 28,
             WORD2_AT(Note, id, 0),
             WORD2_AT(Note, kind, 4),
             WORD2_AT(Note, type, 8),
             WORD2_AT(Note, firstContent, 12),
             WORD2_AT(Note, lastContent, 16),
             WORD2_AT(Note, contentCount, 20),
             WORD2_AT(Note, next, 24));

WORD2_RECORD(NotesPart, 20,
             WORD2_AT(NotesPart, part, 0),
             WORD2_AT(NotesPart, kind, 4),
             WORD2_AT(NotesPart, firstNote, 8),
             WORD2_AT(NotesPart, lastNote, 12),
             WORD2_AT(NotesPart, noteCount, 16));

// ---- Style definitions ----------------------------------------------------

WORD2_RECORD(RunPropertiesDefault, 4,
             WORD2_AT(RunPropertiesDefault, rPr, 0));

WORD2_RECORD(ParagraphPropertiesDefault, 4,
             WORD2_AT(ParagraphPropertiesDefault, pPr, 0));

// Either half can be missing when its element does not occur; the style rows then reach no record
// and store nothing.
WORD2_RECORD(DocDefaults, 8,
             WORD2_AT(DocDefaults, rPrDefault, 0),
             WORD2_AT(DocDefaults, pPrDefault, 4));

// nextStyle at 20 is the copied text of "w:next", while next at 36 links the list of styles. Ids
// and names may repeat; the lookups return the first match in list order.
WORD2_RECORD(Style, 40,
             WORD2_AT(Style, styleId, 0),
             WORD2_AT(Style, defaultFlag, 4),
             WORD2_AT(Style, type, 8),
             WORD2_AT(Style, name, 12),
             WORD2_AT(Style, basedOn, 16),
             WORD2_AT(Style, nextStyle, 20),
             WORD2_AT(Style, pPr, 24),
             WORD2_AT(Style, rPr, 28),
             WORD2_AT(Style, tblPr, 32),
             WORD2_AT(Style, next, 36));

// reserved keeps the size at 24 instead of 20. The indexes by id and by name are held outside the
// record.
WORD2_RECORD(StylesPart, 24,
             WORD2_AT(StylesPart, path, 0),
             WORD2_AT(StylesPart, firstStyle, 4),
             WORD2_AT(StylesPart, lastStyle, 8),
             WORD2_AT(StylesPart, styleCount, 12),
             WORD2_AT(StylesPart, docDefaults, 16),
             WORD2_AT(StylesPart, reserved, 20));

// ---- Blocks and the document view -----------------------------------------

// The ordinal comes first, low word first, and the fields follow it directly.
WORD2_RECORD(Block, 20,
             WORD2_AT(Block, ordinal, 0),
             WORD2_AT(Block, allocations, 8),
             WORD2_AT(Block, kind, 12),
             WORD2_AT(Block, content, 16));

// Block takes 20 bytes, yet previousBlock follows block after 4, so blocks are referred to and not
// embedded. blocksStarted also has only 4 bytes, against 8 for the ordinal in a Block.
WORD2_RECORD(DocumentView, 32,
             WORD2_AT(DocumentView, documentPart, 0),
             WORD2_AT(DocumentView, numberingPart, 4),
             WORD2_AT(DocumentView, stylesPart, 8),
             WORD2_AT(DocumentView, block, 12),
             WORD2_AT(DocumentView, previousBlock, 16),
             WORD2_AT(DocumentView, blocksStarted, 20),
             WORD2_AT(DocumentView, section, 24),
             WORD2_AT(DocumentView, newSection, 28));

// ---- The operation table: the process pointer and the operations ----------

WORD2_RECORD(Word2Service, 72,
             WORD2_AT(Word2Service, process, 0),
             WORD2_AT(Word2Service, AddFile, 4),
             WORD2_AT(Word2Service, Convert, 8),
             WORD2_AT(Word2Service, GetOutputPath, 12),
             WORD2_AT(Word2Service, GetDocumentPart, 16),
             WORD2_AT(Word2Service, FindRelationshipById, 20),
             WORD2_AT(Word2Service, GetInlineImageId, 24),
             WORD2_AT(Word2Service, GetStylesPart, 28),
             WORD2_AT(Word2Service, GetNumberingPart, 32),
             WORD2_AT(Word2Service, FindRelationshipByType, 36),
             WORD2_AT(Word2Service, FindStyleByName, 40),
             WORD2_AT(Word2Service, FindStyleById, 44),
             WORD2_AT(Word2Service, FindAbstractNumbering, 48),
             WORD2_AT(Word2Service, ReleaseString, 52),
             WORD2_AT(Word2Service, SetReading, 56),
             WORD2_AT(Word2Service, GetVersion, 60),
             WORD2_AT(Word2Service, FindNumberingInstance, 64),
             WORD2_AT(Word2Service, FindNote, 68));

// The host reads ordinals as two 32-bit words and extents as 32-bit floats.
static_assert(sizeof(uint64_t) == 8 && sizeof(int32_t) == 4 && sizeof(float) == 4,
              "records assume 8-byte ordinals and 4-byte integers and floats");
