// Markdown spelling of document text: escaping of the characters that would
// otherwise make mark-up, link destinations, and the guard for the start of a
// line, where a few more characters (and white space) have a meaning.
#ifndef WORD2_TOOL_MARKDOWN_TEXT_H
#define WORD2_TOOL_MARKDOWN_TEXT_H

#include <string>

namespace word2tool {

// Appends text with every inline mark-up character escaped; line ends become
// spaces. In a heading "#" is escaped too (a trailing "#" run would vanish).
void AppendEscaped(std::string &out, const char *text, bool heading = false);

// Appends "[label](destination)" or "![label](destination)". The label is
// already escaped. A "!" just before the bracket is escaped first, so that
// text ending in "!" followed by a link does not turn the link into an image.
void AppendLink(std::string &out, const std::string &label, const std::string &destination, bool image);

// A link destination: white space, control characters and <>()\ are
// percent-encoded; everything else (UTF-8 included) stays.
std::string EncodeDestination(const std::string &destination);

// Guards the start of a line of paragraph text: leading blanks and tabs become
// character references (they would indent, or make a code block) and a line
// that would read as a heading, list item, quote or rule gets its marker
// character escaped.
std::string GuardLineStart(const std::string &line);

}  // namespace word2tool

#endif
