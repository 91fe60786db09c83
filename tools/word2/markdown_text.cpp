#include "markdown_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace word2tool {

namespace {

// Characters that make inline mark-up anywhere in a line (emphasis, code,
// links, raw HTML and autolinks, character references, table cells,
// strike-through) and the escape character itself.
constexpr const char *kInlineSpecial = "\\`*_[]<|~&";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void AppendEscaped(std::string &out, const char *text, bool heading) {
    if (!text) return;
    for (const char *p = text; *p; ++p) {
        char c = *p;
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (c == '_' && p != text && IsAlnum(p[-1]) && IsAlnum(p[1])) {
            out += c;  // an underscore inside a word never makes emphasis
        } else if (std::strchr(kInlineSpecial, c) || (heading && c == '#')) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
}

void AppendLink(std::string &out, const std::string &label, const std::string &destination, bool image) {
    // Count the backslashes before a trailing "!": an odd count means it is escaped already.
    if (!out.empty() && out.back() == '!') {
        std::string::size_type backslashes = 0;
        for (std::string::size_type i = out.size() - 1; i > 0 && out[i - 1] == '\\'; --i) ++backslashes;
        if (backslashes % 2 == 0) out.insert(out.size() - 1, "\\");
    }
    if (image) out += '!';
    out += '[';
    out += label;
    out += "](";
    out += EncodeDestination(destination);
    out += ')';
}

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

std::string GuardLineStart(const std::string &line) {
    std::string out;
    std::string::size_type i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) out += line[i] == ' ' ? "&#32;" : "&#9;";
    if (i == line.size()) return out;
    char first = line[i];
    if (first == '#' || first == '+' || first == '-' || first == '=' || first == '>') {
        // ATX heading, bullet, setext underline, thematic break or block quote.
        out += '\\';
    } else if (IsDigit(first)) {
        // "12." or "12)" would open an ordered list.
        std::string::size_type j = i;
        while (j < line.size() && IsDigit(line[j])) ++j;
        if (j < line.size() && (line[j] == '.' || line[j] == ')')) {
            out.append(line, i, j - i);
            out += '\\';
            i = j;
        }
    }
    out.append(line, i, std::string::npos);
    return out;
}

}  // namespace word2tool
