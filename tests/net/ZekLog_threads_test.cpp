/*
 * Four threads write 200 entries each into one log, and the file is then read back to see that
 * none was lost, doubled or mixed with another. The folder, clock and prefix are set before the
 * threads start and put back after they are joined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/ZekLog.h"
#include "tests/support/TempFolder.h"

namespace {

std::tm Noon()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 12;
    return t;
}

// Entries from several threads at once each land as one whole line.
TEST(ZekLogThreads, EntriesFromManyThreadsStayWhole)
{
    // A folder of its own: two runs of the suite at once must not write into one log.
    const testsupport::TempFolder temp("zeklog-threads-");
    const std::filesystem::path folder = temp.Path() / "log";
    ZekLogSetFolder(folder);
    ZekLogSetClockForTesting(&Noon);
    ZekLogInit("Threads", 0xA001D);

    constexpr int kThreads = 4;
    constexpr int kEntries = 200;
    // The long tail makes an entry that was cut or interleaved show up in the comparison below.
    const std::string padding(300, '.');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kEntries; ++i) {
                ZekLog("thread %d entry %d %s", t, i, padding.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::ifstream in(folder / "Threads20261219.log", std::ios::binary);
    std::set<std::string> seen;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // getline removes the \n but leaves the \r, which the padding check below steps over with
        // its - 1.
        ASSERT_TRUE(line.size() > 2 && line.back() == '\r') << line;
        ASSERT_EQ(line.rfind("2026/12/19  12:00:00  thread ", 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 1 - padding.size(), padding.size()), padding) << line;
        seen.insert(line);
    }
    EXPECT_EQ(lines, kThreads * kEntries);
    // The set drops repeats, so 800 lines with 800 distinct texts mean each entry landed once.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEntries));

    ZekLogInit("ZEKLog", 0x80008);
    ZekLogSetClockForTesting(nullptr);
    ZekLogSetFolder({});
}

} // namespace
