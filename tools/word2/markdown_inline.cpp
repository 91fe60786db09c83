#include "markdown_inline.h"

#include <algorithm>
#include <array>

namespace word2tool {

namespace {

constexpr std::array<unsigned, 5> kMarks = {kBold, kItalic, kStrike, kSuperscript, kSubscript};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The delimiters of a mark; html is the form that opens and closes anywhere.
std::string Delimiter(unsigned mark, bool html, bool closing) {
    const char *tag = nullptr;
    switch (mark) {
    case kBold:
        if (!html) return "**";
        tag = "strong";
        break;
    case kItalic:
        if (!html) return "*";
        tag = "em";
        break;
    case kStrike:
        if (!html) return "~~";
        tag = "del";
        break;
    case kSuperscript: tag = "sup"; break;
    default: tag = "sub"; break;
    }
    return std::string(closing ? "</" : "<") + tag + ">";
}

// A letter or digit (or a byte of another script) next to a delimiter: a
// delimiter between it and punctuation cannot open or close.
bool IsWordCharacter(char c) { return !IsMarkdownSpace(c) && !IsMarkdownPunctuation(c); }

}  // namespace

void InlineMarkdown::Add(Kind kind, std::string_view text, unsigned marks) {
    if (text.empty()) return;
    if (!pieces_.empty()) {
        Piece &last = pieces_.back();
        bool joins = last.kind == kind && (kind == Kind::Space || last.marks == marks) && kind != Kind::Markup &&
                     kind != Kind::Break;
        if (joins) {
            text_.append(text);  // the last piece's text ends the buffer
            last.size += text.size();
            return;
        }
    }
    pieces_.push_back(Piece{kind, marks, text_.size(), text.size()});
    text_.append(text);
}

void InlineMarkdown::Text(std::string_view text, Emphasis emphasis) {
    if (emphasis.code && !std::all_of(text.begin(), text.end(), IsBlank)) {
        Add(Kind::Code, text, emphasis.marks);
        return;
    }
    // A piece a word and a blank: room for them at once, growing the list
    // geometrically still.
    size_t room = pieces_.size() + text.size() / 3 + 1;
    if (pieces_.capacity() < room) pieces_.reserve(std::max(room, 2 * pieces_.capacity()));
    size_t i = 0;
    while (i < text.size()) {
        bool blank = IsBlank(text[i]);
        size_t end = i;
        while (end < text.size() && IsBlank(text[end]) == blank) ++end;
        Add(blank ? Kind::Space : Kind::Text, text.substr(i, end - i), emphasis.marks);
        i = end;
    }
}

void InlineMarkdown::Break() { pieces_.push_back(Piece{Kind::Break, 0, text_.size(), 0}); }

void InlineMarkdown::Markup(std::string markup, Emphasis emphasis) {
    if (markup.empty()) return;
    pieces_.push_back(Piece{Kind::Markup, emphasis.marks, text_.size(), markup.size()});
    text_.append(markup);
}

bool InlineMarkdown::Empty() const {
    return std::none_of(pieces_.begin(), pieces_.end(), [](const Piece &piece) {
        return piece.kind == Kind::Text || piece.kind == Kind::Code || piece.kind == Kind::Markup;
    });
}

std::vector<std::string> InlineMarkdown::Lines() const {
    std::vector<std::string> lines;
    std::string rendered = Render();
    size_t start = 0;
    while (start <= rendered.size()) {
        size_t end = rendered.find('\n', start);
        if (end == std::string::npos) end = rendered.size();
        size_t first = rendered.find_first_not_of(" \t", start);
        if (first != std::string::npos && first < end) {
            size_t last = rendered.find_last_not_of(" \t", end - 1);
            lines.push_back(rendered.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return lines;
}

std::string InlineMarkdown::Render() const {
    const size_t n = pieces_.size();
    auto solid = [&](size_t i) { return pieces_[i].kind != Kind::Space && pieces_[i].kind != Kind::Break; };
    // Blanks and breaks carry a mark only when the pieces on both sides do,
    // so that spans begin and end at visible text.
    std::vector<unsigned> marks(n);
    unsigned anyMarks = 0;
    for (const Piece &piece : pieces_) anyMarks |= piece.marks;
    // Without marks there are no spans: every piece goes straight out below.
    if (anyMarks) {
        std::vector<unsigned> before(n), after(n);
        unsigned last = 0;
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            before[i] = any ? last : 0;
            if (solid(i)) last = pieces_[i].marks, any = true;
        }
        last = 0, any = false;
        for (size_t i = n; i-- > 0;) {
            after[i] = any ? last : 0;
            if (solid(i)) last = pieces_[i].marks, any = true;
        }
        for (size_t i = 0; i < n; ++i) marks[i] = solid(i) ? pieces_[i].marks : before[i] & after[i];
    }
    // Where the span of each mark that a piece carries ends.
    std::vector<std::array<size_t, kMarks.size()>> ends(anyMarks ? n : 0);
    for (size_t i = anyMarks ? n : 0; i-- > 0;)
        for (size_t m = 0; m < kMarks.size(); ++m)
            ends[i][m] = i + 1 < n && (marks[i + 1] & kMarks[m]) ? ends[i + 1][m] : i;
    auto markIndex = [](unsigned mark) {
        return static_cast<size_t>(std::find(kMarks.begin(), kMarks.end(), mark) - kMarks.begin());
    };
    auto firstChar = [&](size_t i) -> char {
        if (i >= n) return 0;
        const Piece &piece = pieces_[i];
        switch (piece.kind) {
        case Kind::Break: return 0;
        case Kind::Space: return ' ';
        case Kind::Code: return '`';
        default: return text_[piece.begin];
        }
    };
    auto lastChar = [&](size_t i) -> char {
        const Piece &piece = pieces_[i];
        return piece.kind == Kind::Code ? '`' : text_[piece.begin + piece.size - 1];
    };

    struct Open {
        unsigned mark;
        bool html;
    };
    std::vector<Open> stack;
    std::vector<unsigned> opening;
    unsigned openMask = 0;  // the marks of the spans open
    std::string out;
    out.reserve(text_.size() + 16);
    for (size_t i = 0; i <= n; ++i) {
        unsigned needed = i < n ? marks[i] : 0;
        // Spans change only where the marks do: most pieces go straight out.
        if (needed != openMask) {
            // Close from the innermost span down to the first one no longer wanted;
            // those above it that are still wanted open again.
            size_t keep = 0;
            while (keep < stack.size() && (needed & stack[keep].mark)) ++keep;
            unsigned closed = 0;
            while (stack.size() > keep) {
                closed |= stack.back().mark;
                out += Delimiter(stack.back().mark, stack.back().html, true);
                stack.pop_back();
            }
            unsigned open = 0;
            for (const Open &o : stack) open |= o.mark;
            opening.clear();
            for (unsigned mark : kMarks)
                if ((needed & mark) && !(open & mark)) opening.push_back(mark);
            // The span that lasts longest opens first, outermost.
            if (opening.size() > 1)
                std::stable_sort(opening.begin(), opening.end(), [&](unsigned a, unsigned b) {
                    return ends[i][markIndex(a)] > ends[i][markIndex(b)];
                });
            for (size_t k = 0; k < opening.size(); ++k) {
                unsigned mark = opening[k];
                size_t end = ends[i][markIndex(mark)];
                char outside = out.empty() ? 0 : out.back();
                char inside = k + 1 < opening.size() ? '*' : firstChar(i);
                bool opens = !(IsWordCharacter(outside) && IsMarkdownPunctuation(inside));
                unsigned others = marks[end] & ~mark;
                bool nestedCloses = false;
                for (unsigned other : kMarks)
                    if ((others & other) && ends[end][markIndex(other)] == end) nestedCloses = true;
                char insideLast = nestedCloses ? '*' : lastChar(end);
                char next = end + 1 < n && ((marks[end + 1] ^ marks[end]) & ~mark) ? '*' : firstChar(end + 1);
                bool closes = !(IsMarkdownPunctuation(insideLast) && IsWordCharacter(next));
                // A span opened again where others closed would merge its
                // delimiters with theirs: it takes the HTML form.
                bool html = !opens || !closes || (closed & mark) || place_ == TextPlace::Html;
                stack.push_back(Open{mark, html});
                out += Delimiter(mark, html, false);
            }
            openMask = 0;
            for (const Open &o : stack) openMask |= o.mark;
        }
        if (i == n) break;
        const Piece &piece = pieces_[i];
        std::string_view text = TextOf(piece);
        switch (piece.kind) {
        case Kind::Break: out += place_ == TextPlace::Html ? "<br />" : "\n"; break;
        case Kind::Space:
            // Runs of blanks are one blank, none at the start of a line.
            if (!out.empty() && !IsBlank(out.back()))
                out += text.find('\t') != std::string_view::npos && place_ == TextPlace::Paragraph ? '\t' : ' ';
            break;
        case Kind::Code: out += CodeSpan(text, place_); break;
        case Kind::Markup: out += text; break;
        case Kind::Text: {
            char after = i + 1 < n && marks[i + 1] != marks[i] ? '*' : firstChar(i + 1);
            AppendEscaped(out, text, place_, after);
            break;
        }
        }
    }
    return out;
}

}  // namespace word2tool
