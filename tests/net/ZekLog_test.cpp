/*
 * Sets the log's process-wide folder, clock, prefix and flags, writes entries and compares the
 * resulting files byte for byte. The fixture points the log at a fresh folder and a fixed clock,
 * so file names and time stamps are known in advance; a test then calls ZekLogInit before it
 * writes. The last test sends bad lengths and an interrupted message through the framing code and
 * reads the lines that code logs by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekLog.h"
#include "net/ZekMessageAssembly.h"
#include "platform/Paths.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::ReadTestFile;

// The clock function takes no argument, so the time it returns has to live here, where SetNow can
// change it in the middle of a test.
std::tm g_now{};

std::tm FixedNow()
{
    return g_now;
}

// Takes calendar values and stores them as std::tm offsets: 2026 becomes 126 and month 12 becomes
// 11. Nothing is normalised, so the caller must pass a real date; the weekday and day of the year
// stay 0.
void SetNow(int year, int month, int day, int hour, int minute, int second)
{
    g_now = std::tm{};
    g_now.tm_year = year - 1900;
    g_now.tm_mon = month - 1;
    g_now.tm_mday = day;
    g_now.tm_hour = hour;
    g_now.tm_min = minute;
    g_now.tm_sec = second;
}

// Each test logs into its own folder with a clock of its own, and leaves the log as it found it.
class ZekLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder not made yet inside one of its own, so that two runs of the suite never share it.
        temp_ = std::make_unique<testsupport::TempFolder>("zeklog-");
        folder_ = temp_->Path() / "log";
        ZekLogSetFolder(folder_);
        ZekLogSetClockForTesting(&FixedNow);
        SetNow(2026, 12, 19, 8, 5, 9);
    }
    // These settings outlive the fixture object, so they are put back here, while the temporary
    // folder still exists. The prefix and flags given are the ones
    // InitWithoutPrefixOrFlagsKeepsTheDefaults expects to find.
    void TearDown() override
    {
        ZekLogInit("ZEKLog", 0x80008);
        ZekLogSetClockForTesting(nullptr);
        ZekLogSetFolder({});
    }

    std::unique_ptr<testsupport::TempFolder> temp_;
    std::filesystem::path folder_;
};

TEST_F(ZekLogTest, WritesDatedLinesToTheDailyFile)
{
    ZekLogInit("Game", 0xA001D);
    ZekLog("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", 201020L, 1030L);
    ZekLog("%s", "second");
    EXPECT_EQ(ReadTestFile(folder_ / "Game20261219.log"),
              "2026/12/19  08:05:09  ProcoessRequest Faild,ReQuestid:201020,nResponse:1030\r\n"
              "2026/12/19  08:05:09  second\r\n");
}

// A log is read by more eyes than the user's: it is the user's own file, and an address signed
// for the lobby reaches it without its signature.
TEST_F(ZekLogTest, TheFileIsPrivateAndSignaturesAreHidden)
{
    ZekLogInit("Game", 0xA001D);
    // Each pair is a text and what the log must hold. The name sign counts in either case, but
    // only straight after ? or &, so design= and nosign= stay. Its value ends at &, #, a quote or
    // a blank, and an empty value gets no star.
    const std::pair<const char*, const char*> cases[] = {
        {"the page http://ad.example/a?uid=7&sign=c2VjcmV0%2B could not be shown: too deep",
         "the page http://ad.example/a?uid=7&sign=* could not be shown: too deep"},
        {"http://ad.example/a?SIGN=abc#top and http://b.example/?x=1&Sign=def&y=2",
         "http://ad.example/a?SIGN=*#top and http://b.example/?x=1&Sign=*&y=2"},
        {"<a href=\"http://a/?sign=q\">", "<a href=\"http://a/?sign=*\">"},
        {"design=kept ?sign= &nosign=kept", "design=kept ?sign= &nosign=kept"},
    };
    std::string expected;
    for (const auto& [text, logged] : cases) {
        // The text goes in as an argument, because the %2B in the first one would be read as a
        // conversion if it were the format.
        ZekLog("%s", text);
        expected += std::string("2026/12/19  08:05:09  ") + logged + "\r\n";
    }
    const std::filesystem::path file = folder_ / "Game20261219.log";
    EXPECT_EQ(ReadTestFile(file), expected);
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A file an older client made open to others is narrowed at its next line.
    std::filesystem::permissions(file, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    ZekLog("again");
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ZekLogTest, FlagsDecideTheFileAndTheLineEnd)
{
    ZekLogInit("NoFile", kZekLogCrLf);
    ZekLog("formatted but not written");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "NoFile20261219.log"));

    // Without kZekLogCrLf nothing parts the entries, so the second stamp follows the first text
    // directly.
    ZekLogInit("Bare", kZekLogToFile);
    ZekLog("a");
    ZekLog("b");
    EXPECT_EQ(ReadTestFile(folder_ / "Bare20261219.log"), "2026/12/19  08:05:09  a2026/12/19  08:05:09  b");
}

TEST_F(ZekLogTest, InitWithoutPrefixOrFlagsKeepsTheDefaults)
{
    ZekLogInit(nullptr, 0);
    ZekLog("x");
    EXPECT_EQ(ReadTestFile(folder_ / "ZEKLog20261219.log"), "2026/12/19  08:05:09  x\r\n");
}

TEST_F(ZekLogTest, MidnightStartsANewFile)
{
    ZekLogInit("Game", 0xA001D);
    SetNow(2026, 12, 31, 23, 59, 59);
    ZekLog("before");
    // One second later the day, month and year all change, with no new ZekLogInit between the
    // entries: the file name follows the clock at each write.
    SetNow(2027, 1, 1, 0, 0, 0);
    ZekLog("after");
    EXPECT_EQ(ReadTestFile(folder_ / "Game20261231.log"), "2026/12/31  23:59:59  before\r\n");
    EXPECT_EQ(ReadTestFile(folder_ / "Game20270101.log"), "2027/01/01  00:00:00  after\r\n");
}

TEST_F(ZekLogTest, LongEntriesAreKeptUpTo4095Characters)
{
    ZekLogInit("Game", 0xA001D);
    const std::string exact(kZekLogTextChars, 'e');
    // The limit covers the text alone, not the stamp or the line end. TAIL is the part that must
    // vanish, both through the formatting ZekLog and through ZekLogWrite, which takes the text as
    // it is.
    const std::string longer = std::string(kZekLogTextChars, 'l') + "TAIL";
    ZekLog("%s", exact.c_str());
    ZekLog("%s", longer.c_str());
    ZekLogWrite(longer.c_str());
    const std::string stamp = "2026/12/19  08:05:09  ";
    const std::string cut = stamp + std::string(kZekLogTextChars, 'l') + "\r\n";
    EXPECT_EQ(ReadTestFile(folder_ / "Game20261219.log"), stamp + exact + "\r\n" + cut + cut);
}

TEST_F(ZekLogTest, WritesAfterTermStillLand)
{
    ZekLogInit("Game", 0xA001D);
    ZekLogTerm();
    ZekLog("late");
    EXPECT_EQ(ReadTestFile(folder_ / "Game20261219.log"), "2026/12/19  08:05:09  late\r\n");
}

// Without a folder setting the log is the user's: the program folder, which an install keeps
// read-only and every user of the machine shares, gets nothing even where it could be written.
TEST_F(ZekLogTest, WithoutAFolderSettingTheLogGoesToTheUsersStateFolder)
{
    const std::filesystem::path program = folder_ / "program";
    // The program folder is made and left writable, so finding it empty shows that the log chose
    // another place, not that a write failed.
    std::filesystem::create_directories(program);
    platform::SetProgramFolderForTesting(program);
    const platform::testing::ScopedEnv state("XDG_STATE_HOME", (folder_ / "state").c_str());
    // Undoes the folder given in SetUp; only then does the state folder come into play.
    ZekLogSetFolder({});
    ZekLogInit("Game", 0xA001D);
    ZekLog("here");
    platform::SetProgramFolderForTesting({});
    EXPECT_EQ(ReadTestFile(folder_ / "state/mrvt/Game20261219.log"), "2026/12/19  08:05:09  here\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(program));
}

TEST_F(ZekLogTest, FramingFaultsAreLogged)
{
    ZekLogInit("Game", 0xA001D);
    // 4001 is one over the limit of 4000 passed below and -1 is negative. The sequence really
    // carries 4001 bytes, so the first length is not refused for want of data.
    for (std::int32_t length : {4001, -1}) {
        CZekBuffer sequence;
        std::uint8_t word[4];
        StoreLe32(word, length);
        sequence.Append(word, 4);
        sequence.Append(std::string(4001, 'p').data(), 4001);
        CZekBuffer out;
        EXPECT_EQ(JoinChunks(sequence, out, 4000), 0);
    }
    ZekMessageAssembly assembly;
    ZekChunkHeader h;
    h.kind = kZekChunkMessage;
    h.messageSerial = 4;
    h.chunkNumber = 1;
    ASSERT_EQ(assembly.Accept(h), ZekMessageAssembly::Step::Append);
    // Message 5 starts while message 4 still has just its first chunk. The new one is accepted,
    // and the loss of the old one shows only in the log.
    h.messageSerial = 5;
    ASSERT_EQ(assembly.Accept(h), ZekMessageAssembly::Step::Append);
    EXPECT_EQ(ReadTestFile(folder_ / "Game20261219.log"),
              "2026/12/19  08:05:09  packet length error! len = 4001\r\n"
              "2026/12/19  08:05:09  packet length error! len = -1\r\n"
              "2026/12/19  08:05:09  message 4 dropped incomplete after chunk 1\r\n");
}

} // namespace
