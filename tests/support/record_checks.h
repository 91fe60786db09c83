// Reading the records a host receives, in the tests: the counted lists, the
// optional strings, the first run of a block.
#ifndef ZD_WORD2_TESTS_RECORD_CHECKS_H
#define ZD_WORD2_TESTS_RECORD_CHECKS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZD_Word2.h"

namespace fixtures {

// The length of a linked list; *end receives its last element.
template <class T>
int32_t ListLength(const T *first, const T **end) {
    int32_t n = 0;
    *end = nullptr;
    for (const T *p = first; p; p = p->next) {
        ++n;
        *end = p;
    }
    return n;
}

// Counted lists must agree with their links and their last pointers.
template <class T>
bool ListAgrees(const T *first, const T *last, int32_t count) {
    const T *end = nullptr;
    return ListLength(first, &end) == count && end == last;
}

// The same as two test failures, naming what disagrees.
template <class T>
void ExpectListWhole(const T *first, const T *last, int32_t count) {
    const T *end = nullptr;
    EXPECT_EQ(ListLength(first, &end), count);
    EXPECT_EQ(end, last);
}

// An optional string quoted, or null: "'text'", "null".
inline std::string Quoted(const char *s) { return s ? "'" + std::string(s) + "'" : "null"; }

// An optional string as it stands, or "<null>".
inline std::string Str(const char *text) { return text ? text : "<null>"; }

// The run of a paragraph block's first content item, when that item is a run.
inline const Run *FirstRun(const Block *block) {
    if (!block || block->kind != BlockKindParagraph) return nullptr;
    const Paragraph *p = static_cast<const Paragraph *>(block->content);
    if (!p->firstItem || p->firstItem->kind != ContentItemRun) return nullptr;
    return static_cast<const Run *>(p->firstItem->payload);
}

}  // namespace fixtures

#endif
