// WriteNewFile from writers at the same moment under the same name: each file gets a name of its own
// and keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ReplaceFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Eight threads each write twenty files with the same folder, stem and extension, and the checks
// run on the stored paths once all threads are joined.
TEST(WriteNewFile, WritersAtTheSameMomentNeverTakeOneName)
{
    constexpr int kWriters = 8;
    constexpr int kFilesEach = 20;
    testsupport::TempFolder folder;
    // Sized before any thread starts, so each writer appends only to its own inner vector and
    // needs no lock.
    std::vector<std::vector<fs::path>> written(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The index is copied because the loop goes on changing it while the thread runs.
        writers.emplace_back([&, w] {
            for (int i = 0; i < kFilesEach; ++i) {
                written[w].push_back(platform::WriteNewFile(folder.Path(), "round1", ".lqrep",
                                                            std::to_string(w) + "/" + std::to_string(i)));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    std::set<fs::path> names;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kFilesEach; ++i) {
            const fs::path& path = written[w][i];
            ASSERT_FALSE(path.empty()) << "writer " << w << " file " << i;
            EXPECT_TRUE(names.insert(path).second) << path << " was given twice";
            // The content names its writer and turn, such as "3/7", so bytes from another write
            // show up.
            EXPECT_EQ(folder.Read(path.filename()), std::to_string(w) + "/" + std::to_string(i)) << path;
        }
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++files;
    }
    // 8 * 20 = 160 entries: more means leftovers, fewer a lost file.
    EXPECT_EQ(files, static_cast<std::size_t>(kWriters * kFilesEach)) << "no temporary file is left";
}

} // namespace
