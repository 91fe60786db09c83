// A recording host for the tests: it runs a conversion through the public
// operation table and keeps what each callback saw.
#ifndef ZD_WORD2_TESTS_HOST_H
#define ZD_WORD2_TESTS_HOST_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZD_Word2.h"

namespace fixtures {

struct BlockSeen {
    uint64_t ordinal;
    int32_t kind;
    int32_t allocations;
    int32_t blocksStarted;
    const Section *section;
    int32_t newSection;
    const Block *block;
    const Block *previousBlock;
    uint64_t previousOrdinal;  // 0 when there was no previous block
};

struct Host {
    // "begin", "block", "end", "step <file> <step>", "poll" in call order.
    std::vector<std::string> events;
    std::vector<BlockSeen> blocks;
    DocumentView beginView{};
    DocumentView endView{};
    // Optional inspectors, called while the records are alive.
    std::function<void(const DocumentView *)> inspectBegin, inspectBlock, inspectEnd;
    // Answers; 0 goes on.
    std::function<int32_t(int32_t fileIndex, int32_t step)> answerReport;
    std::function<int32_t()> answerPoll;
    int32_t polls = 0;

    int32_t StepsOnly(std::vector<std::string> *steps) const;  // copies the step events
};

// Creates a service, queues the files, converts into root and keeps the service
// for lookups after Convert; the service is freed with the object.
class Conversion {
public:
    Conversion(const std::vector<std::string> &files, const std::string &root, Host &host);
    ~Conversion();
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;
    Word2Service *service() const { return service_; }
    int32_t result() const { return result_; }

private:
    Word2Service *service_;
    int32_t result_;
};

// Text of a paragraph's runs, hyperlink runs included, in order.
std::string ParagraphText(const Paragraph *paragraph);

}  // namespace fixtures

#endif
