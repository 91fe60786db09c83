/*
 * Runs conversions through the service's function table and records what the callbacks receive.
 * Conversion passes the Host as the data word of the document and progress callbacks; each one
 * logs an event, saves its values and then calls the test's own hook if there is one.
 * ConvertPackage frees the service before it returns, whereas ConvertedPackage keeps it for later
 * lookups. Polls arrive without a data word and reach their Host through a thread-local pointer
 * that is set only while Convert runs.
 */
#include "host.h"

#include <gtest/gtest.h>

namespace fixtures {

namespace {

int32_t OnBegin(const DocumentView *view, void *data) {
    Host *host = static_cast<Host *>(data);
    host->events.push_back("begin");
    // This copies the view itself, not the records its pointers lead to, so those must still be
    // alive when a test follows them.
    host->beginView = *view;
    if (host->inspectBegin) host->inspectBegin(view);
    return 0;
}

int32_t OnBlock(const DocumentView *view, void *data) {
    Host *host = static_cast<Host *>(data);
    host->events.push_back("block");
    // Zeroed first, so a view without a block leaves ordinal, kind and allocations at 0.
    BlockSeen seen{};
    if (view->block) {
        seen.ordinal = view->block->ordinal;
        seen.kind = view->block->kind;
        seen.allocations = view->block->allocations;
    }
    seen.blocksStarted = view->blocksStarted;
    seen.section = view->section;
    seen.newSection = view->newSection;
    seen.block = view->block;
    seen.previousBlock = view->previousBlock;
    // Copied as a number so that a test can check it later without following previousBlock.
    seen.previousOrdinal = view->previousBlock ? view->previousBlock->ordinal : 0;
    // Stored before the inspector runs, so the inspector already finds this block at the end of
    // host->blocks.
    host->blocks.push_back(seen);
    if (host->inspectBlock) host->inspectBlock(view);
    return 0;
}

int32_t OnEnd(const DocumentView *view, void *data) {
    Host *host = static_cast<Host *>(data);
    host->events.push_back("end");
    host->endView = *view;
    if (host->inspectEnd) host->inspectEnd(view);
    return 0;
}

// The poll form carries no data word (every argument is 0), so the host being
// polled is found through a thread-local set for the conversion.
thread_local Host *pollingHost = nullptr;

int32_t OnProgress(void *data, int32_t fileIndex, int32_t step, int32_t /*stepCount*/, int32_t /*last*/) {
    // Both conditions matter: a report for step 0 that carries the host is still logged as a step,
    // not as a poll.
    if (step == 0 && data == nullptr) {
        Host *host = pollingHost;
        host->events.push_back("poll");
        host->polls += 1;
        return host->answerPoll ? host->answerPoll() : 0;
    }
    Host *host = static_cast<Host *>(data);
    host->events.push_back("step " + std::to_string(fileIndex) + " " + std::to_string(step));
    return host->answerReport ? host->answerReport(fileIndex, step) : 0;
}

}  // namespace

// Appends to the list without clearing it and returns its whole length: two strings already there
// and three step events give 5.
int32_t Host::StepsOnly(std::vector<std::string> *steps) const {
    for (const std::string &e : events)
        if (e.rfind("step", 0) == 0) steps->push_back(e);
    return static_cast<int32_t>(steps->size());
}

Conversion::Conversion(const std::vector<std::string> &files, const std::string &root, Host &host) {
    service_ = CreateWord2Service();
    for (const std::string &f : files) service_->AddFile(service_, f.c_str());
    service_->SetReading(service_, host.reading);
    // Runs after the host's own reading is given and before Convert, so the hook has the last word
    // on the settings.
    if (host.prepare) host.prepare(service_);
    // Convert may poll from its start, so the pointer is set just before and cleared just after. A
    // conversion started inside another's callback on the same thread would clear it for the outer
    // one.
    pollingHost = &host;
    result_ = service_->Convert(service_, root.c_str(), OnBegin, OnBlock, OnEnd, &host, OnProgress, &host);
    pollingHost = nullptr;
}

Conversion::~Conversion() { FreeWord2Service(service_); }

int32_t ConvertPackage(const std::vector<Entry> &entries, Host &host) {
    // Declared before the conversion and so destroyed after it: the service is freed first, then
    // the folder is removed.
    TempDir dir;
    WriteZip(dir / "doc.docx", entries);
    Conversion conversion({dir / "doc.docx"}, dir / "out", host);
    return conversion.result();
}

int32_t ConvertPackage(const Docx &docx, Host &host) { return ConvertPackage(docx.Entries(), host); }

ConvertedPackage::ConvertedPackage(const std::vector<Entry> &entries, const std::string &name,
                                   const std::function<void(Word2Service *)> &prepare) {
    // Must be set before the Conversion is created, because its constructor already runs the whole
    // conversion.
    host_.prepare = prepare;
    WriteZip(dir_ / name, entries);
    testing::internal::CaptureStderr();
    // Joining with an empty name gives the folder's path with a trailing slash, so the output
    // lands beside the package.
    conversion_.reset(new Conversion({dir_ / name}, dir_ / "", host_));
    errors_ = testing::internal::GetCapturedStderr();
}

// Has the signature of Host::prepare, so it can be passed directly as that hook.
void UseCompleteReading(Word2Service *service) { service->SetReading(service, Word2ReadingComplete); }

static void AppendRuns(const Run *run, std::string *out) {
    // Runs without text, such as one holding only a break, add nothing.
    for (; run; run = run->next)
        if (run->text) *out += run->text;
}

// A null paragraph gives an empty string, and items other than runs and hyperlinks are passed
// over. A hyperlink holds its own chain of runs, which is read in the item's place.
std::string ParagraphText(const Paragraph *paragraph) {
    std::string text;
    for (const ContentItem *item = paragraph ? paragraph->firstItem : nullptr; item; item = item->next) {
        if (item->kind == ContentItemRun)
            AppendRuns(static_cast<const Run *>(item->payload), &text);
        else if (item->kind == ContentItemHyperlink)
            AppendRuns(static_cast<const Hyperlink *>(item->payload)->firstRun, &text);
    }
    return text;
}

}  // namespace fixtures
