#include "package.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <expat.h>
#include <minizip/ioapi.h>

#include "element_stack.h"
#include "package_file.h"
#include "memory_budget.h"
#include "xml_names.h"
#include "zd_tool.h"

namespace word2 {

namespace {
// The compression methods read: stored and deflated.
constexpr uLong StoredMethod = 0;
constexpr uLong DeflatedMethod = Z_DEFLATED;

struct ParserFree {
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

using Buffer = MallocPointer<char>;

const char *EntryName(const char *partPath) { return partPath[0] == '/' ? partPath + 1 : partPath; }

// The XML reader allocates through the reader budget of the part being read.
const XML_Memory_Handling_Suite ReaderMemory = {ReaderMalloc, ReaderRealloc, ReaderFree};

// A part stopped for its memory is reported as every stopped part is.
void ReportStop(unsigned long line, const char *entry) {
    std::fprintf(stderr, "%s at line %lu ->%s\n", XML_ErrorString(XML_ERROR_ABORTED), line, entry);
    std::fflush(stderr);
}

// Stands between the XML reader and a pass's handlers: it counts the open
// elements and stops the part once they exceed MaxNestingDepth, or when a
// handler asks for it. After the stop nothing more reaches the pass (the reader
// may still report the end of an empty element whose start was withheld).
struct Feed {
    PassContext *context;
    StartHandler start;
    EndHandler end;
    TextHandler text;
    XML_Parser parser;
    int32_t depth;
    bool stopped;
};

void Stop(Feed *feed) {
    feed->stopped = true;
    XML_StopParser(feed->parser, XML_FALSE);
}

// After a handler that asked the part to stop.
void StopIfRequested(Feed *feed) {
    if (feed->context->stopRequested) Stop(feed);
}

void FeedStart(void *data, const char *name, const char **attrs) {
    auto *feed = static_cast<Feed *>(data);
    if (feed->stopped) return;
    if (++feed->depth > MaxNestingDepth) return Stop(feed);
    feed->start(feed->context, name, attrs);
    StopIfRequested(feed);
}

void FeedEnd(void *data, const char *name) {
    auto *feed = static_cast<Feed *>(data);
    if (feed->stopped) return;
    feed->depth -= 1;
    if (feed->end) feed->end(feed->context, name);
    StopIfRequested(feed);
}

// The same for the complete reading: the resolver sees every start and end
// (also of elements the passes skip), and the pass the canonical names.
void FeedStartNamed(void *data, const char *name, const char **attrs) {
    auto *feed = static_cast<Feed *>(data);
    if (feed->stopped) return;
    if (++feed->depth > MaxNestingDepth) return Stop(feed);
    NameResolver *names = feed->context->names;
    if (!names->Start(name, attrs)) return Stop(feed);
    feed->start(feed->context, names->Name(), names->Attributes());
    StopIfRequested(feed);
}

void FeedEndNamed(void *data, const char *name) {
    auto *feed = static_cast<Feed *>(data);
    if (feed->stopped) return;
    feed->depth -= 1;
    const char *canonical = feed->context->names->End(name);
    if (!canonical) return Stop(feed);
    if (feed->end) feed->end(feed->context, canonical);
    StopIfRequested(feed);
}

void FeedText(void *data, const char *text, int length) {
    auto *feed = static_cast<Feed *>(data);
    if (feed->stopped) return;
    feed->text(feed->context, text, length);
    StopIfRequested(feed);
}
}  // namespace

unzFile OpenPackage(const char *utf8Path, uint64_t *fileSize) {
    zlib_filefunc64_def functions;
    PackageFileOpening opening;
    FillPackageFileFunctions(&functions, &opening);
#if defined(_WIN32)
    // Windows takes paths as UTF-16, any Unicode character included.
    std::wstring wide = WidePath(utf8Path);
    if (wide.empty()) return nullptr;
    unzFile package = unzOpen2_64(wide.c_str(), &functions);
#else
    // Paths are UTF-8 byte strings here, which the system takes as they are.
    unzFile package = unzOpen2_64(utf8Path, &functions);
#endif
    if (package && fileSize) *fileSize = opening.size;
    return package;
}

void ClosePackage(Package *package) {
    if (package->zip) unzClose(package->zip);
    package->zip = nullptr;
    package->entryIndex.Clear();
}

int32_t OpenEntry(unzFile package, EntryIndex *index, const char *entryName) {
    if (!index->Locate(package, entryName)) return ResultPartMissing;
    // No password is ever given: an encrypted entry cannot be opened, rather
    // than be read as if its enciphered bytes were the part. minizip opens
    // entries of other methods too, and reads what it cannot inflate (bzip2
    // here) as raw bytes without a checksum: only stored and deflated entries
    // are read.
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(package, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || (info.flag & 1))
        return ResultPartNotOpened;
    if (info.compression_method != StoredMethod && info.compression_method != DeflatedMethod)
        return ResultPartNotOpened;
    if (unzOpenCurrentFile(package) != UNZ_OK) return ResultPartNotOpened;
    return ResultOk;
}

bool PartExists(Package *package, const char *partPath) {
    return package->entryIndex.Locate(package->zip, EntryName(partPath));
}

int32_t StreamPart(Package *package, const char *partPath, PassContext *context,
                   StartHandler start, EndHandler end, TextHandler text) {
    const char *entry = EntryName(partPath);
    int32_t result = OpenEntry(package->zip, &package->entryIndex, entry);
    if (result != ResultOk) return result;

    // Declared before the reader and the buffer, so both are released while
    // their budget is still the thread's.
    MemoryBudget reader{ReaderBudgetBytes, 0};
    AllocationScope scope(context->budget, &reader, &context->stopRequested);
    Parser parser(XML_ParserCreate_MM(nullptr, &ReaderMemory, nullptr));
    // Zero-filled once: the XML reader is only ever handed a chunk's own bytes,
    // so the buffer is not cleared again before each read, and the pages a small
    // part never reaches are never touched.
    Buffer buffer(static_cast<char *>(std::calloc(1, ChunkSize)));
    if (!parser || !buffer) {
        ReportStop(1, entry);
        unzCloseCurrentFile(package->zip);
        return ResultXmlError;
    }
    Feed feed{context, start, end, text, parser.get(), 0, false};
    XML_SetUserData(parser.get(), &feed);
    if (context->names)
        XML_SetElementHandler(parser.get(), FeedStartNamed, FeedEndNamed);
    else
        XML_SetElementHandler(parser.get(), FeedStart, FeedEnd);
    if (text) XML_SetCharacterDataHandler(parser.get(), FeedText);

    for (bool final = false; !final;) {
        if (context->onProgress && context->onProgress(nullptr, 0, 0, 0, 0) != 0) {
            result = ResultCancelled;
            break;
        }
        int count = unzReadCurrentFile(package->zip, buffer.get(), ChunkSize);
        if (count < 0) {
            std::fprintf(stderr, "Error %d with zipfile: %s\n", count, entry);
            std::fflush(stderr);
            result = ResultReadError;
            break;
        }
        final = static_cast<size_t>(count) < ChunkSize;
        if (XML_Parse(parser.get(), buffer.get(), count, final) == XML_STATUS_ERROR) {
            // The reader's own memory refused is a stop like any other.
            enum XML_Error code = XML_GetErrorCode(parser.get());
            if (code == XML_ERROR_NO_MEMORY) code = XML_ERROR_ABORTED;
            std::fprintf(stderr, "%s at line %lu ->%s\n", XML_ErrorString(code),
                         static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())), entry);
            std::fflush(stderr);
            result = ResultXmlError;
            break;
        }
    }
    buffer.reset();
    parser.reset();
    unzCloseCurrentFile(package->zip);
    ReleaseFrames(context);
    if (context->names) context->names->Release();
    return result;
}

}  // namespace word2
