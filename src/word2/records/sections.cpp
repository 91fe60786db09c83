/*
 * Frees a chain of sections in a loop, so its length costs no stack, each section with its page
 * size and margins.
 */
#include "sections.h"

#include <cstdlib>

namespace word2 {

void Release(PageSize *size) {
    if (!size) return;
    std::free(size->code);
    std::free(size);
}

void Release(PageMargins *margins) { std::free(margins); }

void Release(Section *section) {
    while (section) {
        Section *next = section->next;
        Release(section->pageSize);
        Release(section->pageMargins);
        std::free(section);
        section = next;
    }
}

}  // namespace word2
