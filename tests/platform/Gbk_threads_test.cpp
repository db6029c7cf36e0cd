#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Gbk.h"

namespace {

// Conversions run on the user-interface, network and worker threads at once; a converter shared
// between them would mix their texts.
TEST(GbkThreadsTest, ThreadsConvertIndependently)
{
    const std::string texts[][2] = {
        {"\xD6\xD0\xCE\xC4\xFF"
         "abc",
         // 中文U+FFFDabc
         "中文\xEF\xBF\xBD"
         "abc"},
        // 模块:<%s>
        {"\xC4\xA3\xBF\xE9:<%s>", "模块:<%s>"},
        {"plain ascii text", "plain ascii text"},
        {"\x81\x5C\xB0\x41\x80", "乗癆€"},
    };
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const auto& [gbk, utf8] = texts[t % 4];
            for (int i = 0; i < 2000; ++i) {
                if (platform::GbkToUtf8(gbk) != utf8 || platform::Utf8ToGbk(platform::GbkToUtf8(gbk)).empty()) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
