// The Windows form of platform.h. Paths reach the system as UTF-16, in their
// long form ("\\?\C:\..."), so that deep picture folders and names such as
// "con" or "a." mean what they say.
#include "platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace word2tool {

namespace {

// ---- text and errors --------------------------------------------------------------

std::string Utf8(const wchar_t *wide, int length = -1) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "";
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, &utf8[0], size, nullptr, nullptr);
    if (length < 0) utf8.resize(static_cast<size_t>(size - 1));
    return utf8;
}

std::wstring Wide(const std::string &utf8) { return FsPath(utf8).wstring(); }

// The Windows error of the last call as the errno the tool's messages print.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANT_ACCESS_FILE: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    default: return EIO;
    }
}

void SetErrno() { errno = ErrnoOf(GetLastError()); }

// The long form of a path: absolute, backslashes, "\\?\" before it.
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

// ---- what a name is, never following a link -----------------------------------------

enum class What { Missing, File, Folder, Link, Other };

bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// Symbolic links and junctions are links; other reparse points (a cloud
// folder's placeholders) are the files and folders they stand for.
What WhatOf(DWORD attributes, DWORD tag) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag)) return What::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return What::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return What::Other;
    return What::File;
}

What WhatIs(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return What::Other;
    What what = WhatOf(info.FileAttributes, info.ReparseTag);
    if (what == What::File && GetFileType(handle) != FILE_TYPE_DISK) return What::Other;
    return what;
}

// Opens the name itself (a link as the link), never waiting.
HANDLE OpenItself(const std::wstring &path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A level of a folder in use is shared for everything but deletion and
// renaming, so that it stays where it is.
constexpr DWORD ShareKeepingPlace = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

What WhatAt(const std::wstring &path) {
    HANDLE handle = OpenItself(path, FILE_READ_ATTRIBUTES, ShareAll);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? What::Missing : What::Other;
    }
    What what = WhatIs(handle);
    CloseHandle(handle);
    return what;
}

// Deletes the name when it is what is wanted, through a handle on the name
// itself: a link put there meanwhile is not followed. The name goes at once
// where the system allows (POSIX semantics), else when the last handle closes.
// FileDispositionInfoEx (Windows 10 1607), which the headers declare for later versions only.
const auto DispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

bool DeleteIfItIs(const std::wstring &path, What wanted) {
    HANDLE handle = OpenItself(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool deleted = false;
    if (WhatIs(handle) == wanted) {
        FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
        FILE_DISPOSITION_INFO onClose{TRUE};
        deleted = SetFileInformationByHandle(handle, DispositionInfoEx, &now, sizeof now) ||
                  SetFileInformationByHandle(handle, FileDispositionInfo, &onClose, sizeof onClose);
    }
    CloseHandle(handle);
    return deleted;
}

// Calls visit(name, what) for every entry of the folder but "." and "..".
template <typename Visit>
void ForEachEntry(const std::wstring &folder, Visit visit) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const wchar_t *name = data.cFileName;
        if (name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]))) continue;
        visit(std::wstring(name), WhatOf(data.dwFileAttributes, data.dwReserved0));
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Removes the folder and everything below it; links are removed, never entered.
void RemoveTree(const std::wstring &folder) {
    ForEachEntry(folder, [&](const std::wstring &name, What what) {
        std::wstring path = folder + name;
        if (what == What::Folder) RemoveTree(path + L"\\");
        else if (what == What::Link) RemoveDirectoryW(path.c_str()) || DeleteFileW(path.c_str());
        else DeleteIfItIs(path, What::File);
    });
    DeleteIfItIs(folder.substr(0, folder.size() - 1), What::Folder);
}

// ---- the temporary folder, also for the console handler and crashes --------------------

std::mutex gScratchMutex;
std::wstring gScratchPath;  // long form, with a final backslash; empty when there is none

void RemoveScratchNow() {
    std::wstring path;
    {
        std::lock_guard<std::mutex> lock(gScratchMutex);
        path.swap(gScratchPath);
    }
    if (!path.empty()) RemoveTree(path);
}

// ---- signals ---------------------------------------------------------------------------

std::atomic<int> gSignal{0};

// Runs on a thread of its own, so that it may do what a signal handler may not.
// Ctrl-C and Ctrl-Break: the first raises the flag as SIGINT would; a second
// removes the temporary folder and ends the process as the system would.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        int none = 0;
        if (gSignal.compare_exchange_strong(none, SIGINT)) return TRUE;
        RemoveScratchNow();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    // The console closes, the user logs off, the system shuts down: the
    // default handler ends the process once the folder is gone.
    RemoveScratchNow();
    return FALSE;
}

LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

// A crash: the folder goes first, then whatever handled crashes before.
LONG WINAPI OnCrash(EXCEPTION_POINTERS *exception) {
    RemoveScratchNow();
    return gPreviousFilter ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void OnAbort(int) { RemoveScratchNow(); }

}  // namespace

// ---- the command line and the standard streams ----------------------------------

std::vector<std::string> Utf8Arguments(int argc, char **argv) {
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// ---- signals -------------------------------------------------------------------

void InstallSignalHandlers() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    gPreviousFilter = SetUnhandledExceptionFilter(OnCrash);
    std::signal(SIGABRT, OnAbort);  // the C runtime's abort ends the process without an exception
}

bool InterruptRequested() { return gSignal.load() != 0; }

int InterruptSignal() { return gSignal.load(); }

// The console handler has a thread of its own: nothing to block.
void StartThreadsWithoutInterrupts(const std::function<void()> &action) { action(); }

// ---- the temporary folder ---------------------------------------------------------

std::string MakeScratchFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        errno = ENOENT;
        return "";
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "word2-";
        for (int i = 0; i < 12; ++i) name += kLetters[device() % (sizeof kLetters - 1)];
        std::filesystem::path folder = base / name;
        if (CreateDirectoryW(LongPath(folder.wstring()).c_str(), nullptr)) {
            std::lock_guard<std::mutex> lock(gScratchMutex);
            gScratchPath = LongPath(folder.wstring()) + L"\\";
            return folder.generic_u8string() + "/";
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    SetErrno();
    return "";
}

void RemoveScratchFolder(const std::string &path) {
    if (path.empty()) return;
    {
        std::lock_guard<std::mutex> lock(gScratchMutex);
        gScratchPath.clear();
    }
    std::string folder = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    RemoveTree(LongPath(Wide(folder)) + L"\\");
}

// ---- files and folders ---------------------------------------------------------------

std::string ErrorText(int error) { return std::strerror(error); }

std::string NotARegularFile(const std::string &path) {
    // Opening a pipe's client end does not wait; a folder opens with backup semantics.
    HANDLE handle = CreateFileW(LongPath(Wide(path)).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrno();
        return ErrorText(errno);
    }
    DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (type == FILE_TYPE_PIPE) return "it is a pipe, not a regular file";
    if (type != FILE_TYPE_DISK) return "it is a device, not a regular file";
    if (!known) return "it cannot be read";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
    return "";
}

struct Folder::Handle {
    explicit Handle(HANDLE handle) : handle(handle) {}
    ~Handle() { CloseHandle(handle); }
    HANDLE handle;
};

bool Folder::valid() const { return !path_.empty(); }

Folder::~Folder() = default;

Folder::Folder(Folder &&other) noexcept : path_(std::move(other.path_)), levels_(std::move(other.levels_)) {
    other.path_.clear();
    other.levels_.clear();
}

Folder &Folder::operator=(Folder &&other) noexcept {
    if (this != &other) {
        path_ = std::move(other.path_);
        levels_ = std::move(other.levels_);
        other.path_.clear();
        other.levels_.clear();
    }
    return *this;
}

std::wstring Folder::Below(const std::string &name) const { return path_ + Wide(name); }

Folder Folder::OpenOrMake(const std::string &path, std::string *error) {
    std::error_code made;
    std::filesystem::create_directories(FsPath(path), made);  // the user's own path: links in it are the user's choice
    // The named folder is followed when it is a link, and may be moved (it
    // is the user's); what is below it is reached through its final path.
    HANDLE handle = CreateFileW(LongPath(Wide(path)).c_str(), FolderAccess, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrno();
        if (error) *error = made ? made.message() : ErrorText(errno);
        return Folder();
    }
    auto level = std::make_shared<Handle>(handle);
    wchar_t buffer[32768];
    DWORD length = GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (WhatIs(handle) != What::Folder || length == 0 || length >= 32768) {
        errno = ENOTDIR;
        if (error) *error = ErrorText(errno);
        return Folder();
    }
    std::wstring final(buffer, length);
    if (final.back() != L'\\') final += L'\\';
    return Folder(LongPath(final), {level});
}

Folder Folder::Child(const std::string &name) const {
    if (!valid() || name.empty() || name.find_first_of("/\\") != std::string::npos) return Folder();
    std::wstring path = Below(name);
    HANDLE handle = OpenItself(path, FolderAccess, ShareKeepingPlace);
    if (handle == INVALID_HANDLE_VALUE) return Folder();
    auto level = std::make_shared<Handle>(handle);
    if (WhatIs(handle) != What::Folder) return Folder();
    std::vector<std::shared_ptr<Handle>> levels = levels_;
    levels.push_back(level);
    return Folder(path + L"\\", std::move(levels));
}

bool Folder::MakeChild(const std::string &name) const {
    // CreateDirectoryW fails on any name that is there, a link included.
    if (!valid() || CreateDirectoryW(Below(name).c_str(), nullptr)) return valid();
    SetErrno();
    return false;
}

Folder::Kind Folder::KindOf(const std::string &name) const {
    if (!valid()) return Kind::Missing;
    switch (WhatAt(Below(name))) {
    case What::Missing: return Kind::Missing;
    case What::File: return Kind::File;
    case What::Folder: return Kind::Folder;
    default: return Kind::Other;
    }
}

std::vector<std::string> Folder::FilesBelow() const {
    std::vector<std::string> files;
    if (!valid()) return files;
    ForEachEntry(path_, [&](const std::wstring &wide, What what) {
        std::string name = Utf8(wide.c_str());
        if (what == What::File) {
            files.push_back(name);
        } else if (what == What::Folder) {
            Folder child = Child(name);
            for (const std::string &file : child.FilesBelow()) files.push_back(name + "/" + file);
        }
    });
    return files;
}

bool Folder::Empty() const {
    bool empty = true;
    if (valid()) ForEachEntry(path_, [&](const std::wstring &, What) { empty = false; });
    return empty;
}

int Folder::CreateExclusive(const std::string &prefix, std::string *name) const {
    if (!valid()) {
        errno = EBADF;
        return -1;
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = "." + prefix + ".";
        for (int i = 0; i < 12; ++i) candidate += kLetters[device() % (sizeof kLetters - 1)];
        // CREATE_NEW fails on any name that is there, a link included. Others
        // may delete it meanwhile, so that an emergency clean-up can.
        HANDLE handle = CreateFileW(Below(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
            if (fd < 0) {
                CloseHandle(handle);
                DeleteIfItIs(Below(candidate), What::File);
                errno = EMFILE;
                return -1;
            }
            *name = candidate;
            return fd;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    SetErrno();
    return -1;
}

bool Folder::Rename(const std::string &from, const std::string &to) const {
    // Replaces a file at to (the tool's own earlier output), never a folder.
    if (valid() && MoveFileExW(Below(from).c_str(), Below(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    SetErrno();
    return false;
}

void Folder::RemoveFile(const std::string &relativePath) const {
    if (!valid()) return;
    std::string::size_type slash = relativePath.find('/');
    if (slash == std::string::npos) {
        DeleteIfItIs(Below(relativePath), What::File);
        return;
    }
    std::string first = relativePath.substr(0, slash);
    if (first.empty() || first == "." || first == "..") return;
    bool empty;
    {
        Folder child = Child(first);
        if (!child.valid()) return;
        child.RemoveFile(relativePath.substr(slash + 1));
        empty = child.Empty();
    }  // its handle closed: a folder in use cannot be deleted
    if (empty) DeleteIfItIs(Below(first), What::Folder);
}

void Folder::RemoveEmptyFolders(const std::string &name) const {
    {
        Folder child = Child(name);
        if (!child.valid()) return;
        ForEachEntry(child.path_, [&](const std::wstring &entry, What what) {
            if (what == What::Folder) child.RemoveEmptyFolders(Utf8(entry.c_str()));
        });
        if (!child.Empty()) return;
    }
    DeleteIfItIs(Below(name), What::Folder);
}

bool Folder::ReadSmallFile(const std::string &name, size_t limit, std::string *content) const {
    int fd = OpenFile(name);
    if (fd < 0) return false;
    content->clear();
    char chunk[4096];
    int got;
    while ((got = _read(fd, chunk, sizeof chunk)) > 0 && content->size() <= limit)
        content->append(chunk, static_cast<size_t>(got));
    _close(fd);
    return got == 0 && content->size() <= limit;
}

int Folder::OpenFile(const std::string &name) const {
    if (!valid()) {
        errno = EBADF;
        return -1;
    }
    HANDLE handle = OpenItself(Below(name), GENERIC_READ, ShareAll);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrno();
        return -1;
    }
    if (WhatIs(handle) != What::File) {
        CloseHandle(handle);
        errno = EINVAL;
        return -1;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

long ReadSome(int fd, char *data, size_t size) {
    unsigned piece = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return _read(fd, data, piece);
}

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        unsigned piece = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
        int written = _write(fd, data, piece);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool CloseFile(int fd) { return _close(fd) == 0; }

size_t TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) && info.srWindow.Right > info.srWindow.Left)
        return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    return 80;
}

}  // namespace word2tool
