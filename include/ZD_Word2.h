/*
 * ZD_Word2 1.4.0 - a streaming reader of WordprocessingML (.docx) packages.
 *
 * This header is the library's whole interface and its manual.
 *
 * Use:
 *   Word2Service *s = CreateWord2Service();
 *   s->AddFile(s, "in/report.docx");            queue as many documents as wanted
 *   int32_t r = s->Convert(s, "out/", begin, block, end, host, progress, progressData);
 *   ... the lookups below still work on the records received ...
 *   FreeWord2Service(s);                         releases every record
 *
 * For every queued document, in queue order, Convert makes the folder
 * <outputRoot><file name without extension>/, copies the main part's image parts
 * (in complete reading also its notes parts') into it at their paths within the package, then calls onBeginDocument, one
 * onBlock per child of the document body (a paragraph, a table, or any other
 * element as an empty block), and onEndDocument (also when the body could not
 * be read or was cancelled). onProgress receives nine report steps per
 * document (1 output folder made, 2 package relationships, 3 main part's
 * relationships, 4 numbering, 5 styles, 6 sections, 7 images copied, 8 body
 * read, 9 finished) and, between them, polls (all arguments 0): before each
 * relationship while images are copied and before each 5 MiB chunk of the
 * main part, in both of its passes (in complete reading also of the notes
 * parts, read before step 5's report). A non-zero answer stops the work. The first
 * document that fails ends the conversion; the later ones are not begun.
 * Nothing is written through a link below the output root (the root itself
 * may be one), and an existing file is never replaced.
 *
 * Records: plain structures, each allocated zero-filled; an absent element or
 * attribute leaves its field 0 or NULL. Strings are NUL-terminated UTF-8 copies
 * owned by the library. Numbers are read as atoi reads them, saturated to the
 * 32-bit range (the complete reading converts a measure with a unit); geometry stays in the document's units (twips for pages,
 * margins, indents and spacing, half-points for font sizes, EMU for drawings).
 * Lists are singly linked through `next`, in document order.
 *
 * Growth: table entries and record fields are only ever added at the end; the
 * library allocates every record at its full size, and fields added after 1.3
 * (marked "1.4" below) stay 0 or NULL in exact reading. Records are never
 * embedded in other records or laid out in arrays. Hosts ignore kinds they do
 * not know.
 *
 * Lifetimes: definition records (relationships, DocumentPart, sections,
 * styles, numbering, notes) live until FreeWord2Service. A Block lives from the onBlock
 * that hands it over until the end of the next onBlock (where it is
 * previousBlock), the last one until onEndDocument. The DocumentView is valid
 * only inside the three document callbacks. The host frees nothing except the
 * string GetOutputPath returns, with the table's ReleaseString (free is the
 * same where host and library share one C runtime, as on Linux, but not for a
 * Windows host built with another C runtime), and changes nothing it receives.
 *
 * Paths: UTF-8 strings, any Unicode character allowed. "/" separates folders;
 * on Windows "\" does too (on other systems it is an ordinary character of a
 * name). On Windows an image whose path within the package cannot be a file
 * name there (a character 1..31 or one of < > : " | ? *, a name ending in "."
 * or " ", a device name such as CON or CON.png) is not copied; other systems
 * copy it under that name.
 *
 * Windows: ZD_Word2.dll exports the two entry points under their plain names;
 * they, every entry of the table and both callback types use the cdecl
 * convention (ZD_WORD2_CALL), whatever the host's default convention.
 *
 * Threads: none. Convert runs on the caller's thread and calls back on it.
 * Separate services share no state and may run on separate threads.
 *
 * Memory: every allocation is checked, and what a document may make is
 * bounded in bytes whatever its parts inflate to:
 *   - each block: ZD_WORD2_BLOCK_BUDGET bytes of records and strings (at most
 *     two blocks live at once);
 *   - each definitions part (the package relationships, the main part's
 *     relationships, the numbering part, the styles part, the section
 *     property sets of the main part, and in complete reading the footnotes
 *     and the endnotes part, each with its relationships):
 *     ZD_WORD2_DEFINITIONS_BUDGET bytes of records and strings, the lookups'
 *     indexes included;
 *   - the XML reader of each part, with its open elements:
 *     ZD_WORD2_XML_READER_BUDGET bytes.
 * Each allocation counts its size and 16 bytes of bookkeeping; a block counts
 * every record and string made for it, replaced ones too. Beyond a budget, or
 * when the system refuses memory, the part is stopped as malformed XML
 * ("parsing aborted at line N ->part" on standard error): result 2 for the
 * three required parts, and a styles, numbering or notes part keeps what was
 * read and the document goes on. Memory refused outside a part's reading ends the
 * document with result 2 and "out of memory ->" and the document's path.
 * Documents that word processors write stay below the budgets: a table of
 * 10,000 rows of 10 cells, each cell with a paragraph of two runs, takes about
 * half of a block's; the blocks of ordinary documents take a few kilobytes.
 * CreateWord2Service returns NULL when it cannot get its memory.
 *
 * Diagnostics: the library writes one line to standard error, and flushes it,
 * for each of these; nothing else is written there, and Convert's result
 * stays the reference:
 *   "Cannot open <path>"          the queued file cannot be opened as a ZIP
 *                                 package (result 4);
 *   "<reader message> at line <N> -><part>"
 *                                 a part is malformed XML, or stopped (a
 *                                 budget spent, memory refused, elements nested
 *                                 more than 10,000 deep): the message is the
 *                                 XML reader's own ("not well-formed (invalid
 *                                 token)", "no element found", ...; "parsing
 *                                 aborted" for every stop), <part> the entry's
 *                                 name without a leading "/";
 *   "Error <code> with zipfile: <part>"
 *                                 reading or inflating the entry failed
 *                                 (result 6; <code> is minizip's, negative);
 *   "out of memory -><path>"      memory refused outside a part's reading:
 *                                 <path> is the document's (result 2), the
 *                                 output root, or a path AddFile could not
 *                                 queue (Convert then gives 2 at once);
 *   "image limit reached -><part>"
 *                                 a document's images reached their file or
 *                                 byte limit (10,000 files and folders; 4 GiB,
 *                                 or 100 times the package's size when less):
 *                                 once per document, naming the first image
 *                                 skipped; the conversion goes on.
 * A part missing or not openable (results 3 and 5) writes nothing. A styles,
 * numbering or notes part that is malformed writes its line and the document
 * goes on.
 *
 * Growth: the table's entries and the records' fields are only ever added at
 * the end. The library allocates every record at its full size, and fields
 * added after 1.3 stay 0 in the exact reading. Records are never embedded in
 * other records or laid out in arrays, so a host built with an older header
 * reads the fields it knows. The lookups take only pointers the library handed
 * out. A host ignores block and item kinds it does not know. Where a field's
 * meaning differs between the readings, its comment says so. GetVersion tells
 * a host which entries and fields are there.
 *
 * Complete reading (SetReading(service, Word2ReadingComplete)); the default,
 * exact reading, is the reading of version 1.3, described everywhere else in
 * this header. The complete reading differs from it only in this:
 *   - Names by namespace: elements and attributes are recognised by their
 *     namespace and local name, whatever prefix (or default namespace) a
 *     document binds, from the "xmlns" declarations in scope. An undeclared
 *     prefix is read literally, as the exact reading reads it; an unprefixed
 *     attribute of a WordprocessingML element counts as that namespace's
 *     ("val" as "w:val"). The namespaces of the strict conformance class read
 *     as the transitional ones, and the relationship types of both classes
 *     are recognised (main document, styles, numbering, image, hyperlink).
 *     Records keep the texts as written (a strict relationship's type is the
 *     strict URI).
 *   - Numbers with a unit ("2.5in", "12pt", "1cm", "3mm", "1pc", "1pi")
 *     convert to the field's unit (twips, half-points, EMU), rounded to the
 *     nearest, instead of being cut at the first letter.
 *   - Wrappers are transparent. In a paragraph (of the body or of a cell) and
 *     in a hyperlink, "w:ins", "w:moveTo", "w:smartTag", "w:customXml",
 *     "w:sdt" (its "w:sdtContent"), "w:fldSimple", "w:dir" and "w:bdo", nested
 *     in any combination: their runs and hyperlinks are the paragraph's (the
 *     hyperlink's) own, in document order, and the runs of a hyperlink nested
 *     in a hyperlink are the outer one's. Deleted content ("w:del",
 *     "w:moveFrom") and the wrappers' properties ("w:sdtPr", "w:sdtEndPr",
 *     "w:customXmlPr", "w:smartTagPr") are not read. In the body, in tables,
 *     rows and cells, "w:sdt" and "w:customXml" are transparent: each
 *     paragraph or table in a content control of the body is a block of its
 *     own (and each other element there an empty block), a row or cell in
 *     one a row or cell of its table. Sections' blockOrdinal counts the
 *     blocks so.
 *   - Markup compatibility: of an "mc:AlternateContent", the first
 *     "mc:Choice" whose Requires prefixes all name namespaces the reader
 *     understands (WordprocessingML, relationships, DrawingML main,
 *     wordprocessing drawing, picture, markup compatibility) is read, else
 *     the "mc:Fallback", and nothing of the others. Shapes and groups (wps,
 *     wpg) are not understood: text boxes and grouped pictures fall back to
 *     their VML form, which is not read.
 *   - A main part without a relationships part reads as a main part with no
 *     relationships (no images, styles or numbering) instead of ending with
 *     ResultPartMissing; relationships parts written with a prefix read too.
 *   - The fields and kinds marked 1.4 are filled: runs in order, split at
 *     their breaks, tabs, drawings and note references (see Run), with their
 *     emphasis; hyperlink anchors; bookmarks; the alternative text of
 *     drawings; a table cell's paragraphs read as the body's, with hyperlinks
 *     and drawings, and its content in document order (TableCell.firstContent),
 *     tables nested in cells read the same way to any depth; the row and cell
 *     fields of the grid (header rows, gridBefore/After, gridSpan, vMerge);
 *     numbering instances' level overrides.
 *   - Notes: the parts the main part's first footnotes and endnotes
 *     relationships name are read after the styles part, before the body,
 *     into DocumentPart.footnotes and .endnotes, each note's paragraphs and
 *     tables read as the body's; each notes part has its own relationships
 *     (a part without its relationships part has none), and the image parts
 *     they name are copied with the main part's. A notes part that is not in
 *     the package is not read (NULL).
 * The blocks of other body children (empty blocks), the lifetimes, the memory
 * bounds and the progress steps are those of the exact reading. Both readings' lookups by type take a relationship
 * type of either class for its twin.
 */
#ifndef ZD_WORD2_H
#define ZD_WORD2_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ZD_WORD2_STATIC: the program links the library's objects itself (its tests). */
#if defined(_WIN32) && defined(ZD_WORD2_BUILD)
#  define ZD_WORD2_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(ZD_WORD2_STATIC)
#  define ZD_WORD2_API __declspec(dllimport)
#elif defined(__GNUC__) && !defined(_WIN32)
#  define ZD_WORD2_API __attribute__((visibility("default")))
#else
#  define ZD_WORD2_API
#endif

/* The calling convention of the entry points, the table and the callbacks. */
#if defined(_WIN32)
#  define ZD_WORD2_CALL __cdecl
#else
#  define ZD_WORD2_CALL
#endif

#define ZD_WORD2_VERSION "1.4.0"
#define ZD_WORD2_VERSION_MAJOR 1
#define ZD_WORD2_VERSION_MINOR 4
#define ZD_WORD2_VERSION_PATCH 0

/* Memory budgets in bytes (see Memory above). */
#define ZD_WORD2_BLOCK_BUDGET (128u << 20)       /* 128 MiB per block */
#define ZD_WORD2_DEFINITIONS_BUDGET (32u << 20)  /* 32 MiB per definitions part */
#define ZD_WORD2_XML_READER_BUDGET (48u << 20)   /* 48 MiB per part's XML reader */

/* Relationship types the library recognises: the exact reading those of the
 * transitional class only (exact, case-sensitive match), the complete reading
 * both classes'. The lookups by type (GetStylesPart, GetNumberingPart,
 * FindRelationshipByType) take a type of either class for its twin. */
#define ZD_WORD2_REL_OFFICE_DOCUMENT \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
#define ZD_WORD2_REL_STYLES \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"
#define ZD_WORD2_REL_NUMBERING \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering"
#define ZD_WORD2_REL_IMAGE \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"

/* The main document part, strict class. */
#define ZD_WORD2_REL_OFFICE_DOCUMENT_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"
/* The style definitions part, strict class. */
#define ZD_WORD2_REL_STYLES_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/styles"
/* The numbering definitions part, strict class. */
#define ZD_WORD2_REL_NUMBERING_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/numbering"
/* An image part, strict class. */
#define ZD_WORD2_REL_IMAGE_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/image"
/* A hyperlink's target (external, no payload), transitional class. */
#define ZD_WORD2_REL_HYPERLINK \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"
/* A hyperlink's target, strict class. */
#define ZD_WORD2_REL_HYPERLINK_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink"
/* 1.4: the main part's footnotes and endnotes parts, read by the complete reading. */
#define ZD_WORD2_REL_FOOTNOTES \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"
#define ZD_WORD2_REL_ENDNOTES \
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes"
#define ZD_WORD2_REL_FOOTNOTES_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/footnotes"
#define ZD_WORD2_REL_ENDNOTES_STRICT \
    "http://purl.oclc.org/ooxml/officeDocument/relationships/endnotes"

/* SetReading: how much of the main part is read.
 *   Word2ReadingExact (the default) reads exactly what version 1.3 reads.
 *   Word2ReadingComplete reads every paragraph and run of the body that a
 *     word processor shows: see "Complete reading" above. */
enum Word2Reading { Word2ReadingExact = 0, Word2ReadingComplete = 1 };

/* Result of Convert. Any other non-zero value is the host's own answer from
 * onProgress at a report of steps 2..8 or at a poll of the image loop. */
enum ConvertResult {
    ResultOk = 0,               /* every queued document converted (or none queued) */
    ResultCancelled = 1,        /* a poll answered non-zero while the main part (or a notes part) was read */
    ResultXmlError = 2,         /* "_rels/.rels", the main part's relationships or the main part is malformed */
    ResultPartMissing = 3,      /* one of those three parts is not in the package */
    ResultPackageNotOpened = 4, /* the file cannot be opened as a ZIP package */
    ResultPartNotOpened = 5,    /* the entry of one of those parts cannot be opened */
    ResultReadError = 6,        /* reading or inflating one of those parts failed */
    ResultNoMainPart = 7        /* the package relationships name no main document part */
};

enum BlockKind { BlockKindOther = 0, BlockKindParagraph = 1, BlockKindTable = 2 };

/* ContentItem.kind. Paragraphs hold runs, hyperlinks and bookmarks; table cells
 * and notes hold paragraphs and tables. */
enum ContentItemKind {
    ContentItemRun = 0,       /* payload is a Run */
    ContentItemHyperlink = 1, /* a Hyperlink */
    ContentItemParagraph = 2, /* 1.4: a Paragraph */
    ContentItemTable = 3,     /* 1.4: a Table */
    ContentItemBookmark = 4   /* 1.4: a Bookmark */
};

/* Note.kind, NotesPart.kind and Run.noteKind (1.4). */
enum NoteKind { NoteKindNone = 0, NoteKindFootnote = 1, NoteKindEndnote = 2 };

typedef struct Word2Process Word2Process; /* the converter object; opaque */

/* On 32-bit targets every record is 4-byte packed: 4 bytes a field, 8 for an
 * ordinal, no padding, whatever the compiler's own alignment of uint64_t. */
#if defined(_WIN32) && !defined(_WIN64) || defined(__i386__) || defined(__arm__) && !defined(__aarch64__)
#  define ZD_WORD2_PACKED_32 1
#  pragma pack(push, 4)
#endif

struct Section;
struct AbstractNumbering;
struct NumberingInstance;
struct NumberingLevel;
struct Style;
struct Block;
struct Run;
struct Drawing;
struct NotesPart;

/* ---- Relationships ------------------------------------------------------ */

/* One "Relationship" element of a relationships part. */
typedef struct Relationship {
    char *target;              /* "Target"; package rels: one leading "/" removed; main part's rels: as written */
    char *type;                /* "Type" */
    char *id;                  /* "Id" */
    void *payload;             /* DocumentPart, StylesPart or NumberingPart by type; NULL otherwise */
    struct Relationship *next; /* next relationship of the same part */
} Relationship;

/* The package relationships part "_rels/.rels". */
typedef struct PackageRelationships {
    char *path;                        /* always "_rels/.rels" */
    Relationship *firstRelationship;   /* NULL when none */
    Relationship *lastRelationship;
    int32_t payloadCount;              /* relationships with a DocumentPart payload */
} PackageRelationships;

/* The main part's relationships part. */
typedef struct DocumentRelationships {
    char *path;                        /* the part actually read, e.g. "word/_rels/document.xml.rels";
                                          complete reading without that part: the name looked for */
    Relationship *firstRelationship;
    Relationship *lastRelationship;
    int32_t payloadCount;              /* relationships with a StylesPart or NumberingPart payload */
} DocumentRelationships;

/* One document's handle: the cell GetDocumentPart takes the address of. */
typedef struct PackageHandle {
    PackageRelationships *packageRelationships;
} PackageHandle;

/* The main document part (payload of the officeDocument relationship). */
typedef struct DocumentPart {
    char *path;                           /* e.g. "word/document.xml", no leading "/" */
    char *folder;                         /* path up to its last "/" ("word/"); NULL without "/" */
    DocumentRelationships *relationships; /* the main part's relationships */
    struct Section *firstSection;         /* section property sets in document order */
    struct Section *lastSection;
    struct NotesPart *footnotes;          /* 1.4: the footnotes part, owned; NULL when none was read */
    struct NotesPart *endnotes;           /* 1.4: the endnotes part, owned; NULL when none was read */
} DocumentPart;

/* ---- Paragraph content ---------------------------------------------------- */

typedef struct Spacing {
    int32_t before;    /* "w:before"; style definitions only */
    int32_t after;     /* "w:after"; style definitions only */
    int32_t line;      /* "w:line"; body paragraphs only */
    char *lineRule;    /* "w:lineRule"; body paragraphs only */
} Spacing;

typedef struct TabStop {
    char *val;         /* "w:val"; numbering levels only */
    char *pos;         /* "w:pos" as text; numbering levels only */
} TabStop;

typedef struct Tabs {
    TabStop *tab;      /* the last "w:tab" read; numbering levels only */
} Tabs;

typedef struct Indent {
    int32_t left;      /* "w:left" (set only when it came before "w:start") */
    int32_t start;     /* "w:start" (set only when it came before "w:left") */
} Indent;

typedef struct NumberingReference {
    int32_t numId;     /* "w:val" of "w:numId"; resolve with FindAbstractNumbering */
    int32_t ilvl;      /* "w:val" of "w:ilvl" */
} NumberingReference;

typedef struct ParagraphProperties {
    int32_t outlineLvl;          /* "w:val" of "w:outlineLvl" */
    int32_t hasOutlineLvl;       /* 1 once an outline level was read */
    int32_t contextualSpacing;   /* 1 when present; style definitions only */
    Spacing *spacing;            /* "w:spacing" */
    char *pStyle;                /* paragraph style id; resolve with FindStyleById */
    Tabs *tabs;                  /* numbering levels only */
    Indent *ind;                 /* "w:ind" */
    NumberingReference *numPr;   /* "w:numPr" */
} ParagraphProperties;

typedef struct Color {
    char *val;         /* "w:val", e.g. "2E74B5" or "auto" */
    char *themeShade;  /* "w:themeShade"; style definitions only */
    char *themeColor;  /* "w:themeColor" */
} Color;

/* On/off fields of RunProperties (1.4 complete reading): 1 when on, -1 when
 * explicitly off ("w:val" "0", "false" or "off"), 0 when absent. */
typedef struct RunProperties {
    int32_t b;         /* exact: 1 when "w:b" is present (any value), style definitions only; complete: on/off, every run */
    int32_t sz;        /* font size in half-points, "w:sz" or else "w:szCs" */
    int32_t reserved;  /* always 0 */
    Color *color;      /* "w:color" */
    char *rStyle;      /* character style id; exact: runs inside hyperlinks only; complete: every run */
    int32_t i;         /* 1.4: "w:i", on/off */
    int32_t strike;    /* 1.4: "w:strike" or "w:dstrike", on/off */
    char *u;           /* 1.4: "w:val" of "w:u" as written, e.g. "single", "none"; NULL when absent */
    char *vertAlign;   /* 1.4: "w:val" of "w:vertAlign", e.g. "superscript", "subscript" */
} RunProperties;

/* One "w:r". Complete reading keeps the order of a run's content: a break
 * ("w:br", "w:cr"), a tab, a drawing or a note reference ends the Run that
 * holds it with that mark, and the next element of the run's content starts
 * a new Run after it in the same place (a content item of its own in a
 * paragraph, the next run of a hyperlink), so each Run holds the text read
 * before what ends it: <w:t>a</w:t><w:br/><w:t>b</w:t> is a Run "a" with br 1,
 * then a Run "b". Each has its own copy of the run properties: a new Run
 * starts with those of the Run before it as they are then, and a "w:rPr"
 * read later fills the last Run made. "w:noBreakHyphen", "w:softHyphen" and
 * "w:sym" are the characters U+2011, U+00AD and the one "w:char" names in
 * hexadecimal (none when it names no character, or NUL or a surrogate).
 * Runs of table cells and of notes are read and split as the body's. */
typedef struct Run {
    RunProperties *rPr;      /* "w:rPr"; NULL when absent */
    char *text;              /* text of the run's "w:t" elements, concatenated; NULL when none */
    char *space;             /* "xml:space" of the run's last "w:t" that had one */
    int32_t br;              /* 1 when the run holds a "w:br"; complete: also a "w:cr" */
    int32_t tab;             /* 1 when the run holds a "w:tab" */
    struct Drawing *drawing; /* the run's last "w:drawing" */
    struct Run *next;        /* next run of the same hyperlink; NULL for paragraph items */
    char *brType;            /* 1.4: "w:type" of the break ending the run ("page", "column", ...); NULL for a line break */
    int32_t noteKind;        /* 1.4: NoteKind of the run's "w:footnoteReference" or "w:endnoteReference"; 0 when none */
    int32_t noteId;          /* 1.4: its "w:id"; resolve with FindNote */
} Run;

typedef struct Hyperlink {
    char *rId;         /* "r:id"; resolve with FindRelationshipById; NULL for anchors */
    Run *firstRun;
    Run *lastRun;
    int32_t runCount;
    char *anchor;      /* 1.4: "w:anchor", a bookmark name (internal link or URL fragment) */
} Hyperlink;

/* 1.4: a "w:bookmarkStart" inside a paragraph. */
typedef struct Bookmark {
    char *name;        /* "w:name" */
} Bookmark;

/* One node of a content list (a paragraph's, a table cell's, a note's). */
typedef struct ContentItem {
    int32_t kind;              /* ContentItemKind; the payload's record */
    void *payload;             /* owned by the item, except a cell's paragraphs (see TableCell) */
    struct ContentItem *next;
} ContentItem;

typedef struct Paragraph {
    ParagraphProperties *pPr;  /* "w:pPr"; NULL when absent */
    ContentItem *firstItem;    /* runs and hyperlinks in document order */
    ContentItem *lastItem;
    int32_t itemCount;
    struct Paragraph *next;    /* next paragraph of the same table cell; NULL for a paragraph block or a note's paragraph */
} Paragraph;

/* ---- Tables --------------------------------------------------------------- */

typedef struct TableStyle {
    char *val;         /* never filled: the record marks presence */
} TableStyle;

typedef struct TableWidth {
    int32_t w;         /* never filled */
    char *type;        /* never filled */
} TableWidth;

/* Cell margins; filled from "w:top", "w:left", "w:bottom", "w:right" in style definitions only. */
typedef struct CellMargins {
    int32_t topW;
    char *topType;
    int32_t leftW;
    char *leftType;
    int32_t bottomW;
    char *bottomType;
    int32_t rightW;
    char *rightType;
} CellMargins;

typedef struct TableProperties {
    TableStyle *tblStyle;      /* present when "w:tblStyle" is */
    CellMargins *tblCellMar;   /* present when "w:tblCellMar" is */
    TableWidth *tblW;          /* present when "w:tblW" is */
} TableProperties;

typedef struct GridColumn {
    int32_t w;                 /* "w:w", twips */
    struct GridColumn *next;
} GridColumn;

typedef struct TableGrid {
    GridColumn *firstCol;
    GridColumn *lastCol;
    int32_t colCount;
} TableGrid;

typedef struct CellWidth {
    int32_t w;         /* never filled */
    char *type;        /* never filled */
} CellWidth;

typedef struct Shading {
    char *reserved1;   /* never filled: the record marks presence */
    char *reserved2;
    char *reserved3;
    char *reserved4;
    char *reserved5;
} Shading;

typedef struct CellProperties {
    CellWidth *tcW;    /* present when "w:tcW" is */
    Shading *shd;      /* present when "w:shd" is */
    int32_t gridSpan;  /* 1.4: "w:val" of "w:gridSpan", grid columns the cell spans; 0 when absent */
    char *vMerge;      /* 1.4: "restart" or "continue" (also for a bare "w:vMerge"); NULL when absent */
} CellProperties;

typedef struct TableCell {
    CellProperties *tcPr;
    Paragraph *firstParagraph; /* exact: items are runs, only pStyle is read; complete: read as the body's */
    Paragraph *lastParagraph;
    int32_t paragraphCount;
    struct TableCell *next;
    ContentItem *firstContent; /* 1.4: paragraphs and nested tables in document order; a paragraph item's */
    ContentItem *lastContent;  /*      payload is the very record of firstParagraph's list (not a copy), */
    int32_t contentCount;      /*      a table item owns its table */
} TableCell;

typedef struct TableRow {
    TableCell *firstCell;
    TableCell *lastCell;
    int32_t cellCount;
    struct TableRow *next;
    int32_t header;      /* 1.4: "w:tblHeader", on/off (1 a repeated header row, -1 explicitly off) */
    int32_t gridBefore;  /* 1.4: "w:val" of "w:gridBefore", grid columns skipped before the first cell */
    int32_t gridAfter;   /* 1.4: "w:val" of "w:gridAfter", grid columns left after the last cell */
} TableRow;

typedef struct Table {
    TableProperties *tblPr;
    TableGrid *tblGrid;
    TableRow *firstRow;
    TableRow *lastRow;
    int32_t rowCount;
} Table;

/* ---- Drawings ------------------------------------------------------------- */

typedef struct DrawingExtent {
    float cy;          /* "cy", height in EMU */
    float cx;          /* "cx", width in EMU */
} DrawingExtent;

typedef struct DocProperties {
    char *id;          /* "id", always copied */
    char *name;        /* "name" when not empty */
    char *descr;       /* 1.4: "descr" when not empty, the alternative text as the user typed it */
    char *title;       /* 1.4: "title" when not empty */
} DocProperties;

typedef struct PictureProperties {
    char *id;          /* "id", always copied */
    char *name;        /* "name" when not empty */
    char *descr;       /* "descr" (alternative text) when not empty */
} PictureProperties;

typedef struct PictureNonVisual {
    PictureProperties *cNvPr;
} PictureNonVisual;

typedef struct Blip {
    char *embed;       /* "r:embed": Id of an image relationship of the main part */
} Blip;

typedef struct BlipFill {
    Blip *blip;
} BlipFill;

typedef struct Picture {
    PictureNonVisual *nvPicPr;
    BlipFill *blipFill;
} Picture;

typedef struct GraphicData {
    Picture *picture;  /* NULL for charts, shapes and other graphics */
} GraphicData;

typedef struct Graphic {
    GraphicData *graphicData;
} Graphic;

/* "wp:inline" or "wp:anchor". */
typedef struct DrawingPlacement {
    int32_t distR;     /* distances from the text, EMU */
    int32_t distL;
    int32_t distB;
    int32_t distT;
    DocProperties *docPr;
    Graphic *graphic;
    DrawingExtent *extent;
} DrawingPlacement;

typedef struct Drawing {
    DrawingPlacement *inlinePlacement;
    DrawingPlacement *anchorPlacement;
    char *embed;              /* the very string of the tree's Blip (not a copy) */
    DrawingExtent *extent;    /* the very extent of the tree's placement (not a copy) */
} Drawing;

/* ---- Sections ------------------------------------------------------------- */

typedef struct PageSize {
    int32_t w;         /* "w:w", twips */
    int32_t h;         /* "w:h", twips */
    char *code;        /* "w:code" as text */
} PageSize;

typedef struct PageMargins {
    int32_t footer;
    int32_t header;
    int32_t left;
    int32_t right;
    int32_t bottom;
    int32_t top;
} PageMargins;

/* One section property set ("w:sectPr"). */
typedef struct Section {
    PageSize *pageSize;        /* NULL when the set has no "w:pgSz" */
    PageMargins *pageMargins;  /* NULL when the set has no "w:pgMar" */
    uint64_t blockOrdinal;     /* ordinal of the body child it stands in */
    struct Section *next;
} Section;

/* ---- Numbering definitions ------------------------------------------------ */

typedef struct NumberingLevel {
    int32_t ilvl;              /* level number, 0 outermost */
    int32_t start;             /* "w:start" */
    char *numFmt;              /* "w:numFmt", e.g. "decimal", "bullet" */
    char *reserved;            /* always NULL */
    char *lvlText;             /* "w:lvlText" as written, e.g. "%1." */
    char *lvlJc;               /* "w:lvlJc" */
    ParagraphProperties *pPr;  /* only tabs and ind are filled */
    struct NumberingLevel *next;
} NumberingLevel;

typedef struct AbstractNumbering {
    int32_t abstractNumId;
    char *multiLevelType;
    struct AbstractNumbering *next;
    NumberingLevel *firstLevel;
    NumberingLevel *lastLevel;
    int32_t levelCount;
} AbstractNumbering;

/* 1.4: one "w:lvlOverride" of a numbering instance. */
typedef struct NumberingOverride {
    int32_t ilvl;              /* "w:ilvl", the level overridden */
    int32_t startOverride;     /* "w:val" of "w:startOverride" */
    int32_t hasStartOverride;  /* 1 once a "w:startOverride" was read */
    NumberingLevel *lvl;       /* the overriding "w:lvl", owned, read as a definition's level; NULL when none */
    struct NumberingOverride *next;
} NumberingOverride;

typedef struct NumberingInstance {
    int32_t numId;
    int32_t abstractNumId;     /* 0 when the instance names none */
    struct NumberingInstance *next;
    NumberingOverride *firstOverride; /* 1.4: complete reading only; exact reading ignores overrides */
    NumberingOverride *lastOverride;
    int32_t overrideCount;
} NumberingInstance;

typedef struct NumberingPart {
    char *path;
    AbstractNumbering *firstAbstractNum;
    AbstractNumbering *lastAbstractNum;
    int32_t abstractNumCount;
    NumberingInstance *firstNum;
    NumberingInstance *lastNum;
    int32_t numCount;
} NumberingPart;

/* ---- Notes (1.4) ---------------------------------------------------------- */

/* One "w:footnote" or "w:endnote"; a definition record, complete reading only. */
typedef struct Note {
    int32_t id;                /* "w:id" */
    int32_t kind;              /* NoteKind */
    char *type;                /* "w:type" as written ("separator", "continuationSeparator"); NULL for a normal note */
    ContentItem *firstContent; /* paragraphs and tables in document order, owned by their items */
    ContentItem *lastContent;
    int32_t contentCount;
    struct Note *next;
} Note;

/* The main part's footnotes or endnotes part, owned by its DocumentPart. */
typedef struct NotesPart {
    DocumentPart *part;        /* its own path, folder and relationships (FindRelationshipById); no sections or notes */
    int32_t kind;              /* NoteKind */
    Note *firstNote;
    Note *lastNote;
    int32_t noteCount;
} NotesPart;

/* ---- Style definitions ---------------------------------------------------- */

typedef struct RunPropertiesDefault {
    RunProperties *rPr;        /* only sz is filled */
} RunPropertiesDefault;

typedef struct ParagraphPropertiesDefault {
    ParagraphProperties *pPr;  /* only spacing (before, after) is filled */
} ParagraphPropertiesDefault;

typedef struct DocDefaults {
    RunPropertiesDefault *rPrDefault;
    ParagraphPropertiesDefault *pPrDefault;
} DocDefaults;

typedef struct Style {
    char *styleId;
    char *defaultFlag;         /* "w:default" as written */
    char *type;                /* paragraph, character, table, numbering */
    char *name;
    char *basedOn;             /* parent style id; the library does not resolve inheritance */
    char *nextStyle;
    ParagraphProperties *pPr;  /* outlineLvl, contextualSpacing, numPr.numId, spacing */
    RunProperties *rPr;        /* b, sz, color; complete reading: also rStyle and the 1.4 fields */
    TableProperties *tblPr;    /* tblCellMar */
    struct Style *next;
} Style;

typedef struct StylesPart {
    char *path;
    Style *firstStyle;
    Style *lastStyle;
    int32_t styleCount;
    DocDefaults *docDefaults;  /* NULL when the part has none */
    void *reserved;            /* always NULL */
} StylesPart;

/* ---- Blocks and the document view ----------------------------------------- */

typedef struct Block {
    uint64_t ordinal;          /* 1 for the first child of the body */
    int32_t allocations;       /* records and strings made for this block */
    int32_t kind;              /* BlockKind */
    void *content;             /* Paragraph (kind 1), Table (kind 2), NULL (kind 0) */
} Block;

typedef struct DocumentView {
    DocumentPart *documentPart;
    NumberingPart *numberingPart;  /* NULL when the document has none */
    StylesPart *stylesPart;        /* NULL when the document has none */
    Block *block;                  /* the block just finished; NULL outside onBlock */
    Block *previousBlock;          /* the block handed over before it */
    int32_t blocksStarted;         /* blocks started so far in this document */
    Section *section;              /* the page section of block */
    int32_t newSection;            /* 1 when block opens section */
} DocumentView;

#ifdef ZD_WORD2_PACKED_32
#  pragma pack(pop)
#endif

/* ---- Callbacks and the operation table ------------------------------------ */

/* onBeginDocument, onBlock, onEndDocument; the result is ignored. */
typedef int32_t (ZD_WORD2_CALL *Word2DocumentCallback)(const DocumentView *view, void *userData);

/* Report form: (progressData, fileIndex, step 1..9, 9, 1). Poll form: (0, 0, 0, 0, 0).
 * Non-zero stops the work (ignored at steps 1 and 9). */
typedef int32_t (ZD_WORD2_CALL *Word2ProgressCallback)(void *progressData, int32_t fileIndex, int32_t step,
                                         int32_t stepCount, int32_t last);

typedef struct Word2Service {
    Word2Process *process;
    /* Queue a UTF-8 document path ("/" separates folders, on Windows "\" too). */
    void (ZD_WORD2_CALL *AddFile)(struct Word2Service *service, const char *path);
    /* Convert every queued document; run at most once per service. No callback may be NULL. */
    int32_t (ZD_WORD2_CALL *Convert)(struct Word2Service *service, const char *outputRoot,
                       Word2DocumentCallback onBeginDocument, Word2DocumentCallback onBlock,
                       Word2DocumentCallback onEndDocument, void *userData,
                       Word2ProgressCallback onProgress, void *progressData);
    /* New string, released with ReleaseString: the current document's output folder
     * followed by relativePath; NULL before the first document has begun, or when memory
     * is refused. */
    char *(ZD_WORD2_CALL *GetOutputPath)(struct Word2Service *service, const char *relativePath);
    /* The main part of a document's handle; found (optional) receives its relationship: the
     * first transitional officeDocument relationship, or a strict one that carries a main
     * part (only the complete reading reads those). */
    DocumentPart *(ZD_WORD2_CALL *GetDocumentPart)(PackageHandle *handle, Relationship **found);
    /* First relationship of the main part whose Id equals id. */
    Relationship *(ZD_WORD2_CALL *FindRelationshipById)(DocumentPart *part, const char *id);
    /* Image relationship id of a drawing's inline picture, or NULL. */
    char *(ZD_WORD2_CALL *GetInlineImageId)(Drawing *drawing);
    /* The payload of the main part's first ZD_WORD2_REL_STYLES (or _STRICT) relationship, or NULL;
     * found (optional) receives that relationship, also when it has no payload, and is
     * left as it was when there is none. */
    StylesPart *(ZD_WORD2_CALL *GetStylesPart)(DocumentPart *part, Relationship **found);
    /* The numbering part, as GetStylesPart finds the styles part. */
    NumberingPart *(ZD_WORD2_CALL *GetNumberingPart)(DocumentPart *part, Relationship **found);
    /* Payload of the first relationship of that type, a transitional type and its strict twin
     * being one (found receives it even without payload). */
    void *(ZD_WORD2_CALL *FindRelationshipByType)(DocumentPart *part, const char *type, Relationship **found);
    /* First style whose "w:name" equals name exactly (case-sensitive), or NULL; NULL
     * styles or name gives NULL. */
    Style *(ZD_WORD2_CALL *FindStyleByName)(StylesPart *styles, const char *name);
    /* First style whose "w:styleId" equals styleId exactly, as FindStyleByName. */
    Style *(ZD_WORD2_CALL *FindStyleById)(StylesPart *styles, const char *styleId);
    /* Abstract definition named by the first instance with that numId. */
    AbstractNumbering *(ZD_WORD2_CALL *FindAbstractNumbering)(NumberingPart *numbering, int32_t numId);
    /* Releases a string the library handed over (GetOutputPath's) with the library's
     * own allocator; NULL is allowed. Added after the twelve entries above, which keep
     * their places. */
    void (ZD_WORD2_CALL *ReleaseString)(char *string);
    /* Chooses the reading (Word2Reading) of every document Convert reads; called before
     * Convert. 0, or -1 (and nothing changes) for an unknown value or once Convert has
     * begun. Added in 1.4. */
    int32_t (ZD_WORD2_CALL *SetReading)(struct Word2Service *service, int32_t reading);
    /* The library's version, major * 10000 + minor * 100 + patch (10400 for 1.4.0): a host
     * checks at run time that the entries and fields it uses exist. Added in 1.4. */
    int32_t (ZD_WORD2_CALL *GetVersion)(void);
    /* 1.4: the first instance with that numId (with its overrides), or NULL. */
    NumberingInstance *(ZD_WORD2_CALL *FindNumberingInstance)(NumberingPart *numbering, int32_t numId);
    /* 1.4: the first note of that NoteKind with that id in the main part's notes parts, or NULL. */
    Note *(ZD_WORD2_CALL *FindNote)(DocumentPart *part, int32_t kind, int32_t id);
} Word2Service;

ZD_WORD2_API Word2Service *ZD_WORD2_CALL CreateWord2Service(void);
ZD_WORD2_API void ZD_WORD2_CALL FreeWord2Service(Word2Service *service);

#ifdef __cplusplus
}
#endif

#endif /* ZD_WORD2_H */
