// The footnotes and endnotes parts in complete reading: read before the body
// into note records with the body's reading of their paragraphs and tables,
// their own relationships and pictures; a missing or malformed notes part
// lets the document go on; the exact reading reads none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"

namespace {

using fixtures::Docx;
using fixtures::Entry;
using fixtures::Host;
using fixtures::Rel;
using fixtures::Relationships;

// The root name goes into both the start and the end tag, and the namespaces are declared there so
// that the prefixes used in the inner XML resolve. The inner text is inserted as it is, without
// escaping.
std::string Notes(const std::string &root, const std::string &inner) {
    return "<w:" + root + " " + std::string(fixtures::WordNamespaces) + ">" + inner + "</w:" + root + ">";
}

// A note with a type and a negative id, whose only run holds no text. NotesText therefore gives
// "-1:separator:" with nothing after the second colon.
const char *const Separator =
    "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>";

// A document whose first paragraph refers to footnote 1, with the notes parts given.
Docx WithNotes(const std::string &footnotes, const std::string &endnotes = "") {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>Body</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    // This relationship belongs to the main part alone. The tests look up its id from the notes
    // part and must not find it there.
    docx.documentRels = Rel("rIdMain", "hyperlink", "https://main.example/", true);
    // An empty string means no relationship and no part at all. That differs from
    // Notes("footnotes", ""), which gives a part that exists but holds no notes.
    if (!footnotes.empty()) {
        docx.documentRels += Rel("rIdF", "footnotes", "footnotes.xml");
        docx.extra.push_back({"word/footnotes.xml", footnotes});
    }
    if (!endnotes.empty()) {
        docx.documentRels += Rel("rIdE", "endnotes", "endnotes.xml");
        docx.extra.push_back({"word/endnotes.xml", endnotes});
    }
    return docx;
}

// Paragraph text, tables as [rows / cells | ...], items joined by " ; ".
std::string ContentText(const ContentItem *item);
// Calls ContentText for each cell, which calls back here for a table inside a cell. A nested table
// so shows as brackets within brackets: a cell with "a" and an inner table of one cell "deep"
// gives "a ; [deep]".
std::string TableText(const Table *table) {
    std::string s = "[";
    for (const TableRow *row = table->firstRow; row; row = row->next) {
        if (row != table->firstRow) s += " / ";
        for (const TableCell *cell = row->firstCell; cell; cell = cell->next) {
            if (cell != row->firstCell) s += " | ";
            s += ContentText(cell->firstContent);
        }
    }
    return s + "]";
}
std::string ContentText(const ContentItem *item) {
    std::string s;
    for (; item; item = item->next) {
        // The separator depends on the text gathered so far and not on the item's position, so
        // empty paragraphs at the front leave no trace in the result.
        if (!s.empty()) s += " ; ";
        if (item->kind == ContentItemParagraph) s += fixtures::ParagraphText(static_cast<const Paragraph *>(item->payload));
        if (item->kind == ContentItemTable) s += TableText(static_cast<const Table *>(item->payload));
    }
    return s;
}

// "id:type:content" per note, joined by "; "; "none" without a notes part.
std::string NotesText(const NotesPart *notes) {
    // A null part and a part without notes must stay distinct: the first gives "none", the second
    // an empty string. The expectations below rely on this difference.
    if (!notes) return "none";
    std::string s;
    for (const Note *note = notes->firstNote; note; note = note->next) {
        if (!s.empty()) s += " ; ";
        // An ordinary note has a null type, which must not be appended to a string. It prints as
        // nothing, so note 1 with the text "one" gives "1::one".
        s += std::to_string(note->id) + ":" + (note->type ? note->type : "") + ":" + ContentText(note->firstContent);
    }
    return s;
}

// Runs one conversion and keeps what it made for the checks. Members are destroyed in reverse
// order, so the conversion goes before the host and the folder it was given. The block hook
// captures this, so the object has to stay where it was constructed.
struct Converted {
    fixtures::TempDir dir;
    Host host;
    std::unique_ptr<fixtures::Conversion> conversion;
    std::string notesAtFirstBlock = "no block";

    Converted(const Docx &docx, int32_t reading = Word2ReadingComplete) {
        docx.Write(dir / "doc.docx");
        // The reading and the hook have to be in place before the Conversion is constructed, since
        // the conversion runs within that constructor.
        host.reading = reading;
        host.inspectBlock = [this](const DocumentView *view) {
            // Only the first block takes the snapshot, which shows what was known before the rest
            // of the body was read. If no block arrives, the text stays "no block" and cannot pass
            // for a real result.
            if (view->block->ordinal == 1) notesAtFirstBlock = NotesText(view->documentPart->footnotes);
        };
        // The captured messages are thrown away. They only keep the expected complaints about
        // broken parts out of the test output.
        testing::internal::CaptureStderr();
        conversion.reset(new fixtures::Conversion({dir / "doc.docx"}, dir / "", host));
        testing::internal::GetCapturedStderr();
    }
    int32_t result() const { return conversion->result(); }
    DocumentPart *main() const { return host.endView.documentPart; }
    Word2Service *service() const { return conversion->service(); }
};

TEST(NotesParts, ReadBeforeTheBodyWithTheirOwnRelationships) {
    const std::string footnotes = Notes(
        "footnotes", std::string(Separator) +
                         "<w:footnote w:id=\"1\"><w:p><w:r><w:t>See </w:t></w:r><w:hyperlink r:id=\"rId1\">"
                         "<w:r><w:rPr><w:i/></w:rPr><w:t>this</w:t></w:r></w:hyperlink></w:p>"
                         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r>"
                         "<w:t>deep</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:tc><w:tc><w:p><w:r><w:t>b</w:t>"
                         "</w:r></w:p></w:tc></w:tr></w:tbl></w:footnote>");
    Docx docx = WithNotes(footnotes, Notes("endnotes", "<w:endnote w:id=\"2\"><w:p><w:r><w:t>End</w:t></w:r>"
                                                       "</w:p></w:endnote>"));
    docx.extra.push_back({"word/_rels/footnotes.xml.rels",
                          Relationships(Rel("rId1", "hyperlink", "https://note.example/", true))});
    Converted c(docx);
    ASSERT_EQ(c.result(), ResultOk);
    // The separator note ends right after its second colon, which is why " ; " follows it
    // directly. Note 1 has a paragraph joined from a plain run and a link's run, then a table of
    // one row whose first cell holds a nested table.
    const char *expected = "-1:separator: ; 1::See this ; [a ; [deep] | b]";
    EXPECT_EQ(c.notesAtFirstBlock, expected);  // already there for the body's blocks
    DocumentPart *main = c.main();
    ASSERT_NE(main->footnotes, nullptr);
    EXPECT_EQ(NotesText(main->footnotes), expected);
    EXPECT_EQ(NotesText(main->endnotes), "2::End");
    EXPECT_EQ(main->footnotes->kind, NoteKindFootnote);
    EXPECT_EQ(main->endnotes->kind, NoteKindEndnote);
    EXPECT_STREQ(main->footnotes->part->path, "word/footnotes.xml");
    EXPECT_STREQ(main->footnotes->part->folder, "word/");

    // The lookup, and the note's hyperlink through the notes part's own relationships.
    Word2Service *service = c.service();
    Note *note = service->FindNote(main, NoteKindFootnote, 1);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(service->FindNote(main, NoteKindEndnote, 2), main->endnotes->firstNote);
    const auto *paragraph = static_cast<const Paragraph *>(note->firstContent->payload);
    // The two items are the run "See " and the hyperlink, so the last item is the link.
    ASSERT_EQ(paragraph->itemCount, 2);
    const auto *link = static_cast<const Hyperlink *>(paragraph->lastItem->payload);
    ASSERT_EQ(paragraph->lastItem->kind, ContentItemHyperlink);
    EXPECT_EQ(link->firstRun->rPr->i, 1);  // runs read completely
    Relationship *target = service->FindRelationshipById(main->footnotes->part, link->rId);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->target, "https://note.example/");
    // The main part does have this id, so a result here would mean that the lookup had left the
    // notes part.
    EXPECT_EQ(service->FindRelationshipById(main->footnotes->part, "rIdMain"), nullptr);
    // Each item owns its paragraph: a note's paragraphs are not linked.
    EXPECT_EQ(paragraph->next, nullptr);
}

TEST(NotesParts, PicturesOfANoteAreExtractedFromItsRelationships) {
    const std::string drawing =
        "<w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"10\"/><wp:docPr id=\"1\" name=\"p\" descr=\"A cat\"/>"
        "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing>";
    Docx docx = WithNotes(Notes("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r>" + drawing + "</w:r></w:p></w:footnote>"));
    docx.extra.push_back(
        {"word/_rels/footnotes.xml.rels", Relationships(Rel("rIdPic", "image", "media/cat.png"))});
    docx.extra.push_back({"word/media/cat.png", "not really a png"});
    Converted c(docx);
    ASSERT_EQ(c.result(), ResultOk);
    // The target is relative to the folder of the notes part, so "media/cat.png" becomes
    // word/media/cat.png below the document's output folder. The bytes come out unchanged although
    // they are no picture.
    EXPECT_EQ(fixtures::ReadFile(c.dir / "doc/word/media/cat.png"), "not really a png");
    const Note *note = c.main()->footnotes->firstNote;
    const auto *run = static_cast<const Paragraph *>(note->firstContent->payload)->firstItem->payload;
    // The leading colons are needed because the test class inherits a member function named Run
    // from testing::Test, which would hide the record type.
    const Drawing *picture = static_cast<const ::Run *>(run)->drawing;
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->embed, "rIdPic");
    EXPECT_STREQ(picture->inlinePlacement->docPr->descr, "A cat");
}

TEST(NotesParts, WhatMissingMalformedOrOddNotesPartsLeave) {
    struct Case {
        const char *name;
        Docx docx;
        int32_t reading;
        const char *footnotes;  // NotesText of the main part's footnotes
    };
    Docx missing = WithNotes(Notes("footnotes", ""));
    missing.extra.clear();  // the relationship names a part that is not there
    // The type is a whole URI of the strict form, and the part has another folder and file name
    // than usual, so it can be found only by following the relationship.
    Docx strict;
    strict.body = "<w:p><w:r><w:t>Body</w:t></w:r></w:p>";
    strict.documentRels = Rel("rIdF", "http://purl.oclc.org/ooxml/officeDocument/relationships/footnotes", "notes/f.xml");
    strict.extra.push_back({"word/notes/f.xml", Notes("footnotes", "<w:footnote w:id=\"3\"><w:p><w:r><w:t>strict"
                                                                   "</w:t></w:r></w:p></w:footnote>")});
    const std::string two = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>one</w:t></w:r></w:p></w:footnote>"
                            "<w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t></w:r></w:p></w:footnote>";
    // "none" expects no notes record, while "" expects a record without notes. In the malformed
    // case note 3 has only been opened when the XML ends, yet its record stays with an empty
    // paragraph, hence "3::".
    const Case cases[] = {
        {"missing part", missing, Word2ReadingComplete, "none"},
        {"malformed: what came before the fault stays",
         WithNotes("<w:footnotes " + std::string(fixtures::WordNamespaces) + ">" + two + "<w:footnote w:id=\"3\"><w:p>"),
         Word2ReadingComplete, "1::one ; 2::two ; 3::"},
        {"not XML", WithNotes("\x01\x02 not xml"), Word2ReadingComplete, ""},
        {"strict relationship type", strict, Word2ReadingComplete, "3::strict"},
        {"another root reads no notes", WithNotes(fixtures::Document("<w:p><w:r><w:t>x</w:t></w:r></w:p>")),
         Word2ReadingComplete, ""},
        {"notes outside their root's children", WithNotes(Notes("footnotes", "<w:p>" + two + "</w:p>")),
         Word2ReadingComplete, ""},
        {"the exact reading reads none", WithNotes(Notes("footnotes", two)), Word2ReadingExact, "none"},
    };
    for (const Case &c : cases) {
        Converted converted(c.docx, c.reading);
        EXPECT_EQ(converted.result(), ResultOk) << c.name;
        EXPECT_EQ(NotesText(converted.main()->footnotes), c.footnotes) << c.name;
        EXPECT_EQ(converted.host.blocks.size(), 1u) << c.name;  // the body is read in every case
    }
}

TEST(NotesParts, WithoutItsOwnRelationshipsANotesPartHasNone) {
    // The main part's relationships are never the notes part's fallback.
    Docx docx = WithNotes(Notes("footnotes", "<w:footnote w:id=\"1\"><w:p><w:hyperlink r:id=\"rIdMain\"><w:r>"
                                             "<w:t>x</w:t></w:r></w:hyperlink></w:p></w:footnote>"));
    Converted c(docx);
    ASSERT_EQ(c.result(), ResultOk);
    DocumentPart *notesPart = c.main()->footnotes->part;
    // The relationships record exists although the package has no such file for the notes part. It
    // is an empty list and not a null pointer.
    ASSERT_NE(notesPart->relationships, nullptr);
    EXPECT_EQ(notesPart->relationships->firstRelationship, nullptr);
    EXPECT_EQ(c.service()->FindRelationshipById(notesPart, "rIdMain"), nullptr);
}

TEST(NotesParts, TheNotesPassPollsAndAPollAnsweredThereCancelsTheDocument) {
    // Counts the polls of one whole conversion that gets the same answer each time. The
    // conversion's result goes out through the pointer because the count is the return value.
    auto polls = [](const Docx &docx, int32_t answer, int32_t *result) {
        fixtures::TempDir dir;
        docx.Write(dir / "doc.docx");
        Host host;
        host.reading = Word2ReadingComplete;
        host.answerPoll = [answer] { return answer; };
        fixtures::Conversion conversion({dir / "doc.docx"}, dir / "", host);
        *result = conversion.result();
        return host.polls;
    };
    int32_t result = 0;
    const Docx withNotes = WithNotes(Notes("footnotes", "<w:footnote w:id=\"1\"><w:p/></w:footnote>"));
    Docx without = withNotes;
    // The relationship stays and only the part goes, so the two documents differ in nothing but
    // the notes bytes there are to read.
    without.extra.clear();
    // One chunk of the notes part is polled before it is read, before any other part.
    EXPECT_EQ(polls(withNotes, 0, &result), polls(without, 0, &result) + 1);
    // The very first poll is answered with 1 and no second one follows, so the count is 1 however
    // many parts the document has.
    EXPECT_EQ(polls(withNotes, 1, &result), 1);
    EXPECT_EQ(result, ResultCancelled);
}

}  // namespace
