// What the rows of the definitions parts (numbering, styles) share: the place
// an element starts at, the name tests their conditions make, and the generic
// actions of rows that only fill a record of the part. The definitions parts
// count no allocations; a refused record leaves the part's records whole.
#ifndef ZD_WORD2_DEFINITION_ROWS_H
#define ZD_WORD2_DEFINITION_ROWS_H

#include <cstring>
#include <type_traits>

#include "../package/element_stack.h"
#include "../package/package.h"
#include "../records/attributes.h"
#include "../records/slots.h"
#include "../rows/definitions_pass.h"
#include "../rows/row_table.h"

namespace word2 {
namespace definitions {

inline constexpr char Val[] = "w:val";

// The element being started and the frame of the element that encloses it.
struct Place {
    const ElementFrame *parent;
    const char *name;
    Attributes attrs;
    bool complete;  // the complete reading: numbers may have units
};

inline bool Is(const char *name, const char *expected) { return name && std::strcmp(name, expected) == 0; }

inline const char *NameOf(const ElementFrame *frame) { return frame ? frame->name : nullptr; }

// What a row of a definitions part does: its action, when its condition on
// the names further up (null: always) holds.
template <class Part>
struct DefinitionActions {
    bool (*condition)(const Place &);
    void (*action)(Part *, const Place &);
};
template <class Part>
using DefinitionTable = RowTable<DefinitionActions<Part>>;

// The start and end handlers of a definitions pass over its table.
template <class Part, const DefinitionTable<Part> &(*Table)()>
void StartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    const auto *row = Table().Start(context, name, CompleteReading(context) ? Reading::Complete : Reading::Exact);
    auto *part = static_cast<Part *>(context->userData);
    if (!row || !row->actions.action || !part) return;
    const Place at{context->topFrame->parent, name, attrs, CompleteReading(context)};
    if (!row->actions.condition || row->actions.condition(at)) row->actions.action(part, at);
}

inline void EndElement(void *data, const char *) { PopFrame(static_cast<PassContext *>(data)); }

// Streams the part within its budget, then indexes what it read (also what a
// stopped part kept). The row table is made before the XML reader calls any
// handler, which must not throw; a failure to make it reaches the driver.
template <class Part, const DefinitionTable<Part> &(*Table)()>
int32_t ReadPart(Package *package, Part *part, void (*makeIndex)(Part *), Reading reading) {
    if (!part || !part->path) return ResultPartMissing;
    Table();
    DefinitionsPass pass(part, reading);
    int32_t result = StreamPart(package, part->path, &pass.context, StartElement<Part, Table>, EndElement, nullptr);
    makeIndex(part);
    return result;
}

// The part itself, as the first finder of a path of slots.
template <class Part>
Part *Itself(Part *part) {
    return part;
}

// A new record in the slot, replacing the one there.
template <auto Find, auto Slot>
void Fill(SourceOf<Find> *part, const Place &) {
    FillSlot<Find, Slot>(part);
}

// A new record in the slot, then read from the attributes (by a Reader that
// takes a third argument, with units in the complete reading).
template <auto Find, auto Slot, auto Reader>
void FillAndRead(SourceOf<Find> *part, const Place &at) {
    auto *record = FillSlot<Find, Slot>(part);
    if (!record) return;
    if constexpr (std::is_invocable_v<decltype(Reader), decltype(record), Attributes, bool>)
        Reader(record, at.attrs, at.complete);
    else
        Reader(record, at.attrs);
}

// Reads the attributes into the record that is there.
template <auto Find, auto Reader>
void Read(SourceOf<Find> *part, const Place &at) {
    if (auto *record = Find(part)) Reader(record, at.attrs);
}

// A flag of the record set by the element's presence, whatever its "w:val" says.
template <auto Find, auto Flag>
void Mark(SourceOf<Find> *part, const Place &) {
    if (auto *record = Find(part)) record->*Flag = 1;
}

// The first or every attribute of the name copied into a string slot.
template <auto Find, auto Slot, const char *Name>
void CopyFirst(SourceOf<Find> *part, const Place &at) {
    if (auto *record = Find(part)) FirstCopy(at.attrs, Name, record->*Slot);
}
template <auto Find, auto Slot, const char *Name>
void CopyEvery(SourceOf<Find> *part, const Place &at) {
    if (auto *record = Find(part)) EveryCopy(at.attrs, Name, record->*Slot);
}

// The first or every attribute of the name read as a number into the slot.
template <auto Find, auto Slot, const char *Name>
void NumberFirst(SourceOf<Find> *part, const Place &at) {
    if (auto *record = Find(part)) FirstNumber(at.attrs, Name, record->*Slot);
}
template <auto Find, auto Slot, const char *Name>
void NumberEvery(SourceOf<Find> *part, const Place &at) {
    if (auto *record = Find(part)) EveryNumber(at.attrs, Name, record->*Slot);
}

}  // namespace definitions
}  // namespace word2

#endif
