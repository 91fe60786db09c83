#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace word2tool {

namespace {

mode_t gUmask = 022;

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

void RememberUmask() {
    gUmask = umask(022);
    umask(gUmask);
}

OutputFile::OutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
    std::string::size_type slash = finalPath_.rfind('/');
    std::string folder = slash == std::string::npos ? "" : finalPath_.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath_ : finalPath_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error_ = "cannot create a file in the output folder: " + ErrnoText();
        return;
    }
    fchmod(fd, 0666 & ~gUmask);
    close(fd);
    tempPath_ = buffer.data();
    stream_.open(tempPath_, std::ios::binary | std::ios::trunc);
    if (!stream_) {
        error_ = "cannot open " + tempPath_ + ": " + ErrnoText();
        std::remove(tempPath_.c_str());
        return;
    }
    open_ = true;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Commit() {
    if (!open_) return false;
    stream_.flush();
    bool written = static_cast<bool>(stream_);
    stream_.close();
    if (!written || stream_.fail()) {
        error_ = "cannot write " + finalPath_ + ": " + ErrnoText();
        Discard();
        return false;
    }
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        error_ = "cannot write " + finalPath_ + ": " + ErrnoText();
        Discard();
        return false;
    }
    open_ = false;
    return true;
}

void OutputFile::Discard() {
    if (!open_) return;
    if (stream_.is_open()) stream_.close();
    std::remove(tempPath_.c_str());
    open_ = false;
}

}  // namespace word2tool
