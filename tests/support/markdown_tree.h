// Markdown read back: a document parsed by cmark-gfm (GitHub-flavoured, with
// tables, strike-through and footnotes) and written as a compact outline of
// its structure, so that tests check what a reader sees rather than bytes.
//
// One block a line, children indented by two spaces:
//   h2 <inlines>            heading of that level
//   p <inlines>             paragraph
//   quote                   block quote (its blocks below it)
//   ul / ol <start>         bullet list / ordered list and its first number
//   li                      list item (its blocks below it)
//   code <info>: <literal>  fenced or indented code, line ends as "\n"
//   table                   with "th | a | b" for the header, "tr | a | b" for rows
//   hr, html <literal>, fn <label> (a footnote definition)
// Inlines: text as it reads, {b ...} strong, {i ...} emphasis, {s ...}
// strike-through, {code ...}, {a <url> ...} link, {img <url> <alt>}, {br}
// hard break, {html <literal>}, {^<label>} footnote reference. A soft break
// reads as one space.
#ifndef ZD_WORD2_TESTS_MARKDOWN_TREE_H
#define ZD_WORD2_TESTS_MARKDOWN_TREE_H

#include <string>

namespace fixtures {

// False where the tests were built without cmark-gfm: they skip then.
bool HaveMarkdownParser();

// The outline of the Markdown's structure (empty without cmark-gfm).
std::string MarkdownTree(const std::string &markdown);

}  // namespace fixtures

#endif
