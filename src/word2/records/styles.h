// Style definition records: their release.
#ifndef ZD_WORD2_RECORDS_STYLES_H
#define ZD_WORD2_RECORDS_STYLES_H

#include "ZD_Word2.h"

namespace word2 {

// Each record with what it owns, a part's index with the part; null is
// accepted. A Style goes with the styles after it.
void Release(StylesPart *styles);
void Release(Style *first);
void Release(DocDefaults *defaults);
void Release(RunPropertiesDefault *holder);
void Release(ParagraphPropertiesDefault *holder);

}  // namespace word2

#endif
