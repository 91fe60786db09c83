#include "xml_names.h"

#include <cstring>

#include "memory_budget.h"

namespace word2 {

namespace {

struct NamespaceUri {
    const char *uri;
    Namespace ns;
    bool strict;
};

// The namespaces the library reads, in both conformance classes. Markup
// compatibility, the package relationships and the XML namespace have one URI
// each, shared by both classes.
constexpr NamespaceUri KnownUris[] = {
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Namespace::WordprocessingML, false},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", Namespace::WordprocessingML, true},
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
    {"http://www.w3.org/XML/1998/namespace", Namespace::Xml, false},
    {"http://schemas.openxmlformats.org/package/2006/relationships", Namespace::PackageRelationships, false},
};

bool Equal(const char *text, size_t length, const char *other) {
    return std::strncmp(text, other, length) == 0 && other[length] == '\0';
}

// The namespace a prefix names when nothing declares it: the one it is the
// canonical prefix of, as the literal reading takes the name.
Namespace LiteralNamespace(const char *prefix, size_t length) {
    switch (length) {
    case 1:
        if (prefix[0] == 'w') return Namespace::WordprocessingML;
        if (prefix[0] == 'r') return Namespace::Relationships;
        if (prefix[0] == 'a') return Namespace::DrawingML;
        break;
    case 2:
        if (Equal(prefix, 2, "wp")) return Namespace::WordprocessingDrawing;
        if (Equal(prefix, 2, "mc")) return Namespace::MarkupCompatibility;
        break;
    case 3:
        if (Equal(prefix, 3, "pic")) return Namespace::Picture;
        if (Equal(prefix, 3, "xml")) return Namespace::Xml;
        break;
    default:
        break;
    }
    return Namespace::None;
}

// A prefix whose literal spelling a table could hold: a canonical prefix, or
// none at all (the package relationships' elements are unprefixed).
bool Reserved(const char *prefix, size_t length) {
    return length == 0 || LiteralNamespace(prefix, length) != Namespace::None;
}

bool HasColon(const char *name) {
    for (; *name; ++name)
        if (*name == ':') return true;
    return false;
}

bool IsDeclaration(const char *name) {
    return name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's' &&
           (name[5] == '\0' || name[5] == ':');
}

// FNV-1a over the prefix bytes.
constexpr uint32_t HashSeed = 2166136261u;
inline uint32_t HashStep(uint32_t hash, char c) { return (hash ^ static_cast<unsigned char>(c)) * 16777619u; }

// Prefixes are a few bytes long: compared in line rather than by a call.
inline bool SameBytes(const char *a, const char *b, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

uint32_t Hash(const char *text, size_t length) {
    uint32_t hash = HashSeed;
    for (size_t i = 0; i < length; ++i) hash = HashStep(hash, text[i]);
    return hash;
}

// Grows a buffer charged to the reader budget to hold `count` elements.
template <class T>
bool Reserve(T *&data, size_t &capacity, size_t count) {
    if (count <= capacity) return true;
    size_t grown = capacity ? capacity : 16;
    while (grown < count) {
        if (grown > SIZE_MAX / 2 / sizeof(T)) return false;
        grown *= 2;
    }
    void *block = ReaderRealloc(data, grown * sizeof(T));
    if (!block) return false;
    data = static_cast<T *>(block);
    capacity = grown;
    return true;
}

template <class T>
void FreeBuffer(T *&data, size_t &capacity) {
    ReaderFree(data);
    data = nullptr;
    capacity = 0;
}

}  // namespace

Namespace NamespaceOfUri(const char *uri) {
    if (uri[0] == '\0') return Namespace::None;
    for (const NamespaceUri &known : KnownUris)
        if (std::strcmp(uri, known.uri) == 0) return known.ns;
    return Namespace::Other;
}

bool IsStrictUri(const char *uri) {
    for (const NamespaceUri &known : KnownUris)
        if (std::strcmp(uri, known.uri) == 0) return known.strict;
    return false;
}

const char *CanonicalPrefix(Namespace ns) {
    switch (ns) {
    case Namespace::WordprocessingML: return "w";
    case Namespace::Relationships: return "r";
    case Namespace::DrawingML: return "a";
    case Namespace::WordprocessingDrawing: return "wp";
    case Namespace::Picture: return "pic";
    case Namespace::MarkupCompatibility: return "mc";
    case Namespace::Xml: return "xml";
    default: return "";
    }
}

struct NameResolver::Binding {
    size_t prefix;        // offset of the prefix in the scope text
    size_t uri;           // offset of the URI, kept only for a "{uri}local" spelling
    size_t prefixLength;
    size_t uriLength;
    uint32_t hash;        // of the prefix
    int32_t shadowed;     // the binding of the same prefix it hides; -1 for none
    int32_t depth;        // of the element that declared it
    Namespace ns;         // for an undeclaration, the prefix's literal namespace
    bool asWritten;       // names with this prefix are canonical as they are written
};

// How a name is spelled canonically.
struct NameResolver::Resolved {
    enum Kind : uint8_t { AsWritten, Prefixed, Expanded } kind;
    Namespace ns;
    const char *local;
    size_t localLength;
    int32_t binding;  // Expanded: the binding that holds the URI
};

NameResolver::NameResolver() = default;

NameResolver::~NameResolver() { Release(); }

void NameResolver::Release() {
    FreeBuffer(bindings_, bindingCapacity_);
    bindingCount_ = 0;
    rewriting_ = 0;
    for (uint32_t &count : rewritingByFirst_) count = 0;
    ReaderFree(slots_);
    slots_ = nullptr;
    slotMask_ = 0;
    FreeBuffer(scopeText_, scopeTextCapacity_);
    scopeTextUsed_ = 0;
    FreeBuffer(names_, namesCapacity_);
    FreeBuffer(rewritten_, rewrittenCapacity_);
    name_ = nullptr;
    attrs_ = nullptr;
    depth_ = 0;
}

int32_t NameResolver::Lookup(const char *prefix, size_t length, uint32_t hash) const {
    if (!slots_) return -1;
    for (size_t i = hash & slotMask_;; i = (i + 1) & slotMask_) {
        int32_t index = slots_[i];
        if (index < 0) return -1;
        if (PrefixIs(bindings_[index], prefix, length, hash)) return index;
    }
}

bool NameResolver::PrefixIs(const Binding &b, const char *prefix, size_t length, uint32_t hash) const {
    return b.hash == hash && b.prefixLength == length && SameBytes(scopeText_ + b.prefix, prefix, length);
}

// Rebuilds the slots from the bindings in scope, outermost first, so each
// prefix's slot ends at its innermost binding.
bool NameResolver::Rehash(size_t slotCount) {
    void *block = ReaderMalloc(slotCount * sizeof(int32_t));
    if (!block) return false;
    ReaderFree(slots_);
    slots_ = static_cast<int32_t *>(block);
    slotMask_ = slotCount - 1;
    for (size_t i = 0; i < slotCount; ++i) slots_[i] = -1;
    for (size_t index = 0; index < bindingCount_; ++index) {
        const Binding &b = bindings_[index];
        size_t i = b.hash & slotMask_;
        while (slots_[i] >= 0 && !PrefixIs(bindings_[slots_[i]], scopeText_ + b.prefix, b.prefixLength, b.hash))
            i = (i + 1) & slotMask_;
        slots_[i] = static_cast<int32_t>(index);
    }
    return true;
}

bool NameResolver::Declare(const char *prefix, size_t length, const char *uri) {
    // The xml prefix is bound for good, and xmlns is no prefix to declare.
    if ((length == 3 && Equal(prefix, 3, "xml")) || (length == 5 && Equal(prefix, 5, "xmlns"))) return true;
    if (bindingCount_ >= MaxNamespaceDeclarations) return false;

    Binding b{};
    b.ns = NamespaceOfUri(uri);
    if (b.ns == Namespace::None) {
        // xmlns="" (or xmlns:p=""): the prefix is undeclared again.
        b.ns = LiteralNamespace(prefix, length);
        b.asWritten = true;
    } else if (b.ns == Namespace::Other) {
        b.asWritten = !Reserved(prefix, length);
    } else {
        b.asWritten = Equal(prefix, length, CanonicalPrefix(b.ns));
    }
    size_t uriLength = (b.ns == Namespace::Other && !b.asWritten) ? std::strlen(uri) : 0;

    // The slots stay at most half full, so every probe run ends at a free one.
    size_t textNeeded = scopeTextUsed_ + length + uriLength;
    size_t slotCount = slots_ ? slotMask_ + 1 : 64;
    while (slotCount < 2 * (bindingCount_ + 1)) slotCount *= 2;
    bool rehash = !slots_ || slotCount != slotMask_ + 1;
    if (!Reserve(scopeText_, scopeTextCapacity_, textNeeded ? textNeeded : 1) ||
        !Reserve(bindings_, bindingCapacity_, bindingCount_ + 1) || (rehash && !Rehash(slotCount)))
        return false;

    b.prefix = scopeTextUsed_;
    std::memcpy(scopeText_ + scopeTextUsed_, prefix, length);
    scopeTextUsed_ += length;
    b.uri = scopeTextUsed_;
    std::memcpy(scopeText_ + scopeTextUsed_, uri, uriLength);
    scopeTextUsed_ += uriLength;
    b.prefixLength = length;
    b.uriLength = uriLength;
    b.hash = Hash(prefix, length);
    b.depth = depth_;

    int32_t index = static_cast<int32_t>(bindingCount_);
    size_t i = b.hash & slotMask_;
    while (slots_[i] >= 0 && !PrefixIs(bindings_[slots_[i]], prefix, length, b.hash)) i = (i + 1) & slotMask_;
    b.shadowed = slots_[i];
    if (!b.asWritten) {
        rewriting_ += 1;
        rewritingByFirst_[length ? static_cast<unsigned char>(prefix[0]) : DefaultSlot] += 1;
    }
    bindings_[bindingCount_++] = b;
    slots_[i] = index;
    return true;
}

// Takes the innermost binding out of scope: its prefix's slot goes back to the
// binding it hid, or is freed (moving later entries of its probe run back).
void NameResolver::Undeclare(const Binding &b) {
    size_t i = b.hash & slotMask_;
    const int32_t index = static_cast<int32_t>(&b - bindings_);
    while (slots_[i] != index) i = (i + 1) & slotMask_;
    if (b.shadowed >= 0) {
        slots_[i] = b.shadowed;
    } else {
        slots_[i] = -1;
        for (size_t j = (i + 1) & slotMask_; slots_[j] >= 0; j = (j + 1) & slotMask_) {
            size_t home = bindings_[slots_[j]].hash & slotMask_;
            bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            slots_[j] = -1;
            i = j;
        }
    }
    scopeTextUsed_ = b.prefix;
    if (!b.asWritten) {
        rewriting_ -= 1;
        rewritingByFirst_[b.prefixLength ? static_cast<unsigned char>(scopeText_[b.prefix]) : DefaultSlot] -= 1;
    }
    bindingCount_ -= 1;
}

// Whether a declaration that changes names could change this element's name:
// one whose prefix begins with the name's first byte, or the default
// namespace's for an unprefixed name.
bool NameResolver::MayChange(const char *name) const {
    const char *p = name;
    while (*p && *p != ':') ++p;
    return rewritingByFirst_[*p ? static_cast<unsigned char>(name[0]) : DefaultSlot] != 0;
}

// The name's prefix, by the scope: a name without one is looked up as the
// default namespace's when it is an element's.
NameResolver::Resolved NameResolver::Resolve(const char *name, bool attribute, Namespace element,
                                             bool needNamespace) const {
    uint32_t hash = HashSeed;
    const char *p = name;
    for (; *p && *p != ':'; ++p) hash = HashStep(hash, *p);
    size_t length = 0;
    const char *local = name;
    if (*p == ':') {
        // A name that begins or ends with its colon has no prefix to resolve.
        if (p == name || p[1] == '\0') return {Resolved::AsWritten, Namespace::None, name, 0, -1};
        // No declaration that changes names starts with its first letter.
        if (!needNamespace && rewritingByFirst_[static_cast<unsigned char>(name[0])] == 0)
            return {Resolved::AsWritten, Namespace::None, name, 0, -1};
        length = static_cast<size_t>(p - name);
        local = p + 1;
    } else if (attribute) {
        // No namespace, but on a WordprocessingML element that namespace's.
        if (element == Namespace::WordprocessingML)
            return {Resolved::Prefixed, Namespace::WordprocessingML, name, static_cast<size_t>(p - name), -1};
        return {Resolved::AsWritten, Namespace::None, name, 0, -1};
    } else {
        if (!needNamespace && rewritingByFirst_[DefaultSlot] == 0)
            return {Resolved::AsWritten, Namespace::None, name, 0, -1};
        hash = HashSeed;  // the default namespace
    }
    int32_t index = Lookup(name, length, hash);
    if (index < 0) return {Resolved::AsWritten, LiteralNamespace(name, length), local, 0, -1};
    const Binding &b = bindings_[index];
    if (b.asWritten) return {Resolved::AsWritten, b.ns, local, 0, -1};
    Resolved::Kind kind = b.ns == Namespace::Other ? Resolved::Expanded : Resolved::Prefixed;
    return {kind, b.ns, local, std::strlen(local), index};
}

NameResolver::Resolved NameResolver::ResolveElement(const char *name, bool needNamespace) const {
    return Resolve(name, false, Namespace::None, needNamespace);
}

NameResolver::Resolved NameResolver::ResolveAttribute(const char *name, Namespace element) const {
    if (IsDeclaration(name)) return {Resolved::AsWritten, Namespace::None, name, 0, -1};
    return Resolve(name, true, element, false);
}

size_t NameResolver::Spelled(const Resolved &r) const {
    if (r.kind == Resolved::Expanded) return 2 + bindings_[r.binding].uriLength + r.localLength + 1;
    size_t prefix = std::strlen(CanonicalPrefix(r.ns));
    return prefix + (prefix ? 1 : 0) + r.localLength + 1;
}

void NameResolver::Spell(const Resolved &r, char *out) const {
    if (r.kind == Resolved::Expanded) {
        const Binding &b = bindings_[r.binding];
        *out++ = '{';
        std::memcpy(out, scopeText_ + b.uri, b.uriLength);
        out += b.uriLength;
        *out++ = '}';
    } else {
        const char *prefix = CanonicalPrefix(r.ns);
        size_t length = std::strlen(prefix);
        std::memcpy(out, prefix, length);
        out += length;
        if (length) *out++ = ':';
    }
    std::memcpy(out, r.local, r.localLength + 1);
}

// Spells the element's and the attributes' names that change into names_,
// and the attribute array into rewritten_, sized first so that nothing moves
// while the pointers are handed out.
bool NameResolver::Rewrite(const char *name, const char **attrs, size_t attrCount, bool unprefixed) {
    const Resolved element = ResolveElement(name, unprefixed);
    bool changed = element.kind != Resolved::AsWritten;
    size_t bytes = changed ? Spelled(element) : 0;
    bool attrsChanged = false;
    for (size_t i = 0; i < attrCount; ++i) {
        Resolved r = ResolveAttribute(attrs[2 * i], element.ns);
        if (r.kind == Resolved::AsWritten) continue;
        attrsChanged = true;
        bytes += Spelled(r);
    }
    if (!changed && !attrsChanged) return true;
    if (!Reserve(names_, namesCapacity_, bytes) ||
        (attrsChanged && !Reserve(rewritten_, rewrittenCapacity_, 2 * attrCount + 1)))
        return false;

    char *out = names_;
    if (changed) {
        Spell(element, out);
        name_ = out;
        out += Spelled(element);
    }
    if (!attrsChanged) return true;
    for (size_t i = 0; i < attrCount; ++i) {
        Resolved r = ResolveAttribute(attrs[2 * i], element.ns);
        rewritten_[2 * i + 1] = attrs[2 * i + 1];
        if (r.kind == Resolved::AsWritten) {
            rewritten_[2 * i] = attrs[2 * i];
            continue;
        }
        Spell(r, out);
        rewritten_[2 * i] = out;
        out += Spelled(r);
    }
    rewritten_[2 * attrCount] = nullptr;
    attrs_ = rewritten_;
    return true;
}

bool NameResolver::Start(const char *name, const char **attrs) {
    depth_ += 1;
    name_ = name;
    attrs_ = attrs;
    size_t count = 0;
    bool unprefixed = false;  // an attribute that may count as WordprocessingML's
    for (const char **a = attrs; a[0]; a += 2, ++count) {
        const char *n = a[0];
        if (!IsDeclaration(n)) {
            if (!unprefixed && !HasColon(n)) unprefixed = true;
            continue;
        }
        // "xmlns:" with nothing after the colon declares nothing.
        if (n[5] == ':' && n[6] == '\0') continue;
        const char *prefix = n[5] ? n + 6 : n + 5;
        if (!Declare(prefix, std::strlen(prefix), a[1])) {
            RequestStop();
            return false;
        }
    }
    // With no declaration in scope that could change one of the names, only
    // an unprefixed attribute can: the usual case ends here.
    if (!unprefixed) {
        bool mayChange = rewriting_ != 0 && MayChange(name);
        for (const char **a = attrs; !mayChange && a[0]; a += 2)
            mayChange = rewritingByFirst_[static_cast<unsigned char>(a[0][0])] != 0;
        if (!mayChange) return true;
    }
    if (Rewrite(name, attrs, count, unprefixed)) return true;
    name_ = name;
    attrs_ = attrs;
    RequestStop();
    return false;
}

const char *NameResolver::ResolveEnd(const char *name) {
    if (rewriting_ == 0 || !MayChange(name)) return name;
    const Resolved element = ResolveElement(name, false);
    if (element.kind == Resolved::AsWritten) return name;
    if (!Reserve(names_, namesCapacity_, Spelled(element))) return nullptr;
    Spell(element, names_);
    return names_;
}

const char *NameResolver::End(const char *name) {
    const char *canonical = ResolveEnd(name);
    while (bindingCount_ && bindings_[bindingCount_ - 1].depth == depth_) Undeclare(bindings_[bindingCount_ - 1]);
    if (depth_ > 0) depth_ -= 1;
    name_ = nullptr;
    attrs_ = nullptr;
    if (!canonical) RequestStop();
    return canonical;
}

Namespace NameResolver::NamespaceOfPrefix(const char *prefix, size_t length) const {
    int32_t index = Lookup(prefix, length, Hash(prefix, length));
    return index < 0 ? LiteralNamespace(prefix, length) : bindings_[index].ns;
}

}  // namespace word2
