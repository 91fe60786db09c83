// What the tool asks of the operating system, behind small functions so that
// each system's form sits in a file of its own (platform_posix.cpp,
// platform_windows.cpp): signals, the temporary folder, files created
// exclusively and folders walked without following links, and the terminal.
// Every file the tool writes or removes goes through here. Paths are UTF-8
// strings everywhere in the tool; they reach the system as they are on POSIX
// systems and as UTF-16 on Windows.
#ifndef WORD2_TOOL_PLATFORM_H
#define WORD2_TOOL_PLATFORM_H

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace word2tool {

// ---- the command line and the standard streams ----------------------------------

// The path of a UTF-8 string (never the ANSI code page's reading of it).
inline std::filesystem::path FsPath(const std::string &utf8) { return std::filesystem::u8path(utf8); }

// The command line as UTF-8 (on Windows from the wide-character command line).
std::vector<std::string> Utf8Arguments(int argc, char **argv);

// Standard output carries the bytes as written ("\n" stays "\n" on Windows).
void UseBinaryStandardOutput();

bool StandardErrorIsTerminal();

// ---- signals ----------------------------------------------------------------
// Ctrl-C and SIGTERM (on Windows Ctrl-C and Ctrl-Break through the console's
// control handler): the first one only raises a flag, which the progress
// callback answers at the library's next poll (and the waits of the main
// thread notice), so every document stops with the cancelled result and the
// tool removes what it had half made. A second one removes the temporary
// folder and ends the process with the signal's default effect; so do the
// signals that end a process anyway (a hang-up, a closed pipe, a crash; on
// Windows a closed console, a log-off, an unhandled exception, an abort).

void InstallSignalHandlers();
bool InterruptRequested();
// The interrupting signal received first, or 0.
int InterruptSignal();

// Runs action (which starts threads) with Ctrl-C and SIGTERM blocked in the
// threads it starts: they go to the main thread, whose waits they break.
void StartThreadsWithoutInterrupts(const std::function<void()> &action);

// ---- the temporary folder -----------------------------------------------------

// Makes a private folder word2-XXXXXX in the temporary folder (TMPDIR) and
// has it removed by the signal handlers too; gives its path with a final
// "/", or an empty string with errno set.
std::string MakeScratchFolder();
// Removes the scratch folder with everything in it and forgets it.
void RemoveScratchFolder(const std::string &path);

// ---- files and folders ----------------------------------------------------------

std::string ErrorText(int error);

// Why the path cannot be read as a document, or an empty string when it is a
// regular file. Never blocks (a FIFO is opened without waiting for a writer).
std::string NotARegularFile(const std::string &path);

// An open folder. Its children are reached without following a link.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // A folder the user named (it may be a link): made with its parents when missing.
    static Folder OpenOrMake(const std::string &path, std::string *error);
    // The folder name inside this one: a link or a file there gives an invalid folder.
    Folder Child(const std::string &name) const;
    // Makes the folder name inside this one (not through a link); true when made.
    bool MakeChild(const std::string &name) const;
    bool valid() const;

    // What name is inside this folder, not following a link.
    enum class Kind { Missing, File, Folder, Other };
    Kind KindOf(const std::string &name) const;
    // Regular files below this folder (links and other kinds are not entered),
    // as paths relative to it with "/" between the folders.
    std::vector<std::string> FilesBelow() const;
    bool Empty() const;

    // A new file under a fresh hidden name starting with prefix, made
    // exclusively (never through a link, never over an existing file);
    // gives its descriptor, or -1 with errno set.
    int CreateExclusive(const std::string &prefix, std::string *name) const;
    // Puts the file from in place of to, in this folder, replacing a file there.
    bool Rename(const std::string &from, const std::string &to) const;
    // Removes the folder name inside this one and the folders below it when
    // they hold nothing but empty folders.
    void RemoveEmptyFolders(const std::string &name) const;
    // Reads the regular file name (not a link), up to limit bytes; false when
    // it cannot be read or is longer.
    bool ReadSmallFile(const std::string &name, size_t limit, std::string *content) const;
    // Opens the regular file name (not a link) to read; -1 with errno set.
    int OpenFile(const std::string &name) const;
    // Removes the regular file at the relative path (folders apart by "/",
    // none of them a link), then each folder on the path that it left empty.
    // Nothing else is ever removed.
    void RemoveFile(const std::string &relativePath) const;

private:
#if defined(_WIN32)
    // Windows has no calls relative to an open folder: a folder is its full
    // path, and the handles of every level from the one the user named down
    // to it, each checked to be no symbolic link or junction and opened
    // without sharing deletion, so that no level can be moved away or
    // replaced by a link while the folder is in use.
    struct Handle;
    Folder(std::wstring path, std::vector<std::shared_ptr<Handle>> levels)
        : path_(std::move(path)), levels_(std::move(levels)) {}
    std::wstring Below(const std::string &name) const;
    std::wstring path_;  // ends with a backslash; empty when not open
    std::vector<std::shared_ptr<Handle>> levels_;
#else
    explicit Folder(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

// Writes all of the bytes to the descriptor; false with errno set on failure.
bool WriteAll(int fd, const char *data, size_t size);
// Reads up to size bytes: the count, 0 at the end, -1 with errno set.
long ReadSome(int fd, char *data, size_t size);
// Closes the descriptor; false when the system reports a write failure.
bool CloseFile(int fd);

// Columns of the terminal on standard error (80 when unknown).
size_t TerminalColumns();

}  // namespace word2tool

#endif
