// The wait dialog's model and its window on the screen, both on the test thread under the manual
// clock: the hide timer of a timed text, an untimed text that outlives an earlier timer, the bar
// moving only while shown, the skin's bitmap and colours with their defaults, and the pop-up window
// that shows the picture and goes when the dialog is hidden.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/CommWaitDlg.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/WaitDialogState.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/null/NullHostWindow.h"
#include "tests/support/TempFolder.h"

namespace {

// What the bar must fall back to when the skin names no colours or there is no skin.
constexpr COLORREF kDefaultForeground = RGB(46, 70, 26);
constexpr COLORREF kDefaultBackground = RGB(115, 148, 66);

// A 24-bit bottom-up BMP of width x height, every pixel `colour` but the top-left one, `corner`.
std::string Bitmap(int width, int height, COLORREF colour, COLORREF corner)
{
    // A BMP row is padded to a multiple of 4 bytes: 31 pixels take 93 bytes and become 96, while 8
    // pixels take 24 and stay so.
    const int stride = (width * 3 + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. An 8 x 4 picture gives 54 + 24 *
    // 4 = 150 bytes.
    const int size = 54 + stride * height;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    // One plane and 24 bits a pixel. Both are 16-bit fields whose high bytes stay zero from the
    // string's fill, as does the compression field, which means uncompressed.
    bytes[26] = 1;
    bytes[28] = 24;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Bottom-up: the file's last row is the picture's top one.
            const COLORREF c = (row == height - 1 && x == 0) ? corner : colour;
            const std::size_t at = 54 + static_cast<std::size_t>(row * stride + x * 3);
            // The format stores a pixel as blue, green, red.
            bytes[at] = static_cast<char>(GetBValue(c));
            bytes[at + 1] = static_cast<char>(GetGValue(c));
            bytes[at + 2] = static_cast<char>(GetRValue(c));
        }
    }
    return bytes;
}

// Turns a COLORREF, which has red in its low byte, into the opaque 0xFFRRGGBB words read back from
// the window: RGB(5, 6, 7) becomes 0xFF050607.
std::uint32_t Word(COLORREF c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

class CommWaitDlgTest : public ::testing::Test {
protected:
    // Moves the manual clock and dispatches what has come due, so a minute of timers passes
    // without real waiting.
    void Pump(platform::Millis ms) { platform::AdvanceAndPump(clock, ms); }

    platform::ManualClock clock;
    // Shared between the dialog, which publishes into it, and a view that draws from it. It must
    // stay declared before the dialog, which is built from it.
    std::shared_ptr<WaitDialogState> state = std::make_shared<WaitDialogState>();
    CommWaitDlg dialog{state};
};

TEST_F(CommWaitDlgTest, ATimedTextHidesAfterItsSecondsAndALaterUntimedOneStaysUntilHidden)
{
    ASSERT_TRUE(dialog.CreateDialog());
    dialog.ShowText("five", 5);
    // Stops one millisecond short of the 5 seconds, so the next step tests the exact boundary.
    Pump(4999);
    EXPECT_TRUE(dialog.IsShown());
    Pump(1);
    EXPECT_FALSE(dialog.IsShown()) << "hidden after 5 seconds";

    dialog.ShowText("first", 5);
    Pump(1000);
    // Zero seconds means no time limit. The first text's timer had 4 seconds left, and showing the
    // new text must end it too.
    dialog.ShowText("second", 0);
    Pump(60000);
    EXPECT_TRUE(dialog.IsShown()) << "the earlier show's timer no longer hides it";
    EXPECT_EQ(dialog.GetText(), "second");
    dialog.Hide();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_FALSE(state->Snapshot().shown);
}

TEST_F(CommWaitDlgTest, TheBarMovesEvery200MsWhileShownAndStandsStillWhenHidden)
{
    ASSERT_TRUE(dialog.CreateDialog());
    const WaitBar::Bands start = dialog.GetWaitBar().GetBands();
    EXPECT_EQ(start[WaitBar::kForegroundBand], kDefaultForeground) << "no skin: the default colours";
    // Time for five moves, had the bar been running.
    Pump(1000);
    EXPECT_EQ(dialog.GetWaitBar().GetBands(), start) << "hidden: the bar does not move";

    dialog.ShowText("waiting", 0);
    Pump(199);
    EXPECT_EQ(dialog.GetWaitBar().GetBands(), start);
    Pump(1);
    // The colours shift by one band and the last one wraps round: band 0 takes what band 5 had.
    EXPECT_EQ(dialog.GetWaitBar().GetBands()[0], start[5]) << "one band on after 200 ms";
    EXPECT_EQ(state->Snapshot().bands, dialog.GetWaitBar().GetBands()) << "each move is published";
    dialog.Hide();
    // Taken after Hide, so the comparison covers just the time spent hidden.
    const WaitBar::Bands stopped = dialog.GetWaitBar().GetBands();
    Pump(1000);
    EXPECT_EQ(dialog.GetWaitBar().GetBands(), stopped);
}

struct SkinCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string ini;    // empty: no ini file at all
    std::string bitmap; // written as "bk.bmp" when not empty
    COLORREF foreground;
    COLORREF background;
    bool hasBitmap;
};

class CommWaitDlgSkin : public ::testing::TestWithParam<SkinCase> {};

TEST_P(CommWaitDlgSkin, TakesTheSkinsBitmapAndColoursOrTheirDefaults)
{
    const SkinCase& c = GetParam();
    testsupport::TempFolder folder("mrvt-waitdlg-");
    // Stays empty when the case has no ini, and CreateDialog must accept that.
    std::string iniPath;
    if (!c.ini.empty()) {
        folder.Write("skin.ini", c.ini);
        iniPath = (folder.Path() / "skin.ini").string();
    }
    if (!c.bitmap.empty()) {
        // The ini names the file without a folder, so it has to be found beside the ini. In the
        // no_keys case it lies there but is not named, and must not be taken.
        folder.Write("bk.bmp", c.bitmap);
    }
    CommWaitDlg dialog(std::make_shared<WaitDialogState>());
    // Creation succeeds in each case: a bad skin costs the dialog its picture, not its existence.
    ASSERT_TRUE(dialog.CreateDialog(iniPath));
    EXPECT_EQ(dialog.GetWaitBar().GetForeground(), c.foreground);
    EXPECT_EQ(dialog.GetWaitBar().GetBackground(), c.background);
    EXPECT_EQ(dialog.HasBackground(), c.hasBitmap);
}

// damaged_bitmap keeps 30 of 150 bytes, so it ends inside the 54 bytes of headers. not_a_bitmap is
// long enough for headers but lacks the BM mark. Both must end up like a skin without a bitmap.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommWaitDlgSkin,
    ::testing::Values(
        SkinCase{"bitmap_and_colours",
                 "[BitmapResource]\r\nCommDlgBK=bk.bmp\r\n[CommColors]\r\nWaitBarfg=1 2 3\r\nWaitBarbg=200 201 202\r\n",
                 Bitmap(8, 4, RGB(10, 20, 30), RGB(1, 2, 3)), RGB(1, 2, 3), RGB(200, 201, 202), true},
        SkinCase{"no_ini", "", "", kDefaultForeground, kDefaultBackground, false},
        SkinCase{"no_keys", "[Other]\r\nx=1\r\n", Bitmap(8, 4, RGB(10, 20, 30), RGB(1, 2, 3)), kDefaultForeground,
                 kDefaultBackground, false},
        SkinCase{"missing_bitmap_file", "[BitmapResource]\r\nCommDlgBK=gone.bmp\r\n", "", kDefaultForeground,
                 kDefaultBackground, false},
        SkinCase{"damaged_bitmap", "[BitmapResource]\r\nCommDlgBK=bk.bmp\r\n",
                 Bitmap(8, 4, RGB(10, 20, 30), RGB(1, 2, 3)).substr(0, 30), kDefaultForeground, kDefaultBackground,
                 false},
        SkinCase{"not_a_bitmap", "[BitmapResource]\r\nCommDlgBK=bk.bmp\r\n", std::string(200, 'x'), kDefaultForeground,
                 kDefaultBackground, false}),
    [](const ::testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

TEST_F(CommWaitDlgTest, TheWindowShowsThePictureWhileTheDialogIsShownAndGoesWhenHidden)
{
    testsupport::TempFolder folder("mrvt-waitview-");
    folder.Write("skin.ini", "[BitmapResource]\r\nCommDlgBK=bk.bmp\r\n");
    // An odd width gives rows with 3 padding bytes, so a reader that ignored the padding would
    // skew the picture. The single corner pixel would reveal one drawn upside down.
    folder.Write("bk.bmp", Bitmap(31, 17, RGB(200, 180, 160), RGB(5, 6, 7)));
    // The view is given the fixture's state, which is its one link to the dialog.
    CommWaitView view(state);
    ASSERT_TRUE(view.CreateView());
    ASSERT_TRUE(dialog.CreateDialog((folder.Path() / "skin.ini").string()));
    platform::PumpUntilIdle();
    EXPECT_EQ(view.GetHostWindow(), nullptr) << "nothing on the screen while hidden";

    // 正在连接游戏服务器......
    dialog.ShowText("\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3\xD3\xCE\xCF\xB7\xB7\xFE\xCE\xF1\xC6\xF7......", 0);
    // The view opens its window while messages are dispatched, so the window cannot be looked for
    // straight after ShowText.
    platform::PumpUntilIdle();
    // The cast gives null both for no window and for a window of another kind, and the picture can
    // be read back through this type.
    auto* host = dynamic_cast<platform::NullHostWindow*>(view.GetHostWindow());
    ASSERT_NE(host, nullptr) << "shown: the pop-up window is open";
    EXPECT_TRUE(host->IsPopup());
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(host->Picture().ReadBack(&shown));
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(CommWaitView::kWidth * CommWaitView::kHeight));
    // Refers to the vector itself, so after the second ReadBack it reads the new picture. The size
    // check before it keeps the index in range.
    const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * CommWaitView::kWidth + x)]; };
    EXPECT_EQ(at(0, 0), Word(RGB(5, 6, 7))) << "the bitmap stretched from the top-left";
    EXPECT_EQ(at(CommWaitView::kWidth - 1, 0), Word(RGB(200, 180, 160)));
    const WaitBar::Bands bands = dialog.GetWaitBar().GetBands();
    const int y = (CommWaitView::kBarRect.top + CommWaitView::kBarRect.bottom) / 2;
    EXPECT_EQ(at(CommWaitView::kBarRect.left, y), Word(bands[0]));
    // Bands start 49 pixels apart, so 147 pixels from the left edge is the start of band 3.
    EXPECT_EQ(at(CommWaitView::kBarRect.left + 49 * 3, y), Word(bands[3]));
    // The right edge is exclusive, so the last pixel of the bar is one before it.
    EXPECT_EQ(at(CommWaitView::kBarRect.right - 1, y), Word(bands[5]));
    int inked = 0;
    for (int ty = CommWaitView::kTextRect.top; ty < CommWaitView::kTextRect.bottom; ++ty) {
        for (int tx = CommWaitView::kTextRect.left; tx < CommWaitView::kTextRect.right; ++tx) {
            // Counts the pixels that differ from the bitmap's plain colour, which checks that text
            // was drawn without relying on the shapes of a font.
            inked += at(tx, ty) != Word(RGB(200, 180, 160)) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20) << "the status text lies on the bitmap";

    const int draws = view.GetDrawCount();
    Pump(200);
    EXPECT_GT(view.GetDrawCount(), draws) << "the moved bar is drawn";
    ASSERT_TRUE(host->Picture().ReadBack(&shown));
    // The bands were copied before the move, so index 5 is the old last colour, now at the left
    // end.
    EXPECT_EQ(at(CommWaitView::kBarRect.left, y), Word(bands[5])) << "band 5's colour came round to band 0";

    dialog.Hide();
    platform::PumpUntilIdle();
    EXPECT_EQ(view.GetHostWindow(), nullptr) << "hidden: the window is closed";
}

TEST_F(CommWaitDlgTest, TheWindowStandsWhereItsPlacerSaysEachTimeItOpens)
{
    CommWaitView view(state);
    ASSERT_TRUE(view.CreateView());
    ASSERT_TRUE(dialog.CreateDialog());
    // One full opening and closing per call, since the place is asked for when the window opens.
    const auto openedAt = [&]() -> std::optional<POINT> {
        dialog.ShowText("x", 0);
        platform::PumpUntilIdle();
        auto* host = dynamic_cast<platform::NullHostWindow*>(view.GetHostWindow());
        // ASSERT cannot be used in a lambda that returns a value, so a missing window is reported
        // here and the null check below keeps the test running.
        EXPECT_NE(host, nullptr);
        std::optional<POINT> centre = host != nullptr ? host->PopupCentre() : std::nullopt;
        dialog.Hide();
        platform::PumpUntilIdle();
        return centre;
    };
    EXPECT_FALSE(openedAt().has_value()) << "without a placer: the screen's centre";
    POINT answer{300, 200};
    bool placed = true;
    // Captures by reference, so changing answer or placed below takes effect at the next opening
    // without setting the placer again.
    view.SetPlacer([&](POINT* centre) {
        *centre = answer;
        return placed;
    });
    EXPECT_EQ(openedAt(), (std::optional<POINT>{POINT{300, 200}}));
    answer = POINT{120, 90};
    EXPECT_EQ(openedAt(), (std::optional<POINT>{POINT{120, 90}})) << "asked again at the next opening";
    // The placer still writes 120, 90 but returns false, and the written point must then be
    // ignored.
    placed = false;
    EXPECT_FALSE(openedAt().has_value()) << "a placer without an answer: the screen's centre";
}

} // namespace
