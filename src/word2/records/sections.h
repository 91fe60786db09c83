// Section records: their release.
#ifndef ZD_WORD2_RECORDS_SECTIONS_H
#define ZD_WORD2_RECORDS_SECTIONS_H

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns; null is accepted. A Section goes with the
// sections after it.
void Release(Section *first);
void Release(PageSize *size);
void Release(PageMargins *margins);

}  // namespace word2

#endif
