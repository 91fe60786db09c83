/*
 * Tracks the step of each document and prints it to standard error, with one mutex around the
 * changing state so that calls from several threads do not mix their output. Step, Poll and
 * Finished update one entry and, in Live mode, go on to RedrawLocked, which builds the line from
 * all entries. Error, Output and Close first wipe a drawn line through ClearLocked. Functions
 * ending in Locked expect the caller to hold the mutex, which cannot be locked twice by one
 * thread.
 */
#include "progress_display.h"

#include <cstdio>

#include "platform.h"

namespace word2tool {

namespace {

// What the document is busy with once step N has been reported.
const char *const kAfterStep[] = {
    "starting",
    "reading the package relationships",
    "reading the main part's relationships",
    "reading the numbering",
    "reading the styles",
    "collecting the sections",
    "copying the images",
    "reading the body",
    "finishing",
    "done",
};

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Cuts UTF-8 text to a number of characters (continuation bytes do not count).
std::string Truncate(const std::string &text, size_t characters) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character, so the cut falls only before a lead
        // byte. With a limit of 2, "aéb" keeps its first 3 bytes, "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++count > characters) return text.substr(0, i);
    }
    return text;
}

// A step outside 0 to 9 gets the text of step 0, which keeps the index inside the table.
const char *Describe(int step) { return kAfterStep[step >= 0 && step <= 9 ? step : 0]; }

}  // namespace

ProgressDisplay::ProgressDisplay(Mode mode, std::vector<std::string> names) : mode_(mode) {
    for (std::string &name : names) entries_.push_back(Entry{std::move(name), 0, false});
}

void ProgressDisplay::Step(size_t index, int step) {
    // Tested before the lock, since mode_ and the number of entries stay fixed after construction.
    if (mode_ == Mode::Off || index >= entries_.size()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Entry &entry = entries_[index];
    entry.step = step;
    entry.active = true;
    latest_ = index;
    if (mode_ == Mode::Lines) {
        std::fprintf(stderr, "word2: %s: step %d/9, %s\n", entry.name.c_str(), step, Describe(step));
        std::fflush(stderr);
        return;
    }
    RedrawLocked(true);
}

void ProgressDisplay::Poll(size_t index) {
    if (mode_ != Mode::Live || index >= entries_.size()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = index;
    ++spinner_;
    RedrawLocked(false);
}

void ProgressDisplay::Finished(size_t index) {
    if (mode_ == Mode::Off || index >= entries_.size()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[index].active = false;
    ++finished_;
    if (mode_ == Mode::Live) RedrawLocked(true);
}

void ProgressDisplay::Error(const std::string &line) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

bool ProgressDisplay::Output(const std::string &data) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
    bool written = std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
    // The flush comes first in the test, so it runs even after a short write.
    return std::fflush(stdout) == 0 && written;
}

void ProgressDisplay::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
}

void ProgressDisplay::ClearLocked() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

void ProgressDisplay::RedrawLocked(bool force) {
    auto now = std::chrono::steady_clock::now();
    // Polls redraw at most every 100 ms, but when no line is on the screen even an unforced call
    // draws at once.
    if (!force && shown_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    // The document heard from last, or else any that is still running.
    size_t shownIndex = latest_;
    size_t active = 0;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].active) {
            ++active;
            // Moves from an inactive document to the first active one; after that the test fails
            // and the choice stays.
            if (!entries_[shownIndex].active) shownIndex = i;
        }
    std::string line = "word2: [" + std::to_string(finished_) + "/" + std::to_string(entries_.size()) + "]";
    if (active) {
        const Entry &entry = entries_[shownIndex];
        static const char kSpinner[] = "|/-\\";
        line += " " + entry.name + ": step " + std::to_string(entry.step) + "/9, " + Describe(entry.step) + " " +
                kSpinner[spinner_ % 4];
        if (active > 1) line += " (+" + std::to_string(active - 1) + " more)";
    }
    // One column stays free: a line that wrapped would leave its first row behind, as \r and the
    // erase code reach only the cursor's row.
    std::string text = "\r\033[K" + Truncate(line, TerminalColumns() - 1);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

}  // namespace word2tool
