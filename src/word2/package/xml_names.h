// Element and attribute names by namespace. The XML reader runs without
// namespace processing (it would refuse a document with an undeclared prefix,
// which a word processor may still open), so the resolver keeps the
// declarations in scope itself: a stack of the "xmlns" and "xmlns:p"
// attributes of the open elements, fed by the start and end of every element.
//
// It turns a name as written into the canonical spelling the row tables use:
// the namespace's usual prefix and the local name ("w:p", "r:embed",
// "pic:pic", "mc:Choice"; unprefixed for the package relationships namespace,
// "Relationship"). The transitional and the strict conformance classes have
// different URIs for the same namespace; both give the same spelling.
//
//   - A prefix bound to a namespace the library reads gives that namespace's
//     spelling: "ns0:p" with ns0 bound to WordprocessingML reads as "w:p", and
//     so does "p" under a WordprocessingML default namespace.
//   - An undeclared prefix (and an unprefixed name with no default namespace)
//     is read literally, as the exact reading reads every name.
//   - A name in a namespace the library does not read keeps its spelling,
//     unless that spelling is one of the canonical ones ("w:p" with w bound to
//     another namespace, "Relationship" under another default namespace): such
//     a name becomes "{uri}local", which no table holds.
//   - An unprefixed attribute has no namespace and keeps its name, except on a
//     WordprocessingML element, where it counts as that namespace's ("val" on
//     "w:pStyle" reads as "w:val"). "xmlns" attributes keep their names.
//
// Names already canonical (nearly all of them, in documents word processors
// write) come back as the very pointers given, without a copy. An element
// that declares nothing costs a look at its names (for "xmlns", a colon and
// the first byte); a table lookup only for a name whose prefix begins as the
// prefix of a declaration in scope that changes names does (a document that
// binds mc to "ve" looks up its "ve:" names and no other), and for an
// element with an unprefixed attribute. Rewritten names live
// until the next Start or End. The resolver's memory is charged to the XML
// reader's budget of the part being read, and the declarations in scope are
// bounded besides.
#ifndef ZD_WORD2_XML_NAMES_H
#define ZD_WORD2_XML_NAMES_H

#include <cstddef>
#include <cstdint>

namespace word2 {

enum class Namespace : uint8_t {
    None,                   // no namespace: an unprefixed attribute, an undeclared prefix
    Other,                  // a namespace the library does not read
    WordprocessingML,       // w
    Relationships,          // r: the relationship attributes of the document parts
    DrawingML,              // a
    WordprocessingDrawing,  // wp
    Picture,                // pic
    MarkupCompatibility,    // mc
    Xml,                    // xml, bound by the XML recommendation itself
    PackageRelationships,   // the elements of relationship parts, unprefixed
};

// The namespace a URI names, in either conformance class; Other for any other
// text (compared byte for byte), None for the empty one (an undeclaration).
Namespace NamespaceOfUri(const char *uri);
// Whether the URI is the namespace's strict-class one (false for a namespace
// that has only one URI).
bool IsStrictUri(const char *uri);
// The prefix of the canonical spelling: "w", "r", ...; "" for the package
// relationships namespace, and for None and Other.
const char *CanonicalPrefix(Namespace ns);

// Declarations in scope beyond this stop the part: documents declare a few
// dozen on their root element.
constexpr size_t MaxNamespaceDeclarations = 1u << 16;

class NameResolver {
public:
    NameResolver();
    ~NameResolver();
    NameResolver(const NameResolver &) = delete;
    NameResolver &operator=(const NameResolver &) = delete;

    // Called with every element start the XML reader reports, before the
    // element is looked up: its declarations come into scope, then its name
    // and attributes are resolved. False when memory is refused or the
    // declarations exceed MaxNamespaceDeclarations; the part being read is
    // then asked to stop, and Name and Attributes give the names as written
    // (the element still counts as open, so End stays balanced).
    bool Start(const char *name, const char **attrs);
    // The canonical name of the element last started.
    const char *Name() const { return name_; }
    // Its attributes: name, value pairs ending at a null name, in document
    // order, the values the very pointers given. The array given to Start
    // itself when no name changed.
    const char **Attributes() const { return attrs_; }

    // Called with every element end: the canonical name of the ending element,
    // after which its declarations leave scope. Null only when memory for a
    // rewritten name is refused (the part is then asked to stop).
    const char *End(const char *name);

    // The namespace a prefix (of that length; empty for the default
    // namespace) names at this point: the innermost declaration, or for an
    // undeclared prefix the namespace whose canonical prefix it is, as the
    // literal reading takes it ("w" is WordprocessingML, "xml" always Xml).
    Namespace NamespaceOfPrefix(const char *prefix, size_t length) const;

    // Elements open (started and not yet ended).
    int32_t Depth() const { return depth_; }

    // Gives its memory back and empties the scope, for the next part. Called
    // where the part's frames are released, so the memory is refunded to the
    // budget it was charged to (the destructor calls it too).
    void Release();

private:
    struct Binding;
    struct Resolved;

    bool Declare(const char *prefix, size_t prefixLength, const char *uri);
    void Undeclare(const Binding &binding);
    int32_t Lookup(const char *prefix, size_t length, uint32_t hash) const;
    bool PrefixIs(const Binding &binding, const char *prefix, size_t length, uint32_t hash) const;
    bool Rehash(size_t slotCount);
    // needNamespace: the namespace is wanted even when the name stays as written.
    Resolved Resolve(const char *name, bool attribute, Namespace element, bool needNamespace) const;
    Resolved ResolveElement(const char *name, bool needNamespace) const;
    bool MayChange(const char *name) const;
    Resolved ResolveAttribute(const char *name, Namespace element) const;
    size_t Spelled(const Resolved &resolved) const;
    void Spell(const Resolved &resolved, char *out) const;
    bool Rewrite(const char *name, const char **attrs, size_t attrCount, bool unprefixed);
    const char *ResolveEnd(const char *name);

    Binding *bindings_ = nullptr;   // declarations in scope, outermost first
    size_t bindingCount_ = 0;
    size_t rewriting_ = 0;          // bindings in scope under which names are not canonical as written
    // The same by the first byte of their prefix, the default namespace's last:
    // a name whose first byte counts none is canonical as written.
    static constexpr size_t DefaultSlot = 256;
    uint32_t rewritingByFirst_[DefaultSlot + 1] = {};
    size_t bindingCapacity_ = 0;
    int32_t *slots_ = nullptr;      // open addressing by prefix: binding index, -1 free
    size_t slotMask_ = 0;
    char *scopeText_ = nullptr;     // the bindings' prefixes (and some URIs), a stack
    size_t scopeTextUsed_ = 0;
    size_t scopeTextCapacity_ = 0;
    char *names_ = nullptr;         // rewritten names of the current start or end
    size_t namesCapacity_ = 0;
    const char **rewritten_ = nullptr;  // rewritten attribute array
    size_t rewrittenCapacity_ = 0;
    const char *name_ = nullptr;
    const char **attrs_ = nullptr;
    int32_t depth_ = 0;
};

}  // namespace word2

#endif
