/*
 * Frees a styles part from its root down: the document defaults through their run and paragraph
 * holders, then the chain of styles, each with its strings and property records.
 */
#include "styles.h"

#include <cstdlib>

#include "paragraph.h"
#include "part_index.h"
#include "tables.h"

namespace word2 {

void Release(RunPropertiesDefault *holder) {
    if (!holder) return;
    Release(holder->rPr);
    std::free(holder);
}

void Release(ParagraphPropertiesDefault *holder) {
    if (!holder) return;
    Release(holder->pPr);
    std::free(holder);
}

void Release(DocDefaults *defaults) {
    if (!defaults) return;
    Release(defaults->rPrDefault);
    Release(defaults->pPrDefault);
    std::free(defaults);
}

void Release(Style *style) {
    while (style) {
        // Read before the style is freed; looping keeps the stack flat however many styles are
        // chained.
        Style *next = style->next;
        std::free(style->styleId);
        std::free(style->defaultFlag);
        std::free(style->type);
        std::free(style->name);
        std::free(style->basedOn);
        std::free(style->nextStyle);
        Release(style->pPr);
        Release(style->rPr);
        Release(style->tblPr);
        std::free(style);
        style = next;
    }
}

void Release(StylesPart *styles) {
    if (!styles) return;
    // Dropped while the address still belongs to this part, so no later record at the same address
    // finds this index.
    DropIndex(styles);
    std::free(styles->path);
    Release(styles->docDefaults);
    std::free(styles->reserved);
    Release(styles->firstStyle);
    std::free(styles);
}

}  // namespace word2
