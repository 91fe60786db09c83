// Plain text: one line per paragraph (a break inside it starts a new line),
// list paragraphs after their number or bullet as a word processor shows it
// ("2. ", "b. ", "iv. ", "- ", two spaces deeper per level), a picture as its alternative
// text in brackets, one line per table row with its cells apart by tabs (the
// text of nested tables within their cell), and the footnotes and endnotes
// after the body as "[n] text", numbered together in order of first
// reference, "[n]" standing where each is referred to.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "cell_content.h"
#include "document_lookups.h"
#include "document_writer.h"
#include "list_numbering.h"

namespace word2tool {

namespace {

class TextWriter : public DocumentWriter {
public:
    TextWriter(const DocumentContext &context, std::ostream &out)
        : out_(out), service_(context.service), lookups_(context.service), runsInOrder_(context.completeReading) {}

    void BeginDocument(const DocumentView &view) override {
        documentPart_ = view.documentPart;
        lookups_.BeginDocument(view);
    }

    void EndDocument(const DocumentView &) override {
        // Notes referred to by notes are numbered as they are met here.
        for (size_t i = 0; i < notes_.size(); ++i) {
            out_ << (i == 0 ? "\n" : "") << '[' << i + 1 << "] ";
            bool first = true;
            for (const ContentItem *item = notes_[i]->firstContent; item; item = item->next) {
                if (!item->payload) continue;
                if (item->kind == ContentItemParagraph) {
                    std::string text = ParagraphText(*static_cast<const Paragraph *>(item->payload), "\n");
                    // The note's own mark is not read: the blank after it goes too.
                    if (first) text.erase(0, text.find_first_not_of(' '));
                    if (first && text.empty()) continue;  // nothing before the note's text
                    out_ << text << '\n';
                } else if (item->kind == ContentItemTable) {
                    if (first) out_ << '\n';
                    WriteTable(*static_cast<const Table *>(item->payload));
                }
                first = false;
            }
            if (first) out_ << '\n';
        }
    }

    void WriteBlock(const DocumentView &view) override {
        const Block *block = view.block;
        if (!block || !block->content) return;
        if (block->kind == BlockKindParagraph)
            WriteParagraph(*static_cast<const Paragraph *>(block->content));
        else if (block->kind == BlockKindTable)
            WriteTable(*static_cast<const Table *>(block->content));
    }

private:
    void WriteParagraph(const Paragraph &paragraph) {
        ListMembership list = lookups_.ListOf(paragraph);
        if (list.inList) {
            // Numbered all the same when empty, as a word processor counts it.
            int ilvl = std::clamp<int32_t>(list.ilvl, 0, ListNumbering::kLevels - 1);
            std::string marker =
                list.bullet ? "-"
                            : ListNumbering::Label(numbering_.ItemNumber(lookups_, list, ilvl), list.level->numFmt) + ".";
            std::string text = ParagraphText(paragraph, "\n");
            if (!text.empty()) out_ << std::string(2 * static_cast<size_t>(ilvl), ' ') << marker << ' ';
            out_ << text << '\n';
            return;
        }
        out_ << ParagraphText(paragraph, "\n") << '\n';
    }

    // Cell by cell as they come: a row is never padded nor built whole.
    void WriteTable(const Table &table) {
        for (const TableRow *row = table.firstRow; row; row = row->next) {
            for (const TableCell *cell = row->firstCell; cell; cell = cell->next)
                out_ << (cell == row->firstCell ? "" : "\t") << CellText(*cell);
            out_ << '\n';
        }
    }

    void AppendRun(std::string &text, const Run &run, const char *lineBreak) {
        if (run.tab && !runsInOrder_) text += '\t';
        if (run.text) text += run.text;
        if (run.drawing)
            if (const char *description = DocumentLookups::Description(*run.drawing, !runsInOrder_))
                text += '[' + std::string(description) + ']';
        if (run.tab && runsInOrder_) text += '\t';
        if (run.noteKind) AppendNoteReference(text, run);
        if (run.br) text += lineBreak;  // a page or column break ends the line too
    }

    void AppendNoteReference(std::string &text, const Run &run) {
        if (!documentPart_ || !service_) return;
        const Note *note = service_->FindNote(documentPart_, run.noteKind, run.noteId);
        if (!note || note->type) return;  // separators are no notes
        auto found = noteNumbers_.emplace(note, notes_.size() + 1);
        if (found.second) notes_.push_back(note);
        text += '[' + std::to_string(found.first->second) + ']';
    }

    std::string ParagraphText(const Paragraph &paragraph, const char *lineBreak) {
        std::string text;
        for (const ContentItem *item = paragraph.firstItem; item; item = item->next) {
            if (!item->payload) continue;
            if (item->kind == ContentItemRun) {
                AppendRun(text, *static_cast<const Run *>(item->payload), lineBreak);
            } else if (item->kind == ContentItemHyperlink) {
                for (const Run *run = static_cast<const Hyperlink *>(item->payload)->firstRun; run; run = run->next)
                    AppendRun(text, *run, lineBreak);
            }
        }
        return text;
    }

    // A cell's paragraphs, those of its nested tables too, on one line; tabs
    // and line ends inside it become spaces so that the row stays one line of
    // tab-separated cells.
    std::string CellText(const TableCell &cell) {
        std::string text;
        bool first = true;
        ForEachCellParagraph(cell, [&](const Paragraph &paragraph) {
            if (!first) text += ' ';
            first = false;
            text += ParagraphText(paragraph, " ");
        });
        std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        return text;
    }

    std::ostream &out_;
    Word2Service *service_;
    DocumentLookups lookups_;
    ListNumbering numbering_;
    bool runsInOrder_;
    DocumentPart *documentPart_ = nullptr;
    std::vector<const Note *> notes_;
    std::unordered_map<const Note *, size_t> noteNumbers_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeTextWriter(const DocumentContext &context, std::ostream &out) {
    return std::make_unique<TextWriter>(context, out);
}

}  // namespace word2tool
