// The window at the sizes it can take, in the real window: tools/run.sh starts the built client on
// a private X server that the window fills; the title bar's restore button gives it its default
// size, and a size set from outside (as a window manager or xdotool sets one) another. At each the
// controls the full size shows must be drawn again, wherever the layout now puts them: the start
// button, the slogan beside it, the title with its icon at the top bar's left end and the chat's
// send button in the bottom right-hand corner. The start button found there must start the round
// when clicked.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/RunScriptXvfb.h"

namespace {

using Point = RunScriptXvfb::Point;
using Frame = RunScriptXvfb::Frame;
using Screenshot = RunScriptXvfb::Screenshot;

constexpr Point kScreen{1280, 1024};
// The fit button on the full window's top bar: close, then fit, 24 pixels each, 4 in from the edge.
constexpr Point kRestoreButton{1280 - 24 - 12 - 4, 13};

// Where a piece keeps its place at another size: nowhere in particular, or at its distance from one
// of the window's corners.
enum class Anchor { None, TopLeft, BottomRight };

// A piece of the full window's picture that must be found again at another size: its centre in
// the full window, its size, and the corner it keeps its place from.
struct Piece {
    const char* name;
    Point centre;
    int width;
    int height;
    Anchor anchor;
};

// Inside each control's edges, where the felt behind it does not show. The corner that the send
// button keeps lies outside the picture of any smaller size: a screen that shows it there holds the
// picture of the window's new size, not what the window showed before it.
constexpr Piece kPieces[] = {
    {"the start button", {623, 845}, 80, 24, Anchor::None},
    {"the slogan", {758, 888}, 200, 20, Anchor::None},
    {"the title and its icon", {37, 13}, 58, 18, Anchor::TopLeft},
    {"the chat's send button", {1240, 999}, 40, 14, Anchor::BottomRight},
};

struct Patch {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

Patch Cut(const Screenshot& screen, const Piece& piece)
{
    Patch patch{piece.width, piece.height, {}};
    for (int y = 0; y < piece.height; ++y) {
        for (int x = 0; x < piece.width; ++x) {
            patch.rgb.push_back(screen.At(piece.centre.x - piece.width / 2 + x, piece.centre.y - piece.height / 2 + y));
        }
    }
    return patch;
}

// A control drawn there has a picture: text or an icon on its face, not one flat colour.
bool HasPicture(const Patch& patch)
{
    int differing = 0;
    for (std::uint32_t rgb : patch.rgb) {
        differing += RunScriptXvfb::Near(rgb, patch.rgb.front(), 60) ? 0 : 1;
    }
    return differing >= 20;
}

bool Matches(const Screenshot& screen, const Patch& patch, int left, int top)
{
    for (int y = 0; y < patch.height; ++y) {
        for (int x = 0; x < patch.width; ++x) {
            if (!RunScriptXvfb::Near(screen.At(left + x, top + y),
                                     patch.rgb[static_cast<std::size_t>(y * patch.width + x)], 8)) {
                return false;
            }
        }
    }
    return true;
}

// The patch's centre where it shows inside the window; none when it shows nowhere there.
std::optional<Point> Find(const Screenshot& screen, const Patch& patch, const Frame& window)
{
    for (int top = window.y; top + patch.height <= window.y + window.height; ++top) {
        for (int left = window.x; left + patch.width <= window.x + window.width; ++left) {
            if (Matches(screen, patch, left, top)) {
                return Point{left + patch.width / 2, top + patch.height / 2};
            }
        }
    }
    return std::nullopt;
}

// The patch's centre where its corner puts it in the window; none when it does not show there.
std::optional<Point> FindAnchored(const Screenshot& screen, const Patch& patch, const Piece& piece, const Frame& window)
{
    Point centre{window.x + piece.centre.x, window.y + piece.centre.y};
    if (piece.anchor == Anchor::BottomRight) {
        centre = {window.x + window.width - (kScreen.x - piece.centre.x),
                  window.y + window.height - (kScreen.y - piece.centre.y)};
    }
    return Matches(screen, patch, centre.x - patch.width / 2, centre.y - patch.height / 2)
               ? std::optional<Point>(centre)
               : std::nullopt;
}

class WindowSizesXvfb : public RunScriptXvfb {
protected:
    WindowSizesXvfb() : RunScriptXvfb(kScreen, "") {}

    // Waits for the window to take the size, then for every piece to show in it; the start
    // button's centre there, or none with a failure for each piece missing.
    std::optional<Point> ExpectWholeAt(int width, int height, const std::vector<Patch>& patches,
                                       const std::string& picture)
    {
        Frame window;
        EXPECT_TRUE(
            WaitFor([&] { return ClientWindow(&window) && window.width == width && window.height == height; }, 20))
            << "the window is " << window.width << " x " << window.height << ", not " << width << " x " << height;
        std::vector<std::optional<Point>> found(patches.size());
        const bool whole = WaitFor(
            [&] {
                const Screenshot screen = Screen();
                bool all = true;
                for (std::size_t i = 0; i < patches.size(); ++i) {
                    found[i] = kPieces[i].anchor == Anchor::None ? Find(screen, patches[i], window)
                                                                 : FindAnchored(screen, patches[i], kPieces[i], window);
                    all = all && found[i].has_value();
                }
                return all;
            },
            10);
        Picture(picture);
        if (!whole) {
            for (std::size_t i = 0; i < patches.size(); ++i) {
                EXPECT_TRUE(found[i].has_value()) << kPieces[i].name << " is not drawn at " << width << " x " << height;
            }
        }
        return found.front();
    }
};

TEST_F(WindowSizesXvfb, TheRestoredAndAnOutsideSizeDrawEveryControlOfTheFullWindow)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1"); }, 120)) << RunOutput();
    std::vector<Patch> patches;
    ASSERT_TRUE(WaitFor(
        [&] {
            const Screenshot full = Screen();
            patches.clear();
            for (const Piece& piece : kPieces) {
                patches.push_back(Cut(full, piece));
                if (!HasPicture(patches.back())) {
                    return false;
                }
            }
            return true;
        },
        60))
        << "the full window never shows its start button, slogan and title where they stand";
    Picture("full");

    Click(kRestoreButton);
    // The pointer leaves the top bar, so that nothing it hovers looks otherwise.
    MoveTo({5, kScreen.y - 5});
    ExpectWholeAt(1050, 600, patches, "restored");

    // Between the restored and the full size, set from outside.
    SizeClientWindow(1100, 800);
    const std::optional<Point> start = ExpectWholeAt(1100, 800, patches, "outside-size");
    ASSERT_TRUE(start.has_value());
    Click(*start);
    EXPECT_TRUE(WaitFor([&] { return Logged("recv link=1 chair=0 id=201160"); }, 10))
        << "the start button found at 1100 x 800 (at " << start->x << ", " << start->y
        << " on the screen) does not ready the seat\n"
        << ServerLog();
}

} // namespace
