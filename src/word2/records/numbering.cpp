/*
 * Frees numbering definitions and instances, and adds overrides to an instance. Each list is freed
 * in a loop that saves the next pointer before its node goes, while the lists a node owns are
 * freed by nested calls. The same level overload serves abstract definitions and overrides, so an
 * override's lvl goes with any levels linked after it.
 */
#include "numbering.h"

#include <cstdlib>

#include "paragraph.h"
#include "part_index.h"
#include "records.h"

namespace word2 {

void Release(NumberingLevel *level) {
    while (level) {
        NumberingLevel *next = level->next;
        std::free(level->numFmt);
        std::free(level->reserved);
        std::free(level->lvlText);
        std::free(level->lvlJc);
        Release(level->pPr);
        std::free(level);
        level = next;
    }
}

NumberingOverride *AppendOverride(NumberingInstance *instance) {
    NumberingOverride *override = NewRecord<NumberingOverride>();
    // A refused allocation leaves the list and its count as they were.
    if (override)
        AppendCounted(instance->firstOverride, instance->lastOverride, instance->overrideCount, override);
    return override;
}

void Release(AbstractNumbering *definition) {
    while (definition) {
        AbstractNumbering *next = definition->next;
        std::free(definition->multiLevelType);
        Release(definition->firstLevel);
        std::free(definition);
        definition = next;
    }
}

void Release(NumberingOverride *override) {
    while (override) {
        NumberingOverride *next = override->next;
        Release(override->lvl);
        std::free(override);
        override = next;
    }
}

void Release(NumberingInstance *instance) {
    while (instance) {
        NumberingInstance *next = instance->next;
        Release(instance->firstOverride);
        std::free(instance);
        instance = next;
    }
}

void Release(NumberingPart *numbering) {
    if (!numbering) return;
    // Must come before the record is freed: a later record at the same address would otherwise
    // find this index.
    DropIndex(numbering);
    std::free(numbering->path);
    Release(numbering->firstAbstractNum);
    Release(numbering->firstNum);
    std::free(numbering);
}

}  // namespace word2
