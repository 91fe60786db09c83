// The inline content of one paragraph, heading, table cell or link label,
// gathered piece by piece and written as Markdown: emphasis spans merged
// across adjacent pieces with the same emphasis, their delimiters placed so
// that they open and close by CommonMark's flanking rules (white space moved
// outside, HTML tags where a delimiter could not open or close), runs of
// blanks collapsed to one, breaks as line ends.
#ifndef WORD2_TOOL_MARKDOWN_INLINE_H
#define WORD2_TOOL_MARKDOWN_INLINE_H

#include <string>
#include <string_view>
#include <vector>

#include "document_lookups.h"
#include "markdown_text.h"

namespace word2tool {

class InlineMarkdown {
public:
    explicit InlineMarkdown(TextPlace place) : place_(place) {}

    void Text(std::string_view text, Emphasis emphasis);
    void Tab(Emphasis emphasis) { Text("\t", emphasis); }
    void Break();
    // Markdown made already (a link, a picture), kept whole.
    void Markup(std::string markup, Emphasis emphasis = {});

    // True when nothing but blanks and breaks was added.
    bool Empty() const;

    // The lines the content makes (a line a break), without leading or
    // trailing blanks; blank lines are left out.
    std::vector<std::string> Lines() const;

private:
    enum class Kind { Text, Space, Code, Markup, Break };
    // A piece's text is a range of text_: raw text for Text, Space and Code;
    // Markdown for Markup. A paragraph makes a piece a word and a blank, so
    // they share one buffer rather than own a string each.
    struct Piece {
        Kind kind;
        unsigned marks;
        size_t begin, size;
    };

    void Add(Kind kind, std::string_view text, unsigned marks);
    std::string_view TextOf(const Piece &piece) const { return std::string_view(text_).substr(piece.begin, piece.size); }
    std::string Render() const;

    TextPlace place_;
    std::vector<Piece> pieces_;
    std::string text_;
};

}  // namespace word2tool

#endif
