/*
 * Four threads write 200 lines each to one daily log, and the file is read back after all have
 * been joined. Each thread repeats its own letter, so a mixed line would show two different
 * letters.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineLog.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// The network library writes the same daily log file from its own thread: lines never mix.
TEST(EngineLogThreadsTest, WritersSharingTheDailyLogNeverInterleaveALine)
{
    TempProgramFolder folder;
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // Captures t by value, because the loop changes it while the threads run.
        writers.emplace_back([t] {
            const std::string body(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) {
                WriteDailyLog("%s", body.c_str());
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    std::istringstream lines(folder.ReadLog(DailyLogFileName()));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
        // getline drops the \n, so a line ends in 300 letters and \r. A shorter line would make
        // the subtraction below wrap around.
        ASSERT_GE(line.size(), 301u);
        const std::string body = line.substr(line.size() - 301, 300);
        EXPECT_EQ(std::string(300, body[0]), body) << "line " << count;
        EXPECT_EQ('\r', line.back());
    }
    EXPECT_EQ(kThreads * kLines, count);
}

} // namespace
