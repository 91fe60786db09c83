// libFuzzer target: a full conversion by a host that walks every record.
//
// Built once per input shape (WORD2_FUZZ_PART):
//   package        the input is the whole .docx file;
//   document, styles, numbering, relationships, notes
//                  the input replaces that part of a fixed valid package
//                  (the main part, word/styles.xml, word/numbering.xml,
//                  word/_rels/document.xml.rels or word/footnotes.xml).
// Each input is read in one of the two readings, chosen by the parity of its
// size, so the fuzzer reaches both and a finding reproduces.
// Every input is converted into a fresh output folder inside a private
// temporary folder, which is emptied again after the conversion.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generated_package.h"
#include "record_walk.h"

#ifndef WORD2_FUZZ_PART
#define WORD2_FUZZ_PART "package"
#endif

namespace {

std::string folder;    // private temporary folder of this process
std::string input;     // the package converted
std::string output;    // the output root, emptied after each input

std::vector<fuzz::Part> fixedParts;

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

void EmptyFolder(const std::string &path) {
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    mkdir(path.c_str(), 0700);
}

void RemoveFolderAtExit() { nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

// The fixed package: a small generated document with every part it refers
// to, its notes parts among them.
void MakeFixedParts() {
    bench::GeneratorOptions options;
    options.mainPartBytes = 12000;
    fixedParts = fuzz::GeneratedPackageWithNotes(fuzz::GeneratedMainPart(options));
}

const char *ReplacedPart() {
    std::string part = WORD2_FUZZ_PART;
    if (part == "document") return "word/document.xml";
    if (part == "styles") return "word/styles.xml";
    if (part == "numbering") return "word/numbering.xml";
    if (part == "relationships") return "word/_rels/document.xml.rels";
    if (part == "notes") return "word/footnotes.xml";
    return nullptr;
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// The fixed package with the input in place of one part, stored uncompressed.
void WritePackageWithInput(const char *replaced, const uint8_t *data, size_t size) {
    std::vector<fuzz::Part> parts = fixedParts;
    for (fuzz::Part &part : parts)
        if (part.name == replaced) part.data = size ? std::string(reinterpret_cast<const char *>(data), size) : "";
    if (!fuzz::WritePackage(input, parts, true)) std::abort();
}

// Nothing may appear in the private folder beside the input and the output root.
void CheckNothingOutside() {
    DIR *dir = opendir(folder.c_str());
    if (!dir) std::abort();
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "input.docx" && name != "out") {
            std::fprintf(stderr, "written outside the output root: %s\n", name.c_str());
            std::abort();
        }
    }
    closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/word2-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    folder = pattern;
    input = folder + "/input.docx";
    output = folder + "/out";
    mkdir(output.c_str(), 0700);
    std::atexit(RemoveFolderAtExit);
    MakeFixedParts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *replaced = ReplacedPart();
    if (replaced)
        WritePackageWithInput(replaced, data, size);
    else
        WriteFile(input, data, size);
    bench::WalkTotals totals;
    // Both readings, each input in one of them (SetReading; by its size, so a crash reproduces).
    int32_t reading = size % 2 == 0 ? Word2ReadingExact : Word2ReadingComplete;
    int32_t result = bench::ConvertAndWalk(input.c_str(), (output + "/").c_str(), &totals, reading);
    // Every result is an answer; only the codes of the public header can come back.
    if (result < 0 || result > 7) std::abort();
    CheckNothingOutside();
    EmptyFolder(output);
    return 0;
}
