/*
 * Parses Markdown with cmark-gfm and prints the node tree as an indented outline. MarkdownTree
 * prepares the parser and starts Blocks at the root's children; Block writes the line of one node
 * and, for containers, calls Blocks again one level deeper. Text inside a line comes from Inlines
 * and Inline, which call each other for nested markup. Without WORD2_HAVE_CMARK_GFM two stubs take
 * their place, and HaveMarkdownParser is then the way to tell a missing parser from an empty
 * document.
 */
#include "markdown_tree.h"

#ifdef WORD2_HAVE_CMARK_GFM

#include <cstdlib>
#include <cstring>
#include <memory>

#include <cmark-gfm.h>
#include <cmark-gfm/cmark-gfm-extension_api.h>

// Declared by the library's core-extensions header, which Debian does not ship.
extern "C" void cmark_gfm_core_extensions_ensure_registered(void);

namespace fixtures {

namespace {

std::string Literal(cmark_node *node) {
    // The library returns null for nodes that have no literal, and a std::string must not be built
    // from null.
    const char *literal = cmark_node_get_literal(node);
    return literal ? literal : "";
}

// Keeps a code or HTML block on one outline line. Backslashes are not doubled, so a backslash and
// n already in the text look the same as a line end.
std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Declared early because Inline and Inlines call each other.
std::string Inlines(cmark_node *parent);

// The public interface gives a definition's label only through its rendering,
// "[^label]:" first.
std::string FootnoteLabel(cmark_node *node) {
    std::string label = Literal(node);
    if (!label.empty()) return label;
    char *rendered = cmark_render_commonmark(node, CMARK_OPT_FOOTNOTES, 0);
    std::string text = rendered ? rendered : "";
    // The text has been copied by now, and freeing null does nothing, so no check is needed.
    std::free(rendered);
    size_t end = text.find("]:");
    // For "[^1]: note" the "]:" is at 3, so one character from position 2 is taken: "1". A
    // rendering of another shape gives the empty label.
    return text.rfind("[^", 0) == 0 && end != std::string::npos ? text.substr(2, end - 2) : label;
}

std::string Inline(cmark_node *node) {
    // Nodes of extensions get their type numbers at run time, which a switch cannot name, so they
    // are recognised by their type string.
    std::string type = cmark_node_get_type_string(node);
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT: return Literal(node);
    case CMARK_NODE_SOFTBREAK: return " ";
    case CMARK_NODE_LINEBREAK: return "{br}";
    case CMARK_NODE_CODE: return "{code " + Literal(node) + "}";
    case CMARK_NODE_HTML_INLINE: return "{html " + Literal(node) + "}";
    case CMARK_NODE_STRONG: return "{b " + Inlines(node) + "}";
    case CMARK_NODE_EMPH: return "{i " + Inlines(node) + "}";
    case CMARK_NODE_LINK: return "{a " + std::string(cmark_node_get_url(node)) + " " + Inlines(node) + "}";
    case CMARK_NODE_IMAGE: return "{img " + std::string(cmark_node_get_url(node)) + " " + Inlines(node) + "}";
    case CMARK_NODE_FOOTNOTE_REFERENCE: return "{^" + Literal(node) + "}";
    default: break;
    }
    if (type == "strikethrough") return "{s " + Inlines(node) + "}";
    // An unexpected inline type appears under its own name with its contents, so it shows up in a
    // comparison instead of vanishing.
    return "{" + type + " " + Inlines(node) + "}";
}

// Joins the children without separators: "a **b**" has a text node and a strong node and gives "a
// {b b}".
std::string Inlines(cmark_node *parent) {
    std::string out;
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        out += Inline(child);
    return out;
}

void Blocks(cmark_node *parent, int depth, std::string &out);

// Cases that return have put their whole content on the line. Cases that break are containers,
// whose children are written below by the call at the end; a new case has to choose between the
// two.
void Block(cmark_node *node, int depth, std::string &out) {
    std::string indent(2 * depth, ' ');
    std::string type = cmark_node_get_type_string(node);
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HEADING:
        out += indent + "h" + std::to_string(cmark_node_get_heading_level(node)) + " " + Inlines(node) + "\n";
        return;
    case CMARK_NODE_PARAGRAPH: out += indent + "p " + Inlines(node) + "\n"; return;
    case CMARK_NODE_BLOCK_QUOTE: out += indent + "quote\n"; break;
    case CMARK_NODE_LIST:
        // The start number is kept, so a list beginning with "3." reads "ol 3".
        out += indent + (cmark_node_get_list_type(node) == CMARK_BULLET_LIST
                             ? std::string("ul")
                             : "ol " + std::to_string(cmark_node_get_list_start(node))) + "\n";
        break;
    case CMARK_NODE_ITEM: out += indent + "li\n"; break;
    case CMARK_NODE_CODE_BLOCK:
        // Indented code has no info string and reads "code : ..." with nothing before the colon.
        out += indent + "code " + cmark_node_get_fence_info(node) + ": " + Escaped(Literal(node)) + "\n";
        return;
    case CMARK_NODE_THEMATIC_BREAK: out += indent + "hr\n"; return;
    case CMARK_NODE_HTML_BLOCK: out += indent + "html " + Escaped(Literal(node)) + "\n"; return;
    case CMARK_NODE_FOOTNOTE_DEFINITION: out += indent + "fn " + FootnoteLabel(node) + "\n"; break;
    default:
        // The cells are written here as inline text, and returning keeps them from being walked
        // again as blocks.
        if (type == "table_header" || type == "table_row") {
            out += indent + (type == "table_header" ? "th" : "tr");
            for (cmark_node *cell = cmark_node_first_child(node); cell; cell = cmark_node_next(cell))
                out += " | " + Inlines(cell);
            out += "\n";
            return;
        }
        // The table node itself comes through here: its name makes the line and its rows follow
        // one level deeper.
        out += indent + type + "\n";
        break;
    }
    Blocks(node, depth + 1, out);
}

void Blocks(cmark_node *parent, int depth, std::string &out) {
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        Block(child, depth, out);
}

}  // namespace

bool HaveMarkdownParser() { return true; }

std::string MarkdownTree(const std::string &markdown) {
    // Registration must come first, since the lookup by name below finds only registered
    // extensions.
    cmark_gfm_core_extensions_ensure_registered();
    // Without the footnote option, references and definitions would be parsed as ordinary text.
    std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(cmark_parser_new(CMARK_OPT_FOOTNOTES),
                                                                       &cmark_parser_free);
    // Extensions have to be attached before any text is fed. One that is not found is skipped, and
    // its syntax then stays plain text in the outline.
    for (const char *name : {"table", "strikethrough"})
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    // The caller owns the finished tree. Declared after the parser, it is freed before it.
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(cmark_parser_finish(parser.get()),
                                                                     &cmark_node_free);
    std::string out;
    // Starting below the root means the document node has no line and top-level blocks have no
    // indent.
    Blocks(document.get(), 0, out);
    return out;
}

}  // namespace fixtures

#else

namespace fixtures {

bool HaveMarkdownParser() { return false; }
std::string MarkdownTree(const std::string &) { return ""; }

}  // namespace fixtures

#endif
