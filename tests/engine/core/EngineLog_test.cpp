#include "engine/core/EngineLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/TempProgramFolder.h"

namespace {

TEST(EngineLogTest, LinesCarryTheDateTimeAndTheirOwnGap)
{
    TempProgramFolder folder;
    WriteDailyLog("pack %s failed %d", "a.qvr", 3);
    WriteRunLogStart();
    WriteRunLog("VelorinVesion:%f", 1.0);
    const std::regex daily(R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}      pack a\.qvr failed 3\r\n)");
    EXPECT_TRUE(std::regex_match(folder.Read(DailyLogFileName()), daily)) << folder.Read(DailyLogFileName());
    const std::regex run(R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}     GameCore Start\r\n)"
                         R"(\d{4}/\d{2}/\d{2}     \d{2}:\d{2}:\d{2}     VelorinVesion:1\.000000\r\n)");
    EXPECT_TRUE(std::regex_match(folder.Read(kRunLogFileName), run)) << folder.Read(kRunLogFileName);
    EXPECT_TRUE(std::regex_match(DailyLogFileName(), std::regex(R"(Game\d{8}\.log)")));
}

TEST(EngineLogTest, LongTextsAreCutTo1023Bytes)
{
    TempProgramFolder folder;
    WriteRunLogStart();
    WriteRunLog("%s", std::string(3000, 'x').c_str());
    const std::string log = folder.Read(kRunLogFileName);
    const std::size_t start = log.find('x');
    ASSERT_NE(std::string::npos, start);
    EXPECT_EQ(1023u, log.find('\r', start) - start);
}

TEST(EngineLogTest, MissingFolderLosesTheLineQuietly)
{
    TempProgramFolder other;
    std::filesystem::remove_all(other.Path());
    WriteDailyLog("nowhere");
    EXPECT_FALSE(std::filesystem::exists(other.Path()));
}

} // namespace
