/*
 * Supplies the callbacks through which minizip opens, reads, seeks and closes a package, in one
 * set over Windows handles and one over stdio streams, chosen at compile time. OpenFile checks the
 * file it has just opened and returns a pointer that minizip hands back to the other callbacks as
 * their stream, until CloseFile releases it. The file's size takes a separate way out, through the
 * opaque pointer, which the open callback alone uses.
 */
#include "package_file.h"

#include <cstdio>

#if defined(_WIN32)
#include <new>

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace word2 {

#if defined(_WIN32)
namespace {

// A package open for reading, and whether a call on it failed.
struct PackageHandle {
    HANDLE handle;
    // Set by a failed read and not cleared afterwards, so FileError keeps reporting it; failed
    // seeks and tells show only in their return values.
    bool failed = false;
};

PackageHandle *Stream(voidpf stream) { return static_cast<PackageHandle *>(stream); }

voidpf ZCALLBACK OpenFile(voidpf opaque, const void *filename, int mode) {
    // Packages are only ever read; the name is UTF-16.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // Opening a pipe's client end never waits (it fails when no instance is
    // free); a folder does not open without backup semantics.
    HANDLE handle = CreateFileW(static_cast<const wchar_t *>(filename), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    // A regular file on a disk: no pipe, console or other device.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return nullptr;
    }
    // A failed allocation becomes a null result, which minizip takes as a failed open, instead of
    // an exception passing through its C code.
    PackageHandle *stream = new (std::nothrow) PackageHandle{handle};
    if (!stream) {
        CloseHandle(handle);
        return nullptr;
    }
    // Recorded only once nothing can fail any more, so a refused file leaves the size untouched.
    static_cast<PackageFileOpening *>(opaque)->size = static_cast<uint64_t>(size.QuadPart);
    return stream;
}

uLong ZCALLBACK ReadFile(voidpf, voidpf stream, void *buffer, uLong size) {
    DWORD got = 0;
    // The leading :: selects the system call; without it the name would mean this callback. At the
    // end of the file the call succeeds with got at 0, so that is not marked as a failure.
    if (!::ReadFile(Stream(stream)->handle, buffer, size, &got, nullptr)) Stream(stream)->failed = true;
    return got;
}

// Reports zero bytes written, so an attempt to write changes nothing.
uLong ZCALLBACK WriteFile(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream) {
    LARGE_INTEGER zero{}, position{};
    // Moving by zero from the current position reads the position without changing it.
    if (!SetFilePointerEx(Stream(stream)->handle, zero, &position, FILE_CURRENT)) return static_cast<ZPOS64_T>(-1);
    return static_cast<ZPOS64_T>(position.QuadPart);
}

long ZCALLBACK SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    DWORD method;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: method = FILE_BEGIN; break;
        case ZLIB_FILEFUNC_SEEK_CUR: method = FILE_CURRENT; break;
        case ZLIB_FILEFUNC_SEEK_END: method = FILE_END; break;
        default: return -1;
    }
    LARGE_INTEGER distance;
    // The unsigned offset is reinterpreted as signed, so a backward move survives: 2^64 - 10
    // becomes -10.
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(Stream(stream)->handle, distance, nullptr, method) ? 0 : -1;
}

int ZCALLBACK CloseFile(voidpf, voidpf stream) {
    // The handle is read from the record, so it must be closed before the record is deleted.
    bool closed = CloseHandle(Stream(stream)->handle) != 0;
    delete Stream(stream);
    return closed ? 0 : -1;
}

int ZCALLBACK FileError(voidpf, voidpf stream) { return Stream(stream)->failed ? 1 : 0; }

}  // namespace
#else
namespace {

std::FILE *Stream(voidpf stream) { return static_cast<std::FILE *>(stream); }

voidpf ZCALLBACK OpenFile(voidpf opaque, const void *filename, int mode) {
    // Packages are only ever read.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // O_NONBLOCK lets the open of a FIFO return at once, so that the check below can refuse it;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = open(static_cast<const char *>(filename), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // The present flags are fetched so that only O_NONBLOCK is removed and the others stay.
    int flags = fcntl(fd, F_GETFL);
    // Reads block as usual from here on; a regular file never waits anyway.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor and fclose closes both; if fdopen fails, the
    // descriptor is still ours to close.
    std::FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    static_cast<PackageFileOpening *>(opaque)->size = static_cast<uint64_t>(st.st_size);
    return file;
}

uLong ZCALLBACK ReadFile(voidpf, voidpf stream, void *buffer, uLong size) {
    // With an item size of 1, fread's result is a byte count; FileError tells a short read at the
    // end from a failed one.
    return static_cast<uLong>(std::fread(buffer, 1, size, Stream(stream)));
}

uLong ZCALLBACK WriteFile(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream) {
    off64_t position = ftello64(Stream(stream));
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long ZCALLBACK SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: whence = SEEK_SET; break;
        case ZLIB_FILEFUNC_SEEK_CUR: whence = SEEK_CUR; break;
        case ZLIB_FILEFUNC_SEEK_END: whence = SEEK_END; break;
        default: return -1;
    }
    return fseeko64(Stream(stream), static_cast<off64_t>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK CloseFile(voidpf, voidpf stream) { return std::fclose(Stream(stream)); }

int ZCALLBACK FileError(voidpf, voidpf stream) { return std::ferror(Stream(stream)); }

}  // namespace
#endif

// Both platform branches define the same callback names, so one table serves either.
void FillPackageFileFunctions(zlib_filefunc64_def *functions, PackageFileOpening *opening) {
    functions->zopen64_file = OpenFile;
    functions->zread_file = ReadFile;
    functions->zwrite_file = WriteFile;
    functions->ztell64_file = TellFile;
    functions->zseek64_file = SeekFile;
    functions->zclose_file = CloseFile;
    functions->zerror_file = FileError;
    functions->opaque = opening;
}

}  // namespace word2
