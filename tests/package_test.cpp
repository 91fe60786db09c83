// Opening packages and streaming one part through the XML reader: chunk
// borders and polls, entry names, the three streaming messages, the result
// codes, the element stack after a stopped part, and the tool functions that
// take UTF-8 paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "docx_builder.h"
#include "host.h"
#include "package/element_stack.h"
#include "package/package.h"
#include "package/pass_context.h"
#include "package/zd_tool.h"
#include "zip_surgery.h"

namespace {

using fixtures::Entry;
using fixtures::FindHeaders;
using fixtures::TempDir;
using fixtures::WriteFile;
using word2::ChunkSize;
using word2::PassContext;

// A package object of its own, opened on a ZIP, as the driver holds one while
// a document is converted.
class OpenedPackage {
public:
    explicit OpenedPackage(const std::string &path) { package_.zip = word2::OpenPackage(path.c_str()); }
    ~OpenedPackage() { word2::ClosePackage(&package_); }
    OpenedPackage(const OpenedPackage &) = delete;
    OpenedPackage &operator=(const OpenedPackage &) = delete;
    bool open() const { return package_.zip != nullptr; }
    word2::Package *package() { return &package_; }

private:
    word2::Package package_;
};

// What the handlers of a streamed part saw. The handlers find it through the
// context's user data, as the passes find the record they fill.
struct Recorder {
    std::vector<std::string> starts;
    size_t textBytes = 0;
    bool keepStack = false;  // push and pop frames with paths, as the body pass does
};

void RecordStart(void *data, const char *name, const char ** /*attrs*/) {
    PassContext *context = static_cast<PassContext *>(data);
    Recorder *recorder = static_cast<Recorder *>(context->userData);
    if (recorder->keepStack) word2::PushFrame(context, name);
    recorder->starts.push_back(name);
}

void RecordEnd(void *data, const char *) {
    PassContext *context = static_cast<PassContext *>(data);
    if (static_cast<Recorder *>(context->userData)->keepStack) word2::PopFrame(context);
}

void RecordText(void *data, const char * /*text*/, int length) {
    PassContext *context = static_cast<PassContext *>(data);
    static_cast<Recorder *>(context->userData)->textBytes += static_cast<size_t>(length);
}

// The poll form carries no data word, so the answers come from here.
struct Polls {
    int32_t count = 0;
    bool allArgumentsZero = true;
    std::function<int32_t(int32_t poll)> answer;  // poll counts from 1
};
thread_local Polls *currentPolls = nullptr;

int32_t CountPoll(void *data, int32_t fileIndex, int32_t step, int32_t stepCount, int32_t last) {
    Polls *polls = currentPolls;
    polls->count += 1;
    if (data || fileIndex || step || stepCount || last) polls->allArgumentsZero = false;
    return polls->answer ? polls->answer(polls->count) : 0;
}

struct Streamed {
    int32_t result = -1;
    std::string errors;  // what was written to the standard error stream
    Recorder recorder;
    int32_t polls = 0;
    bool pollArgumentsZero = true;
    int32_t depthAfter = -1;
    bool stackEmptyAfter = false;
};

// Streams one part of an open package; with `answer` set the context polls it.
Streamed StreamWith(OpenedPackage &package, const char *part, std::function<int32_t(int32_t)> answer = nullptr,
                    bool keepStack = false) {
    Streamed out;
    out.recorder.keepStack = keepStack;
    Polls polls;
    polls.answer = answer;
    PassContext context{};
    context.userData = &out.recorder;
    if (answer) context.onProgress = CountPoll;
    currentPolls = &polls;
    testing::internal::CaptureStderr();
    out.result = word2::StreamPart(package.package(), part, &context, RecordStart, RecordEnd, RecordText);
    out.errors = testing::internal::GetCapturedStderr();
    currentPolls = nullptr;
    out.polls = polls.count;
    out.pollArgumentsZero = polls.allArgumentsZero;
    out.depthAfter = context.depth;
    out.stackEmptyAfter = context.topFrame == nullptr;
    return out;
}

Streamed StreamOne(const std::vector<Entry> &entries, const char *part,
                   std::function<int32_t(int32_t)> answer = nullptr, bool keepStack = false) {
    TempDir dir;
    fixtures::WriteZip(dir / "p.zip", entries);
    OpenedPackage package(dir / "p.zip");
    EXPECT_TRUE(package.open());
    if (!package.open()) return Streamed{};
    return StreamWith(package, part, answer, keepStack);
}

int32_t NeverStop(int32_t) { return 0; }

// An XML part of exactly `size` bytes: one element around character data.
std::string PartOfSize(size_t size) { return "<a>" + std::string(size - 7, 'x') + "</a>"; }

struct ChunkCase {
    size_t size;
    bool stored;
    int32_t polls;  // one per chunk, the empty final one included
};

TEST(StreamPart, ReadsInChunksOfFiveMebibytesWithOnePollEach) {
    ASSERT_EQ(ChunkSize, 5242880u);
    const ChunkCase cases[] = {
        {100, false, 1},
        {ChunkSize - 1, false, 1},
        {ChunkSize, false, 2},  // one full chunk and an empty final chunk
        {ChunkSize, true, 2},
        {ChunkSize + 1, true, 2},
        {2 * ChunkSize, false, 3},
    };
    for (const ChunkCase &c : cases) {
        Streamed s = StreamOne({{"word/document.xml", PartOfSize(c.size), c.stored}}, "word/document.xml", NeverStop);
        EXPECT_EQ(s.result, ResultOk) << c.size;
        EXPECT_EQ(s.polls, c.polls) << c.size;
        EXPECT_TRUE(s.pollArgumentsZero) << "a poll passes 0 for every argument";
        EXPECT_EQ(s.recorder.starts, std::vector<std::string>{"a"}) << c.size;
        EXPECT_EQ(s.recorder.textBytes, c.size - 7) << "character data lost at a chunk border: " << c.size;
        EXPECT_EQ(s.errors, "");
    }
}

TEST(StreamPart, AnEmptyEntryIsAnXmlError) {
    Streamed s = StreamOne({{"word/empty.xml", ""}}, "word/empty.xml", NeverStop);
    EXPECT_EQ(s.result, ResultXmlError);
    EXPECT_EQ(s.polls, 1);  // the single, empty, final chunk
    EXPECT_EQ(s.errors, "no element found at line 1 ->word/empty.xml\n");
}

struct XmlErrorCase {
    const char *name;
    std::string xml;
    std::string message;
};

TEST(StreamPart, XmlErrorsNameTheErrorTheLineAndTheEntry) {
    const XmlErrorCase cases[] = {
        {"mismatched tag", "<a>\n<b>\n</a>", "mismatched tag at line 3 ->word/bad.xml\n"},
        {"text after the root", "<a/>\n\n\n\njunk", "junk after document element at line 5 ->word/bad.xml\n"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?><a/>",
         "unknown encoding at line 1 ->word/bad.xml\n"},
        {"unclosed root", "<a><b/>", "no element found at line 1 ->word/bad.xml\n"},
    };
    for (const XmlErrorCase &c : cases) {
        // The message names the entry without the leading "/" of the request.
        Streamed s = StreamOne({{"word/bad.xml", c.xml}}, "/word/bad.xml");
        EXPECT_EQ(s.result, ResultXmlError) << c.name;
        EXPECT_EQ(s.errors, c.message) << c.name;
    }
}

TEST(StreamPart, NamesAndTextArriveAsUtf8WhateverThePartsEncoding) {
    // "<?xml version="1.0" encoding="UTF-16"?><w:doc><é/></w:doc>" in UTF-16LE with its byte order mark.
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:doc><\u00e9/></w:doc>";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Streamed s = StreamOne({{"word/document.xml", bytes}}, "word/document.xml");
    EXPECT_EQ(s.result, ResultOk) << s.errors;
    EXPECT_EQ(s.recorder.starts, (std::vector<std::string>{"w:doc", "\xC3\xA9"}));
}

struct NameCase {
    std::string request;
    int32_t result;
};

TEST(StreamPart, FindsEntriesIgnoringTheCaseOfAsciiLettersOnly) {
    std::string name255 = "word/" + std::string(250, 'n');  // 255 bytes
    std::string name256 = "word/" + std::string(251, 'n');  // 256 bytes: too long to look for
    std::vector<Entry> entries = {
        {"word/document.xml", "<doc/>"},
        {"Word/Styles.XML", "<styles/>"},
        {"word/\xC3\x89t\xC3\xA9.xml", "<accented/>"},  // "Été"
        {name255, "<long/>"},
        {name256, "<longer/>"},
    };
    const NameCase cases[] = {
        {"word/document.xml", ResultOk},
        {"/word/document.xml", ResultOk},           // one leading "/" is dropped
        {"//word/document.xml", ResultPartMissing}, // only one
        {"WORD/DOCUMENT.XML", ResultOk},
        {"word/styles.xml", ResultOk},
        {"word/\xC3\x89t\xC3\xA9.xml", ResultOk},
        {"word/\xC3\xA9t\xC3\xA9.xml", ResultPartMissing},  // "été": not an ASCII letter
        {"word/document.xm", ResultPartMissing},
        {"document.xml", ResultPartMissing},
        {"", ResultPartMissing},
        {"/", ResultPartMissing},
        {name255, ResultOk},
        {name256, ResultPartMissing},
    };
    TempDir dir;
    fixtures::WriteZip(dir / "names.zip", entries);
    OpenedPackage package(dir / "names.zip");
    ASSERT_TRUE(package.open());
    for (const NameCase &c : cases) {
        Streamed s = StreamWith(package, c.request.c_str(), NeverStop);
        EXPECT_EQ(s.result, c.result) << '"' << c.request << '"';
        EXPECT_EQ(s.errors, "") << "no message for a missing part";
        if (c.result == ResultPartMissing) {
            EXPECT_EQ(s.polls, 0) << "nothing is read for a missing part";
            EXPECT_TRUE(s.recorder.starts.empty());
        } else {
            EXPECT_EQ(s.recorder.starts.size(), 1u) << c.request;
        }
    }
}

// A package with a good part and a damaged one, word/document.xml, opened for
// streaming.
struct DamagedPackage {
    TempDir dir;
    std::unique_ptr<OpenedPackage> package;

    explicit DamagedPackage(const std::function<void(std::string &zip, const char *entry)> &damage,
                            bool stored = false) {
        fixtures::WriteZip(dir / "d.zip", {{"word/good.xml", "<good/>"},
                                           {"word/document.xml", "<a><b>text</b></a>", stored}});
        std::string zip = fixtures::ReadFile(dir / "d.zip");
        damage(zip, "word/document.xml");
        WriteFile(dir / "d.zip", zip);
        package.reset(new OpenedPackage(dir / "d.zip"));
    }
};

TEST(StreamPart, ADamagedDeflateStreamIsAReadError) {
    // Block type 3 does not exist: inflate fails with Z_DATA_ERROR.
    DamagedPackage damaged(fixtures::BreakDeflate);
    ASSERT_TRUE(damaged.package->open());
    Streamed s = StreamWith(*damaged.package, "/word/document.xml", NeverStop, true);
    EXPECT_EQ(s.result, ResultReadError);
    EXPECT_EQ(s.errors, "Error -3 with zipfile: word/document.xml\n");
    EXPECT_TRUE(s.recorder.starts.empty());
    EXPECT_TRUE(s.stackEmptyAfter);
    // The entry was closed: the package still reads its other parts.
    EXPECT_EQ(StreamWith(*damaged.package, "word/good.xml").result, ResultOk);
}

TEST(StreamPart, AWrongChecksumIsNotConsulted) {
    DamagedPackage damaged(fixtures::FlipCrc);
    ASSERT_TRUE(damaged.package->open());
    Streamed s = StreamWith(*damaged.package, "word/document.xml");
    EXPECT_EQ(s.result, ResultOk);
    EXPECT_EQ(s.recorder.starts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.errors, "");
}

TEST(StreamPart, AnEntryThatCannotBeOpenedGivesFive) {
    const std::pair<const char *, std::function<void(std::string &, const char *)>> cases[] = {
        {"unsupported compression method",
         [](std::string &zip, const char *entry) { fixtures::SetMethod(zip, entry, 99); }},
        {"local header that is not one",
         [](std::string &zip, const char *entry) { zip[FindHeaders(zip, entry).local + 2] = 'X'; }},
    };
    for (const auto &c : cases) {
        DamagedPackage damaged(c.second, true);
        ASSERT_TRUE(damaged.package->open()) << c.first;
        Streamed s = StreamWith(*damaged.package, "word/document.xml", NeverStop);
        EXPECT_EQ(s.result, ResultPartNotOpened) << c.first;
        EXPECT_EQ(s.polls, 0) << c.first;
        EXPECT_EQ(s.errors, "") << c.first;
        EXPECT_EQ(StreamWith(*damaged.package, "word/good.xml").result, ResultOk) << c.first;
    }
}

TEST(StreamPart, CancellingAtTheFirstPollRunsNoHandler) {
    Streamed s = StreamOne({{"word/document.xml", "<a><b/></a>"}}, "word/document.xml",
                           [](int32_t) { return 1; }, true);
    EXPECT_EQ(s.result, ResultCancelled);
    EXPECT_EQ(s.polls, 1);
    EXPECT_TRUE(s.recorder.starts.empty());
    EXPECT_EQ(s.errors, "");
    EXPECT_EQ(s.depthAfter, 0);
    EXPECT_TRUE(s.stackEmptyAfter);
}

TEST(StreamPart, AnyNonZeroPollAnswerGivesOne) {
    for (int32_t answer : {-1, 2, 42}) {
        Streamed s = StreamOne({{"word/document.xml", "<a/>"}}, "word/document.xml",
                               [answer](int32_t) { return answer; });
        EXPECT_EQ(s.result, ResultCancelled) << answer;
    }
}

// Elements open across the chunk border: a stop at the second poll or an XML
// error in the second chunk leaves them open, and their frames are released.
std::string TwoChunkNesting(const std::string &tail) {
    return "<a><b><c>" + std::string(ChunkSize, 'x') + "</c><d/>" + tail;
}

TEST(StreamPart, TheStackIsEmptyAfterACompleteOrStoppedPart) {
    Streamed complete = StreamOne({{"word/document.xml", TwoChunkNesting("</b></a>")}}, "word/document.xml",
                                  NeverStop, true);
    EXPECT_EQ(complete.result, ResultOk);
    EXPECT_EQ(complete.recorder.starts, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(complete.depthAfter, 0);
    EXPECT_TRUE(complete.stackEmptyAfter);

    Streamed cancelled = StreamOne({{"word/document.xml", TwoChunkNesting("</b></a>")}}, "word/document.xml",
                                   [](int32_t poll) { return poll == 2 ? 1 : 0; }, true);
    EXPECT_EQ(cancelled.result, ResultCancelled);
    EXPECT_EQ(cancelled.polls, 2);
    EXPECT_EQ(cancelled.recorder.starts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(cancelled.depthAfter, 0);
    EXPECT_TRUE(cancelled.stackEmptyAfter);

    Streamed malformed = StreamOne({{"word/document.xml", TwoChunkNesting("<e></b></a>")}}, "word/document.xml",
                                   NeverStop, true);
    EXPECT_EQ(malformed.result, ResultXmlError);
    EXPECT_EQ(malformed.errors, "mismatched tag at line 1 ->word/document.xml\n");
    EXPECT_EQ(malformed.depthAfter, 0);
    EXPECT_TRUE(malformed.stackEmptyAfter);
}

// Through the public table: relationships, numbering and styles parts of many
// chunks add no poll, only the main part's passes and the image loop poll.
TEST(StreamPart, OnlyTheMainPartsPassesPoll) {
    const std::string padding = "<!--" + std::string(2 * ChunkSize, 'x') + "-->";
    auto build = [&](const std::string &path, bool padded) {
        std::string pad = padded ? padding : "";
        fixtures::Docx docx;
        docx.body = "<w:p><w:r><w:t>one</w:t></w:r></w:p>";
        docx.documentRels = pad + fixtures::Rel("rId7", "settings", "settings.xml");
        docx.styles = std::string("<w:styles ") + fixtures::WordNamespaces + ">" + pad + "</w:styles>";
        docx.numbering = std::string("<w:numbering ") + fixtures::WordNamespaces + ">" + pad + "</w:numbering>";
        std::vector<Entry> entries = docx.Entries();
        for (Entry &e : entries)
            if (e.name == "_rels/.rels")
                e.data = fixtures::Relationships(pad + fixtures::Rel("rId1", "officeDocument", "word/document.xml"));
        fixtures::WriteZip(path, entries);
    };
    TempDir dir;
    build(dir / "small.docx", false);
    build(dir / "padded.docx", true);
    fixtures::Host small, padded;
    {
        fixtures::Conversion conversion({dir / "small.docx"}, dir / "", small);
        EXPECT_EQ(conversion.result(), ResultOk);
    }
    {
        fixtures::Conversion conversion({dir / "padded.docx"}, dir / "", padded);
        EXPECT_EQ(conversion.result(), ResultOk);
    }
    // One poll for the section pre-pass, one per relationship of the main part
    // (settings, styles, numbering), one for the body pass.
    EXPECT_EQ(small.polls, 5);
    EXPECT_EQ(padded.polls, small.polls);
    EXPECT_EQ(padded.events, small.events);
}

TEST(OpenPackage, RefusesWhatIsNotAZipArchive) {
    TempDir dir;
    WriteFile(dir / "text.docx", "this is not a package");
    WriteFile(dir / "empty.docx", "");
    const std::string paths[] = {dir / "missing.docx", dir / "text.docx", dir / "empty.docx", dir.path(), ""};
    for (const std::string &path : paths) {
        unzFile package = word2::OpenPackage(path.c_str());
        EXPECT_EQ(package, nullptr) << path;
        if (package) unzClose(package);
    }
}

TEST(OpenPackage, OpensAUtf8Path) {
    TempDir dir;
    std::string folder = dir / "\xE6\x96\x87\xE6\xA1\xA3";  // "文档"
    ASSERT_TRUE(fixtures::MakeFolder(folder));
    std::string path = folder + "/r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x98\x80.docx";
    fixtures::WriteZip(path, {{"word/document.xml", "<doc/>"}});
    OpenedPackage package(path);
    ASSERT_TRUE(package.open());
    EXPECT_EQ(StreamWith(package, "word/document.xml").result, ResultOk);
}

// The driver closes each document's package in the one package object it
// keeps: closing leaves no ZIP handle (a second close does nothing) and
// forgets the entry names, so the next package opened in it reads its own.
TEST(OpenPackage, ClosingLeavesNoHandleAndForgetsTheNames) {
    TempDir dir;
    fixtures::WriteZip(dir / "a.zip", {{"a.xml", "<a/>"}});
    fixtures::WriteZip(dir / "b.zip", {{"b.xml", "<b/>"}});
    word2::Package package;
    package.zip = word2::OpenPackage((dir / "a.zip").c_str());
    ASSERT_NE(package.zip, nullptr);
    EXPECT_TRUE(word2::PartExists(&package, "a.xml"));
    word2::ClosePackage(&package);
    EXPECT_EQ(package.zip, nullptr);
    word2::ClosePackage(&package);
    EXPECT_EQ(package.zip, nullptr);
    package.zip = word2::OpenPackage((dir / "b.zip").c_str());
    ASSERT_NE(package.zip, nullptr);
    EXPECT_FALSE(word2::PartExists(&package, "a.xml"));
    EXPECT_TRUE(word2::PartExists(&package, "b.xml"));
    EXPECT_EQ(package.entryIndex.counts().directoryWalks, 2u);
    word2::ClosePackage(&package);
}

TEST(ToolLibrary, MakesFoldersAndFilesByUtf8Paths) {
    TempDir dir;
    std::string folder = dir / "\xC3\xA9t\xC3\xA9/";
    word2::ZDMkdir(folder.c_str());
    word2::ZDMkdir(folder.c_str());  // an existing folder is fine
    EXPECT_TRUE(fixtures::IsFolder(folder));

    std::string file = folder + "\xE2\x82\xAC.png";
    EXPECT_EQ(word2::ZDIsFileExists(file.c_str()), 0);
    std::FILE *out = word2::ZDfopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite("12345", 1, 5, out);
    std::fclose(out);
    EXPECT_NE(word2::ZDIsFileExists(file.c_str()), 0);
    EXPECT_EQ(fixtures::ReadFile(file), "12345");
    out = word2::ZDfopen(file.c_str(), "wb");  // truncates
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_EQ(fixtures::ReadFile(file), "");
}

}  // namespace
