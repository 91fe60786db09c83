/*
 * Manages a picture folder across conversions, so that a rerun replaces its own earlier output and
 * leaves other files alone. Prepare runs before pictures are written: it deletes what the marker
 * lists and records whatever remains as foreign. Finish runs afterwards and treats each file not
 * recorded then as new, either listing it in a fresh marker or, if the conversion failed, deleting
 * it.
 */
#include "picture_folder.h"

#include <vector>

#include "output_file.h"

namespace word2tool {

const char *const kPictureFolderMarker = ".word2-pictures";

namespace {

const char *const kMarkerHeading = "word2 picture folder: the files below were written by word2\n";
// Far above what a document may write (10,000 files).
constexpr size_t kMaxMarkerSize = 64u << 20;

// One path per line: "%", control characters and DEL as %XX.
std::string Encode(const std::string &path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that UTF-8 bytes above 0x7f are not taken for control characters. A newline,
    // 0x0A, becomes "%0A", which keeps each path on one line.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '%')
            out += {'%', kHex[c >> 4], kHex[c & 15]};
        else
            out += static_cast<char>(c);
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Decode(const std::string &line, std::string *path) {
    path->clear();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            *path += line[i];
            continue;
        }
        // Both digits must be present: in "a%4" the sign is at 1, and 1 + 2 reaches the length 3.
        if (i + 2 >= line.size()) return false;
        int high = HexValue(line[i + 1]), low = HexValue(line[i + 2]);
        if (high < 0 || low < 0) return false;
        *path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty line therefore makes the whole marker invalid.
    return !path->empty();
}

// The files a marker lists, or false when the text is no marker.
bool ParseMarker(const std::string &text, std::vector<std::string> *files) {
    const std::string heading = kMarkerHeading;
    if (text.compare(0, heading.size(), heading) != 0) return false;
    std::string::size_type start = heading.size();
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) return false;  // cut short: not written by the tool
        std::string path;
        if (!Decode(text.substr(start, end - start), &path)) return false;
        files->push_back(path);
        start = end + 1;
    }
    return true;
}

}  // namespace

PictureFolder::PictureFolder(const Folder &root, std::string name, std::string shown)
    : root_(root), name_(std::move(name)), shown_(std::move(shown)) {}

// Returns an empty string when conversion may go ahead, otherwise the message to show.
std::string PictureFolder::Prepare(bool force) {
    switch (root_.KindOf(name_)) {
    case Folder::Kind::Missing: ours_ = true; return "";
    case Folder::Kind::Folder: break;
    default: return shown_ + " is in the way of the picture folder (it is no folder)";
    }
    Folder folder = root_.Child(name_);
    if (!folder.valid()) return "cannot open the picture folder " + shown_;
    std::string text;
    std::vector<std::string> earlier;
    if (folder.ReadSmallFile(kPictureFolderMarker, kMaxMarkerSize, &text) && ParseMarker(text, &earlier)) {
        for (const std::string &file : earlier) folder.RemoveFile(file);
        // Finish writes no marker when nothing was written or the conversion failed, so an old one
        // would go on listing deleted files.
        folder.RemoveFile(kPictureFolderMarker);
        ours_ = true;
    } else if (!folder.Empty() && !force) {
        return "the picture folder " + shown_ + " holds files word2 did not write; use --force to convert into it";
    }
    // Must follow the deletions above, or the earlier pictures would count as foreign.
    for (const std::string &file : folder.FilesBelow()) foreign_.insert(file);
    if (!ours_ && foreign_.empty()) ours_ = true;  // an empty folder: nothing of anyone's is at stake
    return "";
}

std::string PictureFolder::Finish(bool converted) {
    Folder folder = root_.Child(name_);
    if (!folder.valid()) return "";
    std::vector<std::string> written;
    // A foreign file overwritten under its own name stays foreign: it is neither listed nor
    // deleted.
    for (const std::string &file : folder.FilesBelow())
        if (!foreign_.count(file) && file != kPictureFolderMarker) written.push_back(file);
    std::string error;
    if (!converted) {
        for (const std::string &file : written) folder.RemoveFile(file);
    } else if (!written.empty()) {
        OutputFile marker(folder, kPictureFolderMarker, shown_ + kPictureFolderMarker);
        if (marker.ok()) {
            marker.stream() << kMarkerHeading;
            for (const std::string &file : written) marker.stream() << Encode(file) << '\n';
            // The result needs no test here, since error() below covers failures of both creation
            // and Commit.
            marker.Commit();
        }
        error = marker.error();
    }
    folder = Folder();  // a folder in use cannot be removed on Windows
    // The folders made for pictures that were not copied (missing or linked parts), or that went.
    if (ours_) root_.RemoveEmptyFolders(name_);
    return error;
}

}  // namespace word2tool
