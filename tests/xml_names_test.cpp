// Names by namespace: the resolver fed by the XML reader without namespace
// processing, as the parts are read, turns names as written into the
// canonical spellings of the row tables, in either conformance class.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <expat.h>

#include "package/memory_budget.h"
#include "package/pass_context.h"
#include "package/xml_names.h"

namespace {

using word2::Namespace;
using word2::NameResolver;

constexpr char W[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char WStrict[] = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// Feeds the resolver from the XML reader and writes what it gives: each start
// as its name and its attribute names in brackets, each end as "/" and its
// name, separated by spaces.
struct Trace {
    NameResolver names;
    std::string text;
    bool failed = false;

    static void Start(void *data, const char *name, const char **attrs) {
        auto *t = static_cast<Trace *>(data);
        if (!t->names.Start(name, attrs)) t->failed = true;
        t->text += t->text.empty() ? "" : " ";
        t->text += t->names.Name();
        const char **a = t->names.Attributes();
        if (!a[0]) return;
        t->text += "[";
        for (const char **p = a; p[0]; p += 2) {
            if (p != a) t->text += ",";
            t->text += p[0];
        }
        t->text += "]";
    }
    static void End(void *data, const char *name) {
        auto *t = static_cast<Trace *>(data);
        const char *canonical = t->names.End(name);
        t->text += " /";
        t->text += canonical ? canonical : "(null)";
    }
};

std::string Resolve(const std::string &xml) {
    Trace trace;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &trace);
    XML_SetElementHandler(parser, Trace::Start, Trace::End);
    bool parsed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    EXPECT_TRUE(parsed) << xml;
    EXPECT_FALSE(trace.failed);
    EXPECT_EQ(trace.names.Depth(), 0);
    return trace.text;
}

// The URIs of both classes, by what the tables call them.
const std::map<std::string, std::string> Uris = {
    {"W", W},
    {"WS", WStrict},
    {"R", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"RS", "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"A", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"AS", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"WP", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"WPS", "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"PIC", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"PICS", "http://purl.oclc.org/ooxml/drawingml/picture"},
    {"MC", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"PKG", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"XML", "http://www.w3.org/XML/1998/namespace"},
};

// "{W}" in a case's XML stands for that URI.
std::string Expand(std::string xml) {
    for (const auto &[key, uri] : Uris) {
        const std::string mark = "{" + key + "}";
        for (size_t at; (at = xml.find(mark)) != std::string::npos;) xml.replace(at, mark.size(), uri);
    }
    return xml;
}

struct Case {
    const char *what;
    const char *xml;
    const char *names;
};

const Case Cases[] = {
    {"the usual prefixes",
     R"(<w:p xmlns:w="{W}" w:rsidR="1"><w:r><w:t xml:space="preserve"/></w:r></w:p>)",
     "w:p[xmlns:w,w:rsidR] w:r w:t[xml:space] /w:t /w:r /w:p"},
    {"another prefix",
     R"(<ns0:p xmlns:ns0="{W}"><ns0:pPr><ns0:pStyle ns0:val="Title"/></ns0:pPr></ns0:p>)",
     "w:p[xmlns:ns0] w:pPr w:pStyle[w:val] /w:pStyle /w:pPr /w:p"},
    {"a default namespace, its unprefixed attributes those of WordprocessingML",
     R"(<document xmlns="{W}"><body><p><pPr><pStyle val="Title"/></pPr></p></body></document>)",
     "w:document[xmlns] w:body w:p w:pPr w:pStyle[w:val] /w:pStyle /w:pPr /w:p /w:body /w:document"},
    {"the strict class",
     R"(<w:p xmlns:w="{WS}"><w:pPr><w:jc w:val="left"/></w:pPr></w:p>)",
     "w:p[xmlns:w] w:pPr w:jc[w:val] /w:jc /w:pPr /w:p"},
    {"the strict class under another prefix",
     R"(<s:p xmlns:s="{WS}"><s:r s:rsidR="00"/></s:p>)", "w:p[xmlns:s] w:r[w:rsidR] /w:r /w:p"},
    {"an undeclared prefix, read literally, its unprefixed attributes WordprocessingML's",
     R"(<w:p><w:pStyle val="x" w:val="y"/><v:shape id="1"/></w:p>)",
     "w:p w:pStyle[w:val,w:val] /w:pStyle v:shape[id] /v:shape /w:p"},
    {"no namespace at all", R"(<document><p val="1"/></document>)", "document p[val] /p /document"},
    {"a canonical prefix bound to another namespace",
     R"(<w:p xmlns:w="urn:other"><w:r w:val="1" val="2"/></w:p>)",
     "{urn:other}p[xmlns:w] {urn:other}r[{urn:other}val,val] /{urn:other}r /{urn:other}p"},
    {"another default namespace",
     R"(<Relationships xmlns="urn:other"><Relationship Id="1"/></Relationships>)",
     "{urn:other}Relationships[xmlns] {urn:other}Relationship[Id] /{urn:other}Relationship /{urn:other}Relationships"},
    {"other namespaces keep their names",
     R"(<w:p xmlns:w="{W}" xmlns:w14="urn:w14" w14:paraId="1"><wps:wsp xmlns:wps="urn:wps"/></w:p>)",
     "w:p[xmlns:w,xmlns:w14,w14:paraId] wps:wsp[xmlns:wps] /wps:wsp /w:p"},
    {"a declaration ends with its element; an inner one hides an outer one",
     R"(<w:a xmlns:w="{W}"><w:b xmlns:w="urn:y"><w:c/></w:b><w:d><x:e xmlns:x="{WS}"/><x:f/></w:d></w:a>)",
     "w:a[xmlns:w] {urn:y}b[xmlns:w] {urn:y}c /{urn:y}c /{urn:y}b w:d w:e[xmlns:x] /w:e x:f /x:f /w:d /w:a"},
    {"an undeclared default namespace",
     R"(<document xmlns="{W}"><p xmlns=""><r/></p><p/></document>)",
     "w:document[xmlns] p[xmlns] r /r /p w:p /w:p /w:document"},
    {"a drawing in the strict class under other prefixes",
     R"(<d:inline xmlns:d="{WPS}" xmlns:g="{AS}"><d:extent cx="1" cy="2"/><g:graphic><g:graphicData>)"
     R"(<q:pic xmlns:q="{PICS}"><q:blipFill><g:blip xmlns:rel="{RS}" rel:embed="rId1"/></q:blipFill></q:pic>)"
     R"(</g:graphicData></g:graphic></d:inline>)",
     "wp:inline[xmlns:d,xmlns:g] wp:extent[cx,cy] /wp:extent a:graphic a:graphicData pic:pic[xmlns:q] "
     "pic:blipFill a:blip[xmlns:rel,r:embed] /a:blip /pic:blipFill /pic:pic /a:graphicData /a:graphic /wp:inline"},
    {"a relationship attribute on a WordprocessingML element",
     R"(<w:hyperlink xmlns:w="{W}" xmlns:rel="{R}" rel:id="rId4" anchor="x"/>)",
     "w:hyperlink[xmlns:w,xmlns:rel,r:id,w:anchor] /w:hyperlink"},
    {"relationships written with a prefix",
     R"(<p:Relationships xmlns:p="{PKG}"><p:Relationship Id="1" Type="t" Target="x"/></p:Relationships>)",
     "Relationships[xmlns:p] Relationship[Id,Type,Target] /Relationship /Relationships"},
    {"relationships as they are usually written",
     R"(<Relationships xmlns="{PKG}"><Relationship Id="1" Type="t" Target="x"/></Relationships>)",
     "Relationships[xmlns] Relationship[Id,Type,Target] /Relationship /Relationships"},
    {"markup compatibility under the prefix of early documents",
     R"(<ve:AlternateContent xmlns:ve="{MC}"><ve:Choice Requires="wps"/><ve:Fallback/></ve:AlternateContent>)",
     "mc:AlternateContent[xmlns:ve] mc:Choice[Requires] /mc:Choice mc:Fallback /mc:Fallback /mc:AlternateContent"},
    {"the xml prefix cannot be redeclared, another prefix may name its namespace",
     R"(<w:r xmlns:w="{W}"><w:t xmlns:xml="urn:bad" xml:space="preserve"/><w:t xmlns:x="{XML}" x:space="p"/></w:r>)",
     "w:r[xmlns:w] w:t[xmlns:xml,xml:space] /w:t w:t[xmlns:x,xml:space] /w:t /w:r"},
    {"names that begin or end with their colon, and more than one colon",
     R"(<w:p xmlns:w="{W}"><w:/><:p/><ns:a:b xmlns:ns="{W}"/></w:p>)",
     "w:p[xmlns:w] w: /w: :p /:p w:a:b[xmlns:ns] /w:a:b /w:p"},
    {"prefixes that change names beside prefixes of the same first letter that do not",
     R"(<w:document xmlns:w="{W}" xmlns:ww="{WS}" xmlns:v="urn:v" xmlns:ve="{MC}"><w:p ww:rsidR="1" v:ext="e">)"
     R"(<ww:r/><v:shape/><ve:Fallback/></w:p></w:document>)",
     "w:document[xmlns:w,xmlns:ww,xmlns:v,xmlns:ve] w:p[w:rsidR,v:ext] w:r /w:r v:shape /v:shape "
     "mc:Fallback /mc:Fallback /w:p /w:document"},
    {"a default namespace beside the usual prefix",
     R"(<document xmlns="{W}" xmlns:w="{W}"><w:p w:val="1"/><p/></document>)",
     "w:document[xmlns,xmlns:w] w:p[w:val] /w:p w:p /w:p /w:document"},
    {"an empty prefix after xmlns: declares nothing",
     R"(<ns:p xmlns:="{W}"/>)", "ns:p[xmlns:] /ns:p"},
};

TEST(NameResolver, CanonicalNames) {
    for (const Case &c : Cases) EXPECT_EQ(Resolve(Expand(c.xml)), c.names) << c.what;
}

// Names already canonical are handed back as given: no copy, the same
// pointers, the same array.
TEST(NameResolver, CanonicalNamesAreThePointersGiven) {
    NameResolver names;
    const char *root[] = {"xmlns:w", W, "xmlns:v", "urn:v", nullptr};
    ASSERT_TRUE(names.Start("w:document", root));
    const char *name = "w:pStyle";
    const char *attrs[] = {"w:val", "Title", "xml:space", "preserve", "v:ext", "edit", nullptr};
    ASSERT_TRUE(names.Start(name, attrs));
    EXPECT_EQ(names.Name(), name);
    EXPECT_EQ(names.Attributes(), attrs);
    EXPECT_EQ(names.End(name), name);
    EXPECT_EQ(names.End("w:document"), std::string("w:document"));
}

// A rewritten array keeps the values' own pointers and the attributes' order.
TEST(NameResolver, RewrittenAttributesKeepTheirValues) {
    NameResolver names;
    const char *root[] = {"xmlns", W, nullptr};
    ASSERT_TRUE(names.Start("document", root));
    const char *attrs[] = {"val", "1", "xmlns:x", "urn:x", "x:a", "2", "w:b", "3", nullptr};
    ASSERT_TRUE(names.Start("ind", attrs));
    EXPECT_STREQ(names.Name(), "w:ind");
    const char **out = names.Attributes();
    ASSERT_NE(out, attrs);
    const char *expected[] = {"w:val", "xmlns:x", "x:a", "w:b"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(out[2 * i], expected[i]);
        EXPECT_EQ(out[2 * i + 1], attrs[2 * i + 1]);
    }
    EXPECT_EQ(out[8], nullptr);
    EXPECT_STREQ(names.End("ind"), "w:ind");
    EXPECT_STREQ(names.End("document"), "w:document");
}

TEST(NameResolver, NamespacesOfPrefixes) {
    NameResolver names;
    auto of = [&](const char *prefix) { return names.NamespaceOfPrefix(prefix, std::strlen(prefix)); };
    // Undeclared: read literally.
    EXPECT_EQ(of("w"), Namespace::WordprocessingML);
    EXPECT_EQ(of("pic"), Namespace::Picture);
    EXPECT_EQ(of("xml"), Namespace::Xml);
    EXPECT_EQ(of("wps"), Namespace::None);
    EXPECT_EQ(of(""), Namespace::None);
    const char *root[] = {"xmlns:w", "urn:other", "xmlns:s", WStrict, "xmlns", "http://purl.oclc.org/ooxml/drawingml/main",
                          nullptr};
    ASSERT_TRUE(names.Start("s:document", root));
    EXPECT_EQ(of("w"), Namespace::Other);
    EXPECT_EQ(of("s"), Namespace::WordprocessingML);
    EXPECT_EQ(of(""), Namespace::DrawingML);
    const char *inner[] = {"xmlns:w", "", nullptr};
    ASSERT_TRUE(names.Start("s:p", inner));
    EXPECT_EQ(of("w"), Namespace::WordprocessingML);  // undeclared again: literal
    names.End("s:p");
    EXPECT_EQ(of("w"), Namespace::Other);
    names.End("s:document");
    EXPECT_EQ(of("s"), Namespace::None);
    EXPECT_EQ(of(""), Namespace::None);
}

TEST(NamespaceOfUri, BothClassesAndNothingElse) {
    struct {
        const char *uri;
        Namespace ns;
        bool strict;
    } const cases[] = {
        {W, Namespace::WordprocessingML, false},
        {WStrict, Namespace::WordprocessingML, true},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Namespace::Relationships, false},
        {"http://purl.oclc.org/ooxml/officeDocument/relationships", Namespace::Relationships, true},
        {"http://schemas.openxmlformats.org/drawingml/2006/main", Namespace::DrawingML, false},
        {"http://purl.oclc.org/ooxml/drawingml/main", Namespace::DrawingML, true},
        {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", Namespace::WordprocessingDrawing,
         false},
        {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", Namespace::WordprocessingDrawing, true},
        {"http://schemas.openxmlformats.org/drawingml/2006/picture", Namespace::Picture, false},
        {"http://purl.oclc.org/ooxml/drawingml/picture", Namespace::Picture, true},
        {"http://schemas.openxmlformats.org/markup-compatibility/2006", Namespace::MarkupCompatibility, false},
        {"http://schemas.openxmlformats.org/package/2006/relationships", Namespace::PackageRelationships, false},
        {"http://www.w3.org/XML/1998/namespace", Namespace::Xml, false},
        {"", Namespace::None, false},
        // Byte for byte: a trailing slash or another case is another namespace.
        {"http://schemas.openxmlformats.org/wordprocessingml/2006/main/", Namespace::Other, false},
        {"HTTP://schemas.openxmlformats.org/wordprocessingml/2006/main", Namespace::Other, false},
        {"http://schemas.microsoft.com/office/word/2010/wordml", Namespace::Other, false},
        {"http://purl.oclc.org/ooxml/officeDocument/math", Namespace::Other, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(word2::NamespaceOfUri(c.uri), c.ns) << c.uri;
        EXPECT_EQ(word2::IsStrictUri(c.uri), c.strict) << c.uri;
    }
}

// A model of the scope: every declaration in a list, searched from the end.
struct ModelScope {
    struct Entry {
        std::string prefix;
        Namespace ns;
        int depth;
    };
    std::vector<Entry> entries;
    Namespace Of(const std::string &prefix, Namespace literal) const {
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->prefix == prefix) return e->ns;
        return literal;
    }
};

// Starts and ends that declare, redeclare and undeclare a few prefixes at
// random, against the model: the table of prefixes grows, shifts entries back
// as declarations leave scope, and must always answer as the list does.
TEST(NameResolver, ScopeAgreesWithAListOfDeclarations) {
    const char *prefixes[] = {"", "w", "r", "a", "wp", "pic", "mc", "ns0", "ns1", "x", "y", "z", "w14", "v", "o"};
    const struct {
        const char *uri;
        Namespace ns;
    } uris[] = {{W, Namespace::WordprocessingML},
                {WStrict, Namespace::WordprocessingML},
                {"http://purl.oclc.org/ooxml/drawingml/picture", Namespace::Picture},
                {"urn:other", Namespace::Other},
                {"", Namespace::None}};
    NameResolver names;
    ModelScope model;
    uint32_t random = 12345;
    auto next = [&](uint32_t n) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % n;
    };
    int depth = 0;
    for (int step = 0; step < 20000; ++step) {
        if (depth > 0 && (next(3) == 0 || depth > 60)) {
            names.End("e");
            while (!model.entries.empty() && model.entries.back().depth == depth) model.entries.pop_back();
            --depth;
        } else {
            ++depth;
            std::vector<std::string> declared;
            std::vector<std::string> held;
            for (uint32_t i = next(4); i > 0; --i) {
                const char *prefix = prefixes[next(15)];
                const auto &uri = uris[next(5)];
                declared.push_back(*prefix ? std::string("xmlns:") + prefix : std::string("xmlns"));
                held.push_back(uri.uri);
                Namespace ns = uri.ns;
                if (ns == Namespace::None) {
                    size_t length = std::strlen(prefix);
                    ns = NameResolver().NamespaceOfPrefix(prefix, length);  // the literal namespace
                }
                model.entries.push_back({prefix, ns, depth});
            }
            std::vector<const char *> attrs;
            for (size_t i = 0; i < declared.size(); ++i) {
                attrs.push_back(declared[i].c_str());
                attrs.push_back(held[i].c_str());
            }
            attrs.push_back(nullptr);
            ASSERT_TRUE(names.Start("e", attrs.data()));
        }
        for (const char *prefix : prefixes) {
            Namespace literal = NameResolver().NamespaceOfPrefix(prefix, std::strlen(prefix));
            ASSERT_EQ(names.NamespaceOfPrefix(prefix, std::strlen(prefix)), model.Of(prefix, literal))
                << "step " << step << " prefix '" << prefix << "'";
        }
        ASSERT_EQ(names.Depth(), depth);
    }
}

// The declarations in scope are bounded: one more than the bound stops the
// part, and the element still counts as open so that its end balances.
TEST(NameResolver, TooManyDeclarationsStop) {
    std::vector<std::string> declared;
    for (size_t i = 0; i <= word2::MaxNamespaceDeclarations; ++i) declared.push_back("xmlns:p" + std::to_string(i));
    std::vector<const char *> attrs;
    for (const std::string &d : declared) {
        attrs.push_back(d.c_str());
        attrs.push_back(W);
    }
    attrs.push_back(nullptr);
    bool stop = false;
    word2::AllocationScope scope(nullptr, nullptr, &stop);
    NameResolver names;
    EXPECT_FALSE(names.Start("p1:document", attrs.data()));
    EXPECT_TRUE(stop);
    EXPECT_STREQ(names.Name(), "p1:document");  // as written
    EXPECT_EQ(names.Depth(), 1);
    names.End("p1:document");
    EXPECT_EQ(names.Depth(), 0);
    EXPECT_EQ(names.NamespaceOfPrefix("p1", 2), Namespace::None);
    // Exactly the bound is taken.
    attrs[2 * word2::MaxNamespaceDeclarations] = nullptr;
    EXPECT_TRUE(names.Start("p1:document", attrs.data()));
    EXPECT_STREQ(names.Name(), "w:document");
}

// Memory the reader's budget refuses stops the part: for a declaration, and
// for the names rewritten. What the resolver holds is given back to the
// budget it came from.
TEST(NameResolver, RefusedMemoryStopsThePart) {
    const char *root[] = {"xmlns:ns0", W, "xmlns:ns1", WStrict, nullptr};
    const std::string longName = "ns1:" + std::string(1000, 'x');
    const char *attrs[] = {"ns1:val", "1", nullptr};
    // What the root takes, when nothing is refused.
    size_t rootUse = 0;
    {
        word2::MemoryBudget reader{SIZE_MAX, 0};
        word2::AllocationScope scope(nullptr, &reader, nullptr);
        NameResolver names;
        ASSERT_TRUE(names.Start("ns0:document", root));
        rootUse = reader.used;
        ASSERT_TRUE(names.Start(longName.c_str(), attrs));
        ASSERT_GT(reader.used, rootUse + 1000);
    }
    for (size_t limit : {size_t{0}, rootUse - 1, rootUse + 100}) {
        word2::MemoryBudget reader{limit, 0};
        bool stop = false;
        word2::AllocationScope scope(nullptr, &reader, &stop);
        NameResolver names;
        bool started = names.Start("ns0:document", root);
        EXPECT_EQ(started, limit >= rootUse) << limit;
        if (started) {
            EXPECT_STREQ(names.Name(), "w:document");
            EXPECT_FALSE(stop);
            EXPECT_FALSE(names.Start(longName.c_str(), attrs));
            EXPECT_EQ(names.Name(), longName.c_str());  // as written
            EXPECT_EQ(names.Attributes(), attrs);
        }
        EXPECT_TRUE(stop) << limit;
        names.Release();
        EXPECT_EQ(reader.used, 0u) << limit;
    }
}

// Siblings that each declare a prefix of their own: the scope's memory stays
// what one of them takes, however many there are.
TEST(NameResolver, MemoryStaysBoundedAcrossSiblings) {
    word2::MemoryBudget reader{SIZE_MAX, 0};
    word2::AllocationScope scope(nullptr, &reader, nullptr);
    NameResolver names;
    const char *root[] = {"xmlns:w", W, nullptr};
    ASSERT_TRUE(names.Start("w:body", root));
    size_t afterFirst = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string declared = "xmlns:n" + std::to_string(i);
        const std::string name = "n" + std::to_string(i) + ":p";
        const char *attrs[] = {declared.c_str(), WStrict, "val", "1", nullptr};
        ASSERT_TRUE(names.Start(name.c_str(), attrs));
        ASSERT_STREQ(names.Name(), "w:p");
        ASSERT_STREQ(names.End(name.c_str()), "w:p");
        if (i == 0) afterFirst = reader.used;
    }
    EXPECT_EQ(reader.used, afterFirst);
    names.End("w:body");
}

// As deep as the reader lets a part nest, each element declaring: the scope
// holds them all, and empties as the elements end.
TEST(NameResolver, DeepNestingWithDeclarations) {
    NameResolver names;
    const char *attrs[] = {"xmlns:w", WStrict, "xmlns", W, nullptr};
    for (int32_t i = 0; i < word2::MaxNestingDepth; ++i) ASSERT_TRUE(names.Start("w:sdt", attrs));
    EXPECT_STREQ(names.Name(), "w:sdt");
    EXPECT_EQ(names.Depth(), word2::MaxNestingDepth);
    for (int32_t i = 0; i < word2::MaxNestingDepth; ++i) ASSERT_STREQ(names.End("w:sdt"), "w:sdt");
    EXPECT_EQ(names.NamespaceOfPrefix("", 0), Namespace::None);
    EXPECT_EQ(names.Depth(), 0);
}

}  // namespace
