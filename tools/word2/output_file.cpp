/*
 * Collects stream output in a 64 KiB block, passes it to the descriptor of a temporary file, and
 * gives that file its final name once all of it is written. A failed write is remembered in the
 * buffer, so callers can write a whole document unchecked and learn the outcome from Commit.
 */
#include "output_file.h"

#include <cerrno>

namespace word2tool {

DescriptorBuffer::DescriptorBuffer() : buffer_(1 << 16) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// The block is emptied even on failure: later output is dropped, and failed_ is never cleared.
bool DescriptorBuffer::Drain() {
    size_t size = static_cast<size_t>(pptr() - pbase());
    if (size && !failed_ && !WriteAll(fd_, pbase(), size)) failed_ = true;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // Drain has just emptied the block, so sputc has room and cannot call overflow again.
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

OutputFile::OutputFile(const Folder &folder, std::string name, std::string displayPath)
    : folder_(folder), name_(std::move(name)), displayPath_(std::move(displayPath)) {
    fd_ = folder_.CreateExclusive(name_, &tempName_);
    if (fd_ < 0) {
        error_ = "cannot create a file in the output folder: " + ErrorText(errno);
        return;
    }
    buffer_.Attach(fd_);
    stream_.rdbuf(&buffer_);
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    stream_.flush();
    bool written = stream_.good() && !buffer_.failed();
    // Saved now because closing may change errno.
    int error = errno;
    bool closed = CloseFile(fd_);
    if (!closed) error = errno;
    // Makes the destructor's Discard do nothing after Commit.
    fd_ = -1;
    if (!written || !closed || !folder_.Rename(tempName_, name_)) {
        if (written && closed) error = errno;
        error_ = "cannot write " + displayPath_ + ": " + ErrorText(error);
        folder_.RemoveFile(tempName_);
        return false;
    }
    return true;
}

void OutputFile::Discard() {
    if (fd_ < 0) return;
    CloseFile(fd_);
    fd_ = -1;
    folder_.RemoveFile(tempName_);
}

}  // namespace word2tool
