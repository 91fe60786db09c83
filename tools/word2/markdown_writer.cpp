// Markdown from the blocks: headings from outline levels, lists from the
// numbering, quotations and code blocks from paragraph styles, emphasis and
// inline code from the runs, pipe tables, links and pictures as image links
// to the extracted files. Each block is written as it arrives; what the
// records do not carry (fonts, footnotes, text in content controls...) is
// absent.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "document_lookups.h"
#include "document_writer.h"
#include "list_numbering.h"
#include "markdown_inline.h"
#include "markdown_text.h"
#include "platform.h"

namespace word2tool {

namespace {

namespace fs = std::filesystem;

// Wider tables are written as paragraphs: a pipe table's header and delimiter
// rows span every column, and a reader pads each short row to them.
constexpr size_t kMaxTableColumns = 1000;

std::string Join(const std::vector<std::string> &parts, const std::string &separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::vector<std::string> Guarded(std::vector<std::string> lines) {
    for (std::string &line : lines) line = GuardLineStart(line);
    return lines;
}

// The left indent of paragraph properties, 0 when none is given.
int32_t LeftIndent(const ParagraphProperties *properties) {
    if (!properties || !properties->ind) return 0;
    return properties->ind->left ? properties->ind->left : properties->ind->start;
}

class MarkdownWriter : public DocumentWriter {
public:
    MarkdownWriter(const DocumentContext &context, std::ostream &out)
        : out_(out), lookups_(context.service), markdownDir_(context.markdownDir) {}

    void BeginDocument(const DocumentView &view) override { lookups_.BeginDocument(view); }

    // A change of page section shows nothing: Markdown has no pages.
    void WriteBlock(const DocumentView &view) override {
        const Block *block = view.block;
        if (!block) return;
        if (block->kind == BlockKindParagraph && block->content)
            WriteParagraph(*static_cast<const Paragraph *>(block->content));
        else if (block->kind == BlockKindTable && block->content)
            WriteTable(*static_cast<const Table *>(block->content));
    }

    void EndDocument(const DocumentView &) override {
        CloseCode();
        if (last_ != Last::Nothing) out_ << '\n';
    }

private:
    // What was written last decides how the next block joins it.
    enum class Last { Nothing, Block, ListItem, ListContinuation, Quote, Code };

    bool InList() const { return last_ == Last::ListItem || last_ == Last::ListContinuation; }

    // Starts one block with the separation Markdown needs: list items of one
    // list on consecutive lines, paragraphs of one quotation or code block
    // within it, everything else apart by a blank line.
    void BeginBlock(Last kind) {
        if (kind != Last::Code) CloseCode();
        if (last_ == Last::ListItem && kind == Last::ListItem)
            out_ << '\n';
        else if (last_ == Last::Quote && kind == Last::Quote)
            out_ << "\n>\n";
        else if (last_ != Last::Nothing)
            out_ << "\n\n";
        if (kind != Last::ListItem && kind != Last::ListContinuation) {
            listColumns_.clear();
            listIndent_ = 0;
        }
        last_ = kind;
    }

    void AddRun(InlineMarkdown &text, const Run &run) {
        Emphasis emphasis = lookups_.RunEmphasis(run);
        // A run does not record where its tab or break stood among its text:
        // word processors write the tab before the text and the break after it.
        if (run.tab) text.Tab(emphasis);
        if (run.text) text.Text(run.text, emphasis);
        if (run.drawing) AddPicture(text, *run.drawing, emphasis);
        if (run.br) text.Break();
    }

    void AddPicture(InlineMarkdown &text, const Drawing &drawing, Emphasis emphasis) {
        std::string file = lookups_.ImageFile(drawing);
        if (file.empty()) return;
        std::string alt, markup;
        if (const char *description = DocumentLookups::Description(drawing))
            AppendEscaped(alt, description, TextPlace::Paragraph, 0);
        AppendLink(markup, alt, RelativeToMarkdown(file), true);
        emphasis.code = false;
        text.Markup(markup, emphasis);
    }

    void AddHyperlink(InlineMarkdown &text, const Hyperlink &link, TextPlace place) {
        const char *target = lookups_.HyperlinkTarget(link);
        if (!target) {
            for (const Run *run = link.firstRun; run; run = run->next) AddRun(text, *run);
            return;
        }
        InlineMarkdown label(place);
        for (const Run *run = link.firstRun; run; run = run->next) {
            Run inLabel = *run;
            inLabel.br = 0;  // a link label is one line
            inLabel.drawing = nullptr;
            AddRun(label, inLabel);
        }
        std::string labelText = Join(label.Lines(), " ");
        if (labelText.empty()) AppendEscaped(labelText, target, place, 0);
        std::string markup;
        AppendLink(markup, labelText, target, false);
        text.Markup(markup);
    }

    void AddItems(InlineMarkdown &text, const Paragraph &paragraph, TextPlace place) {
        for (const ContentItem *item = paragraph.firstItem; item; item = item->next) {
            if (!item->payload) continue;
            if (item->kind == ContentItemRun)
                AddRun(text, *static_cast<const Run *>(item->payload));
            else if (item->kind == ContentItemHyperlink)
                AddHyperlink(text, *static_cast<const Hyperlink *>(item->payload), place);
        }
    }

    void WriteParagraph(const Paragraph &paragraph) {
        int level = lookups_.OutlineLevel(paragraph);
        if (level >= 0) {
            InlineMarkdown text(TextPlace::Heading);
            AddItems(text, paragraph, TextPlace::Heading);
            if (text.Empty()) return;
            BeginBlock(Last::Block);
            out_ << std::string(std::min(level + 1, 6), '#') << ' ' << Join(text.Lines(), " ");
            return;
        }
        ListMembership list = lookups_.ListOf(paragraph);
        if (list.inList) {
            WriteListItem(list, paragraph);
            return;
        }
        ParagraphRole role = lookups_.RoleOf(paragraph);
        if (role == ParagraphRole::Code) {
            WriteCode(paragraph);
            return;
        }
        InlineMarkdown text(TextPlace::Paragraph);
        AddItems(text, paragraph, TextPlace::Paragraph);
        if (text.Empty()) return;
        std::vector<std::string> lines = Guarded(text.Lines());
        if (role == ParagraphRole::Quote) {
            BeginBlock(Last::Quote);
            out_ << "> " << Join(lines, "\\\n> ");
        } else if (ContinuesItem(paragraph)) {
            // Indented under the item it continues.
            std::string indent(listColumns_.back(), ' ');
            BeginBlock(Last::ListContinuation);
            out_ << indent << Join(lines, "\\\n" + indent);
        } else {
            BeginBlock(Last::Block);
            out_ << Join(lines, "\\\n");
        }
    }

    // A plain paragraph right after a list item, indented at least as far as
    // that item's text, belongs to the item.
    bool ContinuesItem(const Paragraph &paragraph) const {
        return InList() && !listColumns_.empty() && listIndent_ > 0 && LeftIndent(paragraph.pPr) >= listIndent_;
    }

    void WriteListItem(const ListMembership &list, const Paragraph &paragraph) {
        int ilvl = std::clamp<int32_t>(list.ilvl, 0, ListNumbering::kLevels - 1);
        std::string marker =
            list.bullet ? "-" : std::to_string(numbering_.Next(list.abstract, ilvl, list.level ? list.level->start : 1)) + ".";
        InlineMarkdown text(TextPlace::Paragraph);
        AddItems(text, paragraph, TextPlace::Paragraph);
        if (text.Empty()) return;  // numbered all the same, as a word processor shows it
        // Markdown nests by indentation: a level can only open one deeper than
        // the list already open, under its parent's content column.
        size_t depth = InList() ? std::min<size_t>(ilvl, listColumns_.size()) : 0;
        size_t indent = depth ? listColumns_[depth - 1] : 0;
        bool afterContinuation = last_ == Last::ListContinuation;
        BeginBlock(afterContinuation ? Last::ListContinuation : Last::ListItem);
        last_ = Last::ListItem;
        listColumns_.resize(depth);
        listColumns_.push_back(indent + marker.size() + 1);
        listIndent_ = list.level ? LeftIndent(list.level->pPr) : 0;
        std::string continuation = "\\\n" + std::string(listColumns_.back(), ' ');
        out_ << std::string(indent, ' ') << marker << ' ' << Join(Guarded(text.Lines()), continuation);
    }

    // Code paragraphs in a row make one fenced block, their text verbatim.
    void WriteCode(const Paragraph &paragraph) {
        std::string text;
        auto addRun = [&](const Run &run) {
            if (run.tab) text += '\t';
            if (run.text) text += run.text;
            if (run.br) text += '\n';
        };
        for (const ContentItem *item = paragraph.firstItem; item; item = item->next) {
            if (!item->payload) continue;
            if (item->kind == ContentItemRun) addRun(*static_cast<const Run *>(item->payload));
            else if (item->kind == ContentItemHyperlink)
                for (const Run *run = static_cast<const Hyperlink *>(item->payload)->firstRun; run; run = run->next)
                    addRun(*run);
        }
        std::replace(text.begin(), text.end(), '\r', '\n');
        // A line of backticks as long as the fence would close it: a new
        // block with a longer fence begins there.
        std::string fence = CodeFence(text);
        if (last_ == Last::Code && fence.size() > fence_.size()) CloseCode();
        if (last_ != Last::Code) {
            BeginBlock(Last::Code);
            fence_ = fence;
            out_ << fence_;
        }
        out_ << '\n' << text;
    }

    void CloseCode() {
        if (last_ != Last::Code) return;
        out_ << '\n' << fence_;
        last_ = Last::Block;
    }

    std::string CellText(const TableCell &cell) {
        std::vector<std::string> paragraphs;
        for (const Paragraph *paragraph = cell.firstParagraph; paragraph; paragraph = paragraph->next) {
            InlineMarkdown text(TextPlace::TableCell);
            AddItems(text, *paragraph, TextPlace::TableCell);
            if (!text.Empty()) paragraphs.push_back(Join(text.Lines(), "<br>"));
        }
        return Join(paragraphs, "<br>");
    }

    static size_t CellCount(const TableRow &row) {
        size_t cells = 0;
        for (const TableCell *cell = row.firstCell; cell; cell = cell->next) ++cells;
        return cells;
    }

    // Rows go out as they come, each as long as it is: a pipe table fills the
    // missing cells of a short row itself, so only the header and the
    // delimiter span the widest row. A table too wide for that to stay small
    // is written as plain paragraphs, one per cell.
    void WriteTable(const Table &table) {
        size_t columns = 0;
        for (const TableRow *row = table.firstRow; row; row = row->next) columns = std::max(columns, CellCount(*row));
        if (columns == 0) return;
        if (columns > kMaxTableColumns) {
            WriteCellsAsParagraphs(table);
            return;
        }
        BeginBlock(Last::Block);
        // The first row is the header a pipe table requires.
        WriteRow(*table.firstRow, columns);
        out_ << "\n|";
        for (size_t i = 0; i < columns; ++i) out_ << " --- |";
        for (const TableRow *row = table.firstRow->next; row; row = row->next) {
            out_ << '\n';
            WriteRow(*row, 0);
        }
    }

    // One line of cells, padded with empty ones up to `columns`.
    void WriteRow(const TableRow &row, size_t columns) {
        out_ << '|';
        size_t written = 0;
        for (const TableCell *cell = row.firstCell; cell; cell = cell->next, ++written)
            out_ << ' ' << CellText(*cell) << " |";
        for (; written < columns; ++written) out_ << "  |";
    }

    void WriteCellsAsParagraphs(const Table &table) {
        for (const TableRow *row = table.firstRow; row; row = row->next)
            for (const TableCell *cell = row->firstCell; cell; cell = cell->next) {
                std::vector<std::string> lines;
                for (const Paragraph *paragraph = cell->firstParagraph; paragraph; paragraph = paragraph->next) {
                    InlineMarkdown text(TextPlace::Paragraph);
                    AddItems(text, *paragraph, TextPlace::Paragraph);
                    for (std::string &line : Guarded(text.Lines())) lines.push_back(std::move(line));
                }
                if (lines.empty()) continue;
                BeginBlock(Last::Block);
                out_ << Join(lines, "\\\n");
            }
    }

    std::string RelativeToMarkdown(const std::string &file) const {
        std::error_code error;
        fs::path absolute = fs::absolute(FsPath(file), error);
        fs::path base = fs::absolute(FsPath(markdownDir_.empty() ? "." : markdownDir_), error);
        fs::path relative = absolute.lexically_normal().lexically_relative(base.lexically_normal());
        return relative.empty() ? file : relative.generic_u8string();
    }

    std::ostream &out_;
    DocumentLookups lookups_;
    std::string markdownDir_;
    Last last_ = Last::Nothing;
    std::vector<size_t> listColumns_;  // content column of each open list level
    int32_t listIndent_ = 0;           // text indent of the last item's level, twips
    ListNumbering numbering_;
    std::string fence_;                // of the open code block
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeMarkdownWriter(const DocumentContext &context, std::ostream &out) {
    return std::make_unique<MarkdownWriter>(context, out);
}

}  // namespace word2tool
