// word2_bench_host: a full conversion of one document through the shared
// library by a host that walks every record, into a fresh temporary output
// root that is removed afterwards. Prints the result and what it read.
//
//   word2_bench_host FILE.docx [exact|complete]   (the exact reading by default)
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "record_walk.h"

namespace {

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

}  // namespace

int main(int argc, char **argv) {
    const std::string reading = argc == 3 ? argv[2] : "exact";
    if ((argc != 2 && argc != 3) || (reading != "exact" && reading != "complete")) {
        std::fprintf(stderr, "usage: word2_bench_host FILE.docx [exact|complete]\n");
        return 2;
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/word2-bench-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        return 1;
    }
    bench::WalkTotals totals;
    int32_t result = bench::ConvertAndWalk(argv[1], (pattern + "/").c_str(), &totals,
                                           reading == "exact" ? Word2ReadingExact : Word2ReadingComplete);
    nftw(pattern.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    std::printf("result %d ", result);
    totals.Print(stdout);
    return result == 0 ? 0 : 1;
}
