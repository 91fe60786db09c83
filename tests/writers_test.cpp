// The writers of word2, driven by records built here by hand (zero-filled,
// with the complete reading's fields set) through a service table of plain
// lookups, and their Markdown read back by cmark-gfm: each case checks the
// structure a reader sees.
#include <gtest/gtest.h>

#include "ZD_Word2.h"

#ifdef WORD2_WRITERS

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "document_writer.h"
#include "list_numbering.h"
#include "markdown_tree.h"
#include "records/drawings.h"
#include "records/notes.h"
#include "records/numbering.h"
#include "records/paragraph.h"
#include "records/records.h"
#include "records/relationships.h"
#include "records/styles.h"
#include "records/tables.h"
#include "records_json.h"

namespace {

using namespace word2;
namespace fs = std::filesystem;

// ---- The service: plain walks over the records ------------------------------

fs::path &OutputFolder() {
    // One path shared by the whole program: SetUp assigns it through the returned reference, and
    // OutputPath and Write read it later. Code that runs before SetUp sees an empty path.
    static fs::path folder;
    return folder;
}

// Walks the part's list and returns the first record whose id matches. A null part, a part without
// a list and a record without an id all end in "not found" instead of a crash; the id asked for
// must not be null, as strcmp reads it.
Relationship *FindRelationship(DocumentPart *part, const char *id) {
    if (!part || !part->relationships) return nullptr;
    for (Relationship *r = part->relationships->firstRelationship; r; r = r->next)
        if (r->id && !std::strcmp(r->id, id)) return r;
    return nullptr;
}

// A null numbering part starts the walk at null and so finds nothing. The result is the live
// record, not a copy, which lets a case hang overrides on an instance it looks up.
NumberingInstance *FindInstance(NumberingPart *numbering, int32_t numId) {
    for (NumberingInstance *n = numbering ? numbering->firstNum : nullptr; n; n = n->next)
        if (n->numId == numId) return n;
    return nullptr;
}

// Two steps: numId finds the instance, and the instance's abstractNumId finds the definition.
// Without an instance the loop starts at null, so neither instance nor numbering is dereferenced
// when it is missing.
AbstractNumbering *FindAbstract(NumberingPart *numbering, int32_t numId) {
    NumberingInstance *instance = FindInstance(numbering, numId);
    for (AbstractNumbering *a = instance ? numbering->firstAbstractNum : nullptr; a; a = a->next)
        if (a->abstractNumId == instance->abstractNumId) return a;
    return nullptr;
}

// The kind picks the list before the id is compared, because footnotes and endnotes number their
// ids separately: footnote 1 and endnote 1 can both exist. A kind that is neither gives null. The
// part itself must not be null.
Note *FindNoteIn(DocumentPart *part, int32_t kind, int32_t id) {
    NotesPart *notes = kind == NoteKindFootnote ? part->footnotes : kind == NoteKindEndnote ? part->endnotes : nullptr;
    for (Note *note = notes ? notes->firstNote : nullptr; note; note = note->next)
        if (note->id == id) return note;
    return nullptr;
}

// The string comes from strdup, so it has to go back through ReleaseString, which calls free. The
// generic form keeps forward slashes on Windows too, matching how Write spells the Markdown
// folder.
char *OutputPath(Word2Service *, const char *relative) {
    return strdup((OutputFolder() / relative).generic_string().c_str());
}

// Value initialization leaves the table's other entries null, so a writer that starts to call
// another service function needs an entry here first. The lambdas capture nothing, which is what
// lets them convert to plain function pointers.
Word2Service MakeService() {
    Word2Service service{};
    service.FindRelationshipById = FindRelationship;
    service.GetInlineImageId = [](Drawing *) -> char * { return nullptr; };
    service.FindAbstractNumbering = FindAbstract;
    service.FindNumberingInstance = FindInstance;
    service.FindNote = FindNoteIn;
    service.GetOutputPath = OutputPath;
    service.ReleaseString = [](char *string) { std::free(string); };
    return service;
}

// ---- Records ------------------------------------------------------------------

::Run *AddText(Paragraph *paragraph, const char *text);

// One document's parts and blocks, released together.
struct Doc {
    // Styles and numbering are not linked to the document part here; Write hands all three to the
    // writer side by side in the view. The notes parts, by contrast, hang from the document part.
    // Pass a Doc by reference: a copy would hold the same pointers and release them again.
    DocumentPart *part = NewRecord<DocumentPart>();
    StylesPart *styles = NewRecord<StylesPart>();
    NumberingPart *numbering = NewRecord<NumberingPart>();
    std::vector<Block> blocks;

    // The folder is what relationship targets are relative to: the target "media/a.png" is
    // expected in the Markdown as "word/media/a.png". The empty relationship list has to exist
    // before AddRelationship appends to it.
    Doc() {
        ReplaceString(part->folder, "word/");
        part->relationships = NewRecord<DocumentRelationships>();
    }
    ~Doc() {
        // A block's content is an untyped pointer, so its kind alone decides the cast.
        // AddParagraph and AddTable must therefore store a kind that matches the record they made.
        for (Block &block : blocks)
            if (block.kind == BlockKindParagraph) Release(static_cast<Paragraph *>(block.content));
            else Release(static_cast<Table *>(block.content));
        Release(part);
        Release(styles);
        Release(numbering);
    }

    Paragraph *AddParagraph() {
        Paragraph *paragraph = NewRecord<Paragraph>();
        // Blocks are numbered from 1, in the order they are added. The caller gets the record
        // rather than the Block, since a later push_back may move the blocks while the record
        // stays where it is.
        blocks.push_back(Block{blocks.size() + 1, 0, BlockKindParagraph, paragraph});
        return paragraph;
    }
    Table *AddTable(int32_t gridColumns) {
        Table *table = NewRecord<Table>();
        NewGrid(table, gridColumns);
        blocks.push_back(Block{blocks.size() + 1, 0, BlockKindTable, table});
        return table;
    }
    // Zero columns leave the table without a grid at all, which differs from a grid with no
    // columns in it. The columns carry no width; the cases rely on their count.
    static void NewGrid(Table *table, int32_t columns) {
        if (!columns) return;
        table->tblGrid = NewRecord<TableGrid>();
        for (int32_t i = 0; i < columns; ++i)
            AppendCounted(table->tblGrid->firstCol, table->tblGrid->lastCol, table->tblGrid->colCount,
                          NewRecord<GridColumn>());
    }
    // Takes the part as an argument and is static because a notes part has a relationship list of
    // its own beside the document's. The part's list must already exist, as the constructor and
    // Notes see to.
    static void AddRelationship(DocumentPart *part, const char *id, const char *type, const char *target) {
        Relationship *r = NewRecord<Relationship>();
        ReplaceString(r->id, id);
        ReplaceString(r->type, type);
        ReplaceString(r->target, target);
        DocumentRelationships *list = part->relationships;
        AppendCounted(list->firstRelationship, list->lastRelationship, list->payloadCount, r);
    }
    // Adding the first style also changes what the writer is given: Write passes a null styles
    // part while the list is empty. The style gets no run properties, so a case shows what follows
    // from its name and its basedOn chain.
    Style *AddStyle(const char *id, const char *name, const char *basedOn = nullptr) {
        Style *style = NewRecord<Style>();
        ReplaceString(style->styleId, id);
        ReplaceString(style->name, name);
        ReplaceString(style->type, "character");
        if (basedOn) ReplaceString(style->basedOn, basedOn);
        AppendCounted(styles->firstStyle, styles->lastStyle, styles->styleCount, style);
        return style;
    }
    // An abstract definition of one decimal level 0 starting at `start`, and
    // the instances naming it.
    void AddList(int32_t abstractId, int32_t start, std::initializer_list<int32_t> numIds) {
        // The instances share one definition: AddList(1, 1, {1, 2, 3}) makes one abstract record
        // and three instances that name it. The new level keeps its zero-filled number, which
        // makes it level 0.
        AbstractNumbering *abstract = NewRecord<AbstractNumbering>();
        abstract->abstractNumId = abstractId;
        NumberingLevel *level = NewRecord<NumberingLevel>();
        level->start = start;
        ReplaceString(level->numFmt, "decimal");
        AppendCounted(abstract->firstLevel, abstract->lastLevel, abstract->levelCount, level);
        AppendCounted(numbering->firstAbstractNum, numbering->lastAbstractNum, numbering->abstractNumCount, abstract);
        for (int32_t numId : numIds) {
            NumberingInstance *instance = NewRecord<NumberingInstance>();
            instance->numId = numId;
            instance->abstractNumId = abstractId;
            AppendCounted(numbering->firstNum, numbering->lastNum, numbering->numCount, instance);
        }
    }
    NotesPart *Notes(int32_t kind) {
        // A reference to the pointer, so that the part made below is stored in the document part
        // and found again on the next call. Any kind but the footnote kind lands among the
        // endnotes.
        NotesPart *&notes = kind == NoteKindFootnote ? part->footnotes : part->endnotes;
        if (!notes) {
            notes = NewRecord<NotesPart>();
            notes->kind = kind;
            notes->part = NewRecord<DocumentPart>();
            ReplaceString(notes->part->folder, "word/");
            // The notes part gets its own empty list, so one relationship id can name different
            // targets in the body and in the notes.
            notes->part->relationships = NewRecord<DocumentRelationships>();
        }
        return notes;
    }
    // Notes are kept in the order they are added, whatever their ids. With a text, the note starts
    // with one paragraph holding it, and whatever a case appends afterwards follows that
    // paragraph; a null text leaves the note empty.
    Note *AddNote(int32_t kind, int32_t id, const char *text) {
        NotesPart *notes = Notes(kind);
        Note *note = NewRecord<Note>();
        note->kind = kind;
        note->id = id;
        AppendCounted(notes->firstNote, notes->lastNote, notes->noteCount, note);
        if (text) AddText(AppendNoteParagraph(note), text);
        return note;
    }
};

::Run *AddText(Paragraph *paragraph, const char *text) {
    ::Run *run = AppendRunItem(paragraph);
    // A null text leaves the run without any. The run is returned so that a case can set br or tab
    // on it; the writers are expected to put those after the run's text, so "Standard" with br
    // reads as the word and then the break.
    if (text) ReplaceString(run->text, text);
    return run;
}

// Makes the properties on first use and returns the same record afterwards, so several settings
// can be gathered on one run. A run never passed here keeps null properties, which the writers
// must cope with.
RunProperties *Props(Run *run) {
    if (!run->rPr) run->rPr = NewRecord<RunProperties>();
    return run->rPr;
}

// Keeps paragraph properties that are already there but makes a new numbering reference each time,
// so call it once per paragraph.
void SetNumbering(Paragraph *paragraph, int32_t numId, int32_t ilvl = 0) {
    if (!paragraph->pPr) paragraph->pPr = NewRecord<ParagraphProperties>();
    paragraph->pPr->numPr = NewRecord<NumberingReference>();
    paragraph->pPr->numPr->numId = numId;
    paragraph->pPr->numPr->ilvl = ilvl;
}

// Levels count from 0: level 0 is expected as h1. The flag is needed because the records are
// zero-filled, and without it a paragraph with no outline level would look the same as one at
// level 0.
void SetHeading(Paragraph *paragraph, int32_t level) {
    if (!paragraph->pPr) paragraph->pPr = NewRecord<ParagraphProperties>();
    paragraph->pPr->outlineLvl = level;
    paragraph->pPr->hasOutlineLvl = 1;
}

// The row is returned for its header flag or skipped columns to be set. A row made inside an
// expression can still be reached as the table's lastRow, which is how some cases add a further
// cell to it.
TableRow *AddRow(Table *table) {
    TableRow *row = NewRecord<TableRow>();
    AppendCounted(table->firstRow, table->lastRow, table->rowCount, row);
    return row;
}

// A cell with one paragraph of text (none for null), read like the body: in
// its paragraph list and its content list.
TableCell *AddCell(TableRow *row, const char *text, int32_t gridSpan = 0, const char *vMerge = nullptr) {
    TableCell *cell = NewRecord<TableCell>();
    AppendCounted(row->firstCell, row->lastCell, row->cellCount, cell);
    // Cell properties exist only when a span or merge is asked for, so plain cells also exercise
    // the path where tcPr is null. A gridSpan of 0 stands for "not given".
    if (gridSpan || vMerge) {
        cell->tcPr = NewRecord<CellProperties>();
        cell->tcPr->gridSpan = gridSpan;
        if (vMerge) ReplaceString(cell->tcPr->vMerge, vMerge);
    }
    if (text) AddText(AppendCellParagraph(cell), text);
    return cell;
}

// An inline picture of the image relationship rId with the drawing's
// alternative text and title, and the picture's own description.
void AddPicture(Paragraph *paragraph, const char *rId, const char *descr, const char *title,
                const char *pictureDescr) {
    // Builds the whole chain a picture needs, from the run's drawing through placement and graphic
    // down to the blip that holds the relationship id. Descriptions passed as null stay unset,
    // which is how the cases tell a missing text from a given one.
    Run *run = AppendRunItem(paragraph);
    Drawing *drawing = run->drawing = NewRecord<Drawing>();
    DrawingPlacement *placement = drawing->inlinePlacement = NewRecord<DrawingPlacement>();
    placement->docPr = NewRecord<DocProperties>();
    if (descr) ReplaceString(placement->docPr->descr, descr);
    if (title) ReplaceString(placement->docPr->title, title);
    placement->graphic = NewRecord<Graphic>();
    placement->graphic->graphicData = NewRecord<GraphicData>();
    Picture *picture = placement->graphic->graphicData->picture = NewRecord<Picture>();
    picture->nvPicPr = NewRecord<PictureNonVisual>();
    picture->nvPicPr->cNvPr = NewRecord<PictureProperties>();
    if (pictureDescr) ReplaceString(picture->nvPicPr->cNvPr->descr, pictureDescr);
    picture->blipFill = NewRecord<BlipFill>();
    picture->blipFill->blip = NewRecord<Blip>();
    ReplaceString(picture->blipFill->blip->embed, rId);
    // The drawing shares the blip's string instead of holding a copy. This has to come after
    // ReplaceString above, which is what gives the blip its string.
    drawing->embed = picture->blipFill->blip->embed;
}

// The reference is a run without text that carries the note's kind and id. Nothing checks that
// such a note exists, so a case can refer to a missing one.
Run *AddNoteReference(Paragraph *paragraph, int32_t kind, int32_t id) {
    Run *run = AppendRunItem(paragraph);
    run->noteKind = kind;
    run->noteId = id;
    return run;
}

// ---- Running a writer ------------------------------------------------------------

std::string Write(Doc &doc, word2tool::Command command) {
    // Service, context and output stream are declared before the writer and so outlive it: locals
    // are destroyed in reverse order, and the context keeps a plain pointer to the service.
    Word2Service service = MakeService();
    word2tool::DocumentContext context;
    context.service = &service;
    // The same folder OutputPath builds on, so a picture's path comes out relative to the
    // Markdown: "word/media/a.png", not the temporary folder's full path.
    context.markdownDir = OutputFolder().generic_string();
    context.completeReading = true;
    std::ostringstream out;
    // Any command other than Markdown and Text gets the dump writer.
    auto writer = command == word2tool::Command::Markdown ? word2tool::MakeMarkdownWriter(context, out)
                  : command == word2tool::Command::Text   ? word2tool::MakeTextWriter(context, out)
                                                          : word2tool::MakeDumpWriter(context, out);
    DocumentView view{};
    view.documentPart = doc.part;
    // Empty lists are passed as null parts, so most cases also show that a writer manages without
    // styles or numbering.
    view.stylesPart = doc.styles->firstStyle ? doc.styles : nullptr;
    view.numberingPart = doc.numbering->firstNum ? doc.numbering : nullptr;
    writer->BeginDocument(view);
    for (Block &block : doc.blocks) {
        // Runs before block is overwritten, so previousBlock is the block of the last round and
        // null in the first, as the view starts out zeroed. The count goes up before WriteBlock,
        // which therefore sees 1 for the first block.
        view.previousBlock = view.block;
        view.block = &block;
        ++view.blocksStarted;
        writer->WriteBlock(view);
    }
    // No block is current once the body is over, while blocksStarted keeps the total. The output
    // is read after Finish, so that whatever the writer still holds back has been written.
    view.block = view.previousBlock = nullptr;
    writer->EndDocument(view);
    writer->Finish();
    return out.str();
}

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders apart. A parameterized test's name contains a slash,
        // as in "ReadBackAsMeant/0", so its folder lies one level deeper; create_directories makes
        // the levels in between.
        OutputFolder() = fs::temp_directory_path() /
                         ("word2_writers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(OutputFolder() / "word/media");
        // The pictures hold just three letters, since the cases compare paths and alternative
        // texts and never image content.
        for (const char *name : {"word/media/a.png", "word/media/n.png"}) std::ofstream(OutputFolder() / name) << "png";
    }
    void TearDown() override { fs::remove_all(OutputFolder()); }
};

// Build fills a fresh Doc, and tree is compared with the parsed Markdown character by character.
// In the expected trees a line break inside an HTML block is written as a backslash and an n,
// hence the doubled backslashes.
struct Case {
    const char *name;
    std::function<void(Doc &)> build;
    const char *tree;  // cmark-gfm's outline of the Markdown
};

// ---- Markdown ------------------------------------------------------------------------

const Case kMarkdownCases[] = {
    {"emphasis from the run's own fields over the character style chain",
     [](Doc &doc) {
         // Neither style sets bold itself, so the bold of "styled" can come only through the
         // chain: Mine is based on StrongId, which is named Strong.
         doc.AddStyle("StrongId", "Strong");
         doc.AddStyle("Mine", "My strong", "StrongId");
         Paragraph *p = doc.AddParagraph();
         Props(AddText(p, "Bold "))->b = 1;
         Props(AddText(p, "still"))->b = 1;  // merged with the run before
         AddText(p, " plain ");
         RunProperties *off = Props(AddText(p, "off"));
         ReplaceString(off->rStyle, "Mine");
         off->b = -1;  // explicitly off overrides the style
         AddText(p, " ");
         ReplaceString(Props(AddText(p, "styled"))->rStyle, "Mine");
         AddText(p, " ");
         Props(AddText(p, "both"))->i = 1;
         // The blank at the start of this run is expected before the struck text, not inside it: a
         // delimiter followed by white space cannot open emphasis in Markdown, so the marks would
         // otherwise show as plain characters.
         Props(AddText(p, " gone"))->strike = 1;
         ReplaceString(Props(AddText(p, "2"))->vertAlign, "superscript");
         ReplaceString(Props(AddText(p, "x"))->vertAlign, "subscript");
     },
     "p {b Bold still} plain off {b styled} {i both} {s gone}{html <sup>}2{html </sup>}{html <sub>}x{html </sub>}\n"},
    {"breaks and tabs where they stand; page and column breaks separate words only",
     [](Doc &doc) {
         Paragraph *p = doc.AddParagraph();
         AddText(p, "Standard")->br = 1;
         AddText(p, "Error")->tab = 1;
         AddText(p, "Code");
         Paragraph *q = doc.AddParagraph();
         // The page and column breaks stand after their runs' texts without any blank between the
         // words; the expected "before after end" shows that each break became a single space.
         Run *page = AddText(q, "before");
         page->br = 1;
         ReplaceString(page->brType, "page");
         Run *column = AddText(q, "after");
         column->br = 1;
         ReplaceString(column->brType, "column");
         AddText(q, "end");
     },
     "p Standard{br}Error\tCode\np before after end\n"},
    {"merged cells keep their columns and the repeated header row heads the table",
     [](Doc &doc) {
         // The header row is deliberately the second one. It is expected to move to the head of
         // the table, while the merge that starts at C in the first row goes on in the third,
         // where the cell "hidden" comes out empty.
         Table *t = doc.AddTable(3);
         TableRow *first = AddRow(t);
         AddCell(first, "C", 0, "restart");
         AddCell(first, "D");
         AddCell(first, "E");
         TableRow *header = AddRow(t);
         header->header = 1;
         // Each row must fill the three grid columns. A spans two and is followed by an empty
         // cell, then B; in the last row a skip of two gives two empty cells before I.
         AddCell(header, "A", 2);
         AddCell(header, "B");
         TableRow *merged = AddRow(t);
         AddCell(merged, "hidden", 0, "continue");
         AddCell(merged, "G");
         AddCell(merged, "H");
         TableRow *skipped = AddRow(t);
         skipped->gridBefore = 2;
         AddCell(skipped, "I");
     },
     "table\n  th | A |  | B\n  tr | C | D | E\n  tr |  | G | H\n  tr |  |  | I\n"},
    {"a hostile span or skip is capped by the grid",
     [](Doc &doc) {
         // With two columns and two cells in each row, every cell needs one column and nothing is
         // left over: the skip shrinks to none and each span to one. Taken literally, the numbers
         // would ask for billions of cells.
         Table *t = doc.AddTable(2);
         TableRow *row = AddRow(t);
         row->gridBefore = 2000000000;
         AddCell(row, "a", 2000000000);
         AddCell(row, "b", 2000000000);
         TableRow *second = AddRow(t);
         AddCell(second, "c", 2000000000);
         AddCell(second, "d");
     },
     "table\n  th | a | b\n  tr | c | d\n"},
    {"emphasis, links and pictures inside pipe table cells",
     [](Doc &doc) {
         Doc::AddRelationship(doc.part, "rLink", ZD_WORD2_REL_HYPERLINK, "http://example.com/");
         Doc::AddRelationship(doc.part, "rImg", ZD_WORD2_REL_IMAGE, "media/a.png");
         Table *t = doc.AddTable(1);
         TableCell *cell = AddCell(AddRow(t), nullptr);
         Paragraph *p = AppendCellParagraph(cell);
         Props(AddText(p, "bold"))->b = 1;
         AddText(p, " ");
         Hyperlink *link = AppendHyperlinkItem(p);
         ReplaceString(link->rId, "rLink");
         // The label run is made by hand because AddText appends to a paragraph, while a link
         // keeps its runs in a list of its own.
         Run *label = NewRecord<Run>();
         ReplaceString(label->text, "site");
         AppendCounted(link->firstRun, link->lastRun, link->runCount, label);
         AddText(p, " ");
         AddPicture(p, "rImg", "A red square", nullptr, "a.png");
     },
     "table\n  th | {b bold} {a http://example.com/ site} {img word/media/a.png A red square}\n"},
    {"a nested table makes the table HTML, with the same inline rendering",
     [](Doc &doc) {
         Table *t = doc.AddTable(2);
         TableRow *row = AddRow(t);
         AddCell(row, "head", 2);
         // The cell holds a paragraph and then a table, so "outer" is expected inside a p element,
         // while "next", alone in its cell, stands bare. The inner table's single row becomes its
         // head and leaves the body empty.
         TableCell *cell = AddCell(AddRow(t), "outer");
         Table *inner = AppendCellTable(cell);
         TableCell *innerCell = AddCell(AddRow(inner), nullptr);
         // The ampersand and angle brackets must come out escaped here, since this text goes into
         // raw HTML and would otherwise be read as a tag.
         Props(AddText(AppendCellParagraph(innerCell), "in & <out>"))->b = 1;
         AddCell(t->lastRow, "next");
     },
     "html <table>\\n<thead>\\n<tr>\\n<th colspan=\"2\">head</th>\\n</tr>\\n</thead>\\n<tbody>\\n<tr>\\n<td>"
     "<p>outer</p>\\n<table>\\n<thead>\\n<tr>\\n<th><strong>in &amp; &lt;out&gt;</strong></th>\\n</tr>\\n"
     "</thead>\\n<tbody>\\n</tbody>\\n</table>\\n</td>\\n<td>next</td>\\n</tr>\\n</tbody>\\n</table>\\n\n"},
    {"a numbered list in a cell makes the table HTML, counted on with the body's lists",
     [](Doc &doc) {
         // The list starts at 3, so the cell's two items are 3 and 4 and the body paragraph that
         // follows is 5. The expected "ol 5" fails if the table and the body keep separate counts.
         doc.AddList(1, 3, {1});
         Table *t = doc.AddTable(1);
         AddCell(AddRow(t), "Steps");
         TableCell *cell = AddCell(AddRow(t), "first");
         SetNumbering(cell->firstParagraph, 1);
         Paragraph *second = AppendCellParagraph(cell);
         AddText(second, "second");
         SetNumbering(second, 1);
         Paragraph *after = doc.AddParagraph();
         AddText(after, "third");
         SetNumbering(after, 1);
     },
     "html <table>\\n<thead>\\n<tr>\\n<th>Steps</th>\\n</tr>\\n</thead>\\n<tbody>\\n<tr>\\n<td><ol start=\"3\">\\n"
     "<li>first</li>\\n<li>second</li>\\n</ol>\\n</td>\\n</tr>\\n</tbody>\\n</table>\\n\n"
     "ol 5\n  li\n    p third\n"},
    {"links: the target with its anchor, internal links to bookmarks written forward",
     [](Doc &doc) {
         Doc::AddRelationship(doc.part, "rLink", ZD_WORD2_REL_HYPERLINK, "http://example.com/page");
         Paragraph *toc = doc.AddParagraph();
         Hyperlink *internal = AppendHyperlinkItem(toc);
         ReplaceString(internal->anchor, "_Toc1");
         Run *label = NewRecord<Run>();
         ReplaceString(label->text, "Intro");
         AppendCounted(internal->firstRun, internal->lastRun, internal->runCount, label);
         AddText(toc, " and ");
         // This link has no runs, so its address serves as its label. The blank in the anchor is
         // written %20 in the destination but stays a blank in the label.
         Hyperlink *external = AppendHyperlinkItem(toc);
         ReplaceString(external->rId, "rLink");
         ReplaceString(external->anchor, "part 2");
         // No relationship has this id and the link has no runs, so nothing is expected of it in
         // the output, not even its anchor.
         Hyperlink *broken = AppendHyperlinkItem(toc);
         ReplaceString(broken->rId, "rMissing");
         ReplaceString(broken->anchor, "x");
         Paragraph *heading = doc.AddParagraph();
         SetHeading(heading, 0);
         // Both bookmarks come before the heading's text, but only _Toc1, which the link above
         // points to, is expected as an anchor.
         ReplaceString(AppendBookmarkItem(heading)->name, "_Toc1");
         ReplaceString(AppendBookmarkItem(heading)->name, "_GoBack");
         AddText(heading, "Intro");
     },
     "p {a #_Toc1 Intro} and {a http://example.com/page#part%202 http://example.com/page#part 2}\n"
     "h1 {html <a id=\"_Toc1\">}{html </a>}Intro\n"},
    {"alternative text: descr, else title, else none, never the file name",
     [](Doc &doc) {
         // All three pictures carry the file name as the picture's own description. It must not
         // show up even in the last one, whose alternative text is expected to be empty.
         Doc::AddRelationship(doc.part, "rImg", ZD_WORD2_REL_IMAGE, "media/a.png");
         Paragraph *p = doc.AddParagraph();
         AddPicture(p, "rImg", "A red square", "Title", "red.png");
         AddPicture(p, "rImg", nullptr, "Only a title", "red.png");
         AddPicture(p, "rImg", nullptr, nullptr, "red.png");
     },
     "p {img word/media/a.png A red square}{img word/media/a.png Only a title}{img word/media/a.png }\n"},
    {"footnotes and endnotes numbered together in order of first reference, with pictures of their own part",
     [](Doc &doc) {
         // The ids 2 and 5 differ from the expected numbers on purpose: the endnote 5 is referred
         // to first and becomes 1, the footnote 2 becomes 2, and the second reference to the
         // endnote shows 1 again.
         doc.AddNote(NoteKindFootnote, 2, "A footnote.");
         Note *endnote = doc.AddNote(NoteKindEndnote, 5, "An endnote");
         Paragraph *second = AppendNoteParagraph(endnote);
         AddText(second, "with a picture ");
         // The notes part's own relationship of the same id names another image.
         Doc::AddRelationship(doc.Notes(NoteKindEndnote)->part, "rImg", ZD_WORD2_REL_IMAGE, "media/n.png");
         AddPicture(second, "rImg", "Noted", nullptr, nullptr);
         Note *separator = doc.AddNote(NoteKindFootnote, 0, "----");
         ReplaceString(separator->type, "separator");
         // The same id as in the endnotes part, but another image. Looking an id up in the wrong
         // part would swap a.png and n.png in the output.
         Doc::AddRelationship(doc.part, "rImg", ZD_WORD2_REL_IMAGE, "media/a.png");
         Paragraph *p = doc.AddParagraph();
         AddText(p, "One");
         AddNoteReference(p, NoteKindEndnote, 5);
         AddText(p, " two");
         AddNoteReference(p, NoteKindFootnote, 2);
         AddText(p, " again");
         AddNoteReference(p, NoteKindEndnote, 5);
         AddNoteReference(p, NoteKindFootnote, 0);   // a separator: no note
         AddNoteReference(p, NoteKindFootnote, 99);  // missing: nothing
         AddPicture(p, "rImg", "Body", nullptr, nullptr);
     },
     "p One{^1} two{^2} again{^1}{img word/media/a.png Body}\n"
     "fn 1\n  p An endnote\n  p with a picture {img word/media/n.png Noted}\n"
     "fn 2\n  p A footnote.\n"},
    {"a start override restarts its level where the instance is first used",
     [](Doc &doc) {
         doc.AddList(1, 1, {1, 2, 3});
         NumberingOverride *restart = AppendOverride(FindInstance(doc.numbering, 2));
         restart->hasStartOverride = 1;
         restart->startOverride = 1;
         NumberingOverride *fromSeven = AppendOverride(FindInstance(doc.numbering, 3));
         fromSeven->hasStartOverride = 1;
         fromSeven->startOverride = 7;
         // A numId of 0 makes a plain paragraph. These stand between the items to split the
         // Markdown into separate lists, so that the start number of each list becomes visible in
         // the tree.
         auto item = [&](const char *text, int32_t numId) {
             Paragraph *p = doc.AddParagraph();
             AddText(p, text);
             if (numId) SetNumbering(p, numId);
         };
         // Traced through: a and b are 1 and 2; c restarts at 1 and d is 2; e returns to the first
         // instance and is 3; f starts at 7.
         item("a", 1), item("b", 1), item("between", 0), item("c", 2), item("d", 2), item("between", 0);
         item("e", 1), item("between", 0), item("f", 3);
     },
     "ol 1\n  li\n    p a\n  li\n    p b\np between\nol 1\n  li\n    p c\n  li\n    p d\np between\n"
     "ol 3\n  li\n    p e\np between\nol 7\n  li\n    p f\n"},
};

// Combines the fixture with the parameter interface, as Writers already derives from the test
// class. The parameter is an index into the table of cases, not a case itself.
class MarkdownCases : public Writers, public ::testing::WithParamInterface<size_t> {};

TEST_P(MarkdownCases, ReadBackAsMeant) {
    if (!fixtures::HaveMarkdownParser()) GTEST_SKIP() << "built without cmark-gfm";
    const Case &c = kMarkdownCases[GetParam()];
    Doc doc;
    c.build(doc);
    std::string markdown = Write(doc, word2tool::Command::Markdown);
    // The Markdown is added to the message because the tree alone does not show which characters
    // led to it.
    EXPECT_EQ(fixtures::MarkdownTree(markdown), c.tree) << c.name << "\n" << markdown;
}

// The end is computed from the array and is exclusive, so a case added to the table runs without a
// change here.
INSTANTIATE_TEST_SUITE_P(Writers, MarkdownCases,
                         ::testing::Range<size_t>(0, sizeof kMarkdownCases / sizeof kMarkdownCases[0]));

// Tables nested deeper than the HTML writer nests keep their text, in both
// writers, without the writers' recursion following the depth.
TEST_F(Writers, DeeplyNestedTablesKeepTheirText) {
    Doc doc;
    TableCell *cell = AddCell(AddRow(doc.AddTable(1)), "top");
    // The cell moves down one table per round, so after the loop it is the innermost one and the
    // text below lands at the bottom of the chain.
    for (int depth = 0; depth < 300; ++depth) cell = AddCell(AddRow(AppendCellTable(cell)), nullptr);
    AddText(AppendCellParagraph(cell), "deepest");
    std::string markdown = Write(doc, word2tool::Command::Markdown);
    EXPECT_NE(markdown.find("<p>deepest</p>"), std::string::npos);
    // The same records are written a second time here, so writing Markdown must leave them
    // unchanged. The text writer joins the texts of the outer cell with a blank, whatever their
    // depth.
    EXPECT_EQ(Write(doc, word2tool::Command::Text), "top deepest\n");
}

// A chain of `depth` tables of one cell each below the cell, the last cell
// holding one paragraph of the text.
void NestTables(TableCell *cell, int depth, const char *text) {
    // A loop and not a recursion, so building the chain takes no stack however deep it gets. A
    // depth of 0 puts the paragraph into the given cell itself.
    for (int i = 0; i < depth; ++i) cell = AddCell(AddRow(AppendCellTable(cell)), nullptr);
    AddText(AppendCellParagraph(cell), text);
}

// A paragraph referring to a footnote, and a table nesting `depth` tables
// more, in the body and in the footnote.
void BuildNestedDocument(Doc &doc, int depth) {
    // The note's text comes first and its table second; the dump test relies on this order when it
    // takes the second entry of the note's contents.
    Note *note = doc.AddNote(NoteKindFootnote, 1, "note");
    NestTables(AddCell(AddRow(AppendNoteTable(note)), nullptr), depth, "note deepest");
    Paragraph *p = doc.AddParagraph();
    AddText(p, "see");
    AddNoteReference(p, NoteKindFootnote, 1);
    NestTables(AddCell(AddRow(doc.AddTable(1)), "top"), depth, "deepest");
}

// The deepest nesting of objects and arrays in a line of JSON.
size_t JsonDepth(const std::string &line) {
    // Counts brackets outside strings: {"a":[1]} gives 2. The line must be balanced, since the
    // unsigned depth would wrap around on a closing bracket too many.
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            // Steps over the escaped character, so that an escaped quote does not end the string
            // and make brackets in a text count.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// The table of a table item in the table's only cell.
const word2tool::Json *NestedTable(const word2tool::Json &table) {
    // Searches for the item by kind because the outermost cell has its paragraph "top" before the
    // table. The table must have rows, which the caller checks first. The result points into the
    // given JSON and is valid as long as that is.
    for (const auto &item : table["rows"][0]["cells"][0]["contents"])
        if (item["kind"] == ContentItemTable) return &item["payload"];
    return nullptr;
}

// Tables nested 3,400 deep, in the body and in a note: about as deep as a part
// can go within the XML reader's 10,000 open elements. Each writer's recursion
// ends at its own bound, so the output is that of half the depth; the
// Markdown writes 32 levels of HTML tables and the paragraphs below them
// flat, the text keeps every paragraph in its cell, and the dump writes 32
// levels of tables and marks the next one truncated.
TEST_F(Writers, TablesNestedAsDeepAsAPartGoesGiveOutputBoundedByEachWritersDepth) {
    using word2tool::Command;
    // Builds a new document for each call, so that no output depends on an earlier writer and the
    // deep records are gone once the text is returned.
    auto write = [](Command command, int depth) {
        Doc doc;
        BuildNestedDocument(doc, depth);
        return Write(doc, command);
    };
    for (Command command : {Command::Markdown, Command::Text, Command::Dump}) {
        std::string deep = write(command, 3400), half = write(command, 1700);
        // Compares with a plain == so that a failure prints the two sizes instead of both outputs
        // in full.
        EXPECT_TRUE(deep == half) << static_cast<int>(command) << ": " << deep.size() << " bytes, " << half.size();
    }

    std::string markdown = write(Command::Markdown, 3400);
    size_t tables = 0;
    for (size_t at = markdown.find("<table>"); at != std::string::npos; at = markdown.find("<table>", at + 1)) ++tables;
    // The body and the footnote each hold one chain, and each chain is cut at 32 tables.
    EXPECT_EQ(tables, 2u * 32);
    EXPECT_NE(markdown.find("<p>deepest</p>"), std::string::npos);
    EXPECT_NE(markdown.find("<p>note deepest</p>"), std::string::npos);

    EXPECT_EQ(write(Command::Text, 3400), "see[1]\ntop deepest\n\n[1] note\nnote deepest\n");

    std::istringstream lines(write(Command::Dump, 3400));
    std::vector<const word2tool::Json *> tops;
    std::vector<word2tool::Json> parsed;
    for (std::string line; std::getline(lines, line);) {
        // On the path NestedTable follows, each level adds seven brackets: rows, row, cells, cell,
        // contents, item and payload. 32 levels make 224, which leaves some room for the objects
        // around the table.
        EXPECT_LT(JsonDepth(line), 256u);
        parsed.push_back(word2tool::Json::parse(line));
    }
    // A second loop, after all lines are parsed: tops points into the elements of parsed, and a
    // push_back that moves them would leave those pointers dangling.
    for (const word2tool::Json &line : parsed) {
        // The order of the checks matters: a line may have no view, and its block may be null, so
        // both are tested before the kind is read.
        if (line.contains("view") && line["view"]["block"].is_object() && line["view"]["block"]["kind"] == BlockKindTable)
            tops.push_back(&line["view"]["block"]["content"]);
        if (line.value("definitions", "") == "footnotes") tops.push_back(&line["record"]["notes"][0]["contents"][1]["payload"]);
    }
    ASSERT_EQ(tops.size(), 2u);
    for (const word2tool::Json *table : tops) {
        // Each round needs a table with rows and then goes one level down. After 32 rounds the
        // pointer is at the first table beyond the bound, which must consist of the truncated mark
        // and nothing else.
        for (int level = 1; level <= 32; ++level) {
            ASSERT_TRUE(table && table->contains("rows")) << level;
            table = NestedTable(*table);
        }
        ASSERT_TRUE(table);
        EXPECT_TRUE(*table == word2tool::Json({{"truncated", true}})) << table->dump().substr(0, 200);
    }
}

// ---- Text ------------------------------------------------------------------------------

TEST_F(Writers, TextHasBreaksAndTabsInPlaceCellsOnOneLineAndNotesAfterTheBody) {
    Doc doc;
    doc.AddNote(NoteKindFootnote, 1, " Foot text.");  // the blank after the note's own mark goes
    // Has the same id as the footnote but another kind. It is referred to first and so becomes
    // [1], with the footnote as [2].
    doc.AddNote(NoteKindEndnote, 1, "End text.");
    Paragraph *p = doc.AddParagraph();
    AddText(p, "Standard")->br = 1;
    AddText(p, "Error")->tab = 1;
    AddText(p, "Code");
    AddNoteReference(p, NoteKindEndnote, 1);
    ::Run *page = AddText(p, "page");
    // In the text a page break becomes a line break, unlike in the Markdown, where it only
    // separates the words.
    page->br = 1;
    ReplaceString(page->brType, "page");
    AddText(p, "next");
    AddNoteReference(p, NoteKindFootnote, 1);
    Table *t = doc.AddTable(2);
    TableCell *cell = AddCell(AddRow(t), "a");
    // A tab separates cells in this output, so a tab inside a cell is expected as a blank: "a",
    // "b" and "nested" share the first cell, and the one tab of the line stands before "c".
    static_cast<::Run *>(cell->firstParagraph->firstItem->payload)->tab = 1;
    AddText(cell->firstParagraph, "b");
    Table *inner = AppendCellTable(cell);
    AddCell(AddRow(inner), "nested");
    AddCell(t->lastRow, "c");
    EXPECT_EQ(Write(doc, word2tool::Command::Text),
              "Standard\nError\tCode[1]page\nnext[2]\n"
              "a b nested\tc\n"
              "\n[1] End text.\n[2] Foot text.\n");
}

// 28 is the second letter in its second round, hence BB. 999999999 leaves 10 after whole rounds of
// 26, which is k, repeated 100 times at most. Numbers a format cannot show, such as 0 as a letter
// or 4000 in Roman, fall back to decimal, as do an unhandled format and a null one.
TEST(ListLabels, NumbersShowInTheLevelsFormat) {
    struct Case {
        int64_t number;
        const char *numFmt;
        std::string label;
    };
    const Case cases[] = {
        {3, "decimal", "3"},      {1, "lowerLetter", "a"},  {26, "lowerLetter", "z"},   {28, "upperLetter", "BB"},
        {4, "lowerRoman", "iv"},  {1994, "upperRoman", "MCMXCIV"}, {4000, "lowerRoman", "4000"},
        {0, "lowerLetter", "0"},  {7, "ordinal", "7"},      {5, nullptr, "5"},
        {999999999, "lowerLetter", std::string(100, 'k')},  // capped rounds
    };
    for (const Case &c : cases)
        EXPECT_EQ(word2tool::ListNumbering::Label(c.number, c.numFmt), c.label) << c.number << " " << (c.numFmt ? c.numFmt : "null");
}

}  // namespace

#endif
