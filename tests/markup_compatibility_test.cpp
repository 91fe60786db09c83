// Markup compatibility: which mc:Choice of an mc:AlternateContent the
// complete reading reads, by the namespaces its Requires attribute names in
// the Choice's scope.
#include <gtest/gtest.h>

#include <string>

#include <expat.h>

#include "package/markup_compatibility.h"
#include "package/xml_names.h"

namespace {

using word2::NameResolver;

// Feeds the resolver from the XML reader and notes, for every mc:Choice, "1"
// when it is to be read and "0" when not.
struct Choices {
    // Holds the namespace declarations in scope, so it has to see the start and the end of every
    // element, not only of the Choices.
    NameResolver names;
    std::string picked;
    // Static because expat calls plain C function pointers; the Choices object comes back through
    // the user data pointer set in Pick.
    static void Start(void *data, const char *name, const char **attrs) {
        auto *c = static_cast<Choices *>(data);
        // Runs before the name and attributes are asked for, so that declarations on this very
        // element already count: a Choice that declares x itself can require x.
        c->names.Start(name, attrs);
        if (std::string(c->names.Name()) != "mc:Choice") return;
        const char *required = nullptr;
        // The list alternates names and values and ends with a null name, hence the step of two.
        for (const char **a = c->names.Attributes(); a[0]; a += 2)
            if (std::string(a[0]) == "Requires") required = a[1];
        // A Choice without the attribute passes null here, which must give "0". Each Choice is
        // judged on its own, so a "1" does not end the search and later Choices still add their
        // digit.
        c->picked += word2::ChoiceUnderstood(c->names, required) ? "1" : "0";
    }
    // Closes the element's scope. Without it, x declared on one Choice would still be bound on its
    // sibling, and that case would give "11" instead of "10".
    static void End(void *data, const char *name) { static_cast<Choices *>(data)->names.End(name); }
};

// Returns one digit for each Choice in document order. The root leaves wp and v undeclared, which
// the case on undeclared prefixes depends on.
std::string Pick(const std::string &body) {
    const std::string xml =
        "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\""
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
        " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:d=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\""
        " xmlns:pic=\"http://purl.oclc.org/ooxml/drawingml/picture\""
        " xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        body + "</w:document>";
    Choices choices;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &choices);
    XML_SetElementHandler(parser, Choices::Start, Choices::End);
    // The last argument marks this as the final piece, so an unclosed element is an error too.
    // EXPECT lets the parser be freed after a failure, and ASSERT would not compile in a function
    // that returns a value.
    EXPECT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK) << body;
    XML_ParserFree(parser);
    return choices.picked;
}

// In the second case "a wps" gives 0 because of wps alone, and the six prefixes after it give 1,
// hence "01". A Fallback adds no digit.
TEST(ChoiceUnderstood, ByTheNamespacesItRequires) {
    const struct {
        const char *what;
        const char *body;
        const char *picked;
    } cases[] = {
        {"shapes, then a picture the reader understands",
         R"(<mc:AlternateContent><mc:Choice Requires="wps"/><mc:Choice Requires="pic"/>)"
         R"(<mc:Fallback/></mc:AlternateContent>)",
         "01"},
        {"every prefix must be understood",
         R"(<mc:AlternateContent><mc:Choice Requires="a wps"/><mc:Choice Requires="a d pic rel w mc"/>)"
         R"(</mc:AlternateContent>)",
         "01"},
        {"a vendor's extension of a namespace the reader understands is another namespace",
         R"(<mc:AlternateContent><mc:Choice Requires="wp14"/></mc:AlternateContent>)", "0"},
        {"a prefix declared on the Choice itself",
         R"(<mc:AlternateContent><mc:Choice xmlns:x="http://purl.oclc.org/ooxml/drawingml/main" Requires="x"/>)"
         R"(<mc:Choice Requires="x"/></mc:AlternateContent>)",
         "10"},
        {"an undeclared prefix counts as the namespace it is the canonical prefix of",
         R"(<mc:AlternateContent><mc:Choice Requires="wp"/><mc:Choice Requires="v"/></mc:AlternateContent>)", "10"},
        {"white space of every kind separates, around and between",
         "<mc:AlternateContent><mc:Choice Requires=\"&#9; a&#10;&#13;pic  \"/></mc:AlternateContent>", "1"},
        {"an empty list, or none",
         R"(<mc:AlternateContent><mc:Choice Requires=""/><mc:Choice Requires="   "/><mc:Choice/>)"
         R"(</mc:AlternateContent>)",
         "000"},
        {"a prefix rebound to another namespace",
         R"(<mc:AlternateContent xmlns:a="urn:other"><mc:Choice Requires="a"/></mc:AlternateContent>)", "0"},
    };
    for (const auto &c : cases) EXPECT_EQ(Pick(c.body), c.picked) << c.what;
}

TEST(Understood, TheNamespacesTheReaderReads) {
    using word2::Namespace;
    for (Namespace ns : {Namespace::WordprocessingML, Namespace::Relationships, Namespace::DrawingML,
                         Namespace::WordprocessingDrawing, Namespace::Picture, Namespace::MarkupCompatibility})
        EXPECT_TRUE(word2::Understood(ns)) << static_cast<int>(ns);
    // None and Other must be refused, or a prefix bound to an unknown namespace such as urn:other
    // would let its Choice be read.
    for (Namespace ns : {Namespace::None, Namespace::Other, Namespace::Xml, Namespace::PackageRelationships})
        EXPECT_FALSE(word2::Understood(ns)) << static_cast<int>(ns);
}

}  // namespace
