// The dump's JSON of the records the complete reading adds, from records
// built here by hand (the tool's writer is compiled into this program when
// the tool is built).
#include <gtest/gtest.h>

#include "ZD_Word2.h"

#ifdef WORD2_RECORDS_JSON

#include "records/notes.h"
#include "records/numbering.h"
#include "records/paragraph.h"
#include "records/records.h"
#include "records/relationships.h"
#include "records/tables.h"
#include "records_json.h"

namespace {

using namespace word2;

// The dump writes every field and kind the complete reading adds, as the
// header names them, from records built here.
TEST(DumpRecords, WritesTheFieldsAndKindsAddedForTheCompleteReading) {
    // Row, cell, paragraph, run and nested table all hang from this one table, and the
    // Release(table) after the checks is the only release they get here. A record added to this
    // part must be linked in too.
    Table *table = NewRecord<Table>();
    TableRow *row = NewRecord<TableRow>();
    AppendCounted(table->firstRow, table->lastRow, table->rowCount, row);
    // The three numbers differ from each other, so a writer that mixed up two of these fields
    // would fail the checks.
    row->header = -1;
    row->gridBefore = 1;
    row->gridAfter = 2;
    TableCell *cell = NewRecord<TableCell>();
    AppendCounted(row->firstCell, row->lastCell, row->cellCount, cell);
    cell->tcPr = NewRecord<CellProperties>();
    cell->tcPr->gridSpan = 3;
    ReplaceString(cell->tcPr->vMerge, "continue");
    Paragraph *paragraph = AppendCellParagraph(cell);
    ::Run *run = AppendRunItem(paragraph);
    // Break and endnote fields sit on the same run, so a single payload, items[0], covers them
    // together with the run properties.
    ReplaceString(run->brType, "column");
    run->noteKind = NoteKindEndnote;
    run->noteId = 4;
    run->rPr = NewRecord<RunProperties>();
    run->rPr->i = 1;
    run->rPr->strike = -1;
    ReplaceString(run->rPr->u, "double");
    ReplaceString(run->rPr->vertAlign, "subscript");
    // Item order matters: the run was appended first, so the hyperlink becomes items[1] and the
    // bookmark items[2] in the checks below.
    ReplaceString(AppendHyperlinkItem(paragraph)->anchor, "_Toc1");
    ReplaceString(AppendBookmarkItem(paragraph)->name, "_Toc1");
    // Appended after the paragraph, so it has to come out as contents[1] with a contentCount of 2.
    Table *nested = AppendCellTable(cell);
    nested->rowCount = 0;
    // The block lives on the stack and just points at the table, which is why the table and not
    // the block is released.
    Block block{};
    block.ordinal = 1;
    block.kind = BlockKindTable;
    block.content = table;

    const word2tool::Json json = word2tool::BlockJson(&block);
    const auto &r = json["content"]["rows"][0];
    EXPECT_EQ(r["header"], -1);
    EXPECT_EQ(r["gridBefore"], 1);
    EXPECT_EQ(r["gridAfter"], 2);
    const auto &c = r["cells"][0];
    EXPECT_EQ(c["tcPr"]["gridSpan"], 3);
    EXPECT_EQ(c["tcPr"]["vMerge"], "continue");
    // A wrong count ends the test here, since the next checks index contents[0] and contents[1].
    ASSERT_EQ(c["contentCount"], 2);
    EXPECT_EQ(c["contents"][0]["kind"], ContentItemParagraph);
    EXPECT_EQ(c["contents"][0]["payload"], c["paragraphs"][0]);  // the very paragraph of the list
    EXPECT_EQ(c["contents"][1]["kind"], ContentItemTable);
    EXPECT_EQ(c["contents"][1]["payload"]["rowCount"], 0);
    const auto &items = c["paragraphs"][0]["items"];
    const auto &runJson = items[0]["payload"];
    EXPECT_EQ(runJson["brType"], "column");
    EXPECT_EQ(runJson["noteKind"], NoteKindEndnote);
    EXPECT_EQ(runJson["noteId"], 4);
    EXPECT_EQ(runJson["rPr"]["i"], 1);
    EXPECT_EQ(runJson["rPr"]["strike"], -1);
    EXPECT_EQ(runJson["rPr"]["u"], "double");
    EXPECT_EQ(runJson["rPr"]["vertAlign"], "subscript");
    EXPECT_EQ(items[1]["payload"]["anchor"], "_Toc1");
    EXPECT_EQ(items[2]["kind"], ContentItemBookmark);
    EXPECT_EQ(items[2]["payload"]["name"], "_Toc1");
    Release(table);

    NumberingPart *numbering = NewRecord<NumberingPart>();
    NumberingInstance *instance = NewRecord<NumberingInstance>();
    AppendCounted(numbering->firstNum, numbering->lastNum, numbering->numCount, instance);
    NumberingOverride *override = AppendOverride(instance);
    override->ilvl = 1;
    // A start of 0 cannot be told from an unset number by its value, so the flag beside it says
    // that an override is present.
    override->startOverride = 0;
    override->hasStartOverride = 1;
    override->lvl = NewRecord<NumberingLevel>();
    ReplaceString(override->lvl->numFmt, "lowerLetter");
    // Kept as a value because the subscript is taken on a temporary that is gone after this
    // statement.
    const word2tool::Json nums = word2tool::NumberingPartJson(numbering)["nums"];
    EXPECT_EQ(nums[0]["overrideCount"], 1);
    EXPECT_EQ(nums[0]["overrides"][0]["ilvl"], 1);
    EXPECT_EQ(nums[0]["overrides"][0]["hasStartOverride"], 1);
    EXPECT_EQ(nums[0]["overrides"][0]["lvl"]["numFmt"], "lowerLetter");
    Release(numbering);

    DocumentPart *main = NewRecord<DocumentPart>();
    // Both names point at the same record, so filling notes fills main->footnotes, and
    // Release(main) is the one release for this part. The endnotes stay unset on purpose.
    NotesPart *notes = main->footnotes = NewRecord<NotesPart>();
    notes->kind = NoteKindFootnote;
    notes->part = NewRecord<DocumentPart>();
    ReplaceString(notes->part->path, "word/footnotes.xml");
    Note *note = NewRecord<Note>();
    AppendCounted(notes->firstNote, notes->lastNote, notes->noteCount, note);
    note->id = 1;
    note->kind = NoteKindFootnote;
    ReplaceString(note->type, "continuationSeparator");
    // Paragraph first, table second: the check on contents[1] relies on this order.
    AppendNoteParagraph(note);
    AppendNoteTable(note);
    const word2tool::Json part = word2tool::DocumentPartJson(main);
    // Nothing was attached as endnotes, so the dump has to give JSON null for them.
    EXPECT_EQ(part["endnotes"], nullptr);
    const auto &footnotes = part["footnotes"];
    EXPECT_EQ(footnotes["kind"], NoteKindFootnote);
    EXPECT_EQ(footnotes["part"]["path"], "word/footnotes.xml");
    EXPECT_EQ(footnotes["noteCount"], 1);
    EXPECT_EQ(footnotes["notes"][0]["type"], "continuationSeparator");
    EXPECT_EQ(footnotes["notes"][0]["contentCount"], 2);
    EXPECT_EQ(footnotes["notes"][0]["contents"][1]["kind"], ContentItemTable);
    Release(main);
}

}  // namespace

#endif
