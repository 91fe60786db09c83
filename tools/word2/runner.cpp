#include "runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "interrupt.h"
#include "output_file.h"
#include "results.h"

namespace word2tool {

namespace {

namespace fs = std::filesystem;

// Where one document's outputs go, decided before any conversion starts.
struct Plan {
    std::string path;
    std::string stem;
    std::string outputRoot;    // handed to Convert; unused when temporaryRoot
    bool temporaryRoot = false;
    std::string outputFile;    // empty: standard output
    std::string markdownDir;   // base of the image links
    std::string refusal;       // why the document is not converted at all
};

struct Outcome {
    bool done = false;
    bool begun = false;
    int exitStatus = ExitOk;
    std::string spool;  // the output for standard output, waiting for its turn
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
            plan.outputFile = WithSlash(folder) + plan.stem + Extension(options.command);
            auto owner = owners.find(plan.outputFile);
            if (plan.refusal.empty() && owner != owners.end())
                plan.refusal = "would write " + plan.outputFile + " and the picture folder " + WithSlash(folder) +
                               plan.stem + "/ as " + plans[owner->second].path + " does; convert them apart or rename one";
            else if (plan.refusal.empty())
                owners.emplace(plan.outputFile, plans.size());
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

// Why the document cannot be read at all, in the system's words; empty when it can.
std::string Unreadable(const std::string &path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return std::strerror(errno);
    std::fclose(file);
    return "";
}

// Removes the folders below and including folder that hold no file; true when folder went.
bool PruneEmptyFolders(const fs::path &folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
    bool empty = true;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
        if (!PruneEmptyFolders(entry.path())) empty = false;
    return !error && empty && fs::remove(folder, error);
}

std::string MakeScratchFolder() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : folder) / "word2-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) + "/" : std::string();
}

class Runner {
public:
    Runner(const RunOptions &options, std::vector<Plan> plans)
        : options_(options), plans_(std::move(plans)), outcomes_(plans_.size()),
          display_(options.progress, Names()) {}

    int Run() {
        bool needsScratch = std::any_of(plans_.begin(), plans_.end(), [](const Plan &plan) {
            return plan.temporaryRoot || plan.outputFile.empty();
        });
        if (needsScratch) {
            scratch_ = MakeScratchFolder();
            if (scratch_.empty()) {
                display_.Error(std::string("word2: cannot make a temporary folder: ") + std::strerror(errno));
                return ExitOutputError;
            }
        }
        unsigned workers = std::max(1u, std::min<unsigned>(options_.jobs, static_cast<unsigned>(plans_.size())));
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < workers; ++i) threads.emplace_back([this] { Work(); });
        Work();
        for (std::thread &thread : threads) thread.join();
        display_.Close();
        std::error_code ignored;
        if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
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
            Publish(index, std::move(outcome));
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
        std::string unreadable = Unreadable(plan.path);
        if (!unreadable.empty())
            return Failed(index, "cannot open: " + unreadable, ExitStatusForResult(ResultPackageNotOpened));

        // Scratch space of the document: a picture folder nobody keeps, and
        // standard output spooled to a file until it is complete and its turn comes.
        const std::string scratch = scratch_ + std::to_string(index);
        std::error_code ignored;
        const std::string root = plan.temporaryRoot ? scratch + "/" : plan.outputRoot;
        if (plan.temporaryRoot && !fs::create_directory(root, ignored))
            return Failed(index, "cannot make a temporary folder: " + ignored.message(), ExitOutputError);
        const std::string imageFolder = WithSlash(root) + plan.stem + "/";
        const bool imageFolderExisted = fs::exists(imageFolder, ignored);
        const std::string outputPath = plan.outputFile.empty() ? scratch + ".out" : plan.outputFile;

        Outcome outcome = ConvertInto(index, root, outputPath);
        if (outcome.exitStatus != ExitOk) {
            // Pictures of a document that did not convert go with it, unless their folder was there before.
            if (!imageFolderExisted) fs::remove_all(imageFolder, ignored);
        } else {
            // Folders the library made for pictures it could not copy (missing or linked parts).
            if (!imageFolderExisted) PruneEmptyFolders(imageFolder);
            if (plan.outputFile.empty()) outcome.spool = outputPath;
        }
        if (plan.temporaryRoot) fs::remove_all(root, ignored);
        return outcome;
    }

    // Converts the document with a service of its own into outputPath, which
    // exists afterwards only when the document converted.
    Outcome ConvertInto(size_t index, const std::string &root, const std::string &outputPath) {
        const Plan &plan = plans_[index];
        OutputFile file(outputPath);
        if (!file.ok()) return Failed(index, file.error(), ExitOutputError);

        Word2Service *service = CreateWord2Service();
        service->AddFile(service, plan.path.c_str());
        DocumentContext context{service, plan.path, plan.markdownDir};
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

    // Standard output keeps the order of the command line, whichever document finishes first.
    void Publish(size_t index, Outcome outcome) {
        std::lock_guard<std::mutex> lock(publishMutex_);
        outcomes_[index] = std::move(outcome);
        outcomes_[index].done = true;
        while (printed_ < outcomes_.size() && outcomes_[printed_].done) {
            const std::string &spool = outcomes_[printed_].spool;
            if (!spool.empty()) {
                CopyToStandardOutput(spool);
                std::remove(spool.c_str());
            }
            ++printed_;
        }
    }

    void CopyToStandardOutput(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::string chunk(1 << 16, '\0');
        while (in.read(&chunk[0], chunk.size()) || in.gcount() > 0)
            display_.Output(chunk.substr(0, static_cast<size_t>(in.gcount())));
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
        return ExitOk;
    }

    const RunOptions &options_;
    std::vector<Plan> plans_;
    std::vector<Outcome> outcomes_;
    ProgressDisplay display_;
    std::atomic<size_t> next_{0};
    std::mutex publishMutex_;
    std::string scratch_;  // ends with "/" when made
    size_t printed_ = 0;
};

}  // namespace

std::string DocumentStem(const std::string &path) {
    std::string::size_type slash = path.rfind('/');
    std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    std::string::size_type dot = path.rfind('.');
    std::string::size_type end = dot == std::string::npos || dot < start ? path.size() : dot;
    std::string stem = path.substr(start, end - start);
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t')) stem.pop_back();
    // As the library names the folder: ".." would be the output root's parent.
    return stem == ".." ? "__" : stem;
}

int RunDocuments(const RunOptions &options) {
    if (!options.outputDir.empty()) {
        std::error_code error;
        fs::create_directories(options.outputDir, error);
        if (error || !fs::is_directory(options.outputDir)) {
            std::fprintf(stderr, "word2: cannot make the output folder %s: %s\n", Printable(options.outputDir).c_str(),
                         error ? error.message().c_str() : "not a folder");
            return ExitOutputError;
        }
    }
    InstallInterruptHandlers();
    RememberUmask();
    Runner runner(options, MakePlans(options));
    return runner.Run();
}

}  // namespace word2tool
