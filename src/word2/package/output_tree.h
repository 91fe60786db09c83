// Every file the library writes goes through here: into a folder walked from
// the output root one level at a time without following a link, under a
// temporary name that nobody can guess or plant, and then to its own name
// without replacing anything that took the name meanwhile. Whoever can write
// into the output tree (a shared folder) thus cannot make the library write
// anywhere else. The output root itself is followed when it is a link: the
// host chose it.
#ifndef ZD_WORD2_OUTPUT_TREE_H
#define ZD_WORD2_OUTPUT_TREE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace word2 {

// What the walks and writes did since the process began (the tests count them).
struct TreeCounts {
    uint64_t foldersOpened = 0;  // folder positions walked, the root and the document's folder included
    uint64_t foldersMade = 0;
    uint64_t filesCreated = 0;   // temporary files, placed or not
    uint64_t filesPlaced = 0;
    uint64_t bytesWritten = 0;
};

enum class WalkResult {
    Opened,        // the folder is open
    Refused,       // a link or something other than a folder stands on the way, or a folder cannot be made
    LimitReached,  // more folders would be needed than allowed
};

// Makes the document's folder `name` (one level, no "/") in the output root;
// an existing folder is fine, and nothing is made through a link. The root is
// not made.
void MakeDocumentFolder(const std::string &root, const std::string &name);

// A folder of the output tree, open for making files in it.
class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder();
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    // Opens the folder `folders` (levels separated by "/", empty ones skipped)
    // below the document's folder `document` in the output root (an empty
    // `document` is the root itself), making the missing levels, at most
    // maxNewFolders of them. A link, or anything but a folder, at the
    // document's folder or at any level below it refuses the walk.
    WalkResult Open(const std::string &root, const std::string &document, const std::string &folders,
                    uint64_t maxNewFolders, TreeCounts *counts);

    // Whether anything has the name here: a file, a folder, a link (even one
    // to nothing).
    bool Has(const char *name) const;

private:
    friend class TemporaryFile;
    void Close();
#if defined(_WIN32)
    // Windows has no calls relative to an open folder: the folder is its
    // full path, walked level by level, each level checked to be no symbolic
    // link or junction and held open (its HANDLE here) without sharing
    // deletion, so that none can be moved away or replaced meanwhile.
    std::wstring path_;  // long form, ending with a backslash; empty when not open
    std::vector<void *> levels_;
#else
    int fd_ = -1;
#endif
};

// A file in an open folder, created exclusively under an unguessable
// temporary name (never through a link, never over anything) and given its
// own name once complete.
class TemporaryFile {
public:
    TemporaryFile(const OutputFolder &folder, TreeCounts *counts);
    ~TemporaryFile();  // removes the file unless it was placed
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool IsOpen() const;
    bool Write(const char *bytes, size_t length);
    // Closes the file and gives it the name unless something has that name by
    // then; otherwise (or when the file could not be completed) the file is
    // removed. True when the file now has the name.
    bool Place(const char *name);

private:
    void Discard();

    const OutputFolder &folder_;
    TreeCounts *counts_;
    std::string name_;  // the temporary name in the folder; empty when there is no file
    int fd_ = -1;
};

}  // namespace word2

#endif
