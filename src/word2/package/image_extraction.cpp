// Copying an image part byte for byte into the document's output folder, at
// the part's path within the package. The entry is looked up first, so that a
// missing one makes nothing. The bytes go to a temporary file in the
// destination's folder (see output_tree.h), which takes the destination's name
// only once the entry was read to its end and its checksum verified; a damaged
// entry thus leaves no file, rather than a truncated one that later
// extractions would keep.
#include "image_extraction.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <minizip/unzip.h>

#include "package.h"
#include "pass_context.h"
#include "windows_names.h"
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

// The package's current entry, open until Close or the end of the scope.
struct OpenedEntry {
    unzFile package;
    bool open = true;
    ~OpenedEntry() { Close(); }
    // False when the entry read to its end does not match its checksum.
    bool Close() {
        if (!open) return true;
        open = false;
        return unzCloseCurrentFile(package) == UNZ_OK;
    }
};

enum class Copy { Done, Failed, OverLimit };

// Copies the open entry to the file in chunks, writing at most `allowed` bytes
// and adding what it wrote to *written.
Copy CopyEntry(unzFile package, TemporaryFile *file, uint64_t allowed, uint64_t *written) {
    MallocPointer<char> buffer(static_cast<char *>(std::malloc(ChunkSize)));
    if (!buffer) return Copy::Failed;
    for (;;) {
        int count = unzReadCurrentFile(package, buffer.get(), static_cast<unsigned>(ChunkSize));
        if (count < 0) return Copy::Failed;
        size_t length = static_cast<size_t>(count);
        if (length > allowed - *written) return Copy::OverLimit;
        if (length > 0 && !file->Write(buffer.get(), length)) return Copy::Failed;
        *written += length;
        if (length < ChunkSize) return Copy::Done;
    }
}

// The document's folder below the output root: the text of its output folder
// after the root, without the closing "/" (empty when it is the root itself).
std::string DocumentFolderName(const std::string &root, const std::string &outputFolder) {
    if (outputFolder.size() <= root.size() || outputFolder.compare(0, root.size(), root) != 0) return std::string();
    return outputFolder.substr(root.size(), outputFolder.size() - root.size() - 1);
}

void ReachLimit(ImageWrites *writes, const char *partPath) {
    if (writes->limitReached) return;
    writes->limitReached = true;
    std::fprintf(stderr, "image limit reached ->%s\n", partPath);
    std::fflush(stderr);
}

}  // namespace

void BeginImages(ImageWrites *writes, uint64_t packageSize) {
    uint64_t scaled = packageSize > MaxImageBytes / ImageBytesPerPackageByte ? MaxImageBytes
                                                                             : packageSize * ImageBytesPerPackageByte;
    writes->byteLimit = scaled < MaxImageBytes ? scaled : MaxImageBytes;
    writes->files = 0;
    writes->bytes = 0;
    writes->limitReached = false;
    writes->tried.clear();
}

void ExtractImage(Package *package, const char *partPath) {
    if (!package || !package->zip || !partPath) return;
    if (partPath[0] == '/') ++partPath;
    if (HasParentSegment(partPath)) return;
#if defined(_WIN32)
    // A name Windows cannot hold would be written elsewhere (a device, a
    // stream, the name without its trailing dot) or not at all.
    if (!WindowsCanHold(partPath)) return;
#endif
    if (package->outputFolder.empty()) return;
    ImageWrites &writes = package->imageWrites;
    // A target named again (by another relationship) is not tried again, and
    // once the limit is reached no image of the document is.
    if (!writes.tried.insert(partPath).second || writes.limitReached) return;
    const char *slash = std::strrchr(partPath, '/');
    const char *fileName = slash ? slash + 1 : partPath;
    if (*fileName == '\0') return;

    // Nothing is made for an entry that is not there or cannot be read.
    if (OpenEntry(package->zip, &package->entryIndex, partPath) != ResultOk) return;
    OpenedEntry entry{package->zip};

    if (writes.files >= MaxImageFiles) return ReachLimit(&writes, partPath);
    const std::string folders(partPath, static_cast<size_t>(fileName - partPath));
    OutputFolder folder;
    const uint64_t foldersBefore = writes.tree.foldersMade;
    // One file is kept back for the image itself.
    WalkResult walk = folder.Open(package->outputRoot, DocumentFolderName(package->outputRoot, package->outputFolder), folders,
                                  MaxImageFiles - writes.files - 1, &writes.tree);
    writes.files += writes.tree.foldersMade - foldersBefore;
    if (walk == WalkResult::LimitReached) return ReachLimit(&writes, partPath);
    // A link stands on the way, or the folder cannot be made: skipped.
    if (walk != WalkResult::Opened) return;

    // An image already there is not written again, whatever it holds.
    if (folder.Has(fileName)) return;
    TemporaryFile file(folder, &writes.tree);
    if (!file.IsOpen()) return;
    writes.files += 1;
    uint64_t written = 0;
    Copy copy = CopyEntry(package->zip, &file, writes.byteLimit - writes.bytes, &written);
    writes.bytes += written;
    if (copy == Copy::OverLimit) return ReachLimit(&writes, partPath);
    // A short read without an error can come from a deflate stream that ends
    // early; only an entry read to its end has its checksum compared on close.
    bool copied = copy == Copy::Done && unzeof(package->zip) == 1;
    copied = entry.Close() && copied;
    if (copied) file.Place(fileName);
}

}  // namespace word2
