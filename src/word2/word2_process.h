// The converter object behind a service: the queue, the output folders and the
// records of every document converted, kept until the service is released.
#ifndef ZD_WORD2_PROCESS_H
#define ZD_WORD2_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "package/package.h"

struct Word2Process {
    Word2Process() = default;
    Word2Process(const Word2Process &) = delete;
    Word2Process &operator=(const Word2Process &) = delete;
    // Releases every document's records; the package is closed by the driver.
    virtual ~Word2Process();

    std::vector<std::string> files;          // queued paths, in call order
    std::vector<std::string> outputFolders;  // one per document begun; each ends with "/"
    std::vector<PackageHandle *> packageRelationships;  // one per document whose package opened
    // The current document's package and output folder; its output root gains
    // its "/" once Convert has begun.
    word2::Package package;
    int32_t currentDocument = 0;             // queue position of the document last begun
    bool queueFailed = false;                // a path could not be queued (memory refused)
    bool completeReading = false;            // SetReading(Word2ReadingComplete)
    bool convertBegun = false;               // SetReading no longer changes the reading
};

namespace word2 {

// Destroys the object through its virtual destructor and nulls the pointer.
// The caller's source position is taken for the callers' sake and not used.
void SafeDelete(const char *sourceFile, int line, Word2Process **object);

}  // namespace word2

#endif
