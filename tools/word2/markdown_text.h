// Markdown spelling of document text by the CommonMark rules: a character is
// escaped only where it would otherwise be read as syntax at that place. Link
// destinations, code spans and fences, and the guard for the start of a line,
// where a few more characters have a meaning.
#ifndef WORD2_TOOL_MARKDOWN_TEXT_H
#define WORD2_TOOL_MARKDOWN_TEXT_H

#include <string>
#include <string_view>

namespace word2tool {

// Where inline text stands: a heading also ends at a closing "#" sequence, a
// pipe table cell at a "|"; inside an HTML table, text is HTML.
enum class TextPlace { Paragraph, Heading, TableCell, Html };

// How CommonMark classes the character next to a delimiter. The edge of a
// line counts as white space; bytes of other scripts count as letters.
bool IsMarkdownSpace(char c);
bool IsMarkdownPunctuation(char c);

// Appends text escaped for its place. The characters around it decide whether
// "*", "_" and "~" could open or close emphasis: the one before is out's last
// (white space when out is empty or ends a line), the one after is `after`
// (0 for the end of the line). Line ends in the text become spaces.
void AppendEscaped(std::string &out, std::string_view text, TextPlace place, char after);

// Appends text as HTML character data or attribute value: "&", "<", ">" and
// '"' as references, line ends as spaces.
void AppendHtmlEscaped(std::string &out, std::string_view text);

// Appends "[label](destination)" or "![label](destination)"; the label is
// already Markdown.
void AppendLink(std::string &out, const std::string &label, const std::string &destination, bool image);

// A link destination: white space, control characters and <>()\ are
// percent-encoded; everything else (UTF-8 included) stays.
std::string EncodeDestination(const std::string &destination);

// Text as a code span: a backtick fence longer than any run of backticks
// inside, with a space of padding where the content would lose or merge one.
// In a table cell "|" is still escaped (cells split before code is read); in
// HTML it is a <code> element.
std::string CodeSpan(std::string_view text, TextPlace place);

// The fence of a code block holding the lines: at least three backticks, more
// than the longest run of backticks at the start of any of them.
std::string CodeFence(std::string_view text);

// Guards the start of a line of paragraph text, which has no leading blanks:
// a line that would read as a heading, list item, quote, rule, fence, setext
// underline or table delimiter row gets its first marker character escaped.
std::string GuardLineStart(const std::string &line);

}  // namespace word2tool

#endif
