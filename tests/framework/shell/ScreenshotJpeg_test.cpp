// Screenshots: the screen bitmap becomes RGB pixels, and the JPEG file holds them top row first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/shell/ScreenshotJpeg.h"
#include "platform/ByteOrder.h"
#include "platform/HostWindow.h"
#include "platform/ImageDecode.h"
#include "platform/Presenter.h"
#include "platform/Window.h"
#include "platform/null/NullHostWindow.h"
#include "platform/null/NullPresenter.h"
#include "tests/framework/shell/ShellTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

// A failed decode is recorded but does not stop the test, so callers check the image's size before
// they read pixels from it.
platform::DecodedImage DecodeFile(const testsupport::TempFolder& folder, const std::string& name)
{
    const std::string bytes = folder.Read(name);
    platform::DecodedImage image;
    std::string error;
    EXPECT_TRUE(platform::DecodeImage(bytes.data(), bytes.size(), platform::ImageFileType::Jpeg, &image, &error))
        << error;
    return image;
}

// Blue, green, red of the decoded pixel.
std::vector<int> ColourAt(const platform::DecodedImage& image, int x, int y)
{
    // Four bytes a pixel with blue first, rows packed without padding: x 4, y 15 in an 8 wide
    // image starts at byte (15 * 8 + 4) * 4 = 496. The return turns the order round to red, green,
    // blue.
    const std::uint8_t* p =
        &image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x) * 4];
    return {p[2], p[1], p[0]};
}

// JPEG is lossy, so each channel may be off by up to 14. The size check leaves only this helper
// when it fails; the calling test goes on.
void ExpectNear(const std::vector<int>& rgb, const std::vector<int>& expected)
{
    ASSERT_EQ(rgb.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(rgb[i], expected[i], 14) << "channel " << i;
    }
}

TEST(ScreenshotJpeg, FiveBitChannelsWidenByTheTable)
{
    // The values between the ends follow (value + 1) * 8: 1 gives 16, 15 gives 128, 30 gives 248.
    // 0 stays 0, and 31 would give 256, which no byte holds, so it ends at 255.
    const std::pair<unsigned, int> table[] = {{0, 0}, {1, 16}, {2, 24}, {15, 128}, {30, 248}, {31, 255}};
    for (const auto& [value, expected] : table) {
        EXPECT_EQ(Rgb5To8(value), expected) << "value " << value;
    }
}

TEST(ScreenshotJpeg, ScreenBitmapsOfSixteenAndThirtyTwoBitsBecomeRgbInTheirRowOrder)
{
    // Two rows of three pixels; 16-bit rows are padded to whole words.
    platform::ScreenBitmap wide{32, 3, 2, 12, {}};
    // Each pixel is blue, green, red and an unused byte: 1, 2, 3, 0 comes out as 3, 2, 1.
    wide.bits = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    EXPECT_EQ(ScreenBitmapToRgb(wide),
              (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}));

    // Three pixels take 6 of the 8 bytes in a row. The 0xEE filling stays in the last two, so a
    // conversion that ignored the row length would show it as a stray colour.
    platform::ScreenBitmap narrow{16, 3, 2, 8, std::vector<std::uint8_t>(16, 0xEE)};
    // Red sits in bits 10 to 14, green in 5 to 9, blue in 0 to 4. The last word holds 1, 2, 3 and
    // widens to 16, 24, 32.
    const std::uint16_t words[] = {31u << 10, 1u << 5, 30, 0, 0x7FFF, 1u << 10 | 2u << 5 | 3};
    for (int i = 0; i < 6; ++i) {
        platform::StoreLe16(narrow.bits.data() + (i / 3) * 8 + (i % 3) * 2, words[i]);
    }
    EXPECT_EQ(ScreenBitmapToRgb(narrow),
              (std::vector<std::uint8_t>{255, 0, 0, 0, 16, 0, 0, 0, 248, 0, 0, 0, 255, 255, 255, 16, 24, 32}));

    // Each of these three breaks one rule and gives no pixels: a depth other than 16 or 32, 23
    // bytes where two rows of 12 need 24, and rows of 8 bytes that cannot hold three 4-byte
    // pixels.
    platform::ScreenBitmap deep{24, 3, 2, 12, std::vector<std::uint8_t>(24)};
    EXPECT_TRUE(ScreenBitmapToRgb(deep).empty());
    platform::ScreenBitmap cut{32, 3, 2, 12, std::vector<std::uint8_t>(23)};
    EXPECT_TRUE(ScreenBitmapToRgb(cut).empty());
    platform::ScreenBitmap thinRows{32, 3, 2, 8, std::vector<std::uint8_t>(16)};
    EXPECT_TRUE(ScreenBitmapToRgb(thinRows).empty());
}

TEST(ScreenshotJpeg, TheBlocksFirstRowIsTheLastRowOfTheFile)
{
    testsupport::TempFolder folder;
    // 8 x 16 pixels: the block's first eight rows (the bottom of the screen) green, the rest red.
    std::vector<std::uint8_t> block;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            block.insert(block.end(),
                         {static_cast<std::uint8_t>(y < 8 ? 0 : 230), static_cast<std::uint8_t>(y < 8 ? 200 : 0), 0});
        }
    }
    const std::string path = (folder / "shot.jpg").string();
    ASSERT_EQ(WriteJpegFile(path, block, 8, 16, 75), 1);
    const platform::DecodedImage image = DecodeFile(folder, "shot.jpg");
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 16);
    // Rows 15 and 0 lie far from the colour change between rows 7 and 8, where compression could
    // mix the two.
    ExpectNear(ColourAt(image, 4, 15), {0, 200, 0});
    ExpectNear(ColourAt(image, 4, 0), {230, 0, 0});

    EXPECT_EQ(WriteJpegFile((folder / "none.jpg").string(), {}, 8, 16, 75), 0);
    // 8 x 16 pixels need 384 bytes, so 100 are refused like an empty block, and no file is left
    // behind.
    EXPECT_EQ(WriteJpegFile((folder / "short.jpg").string(), std::span(block).first(100), 8, 16, 75), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "short.jpg"));
}

// Destroy runs here, while the object is still whole, not from the base class.
class PlainWindow : public platform::Window {
public:
    ~PlainWindow() override { Destroy(); }
};

TEST(ScreenshotJpeg, AFileThatCannotBeWrittenIsToldOnTheMainWindow)
{
    testsupport::TempFolder folder;
    PlainWindow main;
    ASSERT_TRUE(main.Create());
    std::string error;
    auto host = platform::HostWindow::Open(main.GetSafeHwnd(), {"", 64, 48, false}, &error);
    ASSERT_NE(host, nullptr) << error;
    ShellTestApp app;
    app.SetMainWindow(main.GetSafeHwnd());
    // A full block of 48 bytes, so the missing folder is the only reason to fail.
    const std::vector<std::uint8_t> block(4 * 4 * 3, 128);
    const std::string path = (folder / "missing" / "shot.jpg").string();
    EXPECT_EQ(WriteJpegFile(path, block, 4, 4, 75), 0);
    // The cast holds only where Open gives the null platform's host window, which keeps its
    // messages for the test to read.
    const auto& messages = static_cast<platform::NullHostWindow*>(host.get())->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "JpegFile :\nCan't open " + path + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(ScreenshotJpeg, TheScreenIsSavedAsTheMainWindowShowsItAtSixteenAndThirtyTwoBits)
{
    constexpr HWND kMain = 0x5C2E;
    for (const int depth : {32, 16, 24}) {
        SCOPED_TRACE(depth);
        testsupport::TempFolder folder;
        platform::NullPresenter screen(depth);
        ASSERT_TRUE(screen.Resize(8, 8));
        // The top half white, the bottom half black.
        const std::size_t bytes = static_cast<std::size_t>(depth / 8);
        std::vector<std::uint8_t> frame(64 * bytes, 0);
        // The first 32 of 64 pixels are rows 0 to 3. All bits set is white and all clear is black
        // at either saved depth, so one frame serves both.
        std::fill(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(32 * bytes), 0xFF);
        const RECT all{0, 0, 8, 8};
        ASSERT_TRUE(screen.Update(frame.data(), &all, 1));
        platform::BindPresenter(kMain, &screen);
        ShellTestApp app;
        app.SetMainWindow(kMain);
        const std::string path = (folder / "screen.jpg").string();
        SaveScreenJpeg(path, 75);
        // Unbound before any check can leave the loop body, as the presenter dies with this round
        // and the handle must not keep pointing to it.
        platform::BindPresenter(kMain, nullptr);
        if (depth == 24) {
            EXPECT_FALSE(std::filesystem::exists(path)); // only 16- and 32-bit screens are saved
            continue;
        }
        const platform::DecodedImage image = DecodeFile(folder, "screen.jpg");
        ASSERT_EQ(image.width, 8);
        // Row 1 white and row 6 black also catch a file saved upside down.
        ExpectNear(ColourAt(image, 3, 1), {255, 255, 255});
        ExpectNear(ColourAt(image, 3, 6), {0, 0, 0});
    }
    // Without a main window there is no screen to save.
    testsupport::TempFolder folder;
    ShellTestApp app;
    SaveScreenJpeg((folder / "none.jpg").string(), 75);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.jpg"));
}

} // namespace
