// A recording host for the tests: it runs a conversion through the public
// operation table and keeps what each callback saw.
#ifndef ZD_WORD2_TESTS_HOST_H
#define ZD_WORD2_TESTS_HOST_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"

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
    int32_t reading = Word2ReadingExact;  // given to SetReading before Convert
    int32_t polls = 0;
    // Called with the service before Convert (to choose the reading).
    std::function<void(Word2Service *)> prepare;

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

// Writes the package as doc.docx into a temporary folder, converts it alone into
// the folder's "out" and returns Convert's result; the host keeps what it saw.
// The records are gone on return.
int32_t ConvertPackage(const std::vector<Entry> &entries, Host &host);
int32_t ConvertPackage(const Docx &docx, Host &host);

// One package written under `name` into a temporary folder and converted alone
// into it, with the standard error stream captured; the host and the service
// (and with it the part records) stay alive for lookups after Convert.
class ConvertedPackage {
public:
    ConvertedPackage(const std::vector<Entry> &entries, const std::string &name,
                     const std::function<void(Word2Service *)> &prepare = {});
    int32_t result() const { return conversion_->result(); }
    const std::string &errors() const { return errors_; }
    Word2Service *service() const { return conversion_->service(); }
    Host &host() { return host_; }
    const Host &host() const { return host_; }
    size_t blocks() const { return host_.blocks.size(); }

private:
    TempDir dir_;
    Host host_;
    std::unique_ptr<Conversion> conversion_;
    std::string errors_;
};

// Chooses the complete reading for the service's conversion (SetReading).
void UseCompleteReading(Word2Service *service);

// Text of a paragraph's runs, hyperlink runs included, in order.
std::string ParagraphText(const Paragraph *paragraph);

}  // namespace fixtures

#endif
