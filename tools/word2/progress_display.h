// Progress on standard error: a live status line on a terminal (redrawn at
// the library's progress reports and polls), or one line per step when asked
// for with --progress elsewhere. Error lines and standard output go through
// it so that they never mix with a half-drawn status line.
#ifndef WORD2_TOOL_PROGRESS_DISPLAY_H
#define WORD2_TOOL_PROGRESS_DISPLAY_H

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace word2tool {

class ProgressDisplay {
public:
    enum class Mode { Off, Lines, Live };

    ProgressDisplay(Mode mode, std::vector<std::string> names);

    void Step(size_t index, int step);  // a report of step 1..9
    void Poll(size_t index);            // a poll
    void Finished(size_t index);        // the document's outcome is known
    void Error(const std::string &line);
    bool Output(const std::string &data);  // false when standard output failed (or a signal cut a write)
    void Close();

private:
    struct Entry {
        std::string name;
        int step = 0;
        bool active = false;
    };
    void RedrawLocked(bool force);
    void ClearLocked();

    Mode mode_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
    size_t finished_ = 0;
    size_t latest_ = 0;
    unsigned spinner_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace word2tool

#endif
