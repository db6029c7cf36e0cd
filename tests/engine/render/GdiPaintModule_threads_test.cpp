#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/render/GdiPaintModule.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/PageResidence.h"
#include "tests/support/PaintHarness.h"

namespace {

// Every pixel of the buffer is zero.
::testing::AssertionResult AllZero(const std::uint32_t* buffer, int pixels)
{
    for (int i = 0; i < pixels; ++i) {
        if (buffer[i] != 0) {
            return ::testing::AssertionFailure() << "pixel " << i << " is " << buffer[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// The pages of the buffers of a new size come resident away from the frame that first draws them.
// First in the program: later blocks of these sizes may come from memory freed before, already there.
TEST(GdiPaintPages, TheBuffersOfANewSizeBecomeResidentBeforeTheyAreDrawn)
{
    platform::NullPresenter presenter;
    PaintHarness harness(&presenter);
    GdiPaintModule& paint = harness.Paint();
    paint.Resize(1920, 1080);
    const std::size_t bytes = std::size_t{1920} * 1080 * 4;
    const auto allResident = [&] {
        for (const std::uint32_t* buffer : {paint.BackgroundBuffer(), paint.SceneBuffer(), paint.OutputBuffer()}) {
            const testsupport::Residence residence = testsupport::ResidentPages(buffer, bytes);
            if (residence.resident != residence.pages) {
                return false;
            }
        }
        return true;
    };
    // Nothing here touches them: the thread does, in a few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allResident() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(allResident());
}

// New sizes, a release and the module's end come while the pages of the last buffers are still
// being made resident: each waits for that thread before the buffers go, and the new buffers start
// as zeros whatever the thread did to the old ones.
TEST(GdiPaintPages, NewSizesAndTheReleaseWaitForThePagesOfTheOldBuffers)
{
    platform::NullPresenter presenter;
    {
        PaintHarness harness(&presenter);
        GdiPaintModule& paint = harness.Paint();
        const struct {
            int width;
            int height;
        } sizes[] = {{2560, 1600}, {1920, 1080}, {0, 0}, {2048, 1536}, {2560, 1600}};
        for (const auto& size : sizes) {
            paint.ClearBackground(RGB(255, 0, 0));
            paint.Resize(size.width, size.height);
            if (size.width == 0) {
                EXPECT_EQ(paint.BackgroundBuffer(), nullptr);
                continue;
            }
            const int pixels = size.width * size.height;
            EXPECT_TRUE(AllZero(paint.BackgroundBuffer(), pixels)) << size.width << "x" << size.height;
            EXPECT_TRUE(AllZero(paint.SceneBuffer(), pixels)) << size.width << "x" << size.height;
            EXPECT_TRUE(AllZero(paint.OutputBuffer(), pixels)) << size.width << "x" << size.height;
        }
        paint.Release();
        EXPECT_EQ(testsupport::ThreadsNamed("PagePopulate"), 0) << "the release waits for the thread";
        paint.Resize(1920, 1200);
    }
    EXPECT_EQ(testsupport::ThreadsNamed("PagePopulate"), 0) << "the module's end waits for the thread";
}

} // namespace
