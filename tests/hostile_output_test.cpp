// Hostile packages and hostile output trees: links planted where the images
// go, lookups that would be quadratic, and writes that would fill the disk.
// Where the public table shows nothing, the same images copied by the package
// layer alone show the bound in the counts its package object keeps (entries
// read, folders walked and made, bytes written). The README's table of hostile
// input lists these cases.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"
#include "package/image_extraction.h"
#include "package/output_tree.h"
#include "package/package.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Conversion;
using fixtures::Docx;
using fixtures::Entry;
using fixtures::Host;
using fixtures::ReadFile;
using fixtures::Rel;
using fixtures::TempDir;
using fixtures::WriteFile;
using Strings = std::vector<std::string>;

const char *const Hello = "<w:p><w:r><w:t>hello</w:t></w:r></w:p>";

// Bytes that deflate does not shrink, the same for the same seed.
std::string Noise(size_t size, uint32_t seed) {
    std::string data(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return data;
}

// Everything below a folder, links listed and never followed, as relative
// paths; a link shows as "name -> target".
Strings Tree(const std::string &folder) {
    Strings all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string relative = it->path().lexically_relative(folder).generic_string();
        if (it->is_symlink()) relative += " -> " + fs::read_symlink(it->path()).string();
        all.push_back(relative);
    }
    std::sort(all.begin(), all.end());
    return all;
}

// One package converted from "in/doc.docx" into "out/" of a temporary folder,
// after `prepare` planted what it likes there.
class TreeRun {
public:
    TreeRun(const Docx &docx, const std::function<void(const TempDir &)> &prepare = nullptr) {
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        docx.Write(dir / "in/doc.docx");
        if (prepare) prepare(dir);
        testing::internal::CaptureStderr();
        conversion.reset(new Conversion({dir / "in/doc.docx"}, dir / "out", host));
        errors = testing::internal::GetCapturedStderr();
    }
    int32_t result() const { return conversion->result(); }

    TempDir dir;
    Host host;
    std::unique_ptr<Conversion> conversion;
    std::string errors;
};

// The image parts of a run's package copied by the package layer alone, as the
// driver copies them for the document: a package object of its own opened on
// "in/doc.docx", whose document folder is "pkg/doc/" of the run's folder.
// Its counts show what the copies cost.
class PackageImages {
public:
    PackageImages(const TreeRun &run, const Strings &parts) {
        const std::string root = run.dir / "pkg/";
        fs::create_directories(root);
        package_.outputRoot = root;
        package_.outputFolder = root + "doc/";
        word2::MakeDocumentFolder(root, "doc");
        uint64_t size = 0;
        package_.zip = word2::OpenPackage((run.dir / "in/doc.docx").c_str(), &size);
        EXPECT_NE(package_.zip, nullptr);
        word2::BeginImages(&package_.imageWrites, size);
        testing::internal::CaptureStderr();
        for (const std::string &part : parts) word2::ExtractImage(&package_, part.c_str());
        errors = testing::internal::GetCapturedStderr();
        word2::ClosePackage(&package_);
    }
    const word2::EntryIndex::Counts &lookups() const { return package_.entryIndex.counts(); }
    const word2::TreeCounts &tree() const { return package_.imageWrites.tree; }
    const word2::ImageWrites &writes() const { return package_.imageWrites; }

    std::string errors;

private:
    word2::Package package_;
};

// The parts the image relationships of WithImages name: their targets joined
// to the main part's folder.
Strings ImageParts(const Strings &targets) {
    Strings parts;
    for (const std::string &target : targets) parts.push_back("word/" + target);
    return parts;
}

Docx WithImages(const Strings &targets, const std::vector<Entry> &entries) {
    Docx docx;
    docx.body = Hello;
    int i = 0;
    for (const std::string &target : targets) docx.documentRels += Rel("rIdI" + std::to_string(i++), "image", target);
    docx.extra = entries;
    return docx;
}

#if !defined(_WIN32)
void Link(const std::string &target, const std::string &at) {
    fs::create_directories(fs::path(at).parent_path());
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}
#endif

// Wine 8 makes no link from a Windows program (CreateSymbolicLinkW does
// nothing, FSCTL_SET_REPARSE_POINT is refused), and follows the links of the
// system below it when a program opens a name.
#define SKIP_WITHOUT_LINKS() GTEST_SKIP() << "POSIX only: Wine makes no symbolic link or junction"

// ---- links planted in the output tree ----------------------------------------

// A link at an image's own name, even one to nothing, and links at the names
// the temporary files once had (".word2-<pid>-<n>.tmp", predictable): none is
// followed, what they point to stays as it was, the links stay, and the
// images with free names are written.
TEST(HostileOutput, LinksAtFileNamesAreNeverFollowed) {
#if defined(_WIN32)
    SKIP_WITHOUT_LINKS();
#else
    Docx docx = WithImages({"media/a.png", "media/b.png", "media/c.png"},
                           {{"word/media/a.png", "image a"}, {"word/media/b.png", "image b"},
                            {"word/media/c.png", "image c"}});
    TreeRun run(docx, [](const TempDir &dir) {
        WriteFile(dir / "victim", "precious");
        const std::string media = dir / "out/doc/word/media/";
        Link(dir / "victim", media + "a.png");
        Link(dir / "created-through-the-link", media + "b.png");
        for (int n = 0; n < 64; ++n)
            Link(dir / "victim", media + ".word2-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp");
    });
    EXPECT_EQ(run.result(), ResultOk);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFile(run.dir / "victim"), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(run.dir / "created-through-the-link")));
    EXPECT_TRUE(fs::is_symlink(run.dir / "out/doc/word/media/a.png"));
    EXPECT_TRUE(fs::is_symlink(run.dir / "out/doc/word/media/b.png"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(run.dir / "out/doc/word/media/c.png")));
    EXPECT_EQ(ReadFile(run.dir / "out/doc/word/media/c.png"), "image c");
    // Nothing but the planted links and the one image: no temporary file is left.
    Strings tree = Tree(run.dir / "out/doc/word/media");
    EXPECT_EQ(tree.size(), 64u + 3u);
    EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const std::string &s) { return s.find("->") == std::string::npos; }),
              1);
#endif
}

// A link where a folder should be (the document's folder, word/ or
// word/media/), to another folder: nothing lands in that folder, the
// conversion goes on, and images elsewhere in the tree are still written. The
// output root itself may be a link: the host chose it.
TEST(HostileOutput, LinksAtFolderPositionsAreNotWrittenThrough) {
#if defined(_WIN32)
    SKIP_WITHOUT_LINKS();
#else
    Docx docx = WithImages({"media/image1.png", "/media/root.png"},
                           {{"word/media/image1.png", "one"}, {"media/root.png", "root"}});
    struct Case {
        const char *link;  // below out/, to the folder "elsewhere"
        Strings tree;      // of out/doc afterwards
    };
    const Case cases[] = {
        {"doc", {}},
        {"doc/word", {"media", "media/root.png", "word -> ELSEWHERE"}},
        {"doc/word/media", {"media", "media/root.png", "word", "word/media -> ELSEWHERE"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        TreeRun run(docx, [&](const TempDir &dir) {
            fs::create_directories(dir / "elsewhere");
            Link(dir / "elsewhere", dir / (std::string("out/") + c.link));
        });
        EXPECT_EQ(run.result(), ResultOk);
        EXPECT_EQ(run.host.blocks.size(), 1u);
        EXPECT_EQ(Tree(run.dir / "elsewhere"), Strings{});
        Strings expected;
        for (std::string entry : c.tree) {
            size_t at = entry.find("ELSEWHERE");
            if (at != std::string::npos) entry.replace(at, 9, run.dir / "elsewhere");
            expected.push_back(entry);
        }
        EXPECT_EQ(Tree(run.dir / "out/doc"), expected);
        EXPECT_TRUE(fs::is_symlink(run.dir / (std::string("out/") + c.link)));
    }
    {
        SCOPED_TRACE("the output root is a link");
        TempDir dir;
        fs::create_directories(dir / "real");
        Link(dir / "real", dir / "root");
        docx.Write(dir / "doc.docx");
        Host host;
        Conversion conversion({dir / "doc.docx"}, dir / "root", host);
        EXPECT_EQ(conversion.result(), ResultOk);
        EXPECT_EQ(Tree(dir / "real"), (Strings{"doc", "doc/media", "doc/media/root.png", "doc/word",
                                               "doc/word/media", "doc/word/media/image1.png"}));
    }
#endif
}

// ---- time ------------------------------------------------------------------------

// 8,000 entries and 8,000 image relationships, half of them to entries that
// are not there: the directory is read once, each target is looked up once,
// whatever the number of relationships.
TEST(HostileOutput, ImageLookupsAreLinearInTheEntries) {
    const int n = 8000;
    Strings targets;
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        targets.push_back("media/e" + std::to_string(i) + ".png");
        // Every other target has its entry; the others fill the directory.
        entries.push_back({i % 2 == 0 ? "word/media/e" + std::to_string(i) + ".png" : "other/o" + std::to_string(i),
                           "x", true});
    }
    // Every target named a second time: tried once all the same.
    targets.insert(targets.end(), targets.begin(), targets.begin() + 1000);
    Docx docx = WithImages(targets, entries);
    const size_t packageEntries = docx.Entries().size();
    TreeRun run(docx);
    EXPECT_EQ(run.result(), ResultOk);
    EXPECT_EQ(run.host.blocks.size(), 1u);
    EXPECT_EQ(fixtures::ListFiles(run.dir / "out/doc").size(), static_cast<size_t>(n / 2));
    PackageImages images(run, ImageParts(targets));
    EXPECT_EQ(fixtures::ListFiles(run.dir / "pkg/doc"), fixtures::ListFiles(run.dir / "out/doc"));
    const word2::EntryIndex::Counts &counts = images.lookups();
    EXPECT_EQ(counts.directoryWalks, 1u);
    EXPECT_EQ(counts.entriesRead, packageEntries);
    // One lookup per distinct target (the conversion adds a few for the parts
    // of the document).
    EXPECT_EQ(counts.lookups, static_cast<uint64_t>(n));
    // Only the targets found walk the output tree: the root, the document's
    // folder, word/ and word/media/.
    EXPECT_EQ(images.tree().foldersOpened, 4u * (n / 2));
    EXPECT_EQ(images.tree().foldersMade, 2u);
}

// ---- disk ------------------------------------------------------------------------

// 2,000 targets 500 levels deep and 2,000 at 100 levels (within minizip's 255
// bytes), none of them in the package: the entry is looked up before any
// folder is made, so nothing is made at all.
TEST(HostileOutput, MissingDeepTargetsMakeNoFolders) {
    Strings targets;
    for (int depth : {500, 100}) {
        std::string folders;
        for (int level = 0; level < depth; ++level) folders += "d/";
        for (int i = 0; i < 2000; ++i) targets.push_back(folders + std::to_string(i) + ".png");
    }
    TreeRun run(WithImages(targets, {}));
    EXPECT_EQ(run.result(), ResultOk);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Tree(run.dir / "out"), Strings{"doc"});
    PackageImages images(run, ImageParts(targets));
    EXPECT_EQ(images.errors, "");
    EXPECT_EQ(Tree(run.dir / "pkg"), Strings{"doc"});
    EXPECT_EQ(images.tree().foldersOpened, 0u);
    EXPECT_EQ(images.tree().foldersMade, 0u);
}

// One entry of 1 MiB that deflates to almost nothing, named by 16 targets
// that differ in letter case: each target is its own destination (a host
// resolves each one's own path), but the document writes no more than 100
// times the package's size. The images beyond it are skipped, with one line
// naming the first one skipped.
TEST(HostileOutput, CaseVariantsOfOneEntryStopAtTheByteLimit) {
    const std::string big(1u << 20, '\0');
    Strings targets;
    for (int variant = 0; variant < 16; ++variant) {
        std::string name = "big.bin";
        for (int bit = 0; bit < 4; ++bit)
            if (variant & (1 << bit)) name[static_cast<size_t>(bit)] = static_cast<char>(std::toupper(name[bit]));
        targets.push_back("media/" + name);
    }
    // Incompressible padding gives the package the size that lets a few copies through.
    Docx docx = WithImages(targets, {{"word/media/big.bin", big}, {"padding.bin", Noise(45000, 1), true}});
    TreeRun run(docx);
    const uint64_t packageSize = fs::file_size(run.dir / "in/doc.docx");
    const uint64_t limit = packageSize * word2::ImageBytesPerPackageByte;
    const size_t copies = static_cast<size_t>(limit / big.size());
    ASSERT_GT(copies, 0u);
    ASSERT_LT(copies, targets.size());
    EXPECT_EQ(run.result(), ResultOk);
    Strings files = fixtures::ListFiles(run.dir / "out/doc");
    PackageImages images(run, ImageParts(targets));
    EXPECT_EQ(images.errors, run.errors);
    EXPECT_EQ(fixtures::ListFiles(run.dir / "pkg/doc"), files);
#if defined(_WIN32)
    // Windows folds letter case in names: the first copy holds every
    // variant's name, and nothing more is written.
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(files, Strings{"word/" + targets[0]});
    EXPECT_EQ(images.tree().bytesWritten, big.size());
    return;
#endif
    EXPECT_EQ(run.errors, "image limit reached ->word/" + targets[copies] + "\n");
    Strings expected(targets.begin(), targets.begin() + static_cast<long>(copies));
    for (std::string &e : expected) e = "word/" + e;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    for (const std::string &file : files) EXPECT_TRUE(ReadFile(run.dir / "out/doc/" + file) == big) << file;
    // The copy cut at the limit wrote up to it and was removed.
    EXPECT_LE(images.tree().bytesWritten, limit);
    EXPECT_EQ(images.writes().bytes, images.tree().bytesWritten);
}

// 10,001 one-byte images: the document makes at most 10,000 files, its two
// folders included, so the last three images are skipped and the line names
// the first of them. The next document starts afresh.
TEST(HostileOutput, ImagesBeyondTheFileLimitAreSkipped) {
    const int n = 10001;
    Strings targets;
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        targets.push_back("media/" + std::to_string(i) + ".png");
        entries.push_back({"word/media/" + std::to_string(i) + ".png", "x", true});
    }
    TreeRun run(WithImages(targets, entries));
    EXPECT_EQ(run.result(), ResultOk);
    const size_t written = word2::MaxImageFiles - 2;
    EXPECT_EQ(run.errors, "image limit reached ->word/" + targets[written] + "\n");
    EXPECT_EQ(fixtures::ListFiles(run.dir / "out/doc").size(), written);
    // The document's folder holds its two folders and the images: the limit.
    EXPECT_EQ(Tree(run.dir / "out/doc").size(), word2::MaxImageFiles);
    PackageImages images(run, ImageParts(targets));
    EXPECT_EQ(images.errors, run.errors);
    EXPECT_EQ(fixtures::ListFiles(run.dir / "pkg/doc").size(), written);
    EXPECT_EQ(images.tree().filesPlaced, written);
    EXPECT_EQ(images.tree().foldersMade + images.tree().filesCreated, word2::MaxImageFiles);
}

}  // namespace
