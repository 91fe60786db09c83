/*
 * Destroys the converter object and the relationship records it holds.
 */
#include "word2_process.h"

#include "records/relationships.h"

Word2Process::~Word2Process() {
    // The vector's own destructor would drop only the raw pointers.
    for (PackageHandle *handle : packageRelationships) word2::Release(handle);
}

namespace word2 {

void SafeDelete(const char * /*sourceFile*/, int /*line*/, Word2Process **object) {
    if (*object == nullptr) return;
    delete *object;
    *object = nullptr;
}

}  // namespace word2
