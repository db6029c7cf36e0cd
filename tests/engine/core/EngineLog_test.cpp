/*
 * Checks the two text logs: a daily one named after the date and a run log that is made afresh at
 * each start. Each test creates a TempProgramFolder first and reads the logs back through it.
 * Together they fix the line layout, the masking of signatures, the file permissions, the length
 * limit and the folder the logs go to.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/EngineLog.h"
#include "tests/support/TempProgramFolder.h"

namespace {

TEST(EngineLogTest, LinesCarryTheDateTimeAndTheirOwnGap)
{
    TempProgramFolder folder;
    WriteDailyLog("pack %s failed %d", "a.qvr", 3);
    WriteRunLogStart();
    WriteRunLog("VelorinVesion:%f", 1.0);
    // The daily log has six spaces after the time and the run log five. regex_match must cover the
    // whole text, so an additional line would fail too.
    const std::regex daily(R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}      pack a\.qvr failed 3\r\n)");
    EXPECT_TRUE(std::regex_match(folder.ReadLog(DailyLogFileName()), daily)) << folder.ReadLog(DailyLogFileName());
    const std::regex run(R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}     GameCore Start\r\n)"
                         R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}     VelorinVesion:1\.000000\r\n)");
    EXPECT_TRUE(std::regex_match(folder.ReadLog(kRunLogFileName), run)) << folder.ReadLog(kRunLogFileName);
    EXPECT_TRUE(std::regex_match(DailyLogFileName(), std::regex(R"(Game\d{8}\.log)")));
}

TEST(EngineLogTest, TheLogsAreTheUsersOwnAndCarryNoSignature)
{
    TempProgramFolder folder;
    WriteRunLogStart();
    // The signature arrives through an argument, so masking has to work on the formatted text. It
    // replaces the value up to the next & or the end of the text; the two calls cover one case
    // each.
    WriteRunLog("opening %s", "http://ad.example/a?uid=7&sign=c2VjcmV0");
    WriteDailyLog("opening %s", "http://ad.example/a?sign=c2VjcmV0&x=1");
    EXPECT_NE(folder.ReadLog(kRunLogFileName).find("opening http://ad.example/a?uid=7&sign=*\r\n"), std::string::npos)
        << folder.ReadLog(kRunLogFileName);
    EXPECT_NE(folder.ReadLog(DailyLogFileName()).find("opening http://ad.example/a?sign=*&x=1\r\n"), std::string::npos)
        << folder.ReadLog(DailyLogFileName());
    for (const std::string& name : {std::string(kRunLogFileName), DailyLogFileName()}) {
        EXPECT_EQ(std::filesystem::status(folder.LogFolder() / name).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
    // The run log made afresh at the next start by an older client's file open to others.
    std::filesystem::permissions(folder.LogFolder() / kRunLogFileName, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    WriteRunLogStart();
    EXPECT_EQ(std::filesystem::status(folder.LogFolder() / kRunLogFileName).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(EngineLogTest, LongTextsAreCutTo1023Bytes)
{
    TempProgramFolder folder;
    WriteRunLogStart();
    // The line end is added after the cut: 1023 characters are followed by \r.
    WriteRunLog("%s", std::string(3000, 'x').c_str());
    const std::string log = folder.ReadLog(kRunLogFileName);
    // Neither the timestamp nor the start line contains an x, so the first one found begins the
    // long text.
    const std::size_t start = log.find('x');
    ASSERT_NE(std::string::npos, start);
    EXPECT_EQ(1023u, log.find('\r', start) - start);
}

// The logs are the user's: the program folder, which an install keeps read-only and every user of the
// machine shares, gets nothing even where it could be written; the state folder is made when missing.
TEST(EngineLogTest, TheLogsGoToTheUsersStateFolderNeverTheProgramFolder)
{
    TempProgramFolder folder;
    // Removes the parent as well, so more than one folder level has to be made again.
    std::filesystem::remove_all(folder.LogFolder().parent_path());
    WriteRunLogStart();
    WriteDailyLog("here");
    EXPECT_NE(folder.ReadLog(DailyLogFileName()).find("here\r\n"), std::string::npos);
    EXPECT_NE(folder.ReadLog(kRunLogFileName).find("GameCore Start\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
