// The conversion driver through the public operation table, as a host runs
// it: the order of progress steps, polls and document callbacks, the result
// codes and the host's own stop values, the output folders, GetOutputPath, and
// the lifetime of the records after Convert. Where the table shows nothing,
// the record bytes charged show which records a document made, and the
// process's open files that its package was closed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "docx_builder.h"
#include "host.h"
#include "package/memory_budget.h"
#include "record_checks.h"

namespace {

using fixtures::Conversion;
using fixtures::Docx;
using fixtures::Entry;
using fixtures::Host;
using fixtures::IsFolder;
using fixtures::Rel;
using fixtures::Relationships;
using fixtures::Str;
using fixtures::TempDir;
using Events = std::vector<std::string>;

// Two paragraphs and one image relationship, without numbering or styles.
Docx GoodDocx() {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>";
    docx.documentRels = Rel("rIdImg", "image", "media/image1.png");
    docx.extra = {{"word/media/image1.png", "\x89PNG image bytes", true}};
    return docx;
}

// What the host sees for GoodDocx at queue position i.
Events GoodEvents(int i) {
    std::string s = "step " + std::to_string(i) + " ";
    return {s + "1", s + "2", s + "3", s + "4", s + "5", "poll", s + "6", "poll", s + "7",
            "begin", "poll", "block", "block", "end", s + "8", s + "9"};
}

Events Concat(Events a, const Events &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Events WithoutPolls(const Events &events) {
    Events out;
    for (const std::string &e : events)
        if (e != "poll") out.push_back(e);
    return out;
}

Events Steps(int i, int from, int to) {
    Events out;
    for (int s = from; s <= to; ++s) out.push_back("step " + std::to_string(i) + " " + std::to_string(s));
    return out;
}

char *OutputPath(Word2Service *service, const char *relative) { return service->GetOutputPath(service, relative); }

std::string TakeString(char *text) {
    std::string s = Str(text);
    std::free(text);
    return s;
}

// The record bytes charged while a service is made and converts an empty queue.
uint64_t EmptyConversionBytes() {
    static const uint64_t bytes = [] {
        Host host;
        uint64_t before = word2::ThreadAllocationTotals().recordBytes;
        Conversion conversion({}, "", host);
        return word2::ThreadAllocationTotals().recordBytes - before;
    }();
    return bytes;
}

// Runs a conversion with its standard error captured, and counts the record
// bytes its documents made (the handle of each document whose package opened,
// and everything read for it).
struct Captured {
    std::unique_ptr<Conversion> conversion;
    std::string errors;
    uint64_t recordBytes = 0;
    Captured(const std::vector<std::string> &files, const std::string &root, Host &host) {
        const uint64_t service = EmptyConversionBytes();  // measured first, on its own
        uint64_t before = word2::ThreadAllocationTotals().recordBytes + service;
        testing::internal::CaptureStderr();
        conversion.reset(new Conversion(files, root, host));
        errors = testing::internal::GetCapturedStderr();
        recordBytes = word2::ThreadAllocationTotals().recordBytes - before;
    }
    int32_t result() const { return conversion->result(); }
    Word2Service *service() const { return conversion->service(); }
};

// A document's handle: the handle, its package relationships and their path.
const uint64_t HandleBytes = word2::ChargeFor(sizeof(PackageHandle)) +
                             word2::ChargeFor(sizeof(PackageRelationships)) + word2::ChargeFor(sizeof("_rels/.rels"));

// Whether the process holds the file open no more. On Windows a file opens
// without sharing only while no other handle is open on it (the library opens
// packages sharing reads only); on Linux no descriptor of the process names it.
testing::AssertionResult PackageClosed(const std::string &path) {
#if defined(_WIN32)
    int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return testing::AssertionFailure() << path << " cannot be opened alone (error " << GetLastError() << ")";
    CloseHandle(handle);
    return testing::AssertionSuccess();
#elif defined(__linux__)
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = fs::canonical(path, ec);
    if (ec) return testing::AssertionFailure() << path << " is not there";
    for (const fs::directory_entry &fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link;
        if (fs::read_symlink(fd.path(), link) == file)
            return testing::AssertionFailure() << path << " is still open as descriptor " << fd.path().filename();
    }
    if (ec) return testing::AssertionFailure() << "/proc/self/fd cannot be read";
    return testing::AssertionSuccess();
#else
    (void)path;
    return testing::AssertionSuccess() << "not checked on this system";
#endif
}

// A host written against the bare table, for what the recording host does not
// show: the exact arguments of the callbacks and calls made from inside them.
struct RawHost {
    Word2Service *service = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> outputPaths;  // GetOutputPath during OnBeginDocument
    std::vector<std::string> folders;      // GetOutputPath("") at each document's step 1
    std::string errors;                    // the conversion's standard error
    std::string addDuring;                 // queued from inside OnBeginDocument when set
};
thread_local RawHost *rawHost = nullptr;

int32_t RawDocument(const char *what, const DocumentView *view, void *data) {
    RawHost *host = rawHost;
    host->calls.push_back(std::string(what) + (data == host ? " data" : " other") + (view ? "" : " noview"));
    return 99;  // ignored
}

int32_t RawBegin(const DocumentView *view, void *data) {
    RawHost *host = rawHost;
    host->outputPaths.push_back(TakeString(OutputPath(host->service, "word/media/image1.png")));
    host->outputPaths.push_back(TakeString(OutputPath(host->service, "/word/media/image1.png")));
    if (!host->addDuring.empty()) {
        host->service->AddFile(host->service, host->addDuring.c_str());
        host->addDuring.clear();
    }
    return RawDocument("begin", view, data);
}
int32_t RawBlock(const DocumentView *view, void *data) { return RawDocument("block", view, data); }
int32_t RawEnd(const DocumentView *view, void *data) { return RawDocument("end", view, data); }

int32_t RawProgress(void *data, int32_t fileIndex, int32_t step, int32_t stepCount, int32_t last) {
    RawHost *host = rawHost;
    std::string who = data == nullptr ? "null" : data == &host->calls ? "progress" : "other";
    if (data && step == 1) host->folders.push_back(TakeString(OutputPath(host->service, "")));
    host->calls.push_back("progress " + who + " " + std::to_string(fileIndex) + " " + std::to_string(step) + " " +
                          std::to_string(stepCount) + " " + std::to_string(last));
    return 0;
}

// Queues the files in the host's service (a new one when it has none) and
// converts them, with standard error captured.
int32_t RawConvert(RawHost &host, const std::vector<std::string> &files, const std::string &root) {
    if (!host.service) host.service = CreateWord2Service();
    for (const std::string &f : files) host.service->AddFile(host.service, f.c_str());
    rawHost = &host;
    testing::internal::CaptureStderr();
    int32_t result = host.service->Convert(host.service, root.c_str(), RawBegin, RawBlock, RawEnd, &host,
                                           RawProgress, &host.calls);
    host.errors = testing::internal::GetCapturedStderr();
    rawHost = nullptr;
    return result;
}

TEST(Convert, OneGoodDocumentGivesTheFullSequence) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    Host host;
    Captured c({dir / "in.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultOk);
    EXPECT_EQ(host.events, GoodEvents(0));
    EXPECT_EQ(c.errors, "");
    // Without numbering and styles parts, steps 4 and 5 are still reported and the view has none.
    EXPECT_EQ(host.beginView.numberingPart, nullptr);
    EXPECT_EQ(host.beginView.stylesPart, nullptr);
    EXPECT_EQ(fixtures::ListFiles(dir / "in"), Events{"word/media/image1.png"});
    EXPECT_TRUE(PackageClosed(dir / "in.docx"));
}

TEST(Convert, TheSecondDocumentsEventsFollowTheFirsts) {
    TempDir dir;
    GoodDocx().Write(dir / "a.docx");
    GoodDocx().Write(dir / "b.docx");
    Host host;
    std::vector<DocumentPart *> parts;
    host.inspectBegin = [&](const DocumentView *view) { parts.push_back(view->documentPart); };
    Captured c({dir / "a.docx", dir / "b.docx", dir / "a.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultOk);
    // A file queued twice is converted twice.
    EXPECT_EQ(host.events, Concat(Concat(GoodEvents(0), GoodEvents(1)), GoodEvents(2)));
    // Each document has records of its own, all alive after Convert.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::set<DocumentPart *>(parts.begin(), parts.end()).size(), 3u);
    for (DocumentPart *part : parts) EXPECT_NE(c.service()->FindRelationshipById(part, "rIdImg"), nullptr);
    // The document last begun is the third: its folder is the current one.
    EXPECT_EQ(TakeString(OutputPath(c.service(), "")), dir / "a/");
    EXPECT_TRUE(PackageClosed(dir / "a.docx"));
    EXPECT_TRUE(PackageClosed(dir / "b.docx"));
}

TEST(Convert, ANonexistentFileIsReportedAndStopsTheConversion) {
    TempDir dir;
    GoodDocx().Write(dir / "good.docx");
    Host host;
    std::string missing = dir / "missing file.docx";
    Captured c({missing, dir / "good.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultPackageNotOpened);
    EXPECT_EQ(c.errors, "Cannot open " + missing + "\n");
    EXPECT_EQ(host.events, Events{"step 0 1"});
    EXPECT_TRUE(IsFolder(dir / "missing file")) << "its folder is made before the package is opened";
    EXPECT_FALSE(fixtures::FileExists(dir / "good")) << "the next document is not begun";
    EXPECT_EQ(c.recordBytes, 0u) << "no handle without a package";
}

TEST(Convert, AFailingSecondDocumentKeepsTheFirstsWork) {
    TempDir dir;
    GoodDocx().Write(dir / "good.docx");
    fixtures::WriteZip(dir / "nomain.docx", {{"_rels/.rels", Relationships("")}});
    GoodDocx().Write(dir / "third.docx");
    Host host;
    Captured c({dir / "good.docx", dir / "nomain.docx", dir / "third.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultNoMainPart);
    EXPECT_EQ(host.events, Concat(GoodEvents(0), Steps(1, 1, 2)));
    EXPECT_EQ(fixtures::ListFiles(dir / "good"), Events{"word/media/image1.png"});
    EXPECT_TRUE(IsFolder(dir / "nomain"));
    EXPECT_FALSE(fixtures::FileExists(dir / "third"));
}

TEST(Convert, AFileThatIsNotAPackageCannotBeOpened) {
    TempDir dir;
    {
        std::FILE *f = std::fopen((dir / "text.docx").c_str(), "wb");
        std::fputs("plain text, not a ZIP archive", f);
        std::fclose(f);
    }
    Host host;
    Captured c({dir / "text.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultPackageNotOpened);
    EXPECT_EQ(c.errors, "Cannot open " + (dir / "text.docx") + "\n");
    EXPECT_EQ(host.events, Events{"step 0 1"});
}

struct BrokenCase {
    const char *name;
    std::vector<Entry> entries;
    int32_t result;
    Events events;        // without polls
    std::string message;  // the tail of what goes to standard error; empty: nothing
};

std::vector<Entry> GoodEntriesWith(const std::string &name, const std::string *data) {
    Docx docx = GoodDocx();
    docx.styles = std::string("<w:styles ") + fixtures::WordNamespaces + "/>";
    docx.numbering = std::string("<w:numbering ") + fixtures::WordNamespaces + "/>";
    std::vector<Entry> entries, all = docx.Entries();
    for (Entry &e : all) {
        if (e.name != name)
            entries.push_back(e);
        else if (data)
            entries.push_back({name, *data});
    }
    return entries;
}

TEST(Convert, TheThreeMainPartsStopTheDocumentAndTheDefinitionPartsDoNot) {
    const std::string malformed = "<Relationships><Relationship></Relationships>";
    const std::string noMain = Relationships(Rel("rId1", "styles", "word/document.xml"));
    const Events all = WithoutPolls(GoodEvents(0));
    const BrokenCase cases[] = {
        {"no package relationships", GoodEntriesWith("_rels/.rels", nullptr), ResultPartMissing, Steps(0, 1, 1), ""},
        {"malformed package relationships", GoodEntriesWith("_rels/.rels", &malformed), ResultXmlError,
         Steps(0, 1, 1), "mismatched tag at line 1 ->_rels/.rels\n"},
        {"no main part named", GoodEntriesWith("_rels/.rels", &noMain), ResultNoMainPart, Steps(0, 1, 2), ""},
        {"no main part's relationships", GoodEntriesWith("word/_rels/document.xml.rels", nullptr),
         ResultPartMissing, Steps(0, 1, 2), ""},
        {"malformed main part's relationships", GoodEntriesWith("word/_rels/document.xml.rels", &malformed),
         ResultXmlError, Steps(0, 1, 2), "mismatched tag at line 1 ->word/_rels/document.xml.rels\n"},
        // The section pre-pass is the first to read the main part.
        {"no main part", GoodEntriesWith("word/document.xml", nullptr), ResultPartMissing, Steps(0, 1, 5), ""},
        {"malformed main part", GoodEntriesWith("word/document.xml", &malformed), ResultXmlError, Steps(0, 1, 5),
         "mismatched tag at line 1 ->word/document.xml\n"},
        {"no numbering part", GoodEntriesWith("word/numbering.xml", nullptr), ResultOk, all, ""},
        {"malformed numbering part", GoodEntriesWith("word/numbering.xml", &malformed), ResultOk, all,
         "mismatched tag at line 1 ->word/numbering.xml\n"},
        {"no styles part", GoodEntriesWith("word/styles.xml", nullptr), ResultOk, all, ""},
        {"malformed styles part", GoodEntriesWith("word/styles.xml", &malformed), ResultOk, all,
         "mismatched tag at line 1 ->word/styles.xml\n"},
    };
    for (const BrokenCase &t : cases) {
        TempDir dir;
        fixtures::WriteZip(dir / "in.docx", t.entries);
        Host host;
        Captured c({dir / "in.docx"}, dir / "", host);
        EXPECT_EQ(c.result(), t.result) << t.name;
        EXPECT_EQ(WithoutPolls(host.events), t.events) << t.name;
        EXPECT_EQ(c.errors, t.message) << t.name;
        EXPECT_TRUE(PackageClosed(dir / "in.docx")) << t.name;
        // The document's handle is made once the package is open, whatever
        // stops the document later; the sanitizer build sees it released.
        EXPECT_GE(c.recordBytes, HandleBytes) << t.name;
        if (t.result == ResultPartMissing && t.events.size() == 1) {
            EXPECT_EQ(c.recordBytes, HandleBytes) << t.name << ": the handle alone";
        }
    }
}

struct StopCase {
    int32_t step;
    int32_t answer;
};

// A non-zero answer at a report of steps 2 to 8 stops the document with that
// very value; the steps after it are not reported.
TEST(Convert, AReportAnswerStopsWithTheHostsValue) {
    const StopCase cases[] = {{2, 1}, {3, 5}, {4, -1}, {5, 7}, {6, 42}, {7, 3}, {8, 1000}};
    for (const StopCase &t : cases) {
        TempDir dir;
        GoodDocx().Write(dir / "in.docx");
        GoodDocx().Write(dir / "next.docx");
        Host host;
        host.answerReport = [&](int32_t, int32_t step) { return step == t.step ? t.answer : 0; };
        Captured c({dir / "in.docx", dir / "next.docx"}, dir / "", host);
        EXPECT_EQ(c.result(), t.answer) << "step " << t.step;
        Events expected = WithoutPolls(GoodEvents(0));
        expected.erase(std::find(expected.begin(), expected.end(), "step 0 " + std::to_string(t.step)) + 1,
                       expected.end());
        EXPECT_EQ(WithoutPolls(host.events), expected) << "step " << t.step;
        // Images are copied after step 6 and before step 7.
        EXPECT_EQ(fixtures::ListFiles(dir / "in").size(), t.step >= 7 ? 1u : 0u) << "step " << t.step;
        EXPECT_TRUE(PackageClosed(dir / "in.docx")) << "step " << t.step;
        EXPECT_FALSE(fixtures::FileExists(dir / "next"));
        EXPECT_EQ(c.errors, "");
    }
}

TEST(Convert, AnswersAtTheFirstAndLastStepsAreIgnored) {
    TempDir dir;
    GoodDocx().Write(dir / "a.docx");
    GoodDocx().Write(dir / "b.docx");
    Host host;
    host.answerReport = [](int32_t, int32_t step) { return step == 1 || step == 9 ? 9 : 0; };
    Captured c({dir / "a.docx", dir / "b.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultOk);
    EXPECT_EQ(host.events, Concat(GoodEvents(0), GoodEvents(1)));
}

TEST(Convert, ANonZeroPollInTheSectionPrePassCancelsBeforeAnyImage) {
    TempDir dir;
    GoodDocx().Write(dir / "a.docx");
    GoodDocx().Write(dir / "b.docx");
    Host host;
    host.answerPoll = [] { return 3; };
    Captured c({dir / "a.docx", dir / "b.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultCancelled) << "a stop at a pass's poll is always 1";
    EXPECT_EQ(host.events, Concat(Steps(0, 1, 5), Events{"poll"}));
    EXPECT_TRUE(fixtures::ListFiles(dir / "a").empty());
    EXPECT_FALSE(fixtures::FileExists(dir / "b"));
    EXPECT_TRUE(PackageClosed(dir / "a.docx"));
}

TEST(Convert, ANonZeroPollOfTheImageLoopStopsWithTheHostsValue) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    Host host;
    host.answerPoll = [&] { return host.polls == 2 ? 77 : 0; };
    Captured c({dir / "in.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), 77);
    EXPECT_EQ(host.events, Concat(Steps(0, 1, 5), Events{"poll", "step 0 6", "poll"}));
    EXPECT_TRUE(fixtures::ListFiles(dir / "in").empty()) << "the poll comes before the image";
}

TEST(Convert, ANonZeroPollInTheBodyPassStillEndsTheDocument) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    Host host;
    host.answerPoll = [&] { return host.polls == 3 ? 1 : 0; };
    Captured c({dir / "in.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultCancelled);
    EXPECT_EQ(host.events, Concat(Steps(0, 1, 5), Events{"poll", "step 0 6", "poll", "step 0 7", "begin", "poll",
                                                          "end"}));
    EXPECT_EQ(fixtures::ListFiles(dir / "in"), Events{"word/media/image1.png"});
}

TEST(Convert, AnEmptyQueueReportsNothingAndMakesNoFolder) {
    TempDir dir;
    Host host;
    Captured c({}, dir / "out", host);
    EXPECT_EQ(c.result(), ResultOk);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(c.errors, "");
    EXPECT_FALSE(fixtures::FileExists(dir / "out"));
    EXPECT_EQ(OutputPath(c.service(), "x"), nullptr) << "no document has begun";
}

TEST(Convert, TheOutputRootGetsOneSlash) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    for (const std::string &root : {dir.path(), dir / ""}) {
        Host host;
        Captured c({dir / "in.docx"}, root, host);
        EXPECT_EQ(c.result(), ResultOk) << root;
        EXPECT_EQ(TakeString(OutputPath(c.service(), "")), dir / "in/") << root;
        EXPECT_EQ(TakeString(OutputPath(c.service(), "word/media/image1.png")), dir / "in/word/media/image1.png")
            << root;
    }
    EXPECT_TRUE(fixtures::FileExists(dir / "in/word/media/image1.png"));
}

TEST(Convert, AMissingOutputRootIsNotCreated) {
    // Only the document's own folder is made; under a missing root it cannot
    // be, and the conversion goes on without its images.
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    Host host;
    Captured c({dir / "in.docx"}, dir / "missing/root", host);
    EXPECT_EQ(c.result(), ResultOk);
    EXPECT_EQ(host.events, GoodEvents(0));
    EXPECT_EQ(host.blocks.size(), 2u);
    EXPECT_FALSE(fixtures::FileExists(dir / "missing"));
}

// Restores the current folder when the test ends, however it ends.
class InFolder {
public:
    explicit InFolder(const std::string &folder) {
        char *cwd = getcwd(nullptr, 0);
        saved_ = cwd ? cwd : "/";
        std::free(cwd);
        ok_ = chdir(folder.c_str()) == 0;
    }
    ~InFolder() {
        if (chdir(saved_.c_str()) != 0) std::abort();
    }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_;
};

TEST(Convert, AnEmptyRootPutsTheFoldersInTheCurrentFolder) {
    TempDir input, work;
    GoodDocx().Write(input / "in.docx");
    InFolder here(work.path());
    ASSERT_TRUE(here.ok());
    RawHost host;
    EXPECT_EQ(RawConvert(host, {input / "in.docx", input / ".docx"}, ""), ResultPackageNotOpened);
    EXPECT_EQ(host.errors, "Cannot open " + (input / ".docx") + "\n");  // it does not exist
    // The folders, as GetOutputPath names them, are relative to the current one.
    EXPECT_EQ(host.folders, (Events{"in/", "./"}));
    EXPECT_TRUE(fixtures::FileExists(work / "in/word/media/image1.png"));
    // The document named ".docx" has an empty stem: its folder is the current one, not "/".
    EXPECT_EQ(TakeString(OutputPath(host.service, "word/x.png")), "./word/x.png");
    FreeWord2Service(host.service);
}

struct StemCase {
    const char *file;  // below the input folder
    const char *folder;
};

// The folder of each document is the root, the file name without its
// extension and trailing blanks, and "/"; the files need not exist.
TEST(Convert, TheOutputFolderIsNamedAfterTheFile) {
    const StemCase cases[] = {
        {"report.docx", "report"},
        {"My Doc \t .docx", "My Doc"},
        {" lead.docx", " lead"},
        {"archive.tar.docx", "archive.tar"},
        {"noextension", "noextension"},
        {"tabs\t\t", "tabs"},
        {"a.b/report", "report"},            // a dot in a folder name is not an extension
        {"sub/deeper/name.docx", "name"},
#if defined(_WIN32)
        {"back\\slash.docx", "slash"},       // a backslash separates folders on Windows
        {"a.b\\docs\\report.docx", "report"},
#else
        {"back\\slash.docx", "back\\slash"}, // only "/" separates folders
#endif
        {"trailing.", "trailing"},
        {"...docx", "__"},                   // ".." would name the root's parent
        {".. \t.docx", "__"},
        {"...", "__"},
        {"..docx", "."},
        {".docx", ""},
        {"\xE6\x96\x87\xE6\xA1\xA3.docx", "\xE6\x96\x87\xE6\xA1\xA3"},
    };
    for (const StemCase &t : cases) {
        TempDir input, out;
        RawHost host;
        EXPECT_EQ(RawConvert(host, {input / t.file}, out.path()), ResultPackageNotOpened) << t.file;
        std::string folder = out / (std::string(t.folder) + "/");
        EXPECT_EQ(host.folders, Events{folder}) << t.file;
        EXPECT_TRUE(IsFolder(folder)) << t.file;
        EXPECT_EQ(TakeString(OutputPath(host.service, "x")), folder + "x") << t.file;
        FreeWord2Service(host.service);
    }
    // A queued path without "/" and without ".": the whole path is the stem.
    TempDir out;
    RawHost host;
    RawConvert(host, {"just-a-name"}, out.path());
    EXPECT_EQ(host.folders, Events{out / "just-a-name/"});
    EXPECT_TRUE(IsFolder(out / "just-a-name"));
    FreeWord2Service(host.service);
}

TEST(Convert, DocumentsWithTheSameStemShareTheirFolder) {
    TempDir dir;
    ASSERT_TRUE(fixtures::MakeFolder(dir / "a"));
    ASSERT_TRUE(fixtures::MakeFolder(dir / "b"));
    GoodDocx().Write(dir / "a/doc.docx");
    Docx second = GoodDocx();
    second.extra = {{"word/media/image1.png", "other bytes", true}};
    second.Write(dir / "b/doc.docx");
    TempDir out;
    Host host;
    Captured c({dir / "a/doc.docx", dir / "b/doc.docx"}, out.path(), host);
    EXPECT_EQ(c.result(), ResultOk);
    EXPECT_EQ(host.events, Concat(GoodEvents(0), GoodEvents(1)));
    // The first document's image is in out/doc/, and the second's folder is that one too.
    EXPECT_EQ(TakeString(OutputPath(c.service(), "")), out / "doc/");
    EXPECT_EQ(fixtures::ListFiles(out.path()), Events{"doc/word/media/image1.png"});
    // The second document's image is already there and is not written again.
    EXPECT_EQ(fixtures::ReadFile(out / "doc/word/media/image1.png"), "\x89PNG image bytes");
}

TEST(Convert, CallbacksReceiveTheirDataWordsAndTheFixedArguments) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    RawHost host;
    EXPECT_EQ(RawConvert(host, {dir / "in.docx"}, dir / ""), ResultOk);
    const std::string p = "progress progress 0 ", poll = "progress null 0 0 0 0";
    EXPECT_EQ(host.calls, (Events{p + "1 9 1", p + "2 9 1", p + "3 9 1", p + "4 9 1", p + "5 9 1", poll,
                                  p + "6 9 1", poll, p + "7 9 1", "begin data", poll, "block data", "block data",
                                  "end data", p + "8 9 1", p + "9 9 1"}));
    FreeWord2Service(host.service);
}

TEST(Convert, GetOutputPathRefersToTheDocumentBeingConverted) {
    TempDir dir;
    GoodDocx().Write(dir / "first.docx");
    GoodDocx().Write(dir / "second.docx");
    TempDir out;
    RawHost host;
    EXPECT_EQ(RawConvert(host, {dir / "first.docx", dir / "second.docx"}, out.path()), ResultOk);
    EXPECT_EQ(host.outputPaths, (Events{out / "first/word/media/image1.png", out / "first//word/media/image1.png",
                                        out / "second/word/media/image1.png",
                                        out / "second//word/media/image1.png"}));
    // After Convert it still names the last document's folder.
    char *a = OutputPath(host.service, "word/media/image1.png");
    char *b = OutputPath(host.service, "word/media/image1.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "each call gives a string of its own";
    EXPECT_STREQ(a, b);
    EXPECT_EQ(std::string(a), out / "second/word/media/image1.png");
    EXPECT_EQ(fixtures::ReadFile(a), "\x89PNG image bytes");
    std::free(a);
    std::free(b);
    EXPECT_EQ(TakeString(OutputPath(host.service, "")), out / "second/");
    FreeWord2Service(host.service);
}

TEST(Convert, FilesQueuedDuringConvertAreNotConverted) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    RawHost host;
    host.addDuring = dir / "in.docx";
    EXPECT_EQ(RawConvert(host, {dir / "in.docx"}, dir / ""), ResultOk);
    // One document begun: one folder, the steps of queue position 0 only.
    EXPECT_EQ(host.folders, Events{dir / "in/"});
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "begin data"), 1);
    for (const std::string &call : host.calls) {
        if (call.rfind("progress progress ", 0) == 0) {
            EXPECT_EQ(call.rfind("progress progress 0 ", 0), 0u) << call;
        }
    }
    FreeWord2Service(host.service);
}

TEST(Service, AddFileKeepsACopyOfThePath) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    Word2Service *service = CreateWord2Service();
    std::string path = dir / "in.docx";
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    service->AddFile(service, buffer.data());
    std::memset(buffer.data(), 'z', buffer.size() - 1);
    // The path queued is the one given: that document is converted.
    RawHost host;
    host.service = service;
    TempDir out;
    EXPECT_EQ(RawConvert(host, {}, out.path()), ResultOk) << host.errors;
    EXPECT_EQ(host.folders, Events{out / "in/"});
    EXPECT_EQ(fixtures::ListFiles(out / "in"), Events{"word/media/image1.png"});
    FreeWord2Service(service);
}

TEST(Service, CreateAndFreeAlone) {
    Word2Service *service = CreateWord2Service();
    ASSERT_NE(service, nullptr);
    EXPECT_NE(service->process, nullptr);
    EXPECT_NE(service->AddFile, nullptr);
    EXPECT_NE(service->Convert, nullptr);
    EXPECT_NE(service->GetOutputPath, nullptr);
    EXPECT_NE(service->GetDocumentPart, nullptr);
    EXPECT_NE(service->FindRelationshipById, nullptr);
    EXPECT_NE(service->GetInlineImageId, nullptr);
    EXPECT_NE(service->GetStylesPart, nullptr);
    EXPECT_NE(service->GetNumberingPart, nullptr);
    EXPECT_NE(service->FindRelationshipByType, nullptr);
    EXPECT_NE(service->FindStyleByName, nullptr);
    EXPECT_NE(service->FindStyleById, nullptr);
    EXPECT_NE(service->FindAbstractNumbering, nullptr);
    EXPECT_EQ(OutputPath(service, "x"), nullptr) << "no document has begun";
    FreeWord2Service(service);
}

TEST(Service, TwoServicesShareNothing) {
    TempDir dir;
    GoodDocx().Write(dir / "in.docx");
    Word2Service *idle = CreateWord2Service();
    Word2Service *busy = CreateWord2Service();
    EXPECT_NE(idle->process, busy->process);
    busy->AddFile(busy, (dir / "in.docx").c_str());
    // The idle service queued nothing: its conversion reports nothing and
    // leaves the other service's queue alone.
    RawHost host;
    host.service = idle;
    EXPECT_EQ(RawConvert(host, {}, dir / ""), ResultOk);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(OutputPath(busy, "x"), nullptr) << "the busy service has begun no document";
    // The busy service still holds its one document, and converts it alone.
    RawHost other;
    other.service = busy;
    TempDir out;
    EXPECT_EQ(RawConvert(other, {}, out.path()), ResultOk);
    EXPECT_EQ(other.folders, Events{out / "in/"});
    EXPECT_EQ(std::count(other.calls.begin(), other.calls.end(), "begin data"), 1);
    FreeWord2Service(busy);
    FreeWord2Service(idle);
}

// Everything read for every document stays alive after Convert, whatever the
// documents' results, and is released by FreeWord2Service (the sanitizer
// build reports any record left behind).
TEST(Service, LookupsStillWorkAfterConvertReturned) {
    TempDir dir;
    Docx docx = GoodDocx();
    docx.styles = std::string("<w:styles ") + fixtures::WordNamespaces +
                  "><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
                  "</w:styles>";
    docx.body = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>title</w:t></w:r></w:p>";
    docx.Write(dir / "styled.docx");
    GoodDocx().Write(dir / "plain.docx");
    const std::string malformedMain = "<w:document><w:body><w:p></w:body></w:document>";
    fixtures::WriteZip(dir / "broken.docx", GoodEntriesWith("word/document.xml", &malformedMain));
    Host host;
    StylesPart *styles = nullptr;
    std::vector<DocumentPart *> parts;  // the main part of each document begun
    host.inspectBegin = [&](const DocumentView *view) {
        if (!styles) styles = view->stylesPart;
        parts.push_back(view->documentPart);
    };
    Captured c({dir / "styled.docx", dir / "plain.docx", dir / "broken.docx"}, dir / "", host);
    EXPECT_EQ(c.result(), ResultXmlError);
    Word2Service *s = c.service();
    ASSERT_NE(styles, nullptr);
    Style *heading = s->FindStyleById(styles, "Heading1");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(s->FindStyleByName(styles, "heading 1"), heading);

    // The broken document stops before its begin: the host holds none of its
    // records, and only the sanitizer build sees them released.
    ASSERT_EQ(parts.size(), 2u);
    for (DocumentPart *part : parts) {
        ASSERT_NE(part, nullptr);
        Relationship *image = s->FindRelationshipById(part, "rIdImg");
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->target, "media/image1.png");
    }
    EXPECT_EQ(s->GetStylesPart(parts[0], nullptr), styles);
}

}  // namespace
