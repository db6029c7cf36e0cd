// The screen as the program captures it: the picture of one of its windows, in the bitmap shape of
// the depth that picture has.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/ScreenCapture.h"
#include "platform/null/NullPresenter.h"

namespace {

// A presenter bound to a made-up handle for the test's life.
struct BoundPresenter {
    static constexpr HWND kWindow = 0x7E57;
    explicit BoundPresenter(int depth) : presenter(depth) { platform::BindPresenter(kWindow, &presenter); }
    ~BoundPresenter() { platform::BindPresenter(kWindow, nullptr); }
    platform::NullPresenter presenter;
};

TEST(ScreenCapture, GivesTheWindowsPictureBottomRowFirstInRowsOfWholeWords)
{
    struct Case {
        int depth;
        std::size_t bytesPerRow; // for 3 pixels
    };
    for (const Case c : {Case{32, 12}, Case{16, 8}, Case{24, 12}}) {
        SCOPED_TRACE(c.depth);
        BoundPresenter bound(c.depth);
        ASSERT_TRUE(bound.presenter.Resize(3, 2));
        // Top row red, white, black; bottom row a green and a blue of 5-bit values 1 and 31.
        std::vector<std::uint8_t> frame(3 * 2 * static_cast<std::size_t>(c.depth / 8));
        const auto put = [&](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
            std::uint8_t* p = frame.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(c.depth / 8);
            if (c.depth == 16) {
                platform::StoreLe16(p, static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)));
                return;
            }
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (c.depth == 32) {
                p[3] = 0xFF;
            }
        };
        put(0, 0xFF, 0, 0);
        put(1, 0xFF, 0xFF, 0xFF);
        put(2, 0, 0, 0);
        put(3, 0, 8, 0);
        put(4, 0, 0, 0xF8);
        put(5, 0, 0, 8);
        const RECT all{0, 0, 3, 2};
        ASSERT_TRUE(bound.presenter.Update(frame.data(), &all, 1));

        platform::ScreenBitmap bitmap;
        ASSERT_TRUE(platform::CaptureScreen(BoundPresenter::kWindow, &bitmap));
        EXPECT_EQ(bitmap.bitsPerPixel, c.depth);
        EXPECT_EQ(bitmap.width, 3);
        EXPECT_EQ(bitmap.height, 2);
        ASSERT_EQ(bitmap.bytesPerRow, c.bytesPerRow);
        ASSERT_EQ(bitmap.bits.size(), 2 * c.bytesPerRow);
        const std::uint8_t* bottom = bitmap.bits.data();
        const std::uint8_t* top = bitmap.bits.data() + c.bytesPerRow;
        if (c.depth == 16) {
            // 5-5-5 words, red highest, whatever the picture's own 16-bit layout.
            EXPECT_EQ(platform::LoadLe16(top), 31u << 10);
            EXPECT_EQ(platform::LoadLe16(top + 2), 0x7FFFu);
            EXPECT_EQ(platform::LoadLe16(bottom), 1u << 5);
            EXPECT_EQ(platform::LoadLe16(bottom + 2), 31u);
            EXPECT_EQ(platform::LoadLe16(bottom + 4), 1u);
            continue;
        }
        const std::size_t step = static_cast<std::size_t>(c.depth / 8);
        EXPECT_EQ(std::vector<std::uint8_t>(top, top + 3), (std::vector<std::uint8_t>{0, 0, 0xFF}));
        EXPECT_EQ(std::vector<std::uint8_t>(bottom + step, bottom + step + 3), (std::vector<std::uint8_t>{0xF8, 0, 0}));
        if (c.depth == 32) {
            EXPECT_EQ(top[3], 0); // the fourth byte is unused, as in a screen bitmap
        }
    }
}

TEST(ScreenCapture, AWindowWithoutAPictureGivesNothing)
{
    platform::ScreenBitmap bitmap;
    bitmap.width = 5;
    EXPECT_FALSE(platform::CaptureScreen(0x7E58, &bitmap));
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_TRUE(bitmap.bits.empty());
}

} // namespace
