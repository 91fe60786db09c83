// The POSIX form of platform.h.
#include "platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace word2tool {

namespace {

// ---- removing a folder from a signal handler ---------------------------------

// The scratch folder's path, for the handlers: written once before any
// thread starts, read only while gScratchSet holds.
char gScratchPath[4096];
std::atomic<bool> gScratchSet{false};

bool IsDotOrDotDot(const char *name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// Removes the folder at path and everything below it, never following a
// link, with calls that are safe in a signal handler (no allocation, no
// lock, a fixed buffer whatever the depth): the walk goes down into a folder
// that would not go and back up through "..", which in a private folder of
// this process leads where it came from. A budget of steps ends it when
// something cannot be removed.
bool RemoveTreeSafely(const char *path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    int depth = 0;
    alignas(8) char buffer[2048];
    for (long budget = 200000; budget > 0; --budget) {
        bool descended = false;
        lseek(fd, 0, SEEK_SET);
        long size;
        while (!descended && (size = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
            for (long offset = 0; offset < size;) {
                unsigned short length;  // a linux_dirent64: inode, offset, record length, type, name
                std::memcpy(&length, buffer + offset + 16, sizeof length);
                const char *name = buffer + offset + 19;
                offset += length;
                if (IsDotOrDotDot(name) || unlinkat(fd, name, 0) == 0 || unlinkat(fd, name, AT_REMOVEDIR) == 0)
                    continue;
                int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0) continue;
                close(fd);
                fd = child;
                ++depth;
                descended = true;
                break;
            }
        }
        if (descended) continue;
        if (depth == 0) break;
        int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        if (parent < 0) return false;
        fd = parent;
        --depth;
    }
    close(fd);
    return rmdir(path) == 0;
}

// ---- signals -------------------------------------------------------------------

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
std::atomic<int> gSignal{0};

const int kInterrupts[] = {SIGINT, SIGTERM};
// Signals that end the process anyway: the temporary folder goes first.
const int kEndings[] = {SIGHUP, SIGQUIT, SIGPIPE, SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV};

struct sigaction gPrevious[NSIG];

void CleanUpThenEnd(int signo, const siginfo_t *info) {
    if (gScratchSet.load()) RemoveTreeSafely(gScratchPath);
    sigaction(signo, &gPrevious[signo], nullptr);
    // A fault happens again when the handler returns, now with the earlier
    // action (a sanitizer's report, or the core dump); a signal sent by a
    // process is sent again. Either way it is delivered once the handler ends.
    bool fault = (signo == SIGSEGV || signo == SIGBUS || signo == SIGFPE || signo == SIGILL) && info &&
                 info->si_code > 0;
    if (!fault) raise(signo);
}

extern "C" void OnInterrupt(int signo, siginfo_t *info, void *) {
    int none = 0;
    if (!gSignal.compare_exchange_strong(none, signo)) CleanUpThenEnd(signo, info);
}

extern "C" void OnEnding(int signo, siginfo_t *info, void *) { CleanUpThenEnd(signo, info); }

void Install(int signo, void (*handler)(int, siginfo_t *, void *)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait of the main thread (a write to a full pipe) ends at the signal.
    action.sa_flags = SA_SIGINFO;
    struct sigaction previous {};
    sigaction(signo, nullptr, &previous);
    // A signal the process was started ignoring (nohup, a background job) stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
    gPrevious[signo] = previous;
    sigaction(signo, &action, nullptr);
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

// ---- the command line and the standard streams ----------------------------------

std::vector<std::string> Utf8Arguments(int argc, char **argv) { return {argv, argv + argc}; }

void UseBinaryStandardOutput() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// ---- signals -------------------------------------------------------------------

void InstallSignalHandlers() {
    for (int signo : kInterrupts) Install(signo, OnInterrupt);
    for (int signo : kEndings) Install(signo, OnEnding);
}

bool InterruptRequested() { return gSignal.load() != 0; }

int InterruptSignal() { return gSignal.load(); }

void StartThreadsWithoutInterrupts(const std::function<void()> &action) {
    sigset_t blocked, saved;
    sigemptyset(&blocked);
    for (int signo : kInterrupts) sigaddset(&blocked, signo);
    pthread_sigmask(SIG_BLOCK, &blocked, &saved);
    action();
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// ---- the temporary folder ---------------------------------------------------------

std::string MakeScratchFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : folder) / "word2-XXXXXX").string();
    if (pattern.size() >= sizeof gScratchPath) {
        errno = ENAMETOOLONG;
        return "";
    }
    std::memcpy(gScratchPath, pattern.c_str(), pattern.size() + 1);
    if (!mkdtemp(gScratchPath)) return "";
    gScratchSet.store(true);
    return std::string(gScratchPath) + "/";
}

void RemoveScratchFolder(const std::string &path) {
    if (path.empty()) return;
    gScratchSet.store(false);
    std::string folder = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    RemoveTreeSafely(folder.c_str());
}

// ---- files and folders ---------------------------------------------------------------

std::string ErrorText(int error) { return std::strerror(error); }

std::string NotARegularFile(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ErrnoText();
    struct stat info {};
    int failed = fstat(fd, &info);
    int error = errno;
    close(fd);
    if (failed) return ErrorText(error);
    if (S_ISREG(info.st_mode)) return "";
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (S_ISFIFO(info.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(info.st_mode)) return "it is a socket, not a regular file";
    return "it is a device, not a regular file";
}

bool Folder::valid() const { return fd_ >= 0; }

Folder::~Folder() {
    if (fd_ >= 0) close(fd_);
}

Folder::Folder(Folder &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Folder &Folder::operator=(Folder &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Folder Folder::OpenOrMake(const std::string &path, std::string *error) {
    std::error_code made;
    std::filesystem::create_directories(path, made);  // the user's own path: links in it are the user's choice
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && error) *error = made ? made.message() : ErrnoText();
    return Folder(fd);
}

Folder Folder::Child(const std::string &name) const {
    if (fd_ < 0) return Folder();
    return Folder(openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool Folder::MakeChild(const std::string &name) const {
    return fd_ >= 0 && mkdirat(fd_, name.c_str(), 0777) == 0;  // the umask gives the usual mode
}

Folder::Kind Folder::KindOf(const std::string &name) const {
    struct stat info {};
    if (fd_ < 0 || fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
    if (S_ISREG(info.st_mode)) return Kind::File;
    if (S_ISDIR(info.st_mode)) return Kind::Folder;
    return Kind::Other;
}

namespace {

// Calls visit(name, isFolder) for every entry of the folder but "." and "..".
template <typename Visit>
void ForEachEntry(int fd, Visit visit) {
    int copy = dup(fd);
    if (copy < 0) return;
    DIR *dir = fdopendir(copy);
    if (!dir) {
        close(copy);
        return;
    }
    rewinddir(dir);
    while (dirent *entry = readdir(dir))
        if (!IsDotOrDotDot(entry->d_name)) visit(std::string(entry->d_name));
    closedir(dir);
}

}  // namespace

std::vector<std::string> Folder::FilesBelow() const {
    std::vector<std::string> files;
    if (fd_ < 0) return files;
    ForEachEntry(fd_, [&](const std::string &name) {
        Kind kind = KindOf(name);
        if (kind == Kind::File) {
            files.push_back(name);
        } else if (kind == Kind::Folder) {
            Folder child = Child(name);
            for (const std::string &file : child.FilesBelow()) files.push_back(name + "/" + file);
        }
    });
    return files;
}

bool Folder::Empty() const {
    bool empty = true;
    if (fd_ >= 0) ForEachEntry(fd_, [&](const std::string &) { empty = false; });
    return empty;
}

int Folder::CreateExclusive(const std::string &prefix, std::string *name) const {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = "." + prefix + ".";
        for (int i = 0; i < 12; ++i) candidate += kLetters[device() % (sizeof kLetters - 1)];
        // The umask gives the mode a file of the user's would have.
        int fd = openat(fd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool Folder::Rename(const std::string &from, const std::string &to) const {
    return fd_ >= 0 && renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

void Folder::RemoveFile(const std::string &relativePath) const {
    std::string::size_type slash = relativePath.find('/');
    if (slash == std::string::npos) {
        if (KindOf(relativePath) == Kind::File) unlinkat(fd_, relativePath.c_str(), 0);
        return;
    }
    std::string first = relativePath.substr(0, slash);
    if (first.empty() || first == "." || first == "..") return;
    Folder child = Child(first);
    if (!child.valid()) return;
    child.RemoveFile(relativePath.substr(slash + 1));
    if (child.Empty()) unlinkat(fd_, first.c_str(), AT_REMOVEDIR);
}

void Folder::RemoveEmptyFolders(const std::string &name) const {
    Folder child = Child(name);
    if (!child.valid()) return;
    ForEachEntry(child.fd_, [&](const std::string &entry) {
        if (child.KindOf(entry) == Kind::Folder) child.RemoveEmptyFolders(entry);
    });
    unlinkat(fd_, name.c_str(), AT_REMOVEDIR);  // fails unless empty
}

bool Folder::ReadSmallFile(const std::string &name, size_t limit, std::string *content) const {
    if (KindOf(name) != Kind::File) return false;
    int fd = openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    content->clear();
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0 && content->size() <= limit) content->append(chunk, got);
    close(fd);
    return got == 0 && content->size() <= limit;
}

int Folder::OpenFile(const std::string &name) const {
    return fd_ < 0 ? -1 : openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

long ReadSome(int fd, char *data, size_t size) {
    ssize_t got;
    do got = read(fd, data, size);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool CloseFile(int fd) { return close(fd) == 0; }

size_t TerminalColumns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace word2tool
