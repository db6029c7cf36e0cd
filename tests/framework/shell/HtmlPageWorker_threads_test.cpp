// The view's side of a page's worker against the real worker program: the pictures it hands over
// for a page, which the worker keeps for the page's later layouts, even after a refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/shell/HtmlPageWorker.h"

namespace {

constexpr char kPage[] = "<html><body style='margin:0'><img src='http://127.0.0.1/p.png' width='40' height='40'>"
                         "</body></html>";
constexpr char kPictureUrl[] = "http://127.0.0.1/p.png";
constexpr std::uint32_t kRed = 0xFFFF0000u;

std::shared_ptr<const HtmlPicture> RedPicture(int side)
{
    auto picture = std::make_shared<HtmlPicture>();
    picture->width = side;
    picture->height = side;
    picture->pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), kRed);
    return picture;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under a sanitizer the worker's address space is bounded far above its budget (its runtime maps
// memory of its own), so no request runs out of it there.
TEST(HtmlPageWorker, PicturesTheWorkerRefusedForWantOfMemoryAreNeverLeftOutOfALaterLayout)
{
    // The budget takes the request (a 36 MB picture) but not its picture decoded beside it: the
    // worker runs out of memory before it stores the picture.
    HtmlPageWorker worker(10, 64ull << 20);
    const HtmlPictures pictures = {{kPictureUrl, RedPicture(3000)}};
    worker.Ask(kPage, "http://127.0.0.1/", 100, 100, pictures);
    std::string error;
    bool ended = false;
    ASSERT_EQ(worker.Render(&error, &ended), nullptr) << "the budget was meant to be too small for the picture";
    ASSERT_NE(error.find("memory"), std::string::npos) << error;
    // The next layouts of the page (another width, as when the window's size changes) are drawn
    // with the picture or refused again, never drawn without it.
    for (const int width : {100, 120}) {
        worker.Ask(kPage, "http://127.0.0.1/", width, 100, pictures);
        error.clear();
        const std::unique_ptr<HtmlRenderedPage> page = worker.Render(&error, &ended);
        if (page == nullptr) {
            EXPECT_NE(error.find("memory"), std::string::npos) << width << ": " << error;
            continue;
        }
        const std::uint32_t pixel = page->Pixels()[10 * page->imageWidth + 10];
        EXPECT_EQ(pixel, kRed) << width << ": the page was drawn without its picture (pixel " << std::hex << pixel
                               << ")";
    }
}
#endif

TEST(HtmlPageWorker, APictureGivenOnceIsDrawnInEveryLaterLayoutOfThePage)
{
    HtmlPageWorker worker(10, 256ull << 20);
    const HtmlPictures pictures = {{kPictureUrl, RedPicture(40)}};
    for (const int width : {100, 120, 90}) {
        worker.Ask(kPage, "http://127.0.0.1/", width, 100, pictures);
        std::string error;
        bool ended = false;
        const std::unique_ptr<HtmlRenderedPage> page = worker.Render(&error, &ended);
        ASSERT_NE(page, nullptr) << width << ": " << error;
        EXPECT_EQ(page->Pixels()[10 * page->imageWidth + 10], kRed) << width;
    }
}

} // namespace
