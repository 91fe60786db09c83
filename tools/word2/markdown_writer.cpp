// Markdown from the blocks: headings from outline levels, lists from the
// numbering (with the instances' start overrides), quotations and code blocks
// from paragraph styles, emphasis and inline code from the runs, pipe tables
// with merged cells kept in their columns (HTML tables where a pipe table
// cannot hold the cells), links with their anchors and bookmarks as link
// targets, pictures as image links to the extracted files, and footnotes and
// endnotes as one numbering of footnote definitions at the end. Each block is
// written as it arrives; notes are definition records the library keeps, so
// writing them at the end holds nothing of the body back.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "cell_content.h"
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

// HTML tables nested deeper than this are written as the paragraphs of their
// cells, so that the writer's own recursion stays shallow.
constexpr int kMaxHtmlNesting = 32;

// Word's own bookmark of the last edit is no link target.
constexpr const char *kLastEditBookmark = "_GoBack";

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

// A page or column break separates words but makes no line in Markdown,
// which has neither pages nor columns.
bool BreaksLine(const Run &run) {
    return run.br && (!run.brType || !std::strcmp(run.brType, "textWrapping"));
}

bool IsContinuation(const TableCell &cell) {
    return cell.tcPr && cell.tcPr->vMerge && !std::strcmp(cell.tcPr->vMerge, "continue");
}

// The cells of a row in grid columns: the columns skipped before it, each
// cell followed by the columns it spans. Skips and spans are capped by the
// table's grid (by kMaxTableColumns without one), keeping a column for each
// cell after them, so that a row is no wider than the grid unless it has
// more cells than the grid has columns; a cell always takes one.
struct RowLayout {
    size_t before = 0;
    std::vector<size_t> spans;  // one per cell
    size_t width = 0;           // columns up to the end of the last cell
};

RowLayout LayOut(const TableRow &row, size_t limit) {
    RowLayout layout;
    size_t cells = 0;
    for (const TableCell *cell = row.firstCell; cell; cell = cell->next) ++cells;
    // Room is kept for every cell after the skip and after each span.
    auto room = [&](size_t position, size_t cellsAfter) {
        return position + cellsAfter < limit ? static_cast<int64_t>(limit - position - cellsAfter) : 0;
    };
    layout.before = static_cast<size_t>(std::clamp<int64_t>(row.gridBefore, 0, room(0, cells)));
    size_t position = layout.before;
    for (const TableCell *cell = row.firstCell; cell; cell = cell->next) {
        int64_t wanted = cell->tcPr ? cell->tcPr->gridSpan : 1;
        size_t span = static_cast<size_t>(std::clamp<int64_t>(wanted, 1, std::max<int64_t>(1, room(position, --cells))));
        layout.spans.push_back(span);
        position += span;
    }
    layout.width = layout.spans.empty() ? 0 : position;
    return layout;
}

size_t GridLimit(const Table &table) {
    if (table.tblGrid && table.tblGrid->colCount > 0)
        return std::min<size_t>(static_cast<size_t>(table.tblGrid->colCount), kMaxTableColumns);
    return kMaxTableColumns;
}

// The row a pipe table takes for its header: the first repeated header row,
// else the first row.
const TableRow *HeaderRow(const Table &table) {
    for (const TableRow *row = table.firstRow; row; row = row->next)
        if (row->header > 0) return row;
    return table.firstRow;
}

std::string HtmlAttribute(const char *name, const std::string &value) {
    std::string out = std::string(" ") + name + "=\"";
    AppendHtmlEscaped(out, value);
    return out + "\"";
}

class MarkdownWriter : public DocumentWriter {
public:
    MarkdownWriter(const DocumentContext &context, std::ostream &out)
        : out_(&out), lookups_(context.service), markdownDir_(context.markdownDir),
          runsInOrder_(context.completeReading) {}

    void BeginDocument(const DocumentView &view) override {
        lookups_.BeginDocument(view);
        documentPart_ = view.documentPart;
    }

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
        // Notes referred to by notes are numbered as they are met here.
        for (size_t i = 0; i < notes_.size(); ++i) WriteNote(i);
        if (last_ != Last::Nothing) *out_ << '\n';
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
            *out_ << '\n';
        else if (last_ == Last::Quote && kind == Last::Quote)
            *out_ << "\n>\n";
        else if (last_ != Last::Nothing)
            *out_ << "\n\n";
        if (kind != Last::ListItem && kind != Last::ListContinuation) {
            listColumns_.clear();
            listIndent_ = 0;
        }
        last_ = kind;
    }

    // ---- Inline content ----------------------------------------------------

    void AddRun(InlineMarkdown &text, const Run &run, TextPlace place) {
        Emphasis emphasis = lookups_.RunEmphasis(run);
        if (run.tab && !runsInOrder_) text.Tab(emphasis);
        if (run.text) text.Text(run.text, emphasis);
        if (run.tab && runsInOrder_) text.Tab(emphasis);
        if (run.drawing) AddPicture(text, *run.drawing, emphasis, place);
        if (run.noteKind) AddNoteReference(text, run, place);
        if (run.br) {
            if (BreaksLine(run)) text.Break();
            else text.Text(" ", emphasis);
        }
    }

    void AddPicture(InlineMarkdown &text, const Drawing &drawing, Emphasis emphasis, TextPlace place) {
        std::string file = lookups_.ImageFile(drawing);
        if (file.empty()) return;
        const char *description = DocumentLookups::Description(drawing, !runsInOrder_);
        std::string markup;
        if (place == TextPlace::Html) {
            markup = "<img" + HtmlAttribute("src", RelativeToMarkdown(file)) +
                     HtmlAttribute("alt", description ? description : "") + " />";
        } else {
            std::string alt;
            if (description) AppendEscaped(alt, description, TextPlace::Paragraph, 0);
            AppendLink(markup, alt, RelativeToMarkdown(file), true);
        }
        emphasis.code = false;
        text.Markup(markup, emphasis);
    }

    // A reference takes the note's number, given in order of first reference
    // over footnotes and endnotes alike; separators are no notes.
    void AddNoteReference(InlineMarkdown &text, const Run &run, TextPlace place) {
        const Note *note = lookups_.NoteOf(run);
        if (!note || note->type) return;
        auto found = noteNumbers_.emplace(note, notes_.size() + 1);
        if (found.second) notes_.push_back(note);
        std::string number = std::to_string(found.first->second);
        // Inside HTML a reference cannot be Markdown: it links to the
        // definition's element as cmark-gfm names it.
        text.Markup(place == TextPlace::Html ? "<sup><a href=\"#fn-" + number + "\">" + number + "</a></sup>"
                                             : "[^" + number + "]");
    }

    void AddHyperlink(InlineMarkdown &text, const Hyperlink &link, TextPlace place) {
        std::string target = lookups_.HyperlinkTarget(link);
        if (target.empty()) {
            for (const Run *run = link.firstRun; run; run = run->next) AddRun(text, *run, place);
            return;
        }
        InlineMarkdown label(place);
        for (const Run *run = link.firstRun; run; run = run->next) {
            Run inLabel = *run;
            inLabel.br = 0;  // a link label is one line
            inLabel.drawing = nullptr;
            inLabel.noteKind = 0;
            AddRun(label, inLabel, place);
        }
        std::string labelText = Join(label.Lines(), " ");
        if (labelText.empty()) AppendEscaped(labelText, target, place, 0);
        std::string markup;
        if (place == TextPlace::Html)
            markup = "<a" + HtmlAttribute("href", target) + ">" + labelText + "</a>";
        else
            AppendLink(markup, labelText, target, false);
        text.Markup(markup);
        // A note referred to inside the link still gets its reference.
        for (const Run *run = link.firstRun; run; run = run->next)
            if (run->noteKind) AddNoteReference(text, *run, place);
    }

    // A bookmark is a link target: an empty anchor element where it starts.
    void AddBookmark(InlineMarkdown &text, const Bookmark &bookmark) {
        if (!bookmark.name || !*bookmark.name || !std::strcmp(bookmark.name, kLastEditBookmark)) return;
        text.Markup("<a" + HtmlAttribute("id", bookmark.name) + "></a>");
    }

    void AddItems(InlineMarkdown &text, const Paragraph &paragraph, TextPlace place) {
        for (const ContentItem *item = paragraph.firstItem; item; item = item->next) {
            if (!item->payload) continue;
            if (item->kind == ContentItemRun)
                AddRun(text, *static_cast<const Run *>(item->payload), place);
            else if (item->kind == ContentItemHyperlink)
                AddHyperlink(text, *static_cast<const Hyperlink *>(item->payload), place);
            else if (item->kind == ContentItemBookmark)
                AddBookmark(text, *static_cast<const Bookmark *>(item->payload));
        }
    }

    // ---- Paragraphs ----------------------------------------------------------

    void WriteParagraph(const Paragraph &paragraph) {
        int level = lookups_.OutlineLevel(paragraph);
        if (level >= 0) {
            InlineMarkdown text(TextPlace::Heading);
            AddItems(text, paragraph, TextPlace::Heading);
            if (text.Empty()) return;
            BeginBlock(Last::Block);
            *out_ << std::string(std::min(level + 1, 6), '#') << ' ' << Join(text.Lines(), " ");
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
            *out_ << "> " << Join(lines, "\\\n> ");
        } else if (ContinuesItem(paragraph)) {
            // Indented under the item it continues.
            std::string indent(listColumns_.back(), ' ');
            BeginBlock(Last::ListContinuation);
            *out_ << indent << Join(lines, "\\\n" + indent);
        } else {
            BeginBlock(Last::Block);
            *out_ << Join(lines, "\\\n");
        }
    }

    // A plain paragraph right after a list item, indented at least as far as
    // that item's text, belongs to the item.
    bool ContinuesItem(const Paragraph &paragraph) const {
        return InList() && !listColumns_.empty() && listIndent_ > 0 && LeftIndent(paragraph.pPr) >= listIndent_;
    }

    int64_t ItemNumber(const ListMembership &list, int ilvl) { return numbering_.ItemNumber(lookups_, list, ilvl); }

    void WriteListItem(const ListMembership &list, const Paragraph &paragraph) {
        int ilvl = std::clamp<int32_t>(list.ilvl, 0, ListNumbering::kLevels - 1);
        std::string marker = list.bullet ? "-" : std::to_string(ItemNumber(list, ilvl)) + ".";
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
        *out_ << std::string(indent, ' ') << marker << ' ' << Join(Guarded(text.Lines()), continuation);
    }

    // Code paragraphs in a row make one fenced block, their text verbatim.
    void WriteCode(const Paragraph &paragraph) {
        std::string text;
        auto addRun = [&](const Run &run) {
            if (run.tab && !runsInOrder_) text += '\t';
            if (run.text) text += run.text;
            if (run.tab && runsInOrder_) text += '\t';
            if (run.br) text += BreaksLine(run) ? '\n' : ' ';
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
            *out_ << fence_;
        }
        *out_ << '\n' << text;
    }

    void CloseCode() {
        if (last_ != Last::Code) return;
        *out_ << '\n' << fence_;
        last_ = Last::Block;
    }

    // ---- Tables --------------------------------------------------------------

    std::string CellText(const TableCell &cell) {
        if (IsContinuation(cell)) return "";
        std::vector<std::string> paragraphs;
        for (const Paragraph *paragraph = cell.firstParagraph; paragraph; paragraph = paragraph->next) {
            InlineMarkdown text(TextPlace::TableCell);
            AddItems(text, *paragraph, TextPlace::TableCell);
            if (!text.Empty()) paragraphs.push_back(Join(text.Lines(), "<br>"));
        }
        return Join(paragraphs, "<br>");
    }

    // A pipe table holds one line of inline content a cell: a nested table
    // or a list paragraph in a cell makes the table an HTML table.
    bool NeedsHtml(const Table &table) const {
        for (const TableRow *row = table.firstRow; row; row = row->next)
            for (const TableCell *cell = row->firstCell; cell; cell = cell->next) {
                if (HoldsTable(*cell)) return true;
                for (const Paragraph *paragraph = cell->firstParagraph; paragraph; paragraph = paragraph->next)
                    if (lookups_.ListOf(*paragraph).inList) return true;
            }
        return false;
    }

    // Rows go out as they come: a pipe table fills the missing cells of a
    // short row itself, so only the header and the delimiter span the widest
    // row, and a row writes the empty cells of spans and skipped columns only
    // where a cell follows them. A table too wide for that to stay small is
    // written as plain paragraphs, one per cell.
    void WriteTable(const Table &table) {
        if (!table.firstRow) return;
        if (NeedsHtml(table)) {
            BeginBlock(Last::Block);
            std::string html;
            HtmlTable(html, table, 0);
            *out_ << html.substr(0, html.size() - 1);  // without its last line end
            return;
        }
        size_t limit = GridLimit(table), columns = 0;
        for (const TableRow *row = table.firstRow; row; row = row->next)
            columns = std::max(columns, LayOut(*row, limit).width);
        if (columns == 0) return;
        if (columns > kMaxTableColumns) {
            WriteCellsAsParagraphs(table);
            return;
        }
        BeginBlock(Last::Block);
        const TableRow *header = HeaderRow(table);
        WriteRow(*header, limit, columns);
        *out_ << "\n|";
        for (size_t i = 0; i < columns; ++i) *out_ << " --- |";
        for (const TableRow *row = table.firstRow; row; row = row->next) {
            if (row == header) continue;
            *out_ << '\n';
            WriteRow(*row, limit, 0);
        }
    }

    // One line of cells, padded with empty ones up to `columns`.
    void WriteRow(const TableRow &row, size_t limit, size_t columns) {
        RowLayout layout = LayOut(row, limit);
        *out_ << '|';
        size_t written = 0, pending = layout.before;
        size_t index = 0;
        for (const TableCell *cell = row.firstCell; cell; cell = cell->next, ++index) {
            for (; pending; --pending, ++written) *out_ << "  |";
            *out_ << ' ' << CellText(*cell) << " |";
            ++written;
            pending = layout.spans[index] - 1;
        }
        for (; written < columns; ++written) *out_ << "  |";
    }

    void WriteCellsAsParagraphs(const Table &table) {
        for (const TableRow *row = table.firstRow; row; row = row->next)
            for (const TableCell *cell = row->firstCell; cell; cell = cell->next) {
                std::vector<std::string> lines;
                ForEachCellParagraph(*cell, [&](const Paragraph &paragraph) {
                    InlineMarkdown text(TextPlace::Paragraph);
                    AddItems(text, paragraph, TextPlace::Paragraph);
                    for (std::string &line : Guarded(text.Lines())) lines.push_back(std::move(line));
                });
                if (lines.empty()) continue;
                BeginBlock(Last::Block);
                *out_ << Join(lines, "\\\n");
            }
    }

    // ---- HTML tables -----------------------------------------------------------
    // One element a line and no blank line, so that the whole table stays one
    // HTML block; the header row in <thead>, spans as colspan, a vertically
    // merged continuation as an empty cell (as in pipe tables).

    void HtmlTable(std::string &html, const Table &table, int depth) {
        size_t limit = GridLimit(table);
        const TableRow *header = HeaderRow(table);
        html += "<table>\n<thead>\n";
        HtmlRow(html, *header, limit, "th", depth);
        html += "</thead>\n<tbody>\n";
        for (const TableRow *row = table.firstRow; row; row = row->next)
            if (row != header) HtmlRow(html, *row, limit, "td", depth);
        html += "</tbody>\n</table>\n";
    }

    void HtmlRow(std::string &html, const TableRow &row, size_t limit, const std::string &tag, int depth) {
        RowLayout layout = LayOut(row, limit);
        html += "<tr>\n";
        if (layout.before && row.firstCell) html += HtmlSpan(tag, layout.before) + "</" + tag + ">\n";
        size_t index = 0;
        for (const TableCell *cell = row.firstCell; cell; cell = cell->next, ++index) {
            html += HtmlSpan(tag, layout.spans[index]);
            if (!IsContinuation(*cell)) HtmlCell(html, *cell, depth);
            html += "</" + tag + ">\n";
        }
        html += "</tr>\n";
    }

    static std::string HtmlSpan(const std::string &tag, size_t span) {
        return "<" + tag + (span > 1 ? " colspan=\"" + std::to_string(span) + "\"" : std::string()) + ">";
    }

    // A cell's blocks: one plain paragraph as its bare inline content,
    // several as <p> elements, list paragraphs in <ul> or <ol>, nested tables
    // as tables.
    void HtmlCell(std::string &html, const TableCell &cell, int depth) {
        std::vector<std::pair<int32_t, const void *>> blocks;
        if (cell.firstContent) {
            for (const ContentItem *item = cell.firstContent; item; item = item->next)
                if (item->payload && (item->kind == ContentItemParagraph || item->kind == ContentItemTable))
                    blocks.emplace_back(item->kind, item->payload);
        } else {
            for (const Paragraph *paragraph = cell.firstParagraph; paragraph; paragraph = paragraph->next)
                blocks.emplace_back(ContentItemParagraph, paragraph);
        }
        bool bare = blocks.size() == 1 && blocks[0].first == ContentItemParagraph &&
                    !lookups_.ListOf(*static_cast<const Paragraph *>(blocks[0].second)).inList;
        std::string openList;  // "ul" or "ol" while a list is open
        auto closeList = [&] {
            if (!openList.empty()) html += "</" + openList + ">\n";
            openList.clear();
        };
        for (const auto &block : blocks) {
            if (block.first == ContentItemTable) {
                closeList();
                const Table &table = *static_cast<const Table *>(block.second);
                if (depth + 1 < kMaxHtmlNesting)
                    HtmlTable(html, table, depth + 1);
                else
                    ForEachTableParagraph(table, [&](const Paragraph &paragraph) { HtmlParagraph(html, paragraph, false); });
                continue;
            }
            const Paragraph &paragraph = *static_cast<const Paragraph *>(block.second);
            ListMembership list = lookups_.ListOf(paragraph);
            if (!list.inList) {
                closeList();
                HtmlParagraph(html, paragraph, bare);
                continue;
            }
            InlineMarkdown text(TextPlace::Html);
            AddItems(text, paragraph, TextPlace::Html);
            int ilvl = std::clamp<int32_t>(list.ilvl, 0, ListNumbering::kLevels - 1);
            int64_t number = list.bullet ? 0 : ItemNumber(list, ilvl);
            if (text.Empty()) continue;
            std::string kind = list.bullet ? "ul" : "ol";
            if (openList != kind) {
                closeList();
                openList = kind;
                html += "<" + kind + (number > 1 ? " start=\"" + std::to_string(number) + "\"" : std::string()) + ">\n";
            }
            html += "<li>" + Join(text.Lines(), " ") + "</li>\n";
        }
        closeList();
    }

    void HtmlParagraph(std::string &html, const Paragraph &paragraph, bool bare) {
        InlineMarkdown text(TextPlace::Html);
        AddItems(text, paragraph, TextPlace::Html);
        if (text.Empty()) return;
        std::string inline_ = Join(text.Lines(), " ");
        html += bare ? inline_ : "<p>" + inline_ + "</p>\n";
    }

    // ---- Notes -----------------------------------------------------------------

    // A definition "[^n]: " with the note's blocks, written as the body's
    // are, their lines after the first indented by four spaces.
    void WriteNote(size_t index) {
        const Note &note = *notes_[index];
        const NotesPart *part = note.kind == NoteKindEndnote ? (documentPart_ ? documentPart_->endnotes : nullptr)
                                                             : (documentPart_ ? documentPart_->footnotes : nullptr);
        std::ostringstream body;
        std::ostream *saved = out_;
        out_ = &body;
        Last savedLast = last_;
        last_ = Last::Nothing;
        listColumns_.clear();
        listIndent_ = 0;
        lookups_.UseRelationshipsOf(part ? part->part : nullptr);
        for (const ContentItem *item = note.firstContent; item; item = item->next) {
            if (!item->payload) continue;
            if (item->kind == ContentItemParagraph) WriteParagraph(*static_cast<const Paragraph *>(item->payload));
            else if (item->kind == ContentItemTable) WriteTable(*static_cast<const Table *>(item->payload));
        }
        CloseCode();
        lookups_.UseRelationshipsOf(nullptr);
        out_ = saved;
        last_ = savedLast;
        BeginBlock(Last::Block);
        *out_ << "[^" << index + 1 << "]:";
        std::string text = body.str(), line;
        std::istringstream lines(text);
        bool first = true;
        while (std::getline(lines, line)) {
            if (first) *out_ << ' ' << line;
            else *out_ << '\n' << (line.empty() ? "" : "    ") << line;
            first = false;
        }
    }

    std::string RelativeToMarkdown(const std::string &file) const {
        std::error_code error;
        fs::path absolute = fs::absolute(FsPath(file), error);
        fs::path base = fs::absolute(FsPath(markdownDir_.empty() ? "." : markdownDir_), error);
        fs::path relative = absolute.lexically_normal().lexically_relative(base.lexically_normal());
        return relative.empty() ? file : relative.generic_u8string();
    }

    std::ostream *out_;
    DocumentLookups lookups_;
    std::string markdownDir_;
    bool runsInOrder_;
    DocumentPart *documentPart_ = nullptr;
    Last last_ = Last::Nothing;
    std::vector<size_t> listColumns_;  // content column of each open list level
    int32_t listIndent_ = 0;           // text indent of the last item's level, twips
    ListNumbering numbering_;
    std::string fence_;                // of the open code block
    // Notes in order of first reference, and their numbers (1 for the first).
    std::vector<const Note *> notes_;
    std::unordered_map<const Note *, size_t> noteNumbers_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeMarkdownWriter(const DocumentContext &context, std::ostream &out) {
    return std::make_unique<MarkdownWriter>(context, out);
}

}  // namespace word2tool
