// An output file that appears whole or not at all: it is written under a
// temporary name in the same folder and renamed over the final name by
// Commit, so an interrupted or failed document leaves nothing half-written.
#ifndef WORD2_TOOL_OUTPUT_FILE_H
#define WORD2_TOOL_OUTPUT_FILE_H

#include <fstream>
#include <string>

namespace word2tool {

// Read the process's umask once, before any thread starts (umask cannot be
// read without setting it), so that committed files get the usual mode.
void RememberUmask();

class OutputFile {
public:
    explicit OutputFile(std::string finalPath);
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
    std::string finalPath_;
    std::string tempPath_;
    std::ofstream stream_;
    std::string error_;
    bool open_ = false;
};

}  // namespace word2tool

#endif
