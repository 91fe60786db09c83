// Markdown from the blocks: headings from outline levels, lists from the
// numbering, pipe tables, links, pictures as image links to the extracted
// files, section breaks as thematic breaks. What the records do not carry
// (emphasis, fonts, footnotes, text in content controls...) is absent.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "document_lookups.h"
#include "document_writer.h"
#include "markdown_text.h"

namespace word2tool {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxListDepth = 9;                   // ilvl 0..8
constexpr int64_t kMaxOrderedNumber = 999999999;   // CommonMark allows nine digits
// Wider tables are written as paragraphs: a pipe table's header and delimiter
// rows span every column, and a reader pads each short row to them.
constexpr size_t kMaxTableColumns = 1000;

// Inline content of one paragraph: lines split at breaks.
class InlineText {
public:
    explicit InlineText(bool heading) : heading_(heading) {}
    void Text(const char *text) { AppendEscaped(lines_.back(), text, heading_); }
    void Tab() { lines_.back() += '\t'; }
    void Break() { lines_.emplace_back(); }
    std::string &Current() { return lines_.back(); }
    bool Empty() const { return std::all_of(lines_.begin(), lines_.end(), Blank); }
    // The lines that show something, each passed through guard (may be null).
    std::vector<std::string> Lines(std::string (*guard)(const std::string &)) const {
        std::vector<std::string> lines;
        for (const std::string &line : lines_)
            if (!Blank(line)) lines.push_back(guard ? guard(line) : line);
        return lines;
    }

private:
    static bool Blank(const std::string &line) { return line.find_first_not_of(" \t") == std::string::npos; }

    bool heading_;
    std::vector<std::string> lines_{1};
};

std::string Join(const std::vector<std::string> &parts, const std::string &separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

class MarkdownWriter : public DocumentWriter {
public:
    MarkdownWriter(const DocumentContext &context, std::ostream &out)
        : out_(out), lookups_(context.service), markdownDir_(context.markdownDir) {}

    void BeginDocument(const DocumentView &view) override { lookups_.BeginDocument(view); }

    void WriteBlock(const DocumentView &view) override {
        const Block *block = view.block;
        if (!block) return;
        if (view.newSection && sawBlock_) pendingRule_ = true;
        sawBlock_ = true;
        if (block->kind == BlockKindParagraph && block->content)
            WriteParagraph(*static_cast<const Paragraph *>(block->content));
        else if (block->kind == BlockKindTable && block->content)
            WriteTable(*static_cast<const Table *>(block->content));
    }

    void EndDocument(const DocumentView &) override {
        if (last_ != Last::Nothing) out_ << '\n';
    }

private:
    enum class Last { Nothing, Block, ListItem };

    bool ContinuesList() const { return last_ == Last::ListItem && !pendingRule_; }

    // Starts one block with the separation Markdown needs: list items of one
    // list on consecutive lines, everything else apart by a blank line.
    void BeginBlock(bool listItem) {
        if (pendingRule_) {
            pendingRule_ = false;
            if (last_ != Last::Nothing) out_ << "\n\n";
            out_ << "---";
            last_ = Last::Block;
        }
        if (last_ == Last::ListItem && listItem)
            out_ << '\n';
        else if (last_ != Last::Nothing)
            out_ << "\n\n";
        last_ = listItem ? Last::ListItem : Last::Block;
        if (!listItem) listColumns_.clear();
    }

    void Emit(const std::string &text, bool listItem) {
        BeginBlock(listItem);
        out_ << text;
    }

    void AppendRun(InlineText &text, const Run &run) {
        // A run does not record where its tab or break stood among its text:
        // word processors write the tab before the text and the break after it.
        if (run.tab) text.Tab();
        text.Text(run.text);
        if (run.drawing) AppendPicture(text, *run.drawing);
        if (run.br) text.Break();
    }

    void AppendPicture(InlineText &text, const Drawing &drawing) {
        std::string file = lookups_.ImageFile(drawing);
        if (file.empty()) return;
        std::string alt;
        AppendEscaped(alt, DocumentLookups::Description(drawing));
        AppendLink(text.Current(), alt, RelativeToMarkdown(file), true);
    }

    void AppendHyperlink(InlineText &text, const Hyperlink &link) {
        InlineText label(false);
        for (const Run *run = link.firstRun; run; run = run->next) {
            if (run->tab) label.Tab();
            label.Text(run->text);
        }
        std::string labelText = Join(label.Lines(nullptr), " ");
        const char *target = lookups_.HyperlinkTarget(link);
        if (!target) {
            text.Current() += labelText;
            return;
        }
        if (labelText.empty()) AppendEscaped(labelText, target);
        AppendLink(text.Current(), labelText, target, false);
    }

    void AppendItems(InlineText &text, const Paragraph &paragraph) {
        for (const ContentItem *item = paragraph.firstItem; item; item = item->next) {
            if (!item->payload) continue;
            if (item->kind == ContentItemRun)
                AppendRun(text, *static_cast<const Run *>(item->payload));
            else if (item->kind == ContentItemHyperlink)
                AppendHyperlink(text, *static_cast<const Hyperlink *>(item->payload));
        }
    }

    void WriteParagraph(const Paragraph &paragraph) {
        int level = lookups_.OutlineLevel(paragraph);
        if (level >= 0) {
            InlineText text(true);
            AppendItems(text, paragraph);
            if (text.Empty()) return;
            Emit(std::string(std::min(level + 1, 6), '#') + " " + Join(text.Lines(nullptr), " "), false);
            return;
        }
        ListMembership list = lookups_.ListOf(paragraph);
        InlineText text(false);
        AppendItems(text, paragraph);
        if (!list.inList) {
            if (!text.Empty()) Emit(Join(text.Lines(GuardLineStart), "\\\n"), false);
            return;
        }
        WriteListItem(list, text);
    }

    void WriteListItem(const ListMembership &list, const InlineText &text) {
        int ilvl = std::clamp<int32_t>(list.ilvl, 0, kMaxListDepth - 1);
        std::string marker = list.bullet ? "-" : std::to_string(NextNumber(list, ilvl)) + ".";
        if (text.Empty()) return;  // numbered all the same, as a word processor shows it
        // Markdown nests by indentation: a level can only open one deeper than
        // the list already open, under its parent's content column.
        size_t depth = ContinuesList() ? std::min<size_t>(ilvl, listColumns_.size()) : 0;
        size_t indent = depth ? listColumns_[depth - 1] : 0;
        listColumns_.resize(depth);
        listColumns_.push_back(indent + marker.size() + 1);
        std::string continuation = "\\\n" + std::string(listColumns_.back(), ' ');
        Emit(std::string(indent, ' ') + marker + " " + Join(text.Lines(GuardLineStart), continuation), true);
    }

    // The number a word processor shows: counted per definition and level,
    // from the level's start, the deeper levels starting over.
    int64_t NextNumber(const ListMembership &list, int ilvl) {
        std::vector<std::optional<int64_t>> &counts = counters_[list.abstract];
        counts.resize(kMaxListDepth);
        int64_t start = list.level ? list.level->start : 1;
        int64_t number = counts[ilvl] ? *counts[ilvl] + 1 : start;
        counts[ilvl] = number;
        for (int deeper = ilvl + 1; deeper < kMaxListDepth; ++deeper) counts[deeper].reset();
        return std::clamp<int64_t>(number, 0, kMaxOrderedNumber);
    }

    std::string CellText(const TableCell &cell) {
        std::vector<std::string> paragraphs;
        for (const Paragraph *paragraph = cell.firstParagraph; paragraph; paragraph = paragraph->next) {
            InlineText text(false);
            AppendItems(text, *paragraph);
            if (!text.Empty()) paragraphs.push_back(Join(text.Lines(nullptr), "<br>"));
        }
        std::string joined = Join(paragraphs, "<br>");
        std::replace(joined.begin(), joined.end(), '\t', ' ');
        return joined;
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
        BeginBlock(false);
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
                    InlineText text(false);
                    AppendItems(text, *paragraph);
                    for (std::string &line : text.Lines(GuardLineStart)) lines.push_back(std::move(line));
                }
                if (!lines.empty()) Emit(Join(lines, "\\\n"), false);
            }
    }

    std::string RelativeToMarkdown(const std::string &file) const {
        std::error_code error;
        fs::path absolute = fs::absolute(file, error);
        fs::path base = fs::absolute(markdownDir_.empty() ? "." : markdownDir_, error);
        fs::path relative = absolute.lexically_normal().lexically_relative(base.lexically_normal());
        return relative.empty() ? file : relative.generic_string();
    }

    std::ostream &out_;
    DocumentLookups lookups_;
    std::string markdownDir_;
    Last last_ = Last::Nothing;
    bool sawBlock_ = false;
    bool pendingRule_ = false;
    std::vector<size_t> listColumns_;  // content column of each open list level
    std::map<const AbstractNumbering *, std::vector<std::optional<int64_t>>> counters_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeMarkdownWriter(const DocumentContext &context, std::ostream &out) {
    return std::make_unique<MarkdownWriter>(context, out);
}

}  // namespace word2tool
