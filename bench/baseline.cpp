// word2_bench_baseline: the least work a reader of the main part can do. It
// inflates the part with minizip and parses it with expat whose handlers do
// nothing, in chunks of the library's size, PASSES times (the library reads the
// main part twice: the section pre-pass and the body pass).
//
//   word2_bench_baseline FILE.docx PASSES [PART]     PART defaults to word/document.xml
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <expat.h>
#include <minizip/unzip.h>

namespace {

constexpr int ChunkSize = 0x500000;
constexpr int CaseInsensitive = 2;

void XMLCALL OnStart(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL OnEnd(void *, const XML_Char *) {}
void XMLCALL OnText(void *, const XML_Char *, int) {}

// One pass over the part; returns its size, or -1 on failure.
long long ParsePart(unzFile package, const char *part, char *buffer) {
    if (unzLocateFile(package, part, CaseInsensitive) != UNZ_OK || unzOpenCurrentFile(package) != UNZ_OK)
        return -1;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    long long total = 0;
    for (bool final = false; !final;) {
        int count = unzReadCurrentFile(package, buffer, ChunkSize);
        if (count < 0) {
            total = -1;
            break;
        }
        total += count;
        final = count < ChunkSize;
        if (XML_Parse(parser, buffer, count, final) == XML_STATUS_ERROR) {
            std::fprintf(stderr, "%s at line %lu\n", XML_ErrorString(XML_GetErrorCode(parser)),
                         static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
            total = -1;
            break;
        }
    }
    XML_ParserFree(parser);
    unzCloseCurrentFile(package);
    return total;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: word2_bench_baseline FILE.docx PASSES [PART]\n");
        return 2;
    }
    int passes = std::atoi(argv[2]);
    const char *part = argc > 3 ? argv[3] : "word/document.xml";
    unzFile package = unzOpen64(argv[1]);
    if (!package) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<char> buffer(ChunkSize);
    long long size = 0;
    for (int i = 0; i < passes && size >= 0; ++i) size = ParsePart(package, part, buffer.data());
    unzClose(package);
    if (size < 0) return 1;
    std::printf("%lld\n", size);
    return 0;
}
