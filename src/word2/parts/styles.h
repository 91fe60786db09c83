// The style definitions part: document defaults and the styles list.
#ifndef ZD_WORD2_STYLES_H
#define ZD_WORD2_STYLES_H

#include <cstdint>

#include "ZD_Word2.h"
#include "../rows/row_table.h"

namespace word2 {

struct Package;

int32_t ReadStyles(Package *package, StylesPart *styles, Reading reading = Reading::Exact);
Style *FindStyleByName(StylesPart *styles, const char *name);
Style *FindStyleById(StylesPart *styles, const char *styleId);

}  // namespace word2

#endif
