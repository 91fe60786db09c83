#include "relationships.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "../package/element_stack.h"
#include "../package/package.h"
#include "../package/relationship_types.h"
#include "../records/attributes.h"
#include "../records/records.h"
#include "../records/relationships.h"
#include "../rows/definitions_pass.h"
#include "lookup_index.h"

namespace word2 {

namespace {

// Walks a Relationship element's attributes; every "Type", "Id" and "Target"
// is taken. Null when refused.
Relationship *MakeRelationship(Attributes attrs, bool dropLeadingSlash) {
    Relationship *r = NewRecord<Relationship>();
    if (!r) return nullptr;
    for (; attrs[0]; attrs += 2) {
        const char *value = attrs[1];
        if (NameIs(attrs[0], "Type")) {
            ReplaceString(r->type, value);
        } else if (NameIs(attrs[0], "Id")) {
            ReplaceString(r->id, value);
        } else if (NameIs(attrs[0], "Target")) {
            ReplaceString(r->target, dropLeadingSlash && value[0] == '/' ? value + 1 : value);
        }
    }
    return r;
}

template <class List>
void AppendRelationship(List *list, Relationship *r) {
    if (list->firstRelationship == nullptr)
        list->firstRelationship = r;
    else
        list->lastRelationship->next = r;
    list->lastRelationship = r;
}

char *FolderOf(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? CopyBytes(path, static_cast<size_t>(slash - path + 1)) : nullptr;
}

// The relationships part that the packaging conventions name for the main part:
// its folder, "_rels/", its file name and ".rels".
std::string RelationshipsPartOf(const DocumentPart *part) {
    const char *slash = std::strrchr(part->path, '/');
    const char *file = slash ? slash + 1 : part->path;
    return std::string(part->folder ? part->folder : "") + "_rels/" + file + ".rels";
}

// The lookups take a type of either conformance class for its twin.
Relationship *FirstOfType(DocumentPart *part, const char *type) {
    if (part == nullptr || part->relationships == nullptr || type == nullptr) return nullptr;
    for (Relationship *r = part->relationships->firstRelationship; r; r = r->next)
        if (SameRelationshipType(r->type, type)) return r;
    return nullptr;
}

// Whether the relationship is of the type the reading recognises: the
// transitional type as written in the exact reading, either class's in the
// complete one.
bool ReadAs(const Relationship *r, const char *type, const PassContext *context) {
    return CompleteReading(context) ? SameRelationshipType(r->type, type) : TypeIs(r, type);
}

// The first relationship of each Id, as the walk of FindRelationshipById finds it.
struct RelationshipIndex : PartIndex {
    StringIndex byId;
};

void MakeIndex(DocumentRelationships *rels) {
    size_t ids = 0;
    for (const Relationship *r = rels->firstRelationship; r; r = r->next) ids += r->id != nullptr;
    auto *index = new (std::nothrow) RelationshipIndex();
    if (!index || !index->byId.Reserve(ids)) {
        delete index;
        return;
    }
    for (Relationship *r = rels->firstRelationship; r; r = r->next)
        if (r->id) index->byId.Insert(r->id, r);
    KeepIndex(rels, index);
}

}  // namespace

PackageHandle *NewPackageHandle() {
    PackageHandle *handle = NewRecord<PackageHandle>();
    PackageRelationships *list = handle ? NewRecord<PackageRelationships>() : nullptr;
    char *path = list ? CopyString("_rels/.rels") : nullptr;
    if (!path) {
        std::free(list);
        std::free(handle);
        throw std::bad_alloc();
    }
    list->path = path;
    handle->packageRelationships = list;
    return handle;
}

namespace {

void PackageRelsStartElement(void *data, const char *name, const char **attrs) {
    if (!NameIs(name, "Relationship")) return;
    auto *context = static_cast<PassContext *>(data);
    auto *list = static_cast<PackageRelationships *>(context->userData);
    Relationship *r = MakeRelationship(attrs, true);
    if (!r) return;
    if (ReadAs(r, ZD_WORD2_REL_OFFICE_DOCUMENT, context) && r->target) {
        // A part whose strings were refused is not kept (the part is stopping).
        DocumentPart *part = NewRecord<DocumentPart>();
        if (part) part->path = CopyString(r->target);
        if (part && part->path) part->folder = FolderOf(part->path);
        if (part && part->path && (part->folder || !std::strchr(part->path, '/'))) {
            r->payload = part;
            list->payloadCount += 1;
        } else if (part) {
            std::free(part->path);
            std::free(part);
        }
    }
    AppendRelationship(list, r);
}

}  // namespace

char *ResolveTarget(const DocumentPart *part, const char *target) {
    if (target[0] == '/') return CopyString(target + 1);
    return JoinPath(part->folder ? part->folder : "", "", target);
}

DocumentPart *NewPartAt(const DocumentPart *from, const char *target) {
    DocumentPart *part = NewRecord<DocumentPart>();
    if (!part) return nullptr;
    part->path = ResolveTarget(from, target);
    if (part->path && std::strchr(part->path, '/') && !(part->folder = FolderOf(part->path))) {
        std::free(part->path);
        part->path = nullptr;
    }
    if (!part->path) {
        std::free(part);
        return nullptr;
    }
    return part;
}

namespace {

// The definitions part a relationship of the main part names, with its path
// resolved. A part record whose path was refused is not kept (the part is
// stopping).
template <class PartRecord>
void AttachPart(DocumentPart *part, Relationship *r) {
    PartRecord *record = NewRecord<PartRecord>();
    if (record && (record->path = ResolveTarget(part, r->target)) != nullptr) {
        r->payload = record;
        part->relationships->payloadCount += 1;
    } else {
        std::free(record);
    }
}

void DocumentRelsStartElement(void *data, const char *name, const char **attrs) {
    if (!NameIs(name, "Relationship")) return;
    auto *context = static_cast<PassContext *>(data);
    auto *part = static_cast<DocumentPart *>(context->userData);
    DocumentRelationships *list = part->relationships;
    // Each relationship also pays for its entry in the index of ids.
    if (!ReserveRecordBytes(StringIndex::BytesPerKey)) return;
    Relationship *r = MakeRelationship(attrs, false);
    if (!r) return;
    if (ReadAs(r, ZD_WORD2_REL_STYLES, context) && r->target) AttachPart<StylesPart>(part, r);
    if (ReadAs(r, ZD_WORD2_REL_NUMBERING, context) && r->target) AttachPart<NumberingPart>(part, r);
    AppendRelationship(list, r);
}

}  // namespace

int32_t ReadPackageRelationships(Package *package, PackageHandle *handle, Reading reading) {
    PackageRelationships *list = handle->packageRelationships;
    DefinitionsPass pass(list, reading);
    return StreamPart(package, list->path, &pass.context, PackageRelsStartElement, nullptr, nullptr);
}

int32_t ReadDocumentRelationships(Package *package, DocumentPart *part, Reading reading, bool mainPart) {
    // Word processors that name the main part otherwise (word/document2.xml) name
    // its relationships after it; "document.xml.rels" in its folder is the fallback.
    // A main part named with no file name ("" or "word/") has no such name: its
    // conventional one would be the package's own "_rels/.rels".
    const char *slash = std::strrchr(part->path, '/');
    bool hasFileName = (slash ? slash[1] : part->path[0]) != '\0';
    std::string path = hasFileName ? RelationshipsPartOf(part) : std::string();
    if (mainPart && (!hasFileName || !PartExists(package, path.c_str())))
        path = std::string(part->folder ? part->folder : "") + "_rels/document.xml.rels";
    // Made outside the part's reading: a refusal here goes to the driver.
    part->relationships = NewRecord<DocumentRelationships>();
    if (!part->relationships || !(part->relationships->path = CopyString(path.c_str()))) throw std::bad_alloc();
    // The complete reading reads a main part without a relationships part as
    // one with no relationships.
    if ((reading == Reading::Complete || !mainPart) && (path.empty() || !PartExists(package, path.c_str())))
        return ResultOk;
    DefinitionsPass pass(part, reading);
    int32_t result =
        StreamPart(package, part->relationships->path, &pass.context, DocumentRelsStartElement, nullptr, nullptr);
    MakeIndex(part->relationships);
    return result;
}

DocumentPart *GetDocumentPart(PackageHandle *handle, Relationship **found) {
    if (handle == nullptr || handle->packageRelationships == nullptr) return nullptr;
    // A strict relationship without a main part is one the exact reading did
    // not read: passed over, so that reading finds what version 1.3 found.
    for (Relationship *r = handle->packageRelationships->firstRelationship; r; r = r->next) {
        if (TypeIs(r, ZD_WORD2_REL_OFFICE_DOCUMENT) ||
            (r->payload && SameRelationshipType(r->type, ZD_WORD2_REL_OFFICE_DOCUMENT))) {
            if (found) *found = r;
            return static_cast<DocumentPart *>(r->payload);
        }
    }
    return nullptr;
}

void *FindRelationshipByType(DocumentPart *part, const char *type, Relationship **found) {
    Relationship *r = FirstOfType(part, type);
    if (r == nullptr) return nullptr;
    if (found) *found = r;
    return r->payload;
}

Relationship *FindRelationshipById(DocumentPart *part, const char *id) {
    if (part == nullptr || part->relationships == nullptr || id == nullptr) return nullptr;
    if (const auto *index = static_cast<const RelationshipIndex *>(IndexOf(part->relationships)))
        return static_cast<Relationship *>(index->byId.Find(id));
    for (Relationship *r = part->relationships->firstRelationship; r; r = r->next)
        if (r->id && std::strcmp(r->id, id) == 0) return r;
    return nullptr;
}

StylesPart *GetStylesPart(DocumentPart *part, Relationship **found) {
    return static_cast<StylesPart *>(FindRelationshipByType(part, ZD_WORD2_REL_STYLES, found));
}

NumberingPart *GetNumberingPart(DocumentPart *part, Relationship **found) {
    return static_cast<NumberingPart *>(FindRelationshipByType(part, ZD_WORD2_REL_NUMBERING, found));
}

}  // namespace word2
