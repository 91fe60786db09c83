#include "output_tree.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

// Paths reach Windows as UTF-16 in their long form ("\\?\C:\..."): no length
// limit, and no name changed on the way (a trailing dot, a device name).
std::wstring Wide(const std::string &utf8) { return WidePath(utf8.c_str()); }

std::wstring LongPath(const std::wstring &path) {
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(size);
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A level of an open folder is shared for everything but deletion and
// renaming: it stays where it is while the folder is in use, so that the
// paths below it lead where the walk went.
constexpr DWORD ShareKeepingPlace = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// A folder, not a symbolic link or junction. Other reparse points (a cloud
// folder's placeholders) are ordinary folders.
bool IsPlainFolder(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return false;
    if (!(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return !(info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           (info.ReparseTag != IO_REPARSE_TAG_SYMLINK && info.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT);
}

// The root, followed when it is a link (the host chose it): its handle, and
// its final path with a trailing backslash.
HANDLE OpenRoot(const std::string &root, std::wstring *path) {
    HANDLE handle = CreateFileW(LongPath(Wide(root.empty() ? "." : root)).c_str(), FolderAccess, ShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= buffer.size() || !IsPlainFolder(handle)) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    *path = LongPath(std::wstring(buffer.data(), length));
    if (path->back() != L'\\') *path += L'\\';
    return handle;
}

// The level name below path, when it is a folder and not a link: its handle
// (INVALID_HANDLE_VALUE otherwise, with the system's error).
// The name's own attributes must agree: a reparse point there that the
// handle does not show (Wine shows the links of the system below it so, and
// follows them on opening) is refused as well.
HANDLE OpenLevel(const std::wstring &path) {
    HANDLE handle = CreateFileW(path.c_str(), FolderAccess, ShareKeepingPlace, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    FILE_ATTRIBUTE_TAG_INFO info{};
    DWORD named = GetFileAttributesW(path.c_str());
    bool agree = named != INVALID_FILE_ATTRIBUTES &&
                 (!(named & FILE_ATTRIBUTE_REPARSE_POINT) ||
                  (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) &&
                   (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)));
    if (agree && IsPlainFolder(handle)) return handle;
    CloseHandle(handle);
    SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

void MakeDocumentFolder(const std::string &root, const std::string &name) {
    if (name.empty()) return;
    std::wstring path;
    HANDLE handle = OpenRoot(root, &path);
    if (handle == INVALID_HANDLE_VALUE) return;
    // CreateDirectoryW makes nothing where a name is, a link included.
    CreateDirectoryW((path + Wide(name)).c_str(), nullptr);
    CloseHandle(handle);
}

OutputFolder::~OutputFolder() { Close(); }

void OutputFolder::Close() {
    for (void *handle : levels_) CloseHandle(handle);
    levels_.clear();
    path_.clear();
}

WalkResult OutputFolder::Open(const std::string &root, const std::string &document, const std::string &folders,
                              uint64_t maxNewFolders, TreeCounts *counts) {
    Close();
    std::wstring path;
    HANDLE handle = OpenRoot(root, &path);
    counts->foldersOpened += 1;
    if (handle == INVALID_HANDLE_VALUE) return WalkResult::Refused;
    levels_.push_back(handle);
    std::vector<std::string> levels = Levels(folders);
    if (!document.empty()) levels.insert(levels.begin(), document);
    uint64_t made = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const bool isDocument = !document.empty() && i == 0;
        counts->foldersOpened += 1;
        if (levels[i] == ".") continue;  // the same folder, as "." is to openat; a long path takes it literally
        std::wstring next = path + Wide(levels[i]);
        handle = OpenLevel(next);
        if (handle == INVALID_HANDLE_VALUE && !isDocument && Missing(GetLastError())) {
            if (made >= maxNewFolders) {
                Close();
                return WalkResult::LimitReached;
            }
            if (CreateDirectoryW(next.c_str(), nullptr)) {
                made += 1;
                counts->foldersMade += 1;
            }
            handle = OpenLevel(next);
        }
        if (handle == INVALID_HANDLE_VALUE) {
            Close();
            return WalkResult::Refused;
        }
        levels_.push_back(handle);
        path = next + L"\\";
    }
    path_ = path;
    return WalkResult::Opened;
}

bool OutputFolder::Has(const char *name) const {
    // The attributes of the name itself: a link, even to nothing, is there.
    return GetFileAttributesW((path_ + Wide(name)).c_str()) != INVALID_FILE_ATTRIBUTES || !Missing(GetLastError());
}

TemporaryFile::TemporaryFile(const OutputFolder &folder, TreeCounts *counts) : folder_(folder), counts_(counts) {
    if (folder.path_.empty()) return;
    for (int attempt = 0; attempt < NameAttempts && fd_ < 0; ++attempt) {
        std::string name = TemporaryName();
        // CREATE_NEW fails on any name that is there, a link included.
        HANDLE handle = CreateFileW((folder.path_ + Wide(name)).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
            continue;
        }
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd_ < 0) {
            CloseHandle(handle);
            DeleteFileW((folder.path_ + Wide(name)).c_str());
            break;
        }
        name_ = name;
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
    // Without MOVEFILE_REPLACE_EXISTING nothing at the name is replaced.
    if (closed && MoveFileExW((folder_.path_ + Wide(name_)).c_str(), (folder_.path_ + Wide(name)).c_str(), 0)) {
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
    if (!name_.empty()) DeleteFileW((folder_.path_ + Wide(name_)).c_str());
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
