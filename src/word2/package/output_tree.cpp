#include "output_tree.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <wchar.h>

#include <random>

#include "zd_tool.h"
#else
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace word2 {

namespace {

// The levels of a folder path, without empty ones.
std::vector<std::string> Levels(const std::string &folders) {
    std::vector<std::string> levels;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t slash = folders.find('/', start);
        if (slash == std::string::npos) slash = folders.size();
        if (slash > start) levels.push_back(folders.substr(start, slash - start));
        start = slash + 1;
    }
    return levels;
}

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// 128 bits from the system's random source; should it fail, from the clock,
// a counter and an address, which the exclusive creation keeps safe anyway.
void RandomBits(uint64_t bits[2]) {
#if defined(_WIN32)
    try {
        std::random_device device;
        for (int i = 0; i < 2; ++i) bits[i] = (static_cast<uint64_t>(device()) << 32) ^ device();
        return;
    } catch (...) {
    }
#else
    if (getrandom(bits, 2 * sizeof bits[0], GRND_NONBLOCK) == static_cast<ssize_t>(2 * sizeof bits[0])) return;
#endif
    static std::atomic<uint64_t> counter{0};
    const int local = 0;
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (counter++ << 48) ^ reinterpret_cast<uintptr_t>(&local);
    bits[0] = Mix(seed);
    bits[1] = Mix(bits[0] ^ static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

std::string TemporaryName() {
    uint64_t bits[2];
    RandomBits(bits);
    char name[64];
    std::snprintf(name, sizeof name, ".word2-%016llx%016llx.tmp", static_cast<unsigned long long>(bits[0]),
                  static_cast<unsigned long long>(bits[1]));
    return name;
}

// Tries this many names before giving up on a folder full of them.
constexpr int NameAttempts = 8;

}  // namespace

#if defined(_WIN32)

namespace {

struct Wide {
    explicit Wide(const std::string &utf8) {
        int32_t length = 0;
        text = reinterpret_cast<wchar_t *>(ZDUtf82Unicode(utf8.c_str(), &length));
    }
    ~Wide() { std::free(text); }
    wchar_t *text;
};

bool IsFolder(const std::string &path) {
    struct _stat64 st;
    return _wstat64(Wide(path).text, &st) == 0 && (st.st_mode & _S_IFDIR);
}

}  // namespace

void MakeDocumentFolder(const std::string &root, const std::string &name) {
    if (!name.empty()) _wmkdir(Wide(root + name).text);
}

OutputFolder::~OutputFolder() { Close(); }

void OutputFolder::Close() { path_.clear(); }

WalkResult OutputFolder::Open(const std::string &root, const std::string &document, const std::string &folders,
                              uint64_t maxNewFolders, TreeCounts *counts) {
    Close();
    std::string path = root + document + (document.empty() ? "" : "/");
    counts->foldersOpened += document.empty() ? 1 : 2;
    if (!path.empty() && !IsFolder(path)) return WalkResult::Refused;
    uint64_t made = 0;
    for (const std::string &level : Levels(folders)) {
        path += level;
        counts->foldersOpened += 1;
        if (!IsFolder(path)) {
            if (made >= maxNewFolders) return WalkResult::LimitReached;
            if (_wmkdir(Wide(path).text) != 0 && errno != EEXIST) return WalkResult::Refused;
            made += 1;
            counts->foldersMade += 1;
            if (!IsFolder(path)) return WalkResult::Refused;
        }
        path += "/";
    }
    path_ = path.empty() ? "./" : path;
    return WalkResult::Opened;
}

bool OutputFolder::Has(const char *name) const { return _waccess(Wide(path_ + name).text, 0) == 0; }

TemporaryFile::TemporaryFile(const OutputFolder &folder, TreeCounts *counts) : folder_(folder), counts_(counts) {
    if (folder.path_.empty()) return;
    for (int attempt = 0; attempt < NameAttempts && fd_ < 0; ++attempt) {
        std::string name = TemporaryName();
        fd_ = _wopen(Wide(folder.path_ + name).text, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                     _S_IREAD | _S_IWRITE);
        if (fd_ >= 0) name_ = name;
        else if (errno != EEXIST) break;
    }
    if (fd_ >= 0) counts_->filesCreated += 1;
}

bool TemporaryFile::Write(const char *bytes, size_t length) {
    while (length > 0) {
        unsigned piece = length > 0x40000000u ? 0x40000000u : static_cast<unsigned>(length);
        int written = _write(fd_, bytes, piece);
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
        counts_->bytesWritten += static_cast<uint64_t>(written);
    }
    return true;
}

bool TemporaryFile::Place(const char *name) {
    if (fd_ < 0) return false;
    bool closed = _close(fd_) == 0;
    fd_ = -1;
    // _wrename never replaces an existing file.
    if (closed && _wrename(Wide(folder_.path_ + name_).text, Wide(folder_.path_ + name).text) == 0) {
        name_.clear();
        counts_->filesPlaced += 1;
        return true;
    }
    Discard();
    return false;
}

void TemporaryFile::Discard() {
    if (fd_ >= 0) _close(fd_);
    fd_ = -1;
    if (!name_.empty()) _wremove(Wide(folder_.path_ + name_).text);
    name_.clear();
}

#else

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The next level, when it is a folder and not a link; -1 otherwise.
int OpenLevel(int parent, const char *name) { return openat(parent, name, FolderFlags); }

int OpenRoot(const std::string &root) {
    // The root may be a link: the host chose it.
    return open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void MakeDocumentFolder(const std::string &root, const std::string &name) {
    if (name.empty()) return;
    int fd = OpenRoot(root);
    if (fd < 0) return;
    // mkdirat makes nothing through a link at the name.
    mkdirat(fd, name.c_str(), 0777);
    close(fd);
}

OutputFolder::~OutputFolder() { Close(); }

void OutputFolder::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

WalkResult OutputFolder::Open(const std::string &root, const std::string &document, const std::string &folders,
                              uint64_t maxNewFolders, TreeCounts *counts) {
    Close();
    int fd = OpenRoot(root);
    counts->foldersOpened += 1;
    if (fd < 0) return WalkResult::Refused;
    if (!document.empty()) {
        int next = OpenLevel(fd, document.c_str());
        counts->foldersOpened += 1;
        close(fd);
        if (next < 0) return WalkResult::Refused;
        fd = next;
    }
    uint64_t made = 0;
    for (const std::string &level : Levels(folders)) {
        counts->foldersOpened += 1;
        int next = OpenLevel(fd, level.c_str());
        if (next < 0 && errno == ENOENT) {
            if (made >= maxNewFolders) {
                close(fd);
                return WalkResult::LimitReached;
            }
            if (mkdirat(fd, level.c_str(), 0777) == 0) {
                made += 1;
                counts->foldersMade += 1;
            }
            next = OpenLevel(fd, level.c_str());
        }
        close(fd);
        if (next < 0) return WalkResult::Refused;
        fd = next;
    }
    fd_ = fd;
    return WalkResult::Opened;
}

bool OutputFolder::Has(const char *name) const {
    struct stat st;
    return fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

TemporaryFile::TemporaryFile(const OutputFolder &folder, TreeCounts *counts) : folder_(folder), counts_(counts) {
    if (folder.fd_ < 0) return;
    for (int attempt = 0; attempt < NameAttempts && fd_ < 0; ++attempt) {
        std::string name = TemporaryName();
        fd_ = openat(folder.fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) name_ = name;
        else if (errno != EEXIST) break;
    }
    if (fd_ >= 0) counts_->filesCreated += 1;
}

bool TemporaryFile::Write(const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd_, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
        counts_->bytesWritten += static_cast<uint64_t>(written);
    }
    return true;
}

bool TemporaryFile::Place(const char *name) {
    if (fd_ < 0) return false;
    bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) {
        Discard();
        return false;
    }
    const int folder = folder_.fd_;
    bool placed = renameat2(folder, name_.c_str(), folder, name, RENAME_NOREPLACE) == 0;
    if (placed) name_.clear();
    // Where the file system cannot rename without replacing, a second link
    // under the name, which fails just as well when the name is taken.
    else if (errno != EEXIST) placed = linkat(folder, name_.c_str(), folder, name, 0) == 0;
    if (placed) counts_->filesPlaced += 1;
    Discard();  // the temporary name, unless the rename took it
    return placed;
}

void TemporaryFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!name_.empty()) unlinkat(folder_.fd_, name_.c_str(), 0);
    name_.clear();
}

#endif

bool TemporaryFile::IsOpen() const { return fd_ >= 0; }

TemporaryFile::~TemporaryFile() { Discard(); }

}  // namespace word2
