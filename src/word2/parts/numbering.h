// The numbering definitions part: abstract definitions with their levels, and
// the numbering instances that paragraphs refer to by numId.
#ifndef ZD_WORD2_NUMBERING_H
#define ZD_WORD2_NUMBERING_H

#include <cstdint>

#include "ZD_Word2.h"
#include "../rows/row_table.h"

namespace word2 {

struct Package;

int32_t ReadNumbering(Package *package, NumberingPart *numbering, Reading reading = Reading::Exact);
AbstractNumbering *FindAbstractNumbering(NumberingPart *numbering, int32_t numId);
// The first instance with that numId.
NumberingInstance *FindNumberingInstance(NumberingPart *numbering, int32_t numId);

}  // namespace word2

#endif
