// The picture worker ended from outside, as a crash or a kill ends it, at each stage of its work:
// the picture is refused with the reason, its caller returns then rather than at the budget, and the
// next picture is decoded by a worker of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "platform/ImageDecode.h"
#include "platform/image/WmfWorker.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

TEST(WmfWorker, AWorkerEndedFromOutsideRefusesItsPictureAndTheNextOneDecodes)
{
    // libwmf plays it for many seconds: only the kill ends it within the budget.
    const testimages::Bytes slow = testsupport::ReadTestFileBytes(
        std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-wmf/slow-rectangle-18s.wmf");
    ASSERT_FALSE(slow.empty());
    const testimages::Bytes good =
        testimages::EncodeWmf(30, 30, 1440, testimages::WmfFilledRectangle(0, 0, 30, 30, 0x000000FF));
    constexpr auto kBudget = std::chrono::seconds(20);
    const struct {
        const char* what;
        std::chrono::milliseconds used; // the worker's processor time before the kill
    } stages[] = {
        {"as soon as it runs", std::chrono::milliseconds(0)},
        {"while it plays the metafile", std::chrono::milliseconds(200)},
    };
    for (const auto& stage : stages) {
        bool decoded = true;
        std::string error;
        platform::DecodedImage image;
        const auto started = std::chrono::steady_clock::now();
        std::thread decode([&] {
            decoded = platform::image::DecodeWmfInWorker(slow.data(), slow.size(), &image, &error,
                                                         platform::kDefaultMaxDecodedBytes, kBudget);
        });
        pid_t worker = -1;
        const bool found = testsupport::WaitUntil([&] {
            const std::vector<pid_t> children = testsupport::RunningChildren();
            worker = children.empty() ? -1 : children.front();
            return worker > 0 && testsupport::ProcessCpuTime(worker) >= stage.used;
        });
        if (found) {
            kill(worker, SIGKILL);
        }
        decode.join();
        ASSERT_TRUE(found) << stage.what << ": no picture worker ran";
        EXPECT_FALSE(decoded) << stage.what;
        EXPECT_NE(error.find("signal 9"), std::string::npos) << stage.what << ": " << error;
        EXPECT_LT(std::chrono::steady_clock::now() - started, kBudget) << stage.what << ": the caller waited on";
        EXPECT_TRUE(image.pixels.empty()) << stage.what;

        platform::DecodedImage next;
        ASSERT_TRUE(platform::image::DecodeWmfInWorker(good.data(), good.size(), &next, &error,
                                                       platform::kDefaultMaxDecodedBytes))
            << stage.what << ": the next picture: " << error;
        EXPECT_EQ(next.width, 2) << stage.what;
        EXPECT_EQ(next.pixels.size(), static_cast<std::size_t>(next.width) * next.height * 4) << stage.what;
    }
    EXPECT_TRUE(testsupport::WaitUntil([] { return testsupport::RunningChildren().empty(); }))
        << "a picture worker was left running";
}

} // namespace
