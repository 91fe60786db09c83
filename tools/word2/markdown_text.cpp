/*
 * Turns raw document text into Markdown that reads back as the same text, adding a backslash only
 * where a character would act as syntax. Inline text is escaped first, each character judged by
 * its neighbours, with the end of the output string serving as the left context; callers must
 * therefore append in reading order. The line guard runs afterwards on finished lines and handles
 * markers that matter only in first position. Code takes another path: its content is not escaped
 * as prose, and a fence longer than the backtick runs that could close it encloses it instead. No
 * state is kept between calls.
 */
#include "markdown_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace word2tool {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsDigit(c) || IsAsciiLetter(c); }

// A delimiter run of "*", "_" or "~" between `before` and `after` can open
// or close emphasis (or strike-through) when it is flanking on either side.
bool CanOpenOrClose(char delimiter, char before, char after) {
    // In "a * b" blanks stand on both sides, so neither flank holds and the star stays bare. In
    // "2*3" both hold and it has to be escaped.
    bool left = !IsMarkdownSpace(after) &&
                (!IsMarkdownPunctuation(after) || IsMarkdownSpace(before) || IsMarkdownPunctuation(before));
    bool right = !IsMarkdownSpace(before) &&
                 (!IsMarkdownPunctuation(before) || IsMarkdownSpace(after) || IsMarkdownPunctuation(after));
    if (delimiter != '_') return left || right;
    // An underscore inside a word neither opens nor closes.
    bool opens = left && (!right || IsMarkdownPunctuation(before));
    // For "snake_case" left and right are both true and no punctuation is adjacent, so opens and
    // closes are false and the underscore needs no backslash.
    bool closes = right && (!left || IsMarkdownPunctuation(after));
    return opens || closes;
}

// "&name;", "&#123;" or "&#x1F;" would be read as a character reference.
bool StartsEntity(std::string_view text, size_t at) {
    size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        size_t digits = 0;
        while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0 : IsDigit(text[i])))
            ++i, ++digits;
        // A reference has at most 6 hexadecimal or 7 decimal digits; "&#;" and longer numbers are
        // plain text already.
        return digits > 0 && digits <= (hex ? 6u : 7u) && i < text.size() && text[i] == ';';
    }
    size_t letters = 0;
    while (i < text.size() && IsAlnum(text[i]) && letters < 32) ++i, ++letters;
    // The name is not looked up: "&foo;" counts too, which costs only a backslash that vanishes
    // when rendered. Testing letters first guarantees that text[at + 1] exists.
    return letters > 0 && IsAsciiLetter(text[at + 1]) && i < text.size() && text[i] == ';';
}

// "<" followed by these could open raw HTML or an autolink.
bool OpensTag(char next) { return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?'; }

}  // namespace

// A 0 stands for "no character here", as callers pass it at the edge of a line.
bool IsMarkdownSpace(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The four ranges are the ASCII punctuation. Bytes of multi-byte UTF-8 characters fall outside
// them whether char is signed or not.
bool IsMarkdownPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

void AppendHtmlEscaped(std::string &out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n':
        case '\r': out += ' '; break;
        default: out += c; break;
        }
    }
}

void AppendEscaped(std::string &out, std::string_view text, TextPlace place, char after) {
    if (place == TextPlace::Html) {
        AppendHtmlEscaped(out, text);
        return;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Read back from the output, so it may be the end of an earlier piece or a backslash just
        // written.
        char before = out.empty() ? 0 : out.back();
        char next = i + 1 < text.size() ? text[i + 1] : after;
        if (c == '\n' || c == '\r') {
            out += ' ';
            continue;
        }
        bool escape = false;
        switch (c) {
        // A backslash before a letter is literal, as in "C:\dir". At the end of a line it is
        // doubled, because there it would mean a hard break or join the one the writer adds.
        case '\\': escape = IsMarkdownPunctuation(next) || next == 0; break;
        case '`':
        case '[':
        case ']': escape = true; break;
        case '<': escape = OpensTag(next); break;
        case '&': escape = StartsEntity(text, i); break;
        case '|': escape = place == TextPlace::TableCell; break;
        // Inside the text a following "[" gets its own backslash, so only a "!" in last position
        // needs this.
        case '!': escape = next == '[' && i + 1 == text.size(); break;  // before a link: an image otherwise
        // A closing sequence must follow a blank: "C#" stays, while "C ##" becomes "C \##", where
        // one backslash is enough.
        case '#': escape = place == TextPlace::Heading && IsMarkdownSpace(before); break;
        case '*':
        case '_':
        case '~': {
            // The whole delimiter run is judged by the characters around it.
            size_t end = i;
            while (end < text.size() && text[end] == c) ++end;
            char runAfter = end < text.size() ? text[end] : after;
            if (runAfter == '\n' || runAfter == '\r') runAfter = ' ';
            bool syntax = CanOpenOrClose(c, before == '\n' ? ' ' : before, runAfter);
            for (; i < end; ++i) {
                if (syntax) out += '\\';
                out += c;
            }
            // The inner loop has already stepped past the run; this undoes the outer loop's
            // increment so that the next character is not skipped.
            --i;
            continue;
        }
        default: break;
        }
        if (escape) out += '\\';
        out += c;
    }
}

void AppendLink(std::string &out, const std::string &label, const std::string &destination, bool image) {
    if (image) out += '!';
    out += '[';
    out += label;
    out += "](";
    out += EncodeDestination(destination);
    out += ')';
}

// Works on bytes: "a b(1).png" becomes "a%20b%281%29.png". A "%" is left alone, so a destination
// that is already encoded is not encoded twice.
std::string EncodeDestination(const std::string &destination) {
    std::string out;
    for (unsigned char c : destination) {
        if (c <= 0x20 || c == 0x7f || std::strchr("<>()\\", c)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// With lineStartsOnly a run counts only if nothing but blanks precedes it on its line: for "a```"
// followed by a line "  ````" the result is 4, the first run being ignored.
size_t LongestRun(std::string_view text, char c, bool lineStartsOnly) {
    size_t longest = 0, run = 0;
    bool atLineStart = true;
    for (char ch : text) {
        if (ch == c && (!lineStartsOnly || atLineStart || run > 0)) {
            longest = std::max(longest, ++run);
        } else {
            run = 0;
        }
        if (ch == c) continue;
        atLineStart = ch == '\n' || (lineStartsOnly && atLineStart && (ch == ' ' || ch == '\t'));
    }
    return longest;
}

}  // namespace

std::string CodeSpan(std::string_view text, TextPlace place) {
    if (place == TextPlace::Html) {
        std::string html = "<code>";
        AppendHtmlEscaped(html, text);
        return html + "</code>";
    }
    std::string content;
    for (char c : text) {
        if (c == '\n' || c == '\r') c = ' ';
        if (c == '|' && place == TextPlace::TableCell) content += '\\';
        content += c;
    }
    std::string fence(LongestRun(text, '`', false) + 1, '`');
    bool allSpaces = content.find_first_not_of(' ') == std::string::npos;
    // For "`x" the result is "`` `x ``": without padding the backtick would join the fence.
    // Content with a space at both ends would lose one of each to the reader. Content of spaces
    // alone is not stripped, and allSpaces is also true for empty content, which keeps front() and
    // back() from being called on it.
    bool pad = !allSpaces && (content.front() == '`' || content.back() == '`' ||
                              (content.front() == ' ' && content.back() == ' '));
    return fence + (pad ? " " : "") + content + (pad ? " " : "") + fence;
}

std::string CodeFence(std::string_view text) {
    return std::string(std::max<size_t>(3, LongestRun(text, '`', true) + 1), '`');
}

namespace {

// A line of three or more of one of "*", "-", "_", blanks between allowed.
bool IsThematicBreak(const std::string &line) {
    // Needs a non-empty line, which GuardLineStart ensures before calling any of these checks.
    char marker = line[0];
    if (marker != '*' && marker != '-' && marker != '_') return false;
    size_t count = 0;
    for (char c : line) {
        if (c == marker) ++count;
        else if (c != ' ' && c != '\t') return false;
    }
    return count >= 3;
}

// A setext underline: "=" or "-" repeated, trailing blanks allowed.
bool IsSetextUnderline(const std::string &line) {
    char marker = line[0];
    if (marker != '=' && marker != '-') return false;
    size_t end = line.find_last_not_of(" \t");
    // True when the first other character comes after the last non-blank one: "---  " gives 3 > 2,
    // "- -" gives 1 > 2 and fails.
    return line.find_first_not_of(marker) > end;
}

// A table's delimiter row: only "|", ":", "-" and blanks, with a "-".
bool IsDelimiterRow(const std::string &line) {
    return line.find('-') != std::string::npos && line.find_first_not_of("|:- \t") == std::string::npos;
}

// The end of the line counts because a marker standing alone, such as "-", already makes an empty
// list item.
bool SpaceOrEnd(const std::string &line, size_t at) { return at >= line.size() || line[at] == ' ' || line[at] == '\t'; }

}  // namespace

std::string GuardLineStart(const std::string &line) {
    if (line.empty()) return line;
    char first = line[0];
    bool escapeFirst = false;
    if (first == '#') {
        size_t hashes = line.find_first_not_of('#');
        // "#tag" and seven hashes are ordinary text; a line of one to six hashes alone is an empty
        // heading.
        escapeFirst = hashes == std::string::npos || (hashes <= 6 && SpaceOrEnd(line, hashes));
    } else if (first == '>') {
        escapeFirst = true;
    } else if (first == '-' || first == '+' || first == '*') {
        escapeFirst = SpaceOrEnd(line, 1) || IsThematicBreak(line) || IsSetextUnderline(line);
    } else if (first == '_' || first == '=') {
        escapeFirst = IsThematicBreak(line) || IsSetextUnderline(line);
    } else if (first == '`' || first == '~') {
        escapeFirst = line.compare(0, 3, std::string(3, first)) == 0;
    } else if (IsDigit(first)) {
        size_t j = 0;
        while (j < line.size() && IsDigit(line[j])) ++j;
        // "12. x" becomes "12\. x": a backslash before a digit would show, so it goes before the
        // delimiter. "3.14" has no blank after the point, and list numbers end at nine digits.
        if (j <= 9 && j < line.size() && (line[j] == '.' || line[j] == ')') && SpaceOrEnd(line, j + 1))
            return line.substr(0, j) + "\\" + line.substr(j);
    }
    // Catches rows starting with "|" or ":", such as "|---|", which no branch above looks at.
    if (!escapeFirst && IsDelimiterRow(line)) escapeFirst = true;
    return escapeFirst ? "\\" + line : line;
}

}  // namespace word2tool
