/*
 * Resolves a table's rows at construction into one cell per reading, context and name id, so that
 * a later lookup is a hash probe and an array index. The constructor gathers the names, maps each
 * key to its row, then picks the deciding row for each cell. Names must all be in before the other
 * steps, since both arrays are laid out by the final name count. A faulty table aborts the
 * program.
 */
#include "row_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace word2 {

namespace {

// FNV-1a over the name's bytes up to its NUL.
inline uint32_t HashName(const char *name) {
    uint32_t hash = 2166136261u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

[[noreturn]] void BadTable(const char *what, const char *name) {
    std::fprintf(stderr, "row table: %s (%s)\n", what, name ? name : "any name");
    std::abort();
}

}  // namespace

uint16_t RowIndex::NameId(const char *name) const {
    // The slot count is a power of two, so the mask both cuts the hash to range and wraps the
    // probe to the start.
    const size_t mask = slots_.size() - 1;
    for (size_t slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
        uint16_t id = slots_[slot];
        // Names are never removed, so a free slot proves the name absent. Free slots remain
        // because at most half are taken.
        if (id == 0) return 0;
        if (std::strcmp(names_[id], name) == 0) return id;
    }
}

// Stores the pointer, not a copy of the text, so the names in rows and named contexts must outlive
// the index. A repeated name returns its existing id.
uint16_t RowIndex::Intern(const char *name) {
    const size_t mask = slots_.size() - 1;
    size_t slot = HashName(name) & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask)
        if (std::strcmp(names_[slots_[slot]], name) == 0) return slots_[slot];
    slots_[slot] = static_cast<uint16_t>(names_.size());
    names_.push_back(name);
    return slots_[slot];
}

RowIndex::RowIndex(const std::vector<RowKey> &rows, Context contextCount, const NamedContext *named,
                   size_t namedCount, Context otherContext) {
    // At most half the slots taken, so a probe for an unknown name ends soon.
    size_t slots = 16;
    while (slots < 2 * (rows.size() + namedCount + 1)) slots *= 2;
    // Ten rows without named contexts ask for at least 22 slots, and doubling from 16 gives 32.
    slots_.assign(slots, 0);
    names_.push_back(nullptr);
    for (const RowKey &row : rows)
        if (row.name) Intern(row.name);
    std::vector<Context> nameContext;
    for (size_t i = 0; i < namedCount; ++i) Intern(named[i].name);
    contextCount_ = contextCount;
    nameCount_ = names_.size();
    // From here on, a non-empty nameContext marks a table read by element names. Unknown names (id
    // 0) and names only rows mention get otherContext.
    if (named || otherContext != NoContext) {
        nameContext.assign(nameCount_, otherContext);
        for (size_t i = 0; i < namedCount; ++i) nameContext[NameId(named[i].name)] = named[i].context;
    }

    // The row of each key; a key given twice is a fault of the table.
    const size_t keyContexts = contextCount_ + 1;  // the last one stands for AnyContext
    std::vector<int32_t> rowOf(keyContexts * (nameCount_ + 1), -1);
    // One extra column stands for any name and one extra line for AnyContext. With 5 contexts and
    // 4 name ids, context 2 with id 3 is 2 * 5 + 3 = 13, and (any, any) is 5 * 5 + 4 = 29, the
    // last of 30.
    auto key = [&](Context context, uint16_t nameId, bool anyName) {
        size_t c = context == AnyContext ? contextCount_ : context;
        return c * (nameCount_ + 1) + (anyName ? nameCount_ : nameId);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowKey &row = rows[i];
        if (row.context != AnyContext && (row.context == NoContext || row.context >= contextCount_))
            BadTable("context out of range", row.name);
        if (row.opens >= contextCount_ || row.completeOpens >= contextCount_)
            BadTable("opened context out of range", row.name);
        int32_t &slot = rowOf[key(row.context, row.name ? NameId(row.name) : 0, row.name == nullptr)];
        if (slot >= 0) BadTable("key given twice", row.name);
        slot = static_cast<int32_t>(i);
    }

    // The default cell has no row and opens NoContext, so whatever stays unset below is skipped
    // along with its children.
    cells_.assign(ReadingCount * contextCount_ * nameCount_, Cell{-1, NoContext});
    for (size_t reading = 0; reading < ReadingCount; ++reading) {
        for (Context context = PartContext; context < contextCount_; ++context) {
            for (uint16_t nameId = 0; nameId < nameCount_; ++nameId) {
                // The most specific row that is there in this reading.
                auto classOf = [&](int32_t row) {
                    const RowKey &r = rows[static_cast<size_t>(row)];
                    return reading == static_cast<size_t>(Reading::Complete) && r.complete != Class::AsExact
                               ? r.complete
                               : r.exact;
                };
                const int32_t candidates[] = {
                    nameId != 0 ? rowOf[key(context, nameId, false)] : -1,
                    nameId != 0 ? rowOf[key(AnyContext, nameId, false)] : -1,
                    rowOf[key(context, 0, true)],
                    rowOf[key(AnyContext, 0, true)],
                };
                int32_t row = -1;
                // Candidates run from most to least specific. A row unnamed in this reading gives
                // way to the next, but a skipped one still wins and so hides a broader default.
                // With named contexts the class is not consulted.
                for (int32_t candidate : candidates) {
                    if (candidate >= 0 && (!nameContext.empty() || classOf(candidate) != Class::Unnamed)) {
                        row = candidate;
                        break;
                    }
                }
                // The same layout as Find reads; the two must change together.
                Cell &cell = cells_[(reading * contextCount_ + context) * nameCount_ + nameId];
                if (!nameContext.empty()) {
                    // Read by names: every element opens its name's context.
                    cell = Cell{row, nameContext[nameId]};
                    continue;
                }
                if (row < 0) continue;
                const RowKey &r = rows[static_cast<size_t>(row)];
                const Class cls = classOf(row);
                const bool complete = reading == static_cast<size_t>(Reading::Complete);
                // A skipped row matches neither branch and leaves the default cell. A transparent
                // one keeps no row, so its actions do not run, and ParentContext makes Start reuse
                // the context the element stands in.
                if (cls == Class::Matched)
                    cell = Cell{row, complete && r.completeOpens != NoContext ? r.completeOpens : r.opens};
                else if (cls == Class::Transparent)
                    cell = Cell{-1, ParentContext};
            }
        }
    }
}

}  // namespace word2
