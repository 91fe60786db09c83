// The service unit: the two exported entry points and the operation table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ZD_Word2.h"
#include "convert.h"
#include "package/element_stack.h"
#include "parts/notes.h"
#include "parts/numbering.h"
#include "parts/relationships.h"
#include "parts/styles.h"
#include "records/drawings.h"
#include "records/records.h"
#include "word2_process.h"

namespace {

// A path that cannot be queued (memory refused) fails the conversion before
// any document is begun, rather than leaving that document out.
void AddFile(Word2Service *service, const char *path) {
    try {
        service->process->files.emplace_back(path);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "out of memory ->%s\n", path);
        std::fflush(stderr);
        service->process->queueFailed = true;
    }
}

// The current document's output folder followed directly by the relative path;
// null before any document has begun.
char *GetOutputPath(Word2Service *service, const char *relativePath) {
    Word2Process *process = service->process;
    size_t index = static_cast<size_t>(process->currentDocument);
    if (process->currentDocument < 0 || index >= process->outputFolders.size()) return nullptr;
    return word2::JoinPath(process->outputFolders[index].c_str(), "", relativePath);
}

// GetOutputPath's strings come from this library's allocator, which need not
// be the host's (a Windows host with another C runtime).
void ReleaseString(char *string) { std::free(string); }

int32_t SetReading(Word2Service *service, int32_t reading) {
    Word2Process *process = service->process;
    if (process->convertBegun || (reading != Word2ReadingExact && reading != Word2ReadingComplete)) return -1;
    process->completeReading = reading == Word2ReadingComplete;
    return 0;
}

int32_t GetVersion(void) {
    return ZD_WORD2_VERSION_MAJOR * 10000 + ZD_WORD2_VERSION_MINOR * 100 + ZD_WORD2_VERSION_PATCH;
}

}  // namespace

extern "C" ZD_WORD2_API Word2Service *ZD_WORD2_CALL CreateWord2Service(void) {
    Word2Service *service = word2::NewRecord<Word2Service>();
    if (!service) return nullptr;
    service->process = new (std::nothrow) Word2Process();
    if (!service->process) {
        std::free(service);
        return nullptr;
    }
    service->AddFile = AddFile;
    service->Convert = word2::Convert;
    service->GetOutputPath = GetOutputPath;
    service->GetDocumentPart = word2::GetDocumentPart;
    service->FindRelationshipById = word2::FindRelationshipById;
    service->GetInlineImageId = word2::GetInlineImageId;
    service->GetStylesPart = word2::GetStylesPart;
    service->GetNumberingPart = word2::GetNumberingPart;
    service->FindRelationshipByType = word2::FindRelationshipByType;
    service->FindStyleByName = word2::FindStyleByName;
    service->FindStyleById = word2::FindStyleById;
    service->FindAbstractNumbering = word2::FindAbstractNumbering;
    service->ReleaseString = ReleaseString;
    service->SetReading = SetReading;
    service->GetVersion = GetVersion;
    service->FindNumberingInstance = word2::FindNumberingInstance;
    service->FindNote = word2::FindNote;
    return service;
}

extern "C" ZD_WORD2_API void ZD_WORD2_CALL FreeWord2Service(Word2Service *service) {
    word2::SafeDelete("src/word2/word2_info", 76, &service->process);
    std::free(service);
}
