// Plain text: one line per paragraph (a break inside it starts a new line),
// one line per table row with its cells apart by tabs.
#include <algorithm>
#include <string>

#include "document_writer.h"

namespace word2tool {

namespace {

class TextWriter : public DocumentWriter {
public:
    explicit TextWriter(std::ostream &out) : out_(out) {}

    void BeginDocument(const DocumentView &) override {}
    void EndDocument(const DocumentView &) override {}

    void WriteBlock(const DocumentView &view) override {
        const Block *block = view.block;
        if (!block || !block->content) return;
        if (block->kind == BlockKindParagraph) {
            out_ << ParagraphText(*static_cast<const Paragraph *>(block->content), "\n") << '\n';
        } else if (block->kind == BlockKindTable) {
            // Cell by cell as they come: a row is never padded nor built whole.
            for (const TableRow *row = static_cast<const Table *>(block->content)->firstRow; row; row = row->next) {
                for (const TableCell *cell = row->firstCell; cell; cell = cell->next)
                    out_ << (cell == row->firstCell ? "" : "\t") << CellText(*cell);
                out_ << '\n';
            }
        }
    }

private:
    static void AppendRun(std::string &text, const Run &run, const char *lineBreak) {
        // Where a tab or break stood among the run's text is not recorded: the
        // tab goes before the text and the break after it, as they are usually written.
        if (run.tab) text += '\t';
        if (run.text) text += run.text;
        if (run.br) text += lineBreak;
    }

    static std::string ParagraphText(const Paragraph &paragraph, const char *lineBreak) {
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

    // A cell's paragraphs on one line; tabs and line ends inside it become
    // spaces so that the row stays one line of tab-separated cells.
    static std::string CellText(const TableCell &cell) {
        std::string text;
        for (const Paragraph *paragraph = cell.firstParagraph; paragraph; paragraph = paragraph->next) {
            if (paragraph != cell.firstParagraph) text += ' ';
            text += ParagraphText(*paragraph, " ");
        }
        std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        return text;
    }

    std::ostream &out_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeTextWriter(const DocumentContext &, std::ostream &out) {
    return std::make_unique<TextWriter>(out);
}

}  // namespace word2tool
