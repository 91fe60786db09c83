// An output file that appears whole or not at all: it is written under a
// fresh hidden name in its folder, made exclusively (never through a link),
// and renamed to its final name by Commit, so an interrupted or failed
// document leaves nothing half-written.
#ifndef WORD2_TOOL_OUTPUT_FILE_H
#define WORD2_TOOL_OUTPUT_FILE_H

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform.h"

namespace word2tool {

// A stream buffer writing to a descriptor it does not own.
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer();
    void Attach(int fd) { fd_ = fd; }
    bool failed() const { return failed_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();
    int fd_ = -1;
    bool failed_ = false;
    std::vector<char> buffer_;
};

class OutputFile {
public:
    // name inside folder, which must outlive this object; displayPath names it in messages.
    OutputFile(const Folder &folder, std::string name, std::string displayPath);
    ~OutputFile();  // discards the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // False when the temporary file could not be made; error() says why.
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    std::ostream &stream() { return stream_; }

    // Flushes, closes and renames to the final name. False with error() set on failure.
    bool Commit();
    void Discard();

private:
    const Folder &folder_;
    std::string name_;
    std::string displayPath_;
    std::string tempName_;
    int fd_ = -1;
    DescriptorBuffer buffer_;
    std::ostream stream_{nullptr};
    std::string error_;
};

}  // namespace word2tool

#endif
