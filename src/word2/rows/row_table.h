// The row engine every element-by-element pass reads its part with.
//
// A row is keyed by a context and an element name. The context is the record
// the enclosing element fills (the body, a paragraph, a run, a table, a cell,
// a drawing, a style, a numbering level, ...); the name is the canonical
// spelling of the element's name ("w:p"). Per reading, a row gives its
// element one of three classes:
//   matched      its actions run, and its children are looked up in the
//                context the row opens (a row may open another context in
//                the complete reading);
//   transparent  it fills no record: its children are looked up as if they
//                stood in its parent;
//   skipped      nothing inside it is read;
//   unnamed      the row is not there in that reading: the element is looked
//                up as if no row named it (a row the complete reading adds
//                is unnamed in the exact one, so the exact reading keeps
//                whatever its less specific rows say).
// An element that no row names is skipped. A row may stand for any name of
// its context (the context's default) or for its name in every context; the
// most specific row decides: (context, name), then (any context, name), then
// (context, any name), then (any, any).
//
// A table resolves all of that when it is built, into one cell per reading,
// context and known name, so a start costs one hash lookup of the name and
// one index into the cells. The frame keeps the row it matched and the
// context of its children. The exact reading looks names up as written; a
// reading that resolves names by namespace hands the canonical spelling of
// the same element to the same tables.
//
// The definition parts are read by the name of the enclosing element alone:
// a table built with named contexts gives every element the context its own
// name names (or the table's other context), wherever it stands, and its rows
// give only actions.
#ifndef ZD_WORD2_ROW_TABLE_H
#define ZD_WORD2_ROW_TABLE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "../package/element_stack.h"
#include "../package/pass_context.h"

namespace word2 {

using Context = uint16_t;
constexpr Context NoContext = 0;        // a skipped element's children: nothing matches
constexpr Context PartContext = 1;      // where the root element is looked up
constexpr Context AnyContext = 0xFFFF;  // in a row: every context of its table

enum class Class : uint8_t { AsExact, Matched, Transparent, Skipped, Unnamed };
enum class Reading : uint8_t { Exact, Complete };
constexpr size_t ReadingCount = 2;

// One row. Actions is the pass's own record of what to do (start, end,
// character data, a condition); the engine only stores it.
template <class Actions>
struct Row {
    Context context;   // the context the element stands in, or AnyContext
    const char *name;  // canonical spelling; null: any name of the context
    Context opens;     // its children's context when matched (unused with named contexts)
    Actions actions;
    Class exact = Class::Matched;
    Class complete = Class::AsExact;
    const void *scope = nullptr;  // when set, what the element's descendants see as their scope
    Context completeOpens = NoContext;  // when set, its children's context in the complete reading
};

// In a table read by element names: the context an element of that name opens.
struct NamedContext {
    const char *name;
    Context context;
};

// What the engine reads of a row, whatever its actions.
struct RowKey {
    Context context;
    const char *name;
    Context opens;
    Class exact;
    Class complete;
    Context completeOpens;
};

// The resolved cells and the name index of one table.
class RowIndex {
public:
    // The context of a transparent element's children: its parent's.
    static constexpr Context ParentContext = 0xFFFE;
    struct Cell {
        int32_t row;    // index of the row, -1 for none
        Context opens;  // the children's context, NoContext or ParentContext
    };

    // Aborts on a key given twice or a context out of range: the tables are
    // the program's own, so that is a fault of the build, never of a document.
    RowIndex(const std::vector<RowKey> &rows, Context contextCount, const NamedContext *named = nullptr,
             size_t namedCount = 0, Context otherContext = NoContext);

    // 0 for a name that no row and no named context knows.
    uint16_t NameId(const char *name) const;
    const Cell &Find(Reading reading, Context context, uint16_t nameId) const {
        return cells_[(static_cast<size_t>(reading) * contextCount_ + context) * nameCount_ + nameId];
    }
    size_t NameCount() const { return nameCount_ - 1; }

private:
    uint16_t Intern(const char *name);
    std::vector<const char *> names_;  // by id; id 0 is the unknown name
    std::vector<uint16_t> slots_;      // open addressing: name id, 0 for a free slot
    std::vector<Cell> cells_;
    size_t contextCount_ = 0;
    size_t nameCount_ = 0;
};

template <class Actions>
class RowTable {
public:
    using RowType = Row<Actions>;

    RowTable(std::vector<RowType> rows, Context contextCount)
        : rows_(std::move(rows)), index_(Keys(rows_), contextCount) {}
    RowTable(std::vector<RowType> rows, Context contextCount, const NamedContext *named, size_t namedCount,
             Context otherContext)
        : rows_(std::move(rows)), index_(Keys(rows_), contextCount, named, namedCount, otherContext) {}

    // Pushes the element's frame and returns the row it matched, or null (also
    // when the frame's memory is refused and the part stops).
    const RowType *Start(PassContext *context, const char *name, Reading reading = Reading::Exact) const {
        const ElementFrame *parent = context->topFrame;
        const Context where = parent ? parent->context : context->rootContext ? context->rootContext : PartContext;
        ElementFrame *frame = PushFrame(context, name);
        if (!frame || where == NoContext) return nullptr;
        const RowIndex::Cell &cell = index_.Find(reading, where, index_.NameId(name));
        frame->context = cell.opens == RowIndex::ParentContext ? where : cell.opens;
        if (cell.row < 0) return nullptr;
        const RowType *row = &rows_[static_cast<size_t>(cell.row)];
        frame->row = row;
        if (row->scope) frame->scope = row->scope;
        return row;
    }

    // The row an element of that name matches in that context, for a pass
    // that keeps no frames (its rows open no contexts); null for none.
    const RowType *Find(Context where, const char *name, Reading reading = Reading::Exact) const {
        const RowIndex::Cell &cell = index_.Find(reading, where, index_.NameId(name));
        return cell.row < 0 ? nullptr : &rows_[static_cast<size_t>(cell.row)];
    }

    // The row a frame matched; null for none (or no frame).
    static const RowType *RowOf(const ElementFrame *frame) {
        return frame ? static_cast<const RowType *>(frame->row) : nullptr;
    }

    const RowIndex &Index() const { return index_; }

private:
    static std::vector<RowKey> Keys(const std::vector<RowType> &rows) {
        std::vector<RowKey> keys;
        keys.reserve(rows.size());
        for (const RowType &row : rows) keys.push_back({row.context, row.name, row.opens, row.exact, row.complete, row.completeOpens});
        return keys;
    }
    std::vector<RowType> rows_;
    RowIndex index_;
};

// Rows given in several arrays (one per concern), as one list.
template <class RowType>
void AppendRows(std::vector<RowType> &rows, const RowType *first, size_t count) {
    rows.insert(rows.end(), first, first + count);
}

}  // namespace word2

#endif
