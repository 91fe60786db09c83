// The output tree's own guarantees, below the conversion: folders walked
// without following links, temporary files under unguessable names, and a
// finished file that never replaces what took its name meanwhile.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "package/output_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;
using word2::OutputFolder;
using word2::TemporaryFile;
using word2::TreeCounts;
using word2::WalkResult;
using Strings = std::vector<std::string>;

// Sorted because directory iteration has no specified order, and the tests compare the result with
// fixed lists. Only direct entries are listed, by bare name, links included.
Strings Names(const std::string &folder) {
    Strings names;
    for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The exact length is checked first, 7 + 32 + 4 = 43 characters, so the offsets 7 and 4 used below
// stay inside the name. The 32 characters between prefix and suffix must all be hexadecimal
// digits, in either case.
bool IsTemporaryName(const std::string &name) {
    const std::string prefix = ".word2-", suffix = ".tmp";
    if (name.size() != prefix.size() + 32 + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - 4, 4, suffix) != 0) return false;
    return std::all_of(name.begin() + 7, name.end() - 4, [](char c) { return std::isxdigit(c) != 0; });
}

TEST(OutputTree, FinishedFilesNeverReplaceWhatTookTheirName) {
    TempDir dir;
    WriteFile(dir / "victim", "precious");
    TreeCounts counts;
    OutputFolder folder;
    // Neither "a" nor "b" exists yet, so this open makes both and uses up its allowance of 2
    // exactly.
    ASSERT_EQ(folder.Open(dir.path() + "/", "", "a/b/", 2, &counts), WalkResult::Opened);
    EXPECT_EQ(counts.foldersMade, 2u);

    // Two files at once get two different names that nobody could plant beforehand.
    TemporaryFile first(folder, &counts), second(folder, &counts);
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    // Listed while both files are still open and unplaced, so the folder holds nothing but their
    // temporary names.
    Strings temporary = Names(dir / "a/b");
    ASSERT_EQ(temporary.size(), 2u);
    EXPECT_TRUE(IsTemporaryName(temporary[0])) << temporary[0];
    EXPECT_TRUE(IsTemporaryName(temporary[1])) << temporary[1];

    // Between the writing and the placing, a link and a file take the names
    // (on Windows a folder stands for the link: Wine makes no links).
    ASSERT_TRUE(first.Write("new bytes", 9));
    ASSERT_TRUE(second.Write("new bytes", 9));
#if defined(_WIN32)
    ASSERT_TRUE(fs::create_directory(dir / "a/b/link.png"));
#else
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "a/b/link.png").c_str()), 0);
#endif
    WriteFile(dir / "a/b/file.png", "someone else's");
    EXPECT_FALSE(first.Place("link.png"));
    EXPECT_FALSE(second.Place("file.png"));
    // A write that followed the link would have changed this file.
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
#if defined(_WIN32)
    EXPECT_TRUE(fs::is_directory(dir / "a/b/link.png"));
#else
    EXPECT_TRUE(fs::is_symlink(dir / "a/b/link.png"));
#endif
    EXPECT_EQ(ReadFile(dir / "a/b/file.png"), "someone else's");
    // A refused placement also removes its temporary file, and does so before `first` and `second`
    // go out of scope.
    EXPECT_EQ(Names(dir / "a/b"), (Strings{"file.png", "link.png"}));

    TemporaryFile third(folder, &counts);
    ASSERT_TRUE(third.Write("mine", 4));
    EXPECT_TRUE(third.Place("free.png"));
    EXPECT_EQ(ReadFile(dir / "a/b/free.png"), "mine");
    EXPECT_EQ(Names(dir / "a/b"), (Strings{"file.png", "free.png", "link.png"}));
    EXPECT_TRUE(folder.Has("link.png"));
    EXPECT_FALSE(folder.Has("none.png"));
    EXPECT_EQ(counts.filesCreated, 3u);
    EXPECT_EQ(counts.filesPlaced, 1u);
    // Bytes count when written, whether or not the file is placed: 9 + 9 + 4 = 22. Likewise three
    // files were created but only one placed.
    EXPECT_EQ(counts.bytesWritten, 22u);
}

TEST(OutputTree, WalksStopAtLinksAndAtTheFolderAllowance) {
    TempDir dir;
    fs::create_directories(dir / "root/doc/a");
    fs::create_directories(dir / "elsewhere");
#if !defined(_WIN32)  // Wine makes no symbolic link or junction from a Windows program
    // The link targets exist, so a refusal comes from the link itself and not from a missing
    // folder.
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "root/doc/a/link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "root/linked").c_str()), 0);
#endif
    WriteFile(dir / "root/doc/file", "");
    const std::string root = dir / "root/";
    struct Case {
        const char *document, *folders;
        uint64_t allowance;
        WalkResult result;
    };
    // An allowance of 0 still opens folders that exist, and the empty and "." parts of "a//./"
    // need no folder made. For "x/y/z/" an allowance of 2 covers x and y and runs out at z.
    const Case cases[] = {
#if !defined(_WIN32)
        {"doc", "a/link/", 10, WalkResult::Refused},
        {"doc", "a/link/deeper/", 10, WalkResult::Refused},
        {"linked", "a/", 10, WalkResult::Refused},
#endif
        {"doc", "file/", 10, WalkResult::Refused},
        {"doc", "x/y/z/", 2, WalkResult::LimitReached},
        {"doc", "a//./", 0, WalkResult::Opened},
        {"", "doc/a/", 0, WalkResult::Opened},
    };
    for (const Case &c : cases) {
        // Fresh counts for each case, so folders made by one case cannot use up the allowance of
        // the next.
        TreeCounts counts;
        OutputFolder folder;
        EXPECT_EQ(folder.Open(root, c.document, c.folders, c.allowance, &counts), c.result)
            << c.document << " " << c.folders;
    }
    // Nothing was made through the links, not even "deeper".
    EXPECT_EQ(Names(dir / "elsewhere"), Strings{});
    // Reaching the limit leaves the folders already made in place: x holds y, and y is empty
    // because z was never made.
    EXPECT_EQ(Names(dir / "root/doc/x"), Strings{"y"});
    EXPECT_EQ(Names(dir / "root/doc/x/y"), Strings{});
}

}  // namespace
