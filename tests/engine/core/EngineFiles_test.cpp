/*
 * Tests the file helpers: splitting names, building paths under the program folder, reading and
 * replacing whole files, wildcard existence tests, creating folders and the error box. Paths are
 * GBK strings with backslashes, while the checks look at the same temporary folder through
 * std::filesystem. Most tests use a fixture with its own program folder; the name splitting and
 * error box tests need none.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/core/EngineMessageBox.h"
#include "platform/Gbk.h"
#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

class EngineFilesTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    // Initialised after folder, which it is read from, so the order of these two members matters.
    // It already ends in a separator, and names are appended directly.
    std::string base = folder.SystemFolder();

    void Put(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the test goes on. Binary mode keeps them unchanged.
        std::ofstream(folder.Path() / name, std::ios::binary) << bytes;
    }
};

TEST(FileNameTest, SplitsNamesAndLowersTheExtension)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* base;
        const char* withExt;
    };
    // Only the last dot after the last separator starts an extension: the dot in the folder a.b
    // does not count, and archive.tar.GZ splits into archive.tar and .gz. A leading dot counts
    // too, which leaves .hidden with an empty base name. Only the extension is lowered.
    const Case cases[] = {
        {"D:\\res\\Button.PNG", ".png", "Button", "Button.png"},
        {"skins/a.b/Name", "", "Name", "Name"},
        {"noext", "", "noext", "noext"},
        {"dir\\archive.tar.GZ", ".gz", "archive.tar", "archive.tar.gz"},
        {".hidden", ".hidden", "", ".hidden"},
        // 0xD5 0x5C is one GBK character whose trail byte is the code of '\'.
        // res\誠.PNG 誠 誠.png
        {"res\\\xD5\x5C.PNG", ".png", "\xD5\x5C", "\xD5\x5C.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ext, GetFileExt(c.path)) << c.path;
        EXPECT_EQ(c.base, GetFileBaseName(c.path)) << c.path;
        EXPECT_EQ(c.withExt, GetFileNameWithExt(c.path)) << c.path;
    }
}

TEST_F(EngineFilesTest, ModulePathIsTheProgramFolderPlusTheNameAndNeverCut)
{
    EXPECT_EQ(base + "skins\\a.ini", MakeModulePath("skins\\a.ini"));
    // The name alone has kMaxPathBytes characters, so with the folder in front it cannot fit. The
    // result is empty, not a shortened path that might name another file.
    EXPECT_EQ("", MakeModulePath(std::string(kMaxPathBytes, 'x'))) << "an over-long path fails";
    EXPECT_EQ(base, GetModuleDir());
}

TEST_F(EngineFilesTest, ReadWholeFileGivesTheBytesWithATrailingNul)
{
    // The explicit length keeps the zero byte in the middle, which shows that the read does not
    // stop there.
    const std::string bytes("ab\0cd", 5);
    Put("data.bin", bytes);
    const std::string path = base + "data.bin";
    const auto read = ReadWholeFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(bytes, *read);
    EXPECT_EQ('\0', read->c_str()[5]);
    EXPECT_EQ(base + "data.bin", path) << "the caller's path is not changed";

    Put("empty.bin", "");
    // An empty file gives an empty string, while a failed read gives no value.
    const auto empty = ReadWholeFile(base + "empty.bin");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(EngineFilesTest, ReadWholeFileRefusesMissingFoldersAndEmptyPaths)
{
    fs::create_directory(folder.Path() / "sub");
    EXPECT_FALSE(ReadWholeFile("").has_value());
    EXPECT_FALSE(ReadWholeFile(base + "missing.bin").has_value());
    EXPECT_FALSE(ReadWholeFile(base + "sub").has_value()) << "only regular files are read";
    // The failed reads also leave a line in the daily log. The log is UTF-8 and the path GBK, so
    // the expected text is converted before the search.
    const std::string daily = folder.ReadLog(DailyLogFileName());
    // 文件%s 打开失败!, written in UTF-8
    EXPECT_NE(std::string::npos,
              daily.find(platform::GbkToUtf8("\xCE\xC4\xBC\xFE" + base + "missing.bin \xB4\xF2\xBF\xAA")));
}

TEST_F(EngineFilesTest, WriteWholeFileReplacesTheFileAndLeavesNoTemporary)
{
    // Longer than the new contents, so a tail left by writing in place would show up.
    Put("out.bin", "old contents that are longer");
    EXPECT_EQ(1, WriteWholeFile(base + "out.bin", "new", 3));
    EXPECT_EQ("new", folder.Read("out.bin"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"out.bin"}, names);

    // The return value 0 does not always mean that the file was left alone: here it has been
    // emptied.
    EXPECT_EQ(0, WriteWholeFile(base + "out.bin", "", 0)) << "nothing written reports 0";
    EXPECT_EQ("", folder.Read("out.bin"));
}

TEST_F(EngineFilesTest, ReplacedFileKeepsItsPermissions)
{
    Put("secret.bin", "old");
    // Access for the owner only must survive the replacement; a new file with default permissions
    // in its place could open the contents to others.
    fs::permissions(folder.Path() / "secret.bin", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(1, WriteWholeFile(base + "secret.bin", "new", 3));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(folder.Path() / "secret.bin").permissions() & fs::perms::all);
}

TEST_F(EngineFilesTest, FailedWriteLeavesWhatWasThereAndNoTemporary)
{
    Put("keep.bin", "precious");
    fs::create_directory(folder.Path() / "keep.bin.dir");
    EXPECT_EQ(0, WriteWholeFile(base + "no\\such\\folder\\x.bin", "abc", 3));
    // Renaming over a folder fails: the old target must survive and no temporary may remain.
    EXPECT_EQ(0, WriteWholeFile(base + "keep.bin.dir", "abc", 3));
    EXPECT_EQ("precious", folder.Read("keep.bin"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "keep.bin.dir"));
    // Only keep.bin may be counted; a temporary left by either failed write would make it 2.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(1, files);
}

TEST_F(EngineFilesTest, ExistenceTestsTakeWildcards)
{
    Put("Game20141223.log", "x");
    fs::create_directory(folder.Path() / "replay");
    struct Case {
        const char* name;
        bool exists;
    };
    const Case cases[] = {
        {"Game20141223.log", true}, {"replay", true},   {"Game*.log", true}, {"Game????1223.log", true},
        {"Game*.txt", false},       {"missing", false}, {"G?me*", true},     {"*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exists, FileExists(base + c.name)) << c.name;
        EXPECT_EQ(c.exists, ModuleFileExists(c.name)) << c.name;
    }
}

TEST_F(EngineFilesTest, CreateDirectoryPathMakesEveryLevelOnlyWhenAsked)
{
    std::vector<std::string> boxes;
    // Every box text goes into this list, so the single entry expected at the end also shows that
    // the first three calls stayed silent.
    SetEngineMessageBoxHandler([&](const std::string& text, const std::string&) { boxes.push_back(text); });
    EXPECT_EQ(0, CreateDirectoryPath(base + "a\\b\\", false));
    EXPECT_FALSE(fs::exists(folder.Path() / "a"));
    // The doubled separator must not count as a level with an empty name.
    EXPECT_EQ(1, CreateDirectoryPath(base + "a\\\\b\\", true));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "a" / "b"));
    EXPECT_EQ(1, CreateDirectoryPath(base + "a\\b", false));

    Put("file", "x");
    // A regular file stands where a folder is needed. The message names the level that failed, not
    // the full path asked for.
    EXPECT_EQ(0, CreateDirectoryPath(base + "file\\c", true));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Build   Directory" + base + "file   Fail!", boxes[0]);
    SetEngineMessageBoxHandler({});
}

TEST(ErrorBoxTest, ShowsTheSystemTextOfTheLastError)
{
    std::vector<std::pair<std::string, std::string>> boxes;
    SetEngineMessageBoxHandler(
        [&](const std::string& text, const std::string& caption) { boxes.emplace_back(text, caption); });
    // Set right before the call, because other library calls in between could change errno.
    errno = ENOENT;
    ShowLastErrorBox("CreateFile");
    // Cleared before the first ASSERT, which can leave the test early while the handler still
    // refers to the local list.
    SetEngineMessageBoxHandler({});
    ASSERT_EQ(1u, boxes.size());
    // "%s 由于以下错误而失败: %s" with the caption "错误"
    const std::string lead = "CreateFile \xD3\xC9\xD3\xDA\xD2\xD4\xCF\xC2\xB4\xED\xCE\xF3\xB6\xF8\xCA\xA7\xB0\xDC: ";
    EXPECT_EQ(0u, boxes[0].first.find(lead));
    // The wording depends on the system, so only its presence is checked.
    EXPECT_GT(boxes[0].first.size(), lead.size()) << "the system's text follows";
    // 错误
    EXPECT_EQ("\xB4\xED\xCE\xF3", boxes[0].second);
}

} // namespace
