// Numbering definition records: their release.
#ifndef ZD_WORD2_RECORDS_NUMBERING_H
#define ZD_WORD2_RECORDS_NUMBERING_H

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns, a part's index with the part; null is
// accepted. A record of a list linked through `next` goes with the records
// after it.
void Release(NumberingPart *numbering);
void Release(AbstractNumbering *first);
void Release(NumberingLevel *first);
void Release(NumberingInstance *first);
void Release(NumberingOverride *first);

// A new override appended to the instance's list; null when refused.
NumberingOverride *AppendOverride(NumberingInstance *instance);

}  // namespace word2

#endif
