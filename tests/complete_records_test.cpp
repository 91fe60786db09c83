// The records the complete reading adds: their release with everything they
// own (checked by the sanitizers' leak and use-after-free reports), what they
// are charged, the lookups of instances and notes, and the helpers that turn
// on/off and merge values into fields. The records are built here by hand, as
// the reading will build them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"
#include "parts/lookup_index.h"
#include "parts/notes.h"
#include "records/notes.h"
#include "records/numbering.h"
#include "records/paragraph.h"
#include "records/records.h"
#include "records/relationships.h"
#include "records/tables.h"

namespace {

using namespace word2;

// A run with every field a record owns set, in a paragraph.
void FillParagraph(Paragraph *paragraph) {
    // The run hangs on the paragraph's item list, so releasing the paragraph alone must reach its
    // strings, its properties and their strings. The hyperlink and the bookmark appended below
    // hang on the same list and own strings too.
    Run *run = AppendRunItem(paragraph);
    ASSERT_NE(run, nullptr);
    ReplaceString(run->text, "a");
    ReplaceString(run->brType, "page");
    run->rPr = NewRecord<RunProperties>();
    ReplaceString(run->rPr->rStyle, "Emphasis");
    ReplaceString(run->rPr->u, "single");
    ReplaceString(run->rPr->vertAlign, "superscript");
    // The note reference is a kind and a number, not a pointer, so the run owns nothing here and
    // no note with id 2 has to exist.
    run->noteKind = NoteKindFootnote;
    run->noteId = 2;
    Hyperlink *link = AppendHyperlinkItem(paragraph);
    ReplaceString(link->anchor, "target");
    Bookmark *bookmark = AppendBookmarkItem(paragraph);
    ASSERT_NE(bookmark, nullptr);
    ReplaceString(bookmark->name, "target");
}

// A table of one row and one cell holding two paragraphs, and a nested table
// between them, `depth` tables deep.
Table *NestedTable(int depth) {
    // Builds from the outside in: `table` steps down one level per pass while `outer` keeps the
    // top for the caller. The loop avoids recursion, so the builder itself can go as deep as the
    // release test asks.
    Table *table = NewRecord<Table>();
    Table *outer = table;
    for (int level = 0; level < depth; ++level) {
        TableRow *row = NewRecord<TableRow>();
        AppendCounted(table->firstRow, table->lastRow, table->rowCount, row);
        TableCell *cell = NewRecord<TableCell>();
        AppendCounted(row->firstCell, row->lastCell, row->cellCount, cell);
        cell->tcPr = NewRecord<CellProperties>();
        ReplaceString(cell->tcPr->vMerge, "restart");
        FillParagraph(AppendCellParagraph(cell));
        // The innermost cell gets no table. With depth 3, levels 0 and 1 append one and level 2
        // does not, so the cells hold 3, 3 and 2 content items. The null also ends up in `table`,
        // but the loop stops before using it.
        Table *inner = level + 1 < depth ? AppendCellTable(cell) : nullptr;
        FillParagraph(AppendCellParagraph(cell));
        table = inner;
    }
    return outer;
}

// A cell keeps its paragraphs in two ways: chained to each other, and as payloads of the content
// list that also holds the tables in document order. Both must point at the same paragraph
// records, so a release that followed both lists would free a paragraph twice.
TEST(CompleteRecords, CellContentSharesTheParagraphListAndOwnsItsTables) {
    Table *table = NestedTable(3);
    TableCell *cell = table->firstRow->firstCell;
    ASSERT_EQ(cell->contentCount, 3);
    EXPECT_EQ(cell->paragraphCount, 2);
    EXPECT_EQ(cell->firstContent->kind, ContentItemParagraph);
    EXPECT_EQ(cell->firstContent->payload, cell->firstParagraph);
    EXPECT_EQ(cell->firstContent->next->kind, ContentItemTable);
    EXPECT_EQ(cell->lastContent->payload, cell->lastParagraph);
    // The paragraph chain skips the table standing between the two paragraphs; only the content
    // list records where the table is.
    EXPECT_EQ(cell->firstParagraph->next, cell->lastParagraph);
    // The nested table is the middle of the three content items, so `firstContent->next` is the
    // way down one level. The payload is untyped, and the cast relies on the kind checked above.
    auto *second = static_cast<Table *>(cell->firstContent->next->payload);
    auto *third = static_cast<Table *>(second->firstRow->firstCell->firstContent->next->payload);
    EXPECT_EQ(third->firstRow->firstCell->contentCount, 2);  // the innermost holds no table
    Release(table);  // each paragraph once, each table once: the sanitizers check
}

// Nesting as deep as a document may make it is released without recursion.
TEST(CompleteRecords, DeeplyNestedTablesReleaseWithoutRecursion) {
    // A release that called itself for each nested table would need a stack frame for each of
    // 200000 levels and could overflow the stack; the test passes by returning at all.
    Release(NestedTable(200000));
}

TEST(CompleteRecords, NotesPartReleasesItsNotesAndItsOwnPart) {
    DocumentPart *main = NewRecord<DocumentPart>();
    // Walks the addresses of the two fields, so one body fills both: `*slot` stores the new part
    // in `main`, and comparing `slot` itself tells which kind it is.
    for (NotesPart **slot : {&main->footnotes, &main->endnotes}) {
        NotesPart *notes = *slot = NewRecord<NotesPart>();
        notes->kind = slot == &main->footnotes ? NoteKindFootnote : NoteKindEndnote;
        // A notes part has a document part of its own, with a path and relationships, separate
        // from `main`. It is reachable only through `notes`, so it leaks unless the notes part
        // releases it.
        notes->part = NewRecord<DocumentPart>();
        ReplaceString(notes->part->path, "word/footnotes.xml");
        notes->part->relationships = NewRecord<DocumentRelationships>();
        Relationship *r = NewRecord<Relationship>();
        ReplaceString(r->id, "rId1");
        ReplaceString(r->type, ZD_WORD2_REL_HYPERLINK);
        AppendCounted(notes->part->relationships->firstRelationship, notes->part->relationships->lastRelationship,
                      notes->part->relationships->payloadCount, r);
        Note *note = AppendNote(notes);
        ASSERT_NE(note, nullptr);
        // The note takes its kind from the part it is appended to, so the part's kind has to be
        // set before the first append.
        EXPECT_EQ(note->kind, notes->kind);
        ReplaceString(note->type, "separator");
        FillParagraph(AppendNoteParagraph(note));
        Table *table = AppendNoteTable(note);
        ASSERT_NE(table, nullptr);
        FillParagraph(AppendNoteParagraph(note));
        EXPECT_EQ(note->contentCount, 3);
        // Made last, once the note is in the list, so the release also has an index to free along
        // with the notes.
        MakeNotesIndex(notes);
    }
    // Only the main part is released by hand. Both notes parts, their relationships, notes, nested
    // contents and indexes have to go with it.
    Release(main);
}

// Ownership runs from the part to the instance, to its overrides, to the level each override
// carries and to that level's string. The single release at the end has to follow the whole chain.
TEST(CompleteRecords, InstanceOverridesGoWithTheirPart) {
    NumberingPart *numbering = NewRecord<NumberingPart>();
    NumberingInstance *instance = NewRecord<NumberingInstance>();
    AppendCounted(numbering->firstNum, numbering->lastNum, numbering->numCount, instance);
    for (int32_t level = 0; level < 2; ++level) {
        NumberingOverride *override = AppendOverride(instance);
        ASSERT_NE(override, nullptr);
        override->ilvl = level;
        override->startOverride = 1;
        override->hasStartOverride = 1;
        override->lvl = NewRecord<NumberingLevel>();
        ReplaceString(override->lvl->numFmt, "upperRoman");
    }
    EXPECT_EQ(instance->overrideCount, 2);
    EXPECT_EQ(instance->lastOverride->ilvl, 1);
    Release(numbering);
}

// Every record and string the helpers make is charged to the part's budget,
// and a note pays for its index entry besides.
TEST(CompleteRecords, RecordsAreChargedToThePartBeingRead) {
    // The limit comes first and the amount used second. Records and reader memory have separate
    // budgets, so the sum checked below counts records only.
    MemoryBudget records{DefinitionsBudgetBytes, 0};
    MemoryBudget reader{ReaderBudgetBytes, 0};
    bool stop = false;
    // Declared outside the scope because the part must outlive it: the charges are compared and
    // the part is released after the scope has ended.
    NotesPart *notes = nullptr;
    {
        AllocationScope scope(&records, &reader, &stop);
        notes = NewRecord<NotesPart>();
        Note *note = AppendNote(notes);
        Paragraph *paragraph = AppendNoteParagraph(note);
        Bookmark *bookmark = AppendBookmarkItem(paragraph);
        ReplaceString(bookmark->name, "mark");
    }
    // The two content items are the paragraph's entry in the note and the bookmark's entry in the
    // paragraph. The 5 bytes are "mark" with its terminating zero. The index key is charged
    // although no index is made here, so making one later needs no further room for that note.
    const size_t expected = ChargeFor(sizeof(NotesPart)) + NumberIndex::BytesPerKey + ChargeFor(sizeof(Note)) +
                            2 * ChargeFor(sizeof(ContentItem)) + ChargeFor(sizeof(Paragraph)) +
                            ChargeFor(sizeof(Bookmark)) + ChargeFor(5);
    EXPECT_EQ(records.used, expected);
    EXPECT_FALSE(stop);
    Release(notes);
}

// A note refused by the budget appends nothing.
TEST(CompleteRecords, ARefusedNoteLeavesThePartWhole) {
    // The limit is exactly the part plus one index key, so nothing is left for the note record
    // once those are paid and the append must be refused.
    MemoryBudget records{ChargeFor(sizeof(NotesPart)) + NumberIndex::BytesPerKey, 0};
    MemoryBudget reader{ReaderBudgetBytes, 0};
    bool stop = false;
    NotesPart *notes = nullptr;
    {
        AllocationScope scope(&records, &reader, &stop);
        notes = NewRecord<NotesPart>();
        EXPECT_EQ(AppendNote(notes), nullptr);
    }
    // The refusal is reported twice: by the null result and by the flag given to the scope, which
    // remains set after the scope has ended.
    EXPECT_TRUE(stop);
    EXPECT_EQ(notes->noteCount, 0);
    EXPECT_EQ(notes->firstNote, nullptr);
    Release(notes);
}

// ---- lookups -------------------------------------------------------------------

// Notes with repeated ids; the first of each id answers, indexed or walked.
NotesPart *NotesWithIds(int32_t kind, std::initializer_list<int32_t> ids) {
    NotesPart *notes = NewRecord<NotesPart>();
    notes->kind = kind;
    // The id is set after the append, so an index has to be made after this function returns, as
    // the lookup test does.
    for (int32_t id : ids) AppendNote(notes)->id = id;
    return notes;
}

TEST(FindNote, FirstNoteOfTheKindAndIdIndexedOrWalked) {
    Word2Service *service = CreateWord2Service();
    ASSERT_NE(service, nullptr);
    // The same expectations run twice on freshly built parts, so the index cannot answer
    // differently from the walk along the list.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "walked");
        DocumentPart *main = NewRecord<DocumentPart>();
        main->footnotes = NotesWithIds(NoteKindFootnote, {-1, 0, 1, 1, 2});
        main->endnotes = NotesWithIds(NoteKindEndnote, {1, 3});
        if (indexed) {
            MakeNotesIndex(main->footnotes);
            MakeNotesIndex(main->endnotes);
        }
        // In -1, 0, 1, 1, 2 the third note is the first with id 1; returning the fourth would mean
        // that a later duplicate had won.
        Note *firstOne = main->footnotes->firstNote->next->next;
        EXPECT_EQ(service->FindNote(main, NoteKindFootnote, 1), firstOne);
        EXPECT_EQ(service->FindNote(main, NoteKindFootnote, -1), main->footnotes->firstNote);
        // Id 1 is in both parts, so the kind has to choose the list before the id is compared.
        EXPECT_EQ(service->FindNote(main, NoteKindEndnote, 1), main->endnotes->firstNote);
        EXPECT_EQ(service->FindNote(main, NoteKindEndnote, 2), nullptr);  // a footnote's id only
        EXPECT_EQ(service->FindNote(main, NoteKindFootnote, 3), nullptr);
        EXPECT_EQ(service->FindNote(main, NoteKindNone, 1), nullptr);
        EXPECT_EQ(service->FindNote(main, 7, 1), nullptr);
        Release(main);
    }
    // A part with neither footnotes nor endnotes, and then no part at all, must both answer null
    // rather than be followed.
    DocumentPart empty{};
    EXPECT_EQ(service->FindNote(&empty, NoteKindFootnote, 1), nullptr);
    EXPECT_EQ(service->FindNote(nullptr, NoteKindFootnote, 1), nullptr);
    FreeWord2Service(service);
}

std::string NumberingXml(const std::string &inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:numbering ") +
           fixtures::WordNamespaces + ">" + inner + "</w:numbering>";
}

// Read from a part (indexed) and built by hand (walked): the first instance of
// a repeated numId, with the abstract definition lookup agreeing.
TEST(FindNumberingInstance, FirstInstanceOfTheNumIdIndexedOrWalked) {
    // Both instances have numId 1 but name different abstract definitions, 4 and 5, so a lookup
    // that took the second instance would show in the abstract definition too.
    fixtures::Docx docx;
    docx.body = "<w:p><w:r><w:t>item</w:t></w:r></w:p>";
    docx.numbering = NumberingXml(
        "<w:abstractNum w:abstractNumId=\"4\"/><w:abstractNum w:abstractNumId=\"5\"/>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"4\"/></w:num>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"5\"/></w:num>"
        "<w:num w:numId=\"-2\"><w:abstractNumId w:val=\"5\"/></w:num>");
    fixtures::ConvertedPackage converted(docx.Entries(), "list.docx");
    ASSERT_EQ(converted.result(), ResultOk);
    Word2Service *service = converted.service();
    // This part comes from the conversion and is not released here; only `built`, made below by
    // hand, is.
    NumberingPart *read = converted.host().beginView.numberingPart;
    ASSERT_NE(read, nullptr);

    NumberingPart *built = NewRecord<NumberingPart>();
    for (int32_t numId : {1, 1, -2}) {
        NumberingInstance *instance = NewRecord<NumberingInstance>();
        instance->numId = numId;
        AppendCounted(built->firstNum, built->lastNum, built->numCount, instance);
    }
    for (NumberingPart *numbering : {read, built}) {
        SCOPED_TRACE(numbering == read ? "read" : "built");
        EXPECT_EQ(service->FindNumberingInstance(numbering, 1), numbering->firstNum);
        // A negative numId is looked up like any other; -2 is the last of the three instances in
        // both parts.
        EXPECT_EQ(service->FindNumberingInstance(numbering, -2), numbering->lastNum);
        EXPECT_EQ(service->FindNumberingInstance(numbering, 3), nullptr);
        EXPECT_EQ(numbering->firstNum->overrideCount, 0);  // exact reading reads no override
    }
    // numId 1 leads to its first instance, that one names abstract definition 4, and 4 is the
    // first in the part. The second instance would have led to 5.
    EXPECT_EQ(service->FindAbstractNumbering(read, 1), read->firstAbstractNum);
    EXPECT_EQ(service->FindNumberingInstance(nullptr, 1), nullptr);
    Release(built);
}

// ---- value helpers -----------------------------------------------------------------

TEST(OnOffValue, OffOnlyForTheThreeOffSpellings) {
    // On is 1 and off is -1, which leaves 0 for a property that was not given. The comparison is
    // exact: "OFF" and "00" are not off spellings and count as on, as do an empty value and a
    // missing one.
    struct Case {
        const char *val;
        int32_t expected;
    } cases[] = {{nullptr, 1}, {"1", 1},   {"true", 1},  {"on", 1},  {"0", -1},
                 {"false", -1}, {"off", -1}, {"", 1},     {"OFF", 1}, {"00", 1}};
    for (const Case &c : cases) EXPECT_EQ(OnOffValue(c.val), c.expected) << (c.val ? c.val : "(no w:val)");

    // Attributes are name and value pairs ended by a null, so `bare` stands for an element without
    // attributes.
    const char *off[] = {"w:val", "false", nullptr};
    const char *bare[] = {nullptr};
    int32_t slot = 0;
    ReadOnOff(slot, off);
    EXPECT_EQ(slot, -1);
    // The later reading overwrites the earlier one: the slot goes from 0 to -1 and then to 1.
    ReadOnOff(slot, bare);
    EXPECT_EQ(slot, 1);
}

// Only the exact "restart" starts a merge; a missing value, or one in another case, continues it.
TEST(VMergeValue, RestartOrElseContinue) {
    EXPECT_STREQ(VMergeValue("restart"), "restart");
    EXPECT_STREQ(VMergeValue("continue"), "continue");
    EXPECT_STREQ(VMergeValue(nullptr), "continue");  // a bare <w:vMerge/>
    EXPECT_STREQ(VMergeValue("Restart"), "continue");

    CellProperties *properties = NewRecord<CellProperties>();
    const char *restart[] = {"w:val", "restart", nullptr};
    const char *bare[] = {nullptr};
    // The result 1 reports that the value was stored. The properties own the string, so the second
    // call has to replace it and the final release frees the last one.
    EXPECT_EQ(ReadVMerge(properties, restart), 1);
    EXPECT_STREQ(properties->vMerge, "restart");
    EXPECT_EQ(ReadVMerge(properties, bare), 1);  // the earlier copy is released
    EXPECT_STREQ(properties->vMerge, "continue");
    Release(properties);
}

}  // namespace
