#include "package.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <expat.h>
#include <minizip/ioapi.h>
#if defined(_WIN32)
#include <minizip/iowin32.h>
#endif

#include "../word2_process.h"
#include "element_stack.h"
#include "zd_tool.h"

namespace word2 {

namespace {
// minizip's case-insensitive comparison of entry names (ASCII letters only).
constexpr int CaseInsensitive = 2;

struct ParserFree {
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

struct BufferFree {
    void operator()(char *buffer) const { std::free(buffer); }
};
using Buffer = std::unique_ptr<char, BufferFree>;

const char *EntryName(const char *partPath) { return partPath[0] == '/' ? partPath + 1 : partPath; }
}  // namespace

unzFile OpenPackage(const char *utf8Path) {
#if defined(_WIN32)
    int32_t length = 0;
    uint16_t *wide = ZDUtf82Unicode(utf8Path, &length);
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    unzFile package = unzOpen2_64(wide, &functions);
    std::free(wide);
    return package;
#else
    // Paths are UTF-8 byte strings here, which the stdio functions take as they are.
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    return unzOpen2_64(utf8Path, &functions);
#endif
}

int32_t OpenEntry(unzFile package, const char *entryName) {
    if (unzLocateFile(package, entryName, CaseInsensitive) != UNZ_OK) return ResultPartMissing;
    if (unzOpenCurrentFile(package) != UNZ_OK) return ResultPartNotOpened;
    return ResultOk;
}

bool PartExists(Word2Process *process, const char *partPath) {
    return unzLocateFile(process->package, EntryName(partPath), CaseInsensitive) == UNZ_OK;
}

int32_t StreamPart(Word2Process *process, const char *partPath, PassContext *context,
                   StartHandler start, EndHandler end, TextHandler text) {
    const char *entry = EntryName(partPath);
    int32_t result = OpenEntry(process->package, entry);
    if (result != ResultOk) return result;

    Parser parser(XML_ParserCreate(nullptr));
    XML_SetUserData(parser.get(), context);
    XML_SetElementHandler(parser.get(), start, end);
    if (text) XML_SetCharacterDataHandler(parser.get(), text);

    Buffer buffer(static_cast<char *>(std::malloc(ChunkSize)));
    for (bool final = false; !final;) {
        if (context->onProgress && context->onProgress(nullptr, 0, 0, 0, 0) != 0) {
            result = ResultCancelled;
            break;
        }
        std::memset(buffer.get(), 0, ChunkSize);
        int count = unzReadCurrentFile(process->package, buffer.get(), ChunkSize);
        if (count < 0) {
            std::fprintf(stderr, "Error %d with zipfile: %s\n", count, entry);
            std::fflush(stderr);
            result = ResultReadError;
            break;
        }
        final = static_cast<size_t>(count) < ChunkSize;
        if (XML_Parse(parser.get(), buffer.get(), count, final) == XML_STATUS_ERROR) {
            std::fprintf(stderr, "%s at line %lu ->%s\n", XML_ErrorString(XML_GetErrorCode(parser.get())),
                         static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())), entry);
            std::fflush(stderr);
            result = ResultXmlError;
            break;
        }
    }
    buffer.reset();
    parser.reset();
    unzCloseCurrentFile(process->package);
    ReleaseFrames(context);
    return result;
}

}  // namespace word2
