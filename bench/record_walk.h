// A host that touches every record the library hands over: the definition
// records when a document begins, every field of every block below it, the
// section of each block, and the lookups a real host makes (styles, numbering,
// relationships, image paths). It folds what it reads into a digest, so two
// builds of the library can be shown to deliver the same records.
#ifndef ZD_WORD2_BENCH_RECORD_WALK_H
#define ZD_WORD2_BENCH_RECORD_WALK_H

#include <cstdint>
#include <cstdio>

#include "ZD_Word2.h"

namespace bench {

struct WalkTotals {
    uint64_t documents = 0;
    uint64_t blocks = 0;
    uint64_t paragraphs = 0;
    uint64_t runs = 0;
    uint64_t textBytes = 0;
    uint64_t hyperlinks = 0;
    uint64_t tables = 0;
    uint64_t cells = 0;
    uint64_t drawings = 0;
    uint64_t sections = 0;
    uint64_t styles = 0;
    uint64_t levels = 0;
    uint64_t lookups = 0;  // lookups that found their record
    uint64_t digest = 1469598103934665603ull;

    void Print(std::FILE *out) const;
};

// Converts one document into outputRoot with the walking host; returns Convert's result.
// reading: Word2ReadingExact or Word2ReadingComplete, given to SetReading.
int32_t ConvertAndWalk(const char *document, const char *outputRoot, WalkTotals *totals,
                       int32_t reading = Word2ReadingExact);

}  // namespace bench

#endif
