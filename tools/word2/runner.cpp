#include "runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "output_file.h"
#include "picture_folder.h"
#include "platform.h"
#include "results.h"

namespace word2tool {

namespace {

// Where one document's outputs go, decided before any conversion starts.
struct Plan {
    std::string path;
    std::string stem;
    std::string outputRoot;    // handed to Convert; unused when temporaryRoot
    bool temporaryRoot = false;
    std::string outputFile;    // empty: standard output; else the name in the output folder
    std::string shownOutput;   // the output file as messages name it
    std::string markdownDir;   // base of the image links
    std::string refusal;       // why the document is not converted at all
};

struct Outcome {
    bool done = false;
    bool begun = false;
    int exitStatus = ExitOk;
    std::string spool;  // the output for standard output, waiting for its turn in the scratch folder
};

// One conversion in progress; the library hands it back to every callback.
struct Session {
    DocumentWriter *writer = nullptr;
    std::ostream *stream = nullptr;
    ProgressDisplay *display = nullptr;
    size_t index = 0;
    std::string failure;  // the tool's own failure (a writer error), which stops the conversion
};

// The library polls with every argument 0, the data word included; the
// worker thread knows which document it is converting.
thread_local Session *tCurrentSession = nullptr;

// Paths and messages go on one line of standard error, whatever they hold.
std::string Printable(const std::string &text) {
    std::string out;
    for (unsigned char c : text) out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    return out;
}

void Guarded(Session *session, void (*action)(Session *, const DocumentView *), const DocumentView *view) {
    if (!session || !session->failure.empty()) return;
    try {
        action(session, view);
        if (!*session->stream) session->failure = std::string("cannot write the output: ") + std::strerror(errno);
    } catch (const std::exception &error) {
        session->failure = std::string("internal error: ") + error.what();
    }
}

int32_t OnBeginDocument(const DocumentView *view, void *data) {
    Guarded(static_cast<Session *>(data), [](Session *s, const DocumentView *v) { s->writer->BeginDocument(*v); }, view);
    return 0;
}

int32_t OnBlock(const DocumentView *view, void *data) {
    Guarded(static_cast<Session *>(data), [](Session *s, const DocumentView *v) { s->writer->WriteBlock(*v); }, view);
    return 0;
}

int32_t OnEndDocument(const DocumentView *view, void *data) {
    Guarded(static_cast<Session *>(data), [](Session *s, const DocumentView *v) { s->writer->EndDocument(*v); }, view);
    return 0;
}

int32_t OnProgress(void *data, int32_t fileIndex, int32_t step, int32_t stepCount, int32_t last) {
    Session *session = data ? static_cast<Session *>(data) : tCurrentSession;
    if (!session) return 0;
    if (session->failure.empty()) {
        try {
            session->writer->Progress(fileIndex, step, stepCount, last);
        } catch (const std::exception &error) {
            session->failure = std::string("internal error: ") + error.what();
        }
    }
    if (step == 0)
        session->display->Poll(session->index);
    else
        session->display->Step(session->index, step);
    // Stopping at a poll gives ResultCancelled; at a report the library hands back this same value.
    return InterruptRequested() || !session->failure.empty() ? ResultCancelled : 0;
}

std::unique_ptr<DocumentWriter> MakeWriter(Command command, const DocumentContext &context, std::ostream &out) {
    switch (command) {
    case Command::Markdown: return MakeMarkdownWriter(context, out);
    case Command::Text: return MakeTextWriter(context, out);
    case Command::Dump: return MakeDumpWriter(context, out);
    }
    return nullptr;
}

const char *Extension(Command command) { return command == Command::Dump ? ".jsonl" : ".md"; }

std::string WithSlash(const std::string &folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Where each command puts its outputs: see FILES in word2(1).
std::vector<Plan> MakePlans(const RunOptions &options) {
    const bool toFiles = (options.command == Command::Markdown && (!options.outputDir.empty() || options.documents.size() > 1)) ||
                         (options.command == Command::Dump && !options.outputDir.empty());
    const std::string folder = options.outputDir;  // empty: the current folder
    std::vector<Plan> plans;
    std::map<std::string, size_t> owners;  // output file -> first document writing it
    for (const std::string &path : options.documents) {
        Plan plan;
        plan.path = path;
        plan.stem = DocumentStem(path);
        plan.markdownDir = folder.empty() ? "." : folder;
        if (options.command == Command::Markdown || toFiles)
            plan.outputRoot = folder.empty() ? "./" : folder;
        else
            plan.temporaryRoot = true;
        // An empty stem or "." would make the output folder itself the picture folder.
        if (!plan.temporaryRoot && (plan.stem.empty() || plan.stem == "."))
            plan.refusal = "its file name gives no output name";
        if (toFiles) {
            plan.outputFile = plan.stem + Extension(options.command);
            plan.shownOutput = WithSlash(folder) + plan.outputFile;
            auto owner = owners.find(plan.outputFile);
            if (plan.refusal.empty() && owner != owners.end())
                plan.refusal = "would write " + plan.shownOutput + " and the picture folder " + WithSlash(folder) +
                               plan.stem + "/ as " + plans[owner->second].path + " does; convert them apart or rename one";
            else if (plan.refusal.empty())
                owners.emplace(plan.outputFile, plans.size());
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

class Runner {
public:
    Runner(const RunOptions &options, std::vector<Plan> plans, const Folder &outputRoot)
        : options_(options), plans_(std::move(plans)), outcomes_(plans_.size()), outputRoot_(outputRoot),
          display_(options.progress, Names()) {}

    ~Runner() { RemoveScratchFolder(scratch_); }

    int Run() {
        bool needsScratch = std::any_of(plans_.begin(), plans_.end(), [](const Plan &plan) {
            return plan.temporaryRoot || plan.outputFile.empty();
        });
        if (needsScratch) {
            scratch_ = MakeScratchFolder();
            if (!scratch_.empty()) scratchFolder_ = Folder::OpenOrMake(scratch_, nullptr);
            if (!scratchFolder_.valid()) {
                display_.Error("word2: cannot make a temporary folder: " + ErrorText(errno));
                return ExitOutputError;
            }
        }
        // The workers convert; the main thread takes the signals and writes standard output.
        unsigned workers = std::max(1u, std::min<unsigned>(options_.jobs, static_cast<unsigned>(plans_.size())));
        std::vector<std::thread> threads;
        StartThreadsWithoutInterrupts([&] {
            for (unsigned i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
        });
        PrintInOrder();
        for (std::thread &thread : threads) thread.join();
        display_.Close();
        RemoveScratchFolder(scratch_);
        scratch_.clear();
        return ExitStatus();
    }

private:
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Plan &plan : plans_) names.push_back(Printable(plan.path));
        return names;
    }

    void Work() {
        for (;;) {
            size_t index = next_.fetch_add(1);
            if (index >= plans_.size()) return;
            Outcome outcome = Convert(index);
            display_.Finished(index);
            std::lock_guard<std::mutex> lock(outcomesMutex_);
            outcomes_[index] = std::move(outcome);
            outcomes_[index].done = true;
            outcomeReady_.notify_one();
        }
    }

    void Fail(size_t index, const std::string &why) {
        display_.Error("word2: " + Printable(plans_[index].path) + ": " + Printable(why));
    }

    Outcome Failed(size_t index, const std::string &why, int exitStatus) {
        Fail(index, why);
        Outcome outcome;
        outcome.begun = true;
        outcome.exitStatus = exitStatus;
        return outcome;
    }

    Outcome Convert(size_t index) {
        const Plan &plan = plans_[index];
        if (!plan.refusal.empty()) return Failed(index, plan.refusal, ExitOutputError);
        if (InterruptRequested()) {
            Outcome notBegun;
            notBegun.exitStatus = 128 + InterruptSignal();
            return notBegun;
        }
        // Checked without blocking: opening a FIFO to read would wait for a writer.
        std::string unreadable = NotARegularFile(plan.path);
        if (!unreadable.empty())
            return Failed(index, "cannot open: " + unreadable, ExitStatusForResult(ResultPackageNotOpened));

        // Scratch space of the document: a picture folder nobody keeps, and
        // standard output spooled to a file until it is complete and its turn comes.
        const std::string scratchName = std::to_string(index);
        if (plan.temporaryRoot && !scratchFolder_.MakeChild(scratchName))
            return Failed(index, "cannot make a temporary folder: " + ErrorText(errno), ExitOutputError);
        Folder temporaryRoot = plan.temporaryRoot ? scratchFolder_.Child(scratchName) : Folder();
        const Folder &root = plan.temporaryRoot ? temporaryRoot : outputRoot_;
        const std::string rootPath = plan.temporaryRoot ? scratch_ + scratchName + "/" : plan.outputRoot;

        PictureFolder pictures(root, plan.stem, WithSlash(plan.markdownDir) + plan.stem + "/");
        if (!plan.temporaryRoot) {
            std::string refusal = pictures.Prepare(options_.force);
            if (!refusal.empty()) return Failed(index, refusal, ExitOutputError);
        }
        Outcome outcome = ConvertInto(index, rootPath, plan.outputFile.empty() ? scratchFolder_ : outputRoot_,
                                      plan.outputFile.empty() ? scratchName + ".out" : plan.outputFile);
        if (!plan.temporaryRoot) {
            std::string error = pictures.Finish(outcome.exitStatus == ExitOk);
            if (!error.empty() && outcome.exitStatus == ExitOk) outcome = Failed(index, error, ExitOutputError);
        }
        if (outcome.exitStatus == ExitOk && plan.outputFile.empty()) outcome.spool = scratchName + ".out";
        if (plan.temporaryRoot) {
            temporaryRoot = Folder();  // a folder in use cannot be removed on Windows
            RemoveScratchChild(scratchName);
        }
        return outcome;
    }

    void RemoveScratchChild(const std::string &name) {
        Folder child = scratchFolder_.Child(name);
        for (const std::string &file : child.FilesBelow()) child.RemoveFile(file);
        scratchFolder_.RemoveEmptyFolders(name);
    }

    // Converts the document with a service of its own, its output going to
    // outputName in outputFolder, which exists afterwards only when the document converted.
    Outcome ConvertInto(size_t index, const std::string &root, const Folder &outputFolder, const std::string &outputName) {
        const Plan &plan = plans_[index];
        OutputFile file(outputFolder, outputName, plan.shownOutput.empty() ? "the output" : plan.shownOutput);
        if (!file.ok()) return Failed(index, file.error(), ExitOutputError);

        Word2Service *service = CreateWord2Service();
        service->SetReading(service, options_.reading);
        service->AddFile(service, plan.path.c_str());
        DocumentContext context{service, plan.path, plan.markdownDir};
        // The writers read a run's order and the alternative text as the
        // chosen reading records them.
        context.completeReading = options_.reading == Word2ReadingComplete;
        std::unique_ptr<DocumentWriter> writer = MakeWriter(options_.command, context, file.stream());
        Session session{writer.get(), &file.stream(), &display_, index, {}};
        tCurrentSession = &session;
        int32_t result = service->Convert(service, root.c_str(), OnBeginDocument, OnBlock, OnEndDocument, &session,
                                          OnProgress, &session);
        tCurrentSession = nullptr;
        if (result == ResultOk && session.failure.empty()) {
            try {
                writer->Finish();  // the definition records live until FreeWord2Service
            } catch (const std::exception &error) {
                session.failure = std::string("internal error: ") + error.what();
            }
        }
        writer.reset();
        FreeWord2Service(service);

        if (result == ResultOk && session.failure.empty() && !file.Commit()) session.failure = file.error();
        if (!session.failure.empty()) return Failed(index, session.failure, ExitOutputError);
        if (result == ResultCancelled && InterruptRequested())
            return Failed(index, "cancelled (interrupted)", 128 + InterruptSignal());
        if (result != ResultOk) return Failed(index, DescribeResult(result), ExitStatusForResult(result));
        Outcome outcome;
        outcome.begun = true;
        return outcome;
    }

    // Standard output keeps the order of the command line, whichever document
    // finishes first. After a signal no more of it is written: a write that a
    // full pipe holds up ends at the signal.
    void PrintInOrder() {
        std::unique_lock<std::mutex> lock(outcomesMutex_);
        for (size_t printed = 0; printed < outcomes_.size(); ++printed) {
            outcomeReady_.wait(lock, [&] { return outcomes_[printed].done; });
            const std::string spool = outcomes_[printed].spool;
            if (spool.empty()) continue;
            lock.unlock();
            if (!InterruptRequested() && !outputFailed_ && !CopyToStandardOutput(spool) && !InterruptRequested()) {
                outputFailed_ = true;
                display_.Error("word2: cannot write standard output: " + ErrorText(errno));
            }
            scratchFolder_.RemoveFile(spool);
            lock.lock();
        }
    }

    bool CopyToStandardOutput(const std::string &name) {
        int fd = scratchFolder_.OpenFile(name);
        if (fd < 0) return false;
        std::string chunk(1 << 16, '\0');
        long got;
        bool written = true;
        while (written && (got = ReadSome(fd, &chunk[0], chunk.size())) > 0)
            written = !InterruptRequested() && display_.Output(chunk.substr(0, static_cast<size_t>(got)));
        int error = errno;
        CloseFile(fd);
        errno = error;
        return written && got == 0;
    }

    int ExitStatus() {
        size_t notBegun = 0;
        for (const Outcome &outcome : outcomes_)
            if (!outcome.begun && outcome.exitStatus > 128) ++notBegun;
        if (InterruptRequested()) {
            if (notBegun)
                display_.Error("word2: interrupted; " + std::to_string(notBegun) + " document" +
                               (notBegun == 1 ? " was" : "s were") + " not begun");
            return 128 + InterruptSignal();
        }
        for (const Outcome &outcome : outcomes_)
            if (outcome.exitStatus != ExitOk) return outcome.exitStatus;
        return outputFailed_ ? ExitOutputError : ExitOk;
    }

    const RunOptions &options_;
    std::vector<Plan> plans_;
    std::vector<Outcome> outcomes_;
    const Folder &outputRoot_;
    ProgressDisplay display_;
    std::atomic<size_t> next_{0};
    std::mutex outcomesMutex_;
    std::condition_variable outcomeReady_;
    std::string scratch_;  // ends with "/" when made
    Folder scratchFolder_;
    bool outputFailed_ = false;
};

}  // namespace

std::string DocumentStem(const std::string &path) {
#if defined(_WIN32)
    std::string::size_type slash = path.find_last_of("/\\");  // as the library: a backslash separates too
#else
    std::string::size_type slash = path.rfind('/');
#endif
    std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    std::string::size_type dot = path.rfind('.');
    std::string::size_type end = dot == std::string::npos || dot < start ? path.size() : dot;
    std::string stem = path.substr(start, end - start);
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t')) stem.pop_back();
    // As the library names the folder: ".." would be the output root's parent.
    return stem == ".." ? "__" : stem;
}

int RunDocuments(const RunOptions &options) {
    InstallSignalHandlers();
    std::vector<Plan> plans = MakePlans(options);
    // The output folder, where the library and the tool write (the current folder without -o).
    Folder outputRoot;
    bool writesThere = std::any_of(plans.begin(), plans.end(), [](const Plan &plan) { return !plan.temporaryRoot; });
    if (writesThere) {
        std::string error;
        outputRoot = Folder::OpenOrMake(options.outputDir.empty() ? "." : options.outputDir, &error);
        if (!outputRoot.valid()) {
            std::fprintf(stderr, "word2: cannot make the output folder %s: %s\n", Printable(options.outputDir).c_str(),
                         error.c_str());
            return ExitOutputError;
        }
    }
    Runner runner(options, std::move(plans), outputRoot);
    return runner.Run();
}

}  // namespace word2tool
