// word2_make_docx: writes a generated package (or its parts as plain files)
// and prints the size of its main part in bytes.
//
//   word2_make_docx --plain BYTES OUTPUT.docx        repeated body units, main part of about BYTES
//   word2_make_docx --references COUNT OUTPUT.docx   one run of COUNT character references
//   word2_make_docx --nesting DEPTH OUTPUT.docx      unknown elements nested DEPTH deep
//   options: --seed N; --parts (OUTPUT is an existing folder that receives the parts)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docx_generator.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: word2_make_docx (--plain BYTES | --references COUNT | --nesting DEPTH) "
                 "[--seed N] [--parts] OUTPUT\n");
    return 2;
}

bool ReadNumber(const char *text, uint64_t *value) {
    char *end = nullptr;
    unsigned long long n = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') return false;
    *value = n;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    bench::GeneratorOptions options;
    bool kindGiven = false, parts = false;
    const char *output = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        uint64_t n = 0;
        bool hasValue = i + 1 < argc;
        if ((arg == "--plain" || arg == "--references" || arg == "--nesting" || arg == "--seed")) {
            if (!hasValue || !ReadNumber(argv[++i], &n)) return Usage();
            if (arg == "--seed") {
                options.seed = static_cast<uint32_t>(n);
                continue;
            }
            kindGiven = true;
            if (arg == "--plain") {
                options.kind = bench::BodyKind::Plain;
                options.mainPartBytes = n;
            } else {
                options.kind = arg == "--references" ? bench::BodyKind::CharacterReferences
                                                     : bench::BodyKind::DeepNesting;
                options.count = n;
            }
        } else if (arg == "--parts") {
            parts = true;
        } else if (!output && arg[0] != '-') {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    if (!kindGiven || !output) return Usage();
    uint64_t size = parts ? bench::WriteParts(output, options) : bench::WritePackage(output, options);
    if (size == 0) {
        std::fprintf(stderr, "word2_make_docx: cannot write %s\n", output);
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(size));
    return 0;
}
