// Copying an image part byte for byte into the document's output folder, at
// the part's path within the package. The bytes go to a temporary file beside
// the destination first, which is renamed into place only once the entry was
// read to its end and its checksum verified; a damaged entry thus leaves no
// file, rather than a truncated one that later extractions would keep.
#include "image_extraction.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <minizip/unzip.h>

#if defined(_WIN32)
#include <process.h>
#include <wchar.h>
#else
#include <unistd.h>
#endif

#include "../word2_process.h"
#include "package.h"
#include "pass_context.h"
#include "zd_tool.h"

namespace word2 {

namespace {

bool IsSeparator(char c) {
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// A ".." segment would name a folder above the output folder.
bool HasParentSegment(const char *path) {
    const char *segment = path;
    for (const char *p = path;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.') return true;
            if (*p == '\0') return false;
            segment = p + 1;
        }
    }
}

// Makes the folders of the part path, outermost first; the file name is not one.
void MakeFolders(const std::string &outputFolder, const char *partPath) {
    for (const char *slash = std::strchr(partPath, '/'); slash; slash = std::strchr(slash + 1, '/'))
        ZDMkdir((outputFolder + std::string(partPath, static_cast<size_t>(slash - partPath) + 1)).c_str());
}

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// A name in the destination's folder that no other extraction of this or
// another process uses at the same time.
std::string TemporaryPath(const std::string &destination) {
    static std::atomic<unsigned long> counter{0};
    size_t slash = destination.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
    return folder + ".word2-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
}

#if defined(_WIN32)
bool RenameFile(const std::string &from, const std::string &to) {
    int32_t length = 0;
    wchar_t *wideFrom = reinterpret_cast<wchar_t *>(ZDUtf82Unicode(from.c_str(), &length));
    wchar_t *wideTo = reinterpret_cast<wchar_t *>(ZDUtf82Unicode(to.c_str(), &length));
    bool renamed = _wrename(wideFrom, wideTo) == 0;
    std::free(wideFrom);
    std::free(wideTo);
    return renamed;
}

void RemoveFile(const std::string &path) {
    int32_t length = 0;
    wchar_t *wide = reinterpret_cast<wchar_t *>(ZDUtf82Unicode(path.c_str(), &length));
    _wremove(wide);
    std::free(wide);
}
#else
bool RenameFile(const std::string &from, const std::string &to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void RemoveFile(const std::string &path) { std::remove(path.c_str()); }
#endif

struct BufferFree {
    void operator()(char *buffer) const { std::free(buffer); }
};

// Copies the open entry to the file in chunks; false on a read or write error.
bool CopyEntry(unzFile package, std::FILE *file) {
    std::unique_ptr<char, BufferFree> buffer(static_cast<char *>(std::malloc(ChunkSize)));
    for (;;) {
        int count = unzReadCurrentFile(package, buffer.get(), static_cast<unsigned>(ChunkSize));
        if (count < 0) return false;
        size_t length = static_cast<size_t>(count);
        if (length > 0 && std::fwrite(buffer.get(), 1, length, file) != length) return false;
        if (length < ChunkSize) return true;
    }
}

}  // namespace

void ExtractImage(Word2Process *process, const char *partPath) {
    if (!process || !process->package || !partPath) return;
    if (partPath[0] == '/') ++partPath;
    if (HasParentSegment(partPath)) return;
    if (process->currentDocument < 0 ||
        static_cast<size_t>(process->currentDocument) >= process->outputFolders.size())
        return;
    const std::string &outputFolder = process->outputFolders[static_cast<size_t>(process->currentDocument)];
    const std::string destination = outputFolder + partPath;

    // An image already there is not written again, whatever it holds.
    if (ZDIsFileExists(destination.c_str())) return;
    MakeFolders(outputFolder, partPath);
    if (OpenEntry(process->package, partPath) != ResultOk) return;

    const std::string temporary = TemporaryPath(destination);
    std::FILE *file = ZDfopen(temporary.c_str(), "wb");
    if (!file) {
        // The folder could not be made or the name is not valid here: skipped.
        unzCloseCurrentFile(process->package);
        return;
    }
    bool copied = CopyEntry(process->package, file);
    // A short read without an error can come from a deflate stream that ends
    // early; only an entry read to its end has its checksum compared on close.
    copied = copied && unzeof(process->package) == 1;
    copied = (std::fclose(file) == 0) && copied;
    copied = (unzCloseCurrentFile(process->package) == UNZ_OK) && copied;
    if (copied && RenameFile(temporary, destination)) return;
    RemoveFile(temporary);
}

}  // namespace word2
