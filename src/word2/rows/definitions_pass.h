// What a pass over a definitions part (relationships, numbering, styles,
// section property sets, notes) streams with: its context, charged to a
// definitions budget of its own, and in the complete reading the names by
// namespace. Made before the part is streamed (the resolver may allocate,
// which the XML reader's handlers must not do by throwing).
#ifndef ZD_WORD2_DEFINITIONS_PASS_H
#define ZD_WORD2_DEFINITIONS_PASS_H

#include <optional>

#include "../package/memory_budget.h"
#include "../package/pass_context.h"
#include "../package/xml_names.h"
#include "row_table.h"

namespace word2 {

struct DefinitionsPass {
    PassContext context{};
    MemoryBudget budget{DefinitionsBudgetBytes, 0};
    std::optional<NameResolver> names;

    DefinitionsPass(void *userData, Reading reading) {
        context.userData = userData;
        context.budget = &budget;
        if (reading == Reading::Complete) context.names = &names.emplace();
    }
    // The context points into the object.
    DefinitionsPass(const DefinitionsPass &) = delete;
    DefinitionsPass &operator=(const DefinitionsPass &) = delete;
};

}  // namespace word2

#endif
