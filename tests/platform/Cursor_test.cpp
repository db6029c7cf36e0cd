/*
 * Exercises cursor handles from three sources: system cursors by id, cursors made from pixels and
 * cursors decoded from files. The tests read the results back through platform::GetCursorShape and
 * platform::VisibleCursor. The file tests build their input in memory with CursorFile, write it to
 * a temporary folder and load it, whole or damaged. Since the current cursor and the display count
 * belong to the process, the fixture saves them before each test and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Cursor.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::CursorShape;
using testsupport::TempFolder;

// The display count and the current cursor are process-wide: each test leaves them as it found them.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCursor_ = GetCursor();
        // ShowCursor returns the count after its change, so the count can only be read by changing
        // it. From 0, the first call returns 1, 0 is saved, and the second call brings the count
        // back to 0.
        savedCount_ = ShowCursor(TRUE) - 1;
        ShowCursor(FALSE);
    }
    // Runs even when an ASSERT ends the test early, so a failed test does not pass its cursor or
    // count on to the next.
    void TearDown() override
    {
        SetCursor(savedCursor_);
        int count = ShowCursor(TRUE) - 1;
        ShowCursor(FALSE);
        // At most one of the two loops runs. If the saved count is 0 and the test left -2, this
        // one calls twice, getting -1 and then 0.
        while (count < savedCount_) {
            count = ShowCursor(TRUE);
        }
        while (count > savedCount_) {
            count = ShowCursor(FALSE);
        }
    }

private:
    HCURSOR savedCursor_ = 0;
    int savedCount_ = 0;
};

// A cursor file of one 32-bit image: directory, entry with the hotspot, bitmap header (height
// doubled for the mask), bottom-up pixels, then the 1-bit AND mask.
std::string CursorFile(int width, int height, int hotX, int hotY, std::uint32_t argb, std::uint16_t type = 2)
{
    std::vector<std::uint8_t> b;
    // Mask rows are padded to whole 32-bit words: a width of 8 takes 4 bytes, a width of 33 would
    // take 8.
    const std::uint32_t maskRow = ((static_cast<std::uint32_t>(width) + 31) / 32) * 4;
    // For 8 x 8 this is 40 + 256 + 32 = 328 bytes, which makes a file of 350 with the 22 bytes
    // before it.
    const std::uint32_t imageBytes = 40 + width * height * 4 + maskRow * height;
    platform::AppendLe16(b, 0);
    platform::AppendLe16(b, type);
    platform::AppendLe16(b, 1);
    // The directory entry has one byte for each side, so sizes passed here must stay below 256.
    b.push_back(static_cast<std::uint8_t>(width));
    b.push_back(static_cast<std::uint8_t>(height));
    b.push_back(0);
    b.push_back(0);
    // In an icon (type 1) these two fields hold the colour planes and the bit depth instead of a
    // hotspot.
    platform::AppendLe16(b, static_cast<std::uint16_t>(hotX));
    platform::AppendLe16(b, static_cast<std::uint16_t>(hotY));
    platform::AppendLe32(b, imageBytes);
    // The offset of the image: 6 bytes of directory and one entry of 16.
    platform::AppendLe32(b, 6 + 16);
    platform::AppendLe32(b, 40);
    platform::AppendLe32(b, static_cast<std::uint32_t>(width));
    platform::AppendLe32(b, static_cast<std::uint32_t>(height * 2));
    platform::AppendLe16(b, 1);
    platform::AppendLe16(b, 32);
    // The fields so far take 16 bytes of the bitmap header; six zero words fill it to the 40 it
    // declares.
    for (int i = 0; i < 6; ++i) {
        platform::AppendLe32(b, 0);
    }
    // Every pixel has the same colour, so these files cannot show whether the rows are flipped
    // correctly.
    for (int i = 0; i < width * height; ++i) {
        platform::AppendLe32(b, argb);
    }
    b.insert(b.end(), maskRow * height, 0);
    return std::string(b.begin(), b.end());
}

TEST_F(CursorTest, SystemCursorsAreSharedAndNeverDestroyed)
{
    const HCURSOR arrow = LoadCursor(IDC_ARROW);
    ASSERT_NE(arrow, 0u);
    EXPECT_EQ(LoadCursor(IDC_ARROW), arrow);
    EXPECT_NE(LoadCursor(IDC_HAND), arrow);
    // An id that names no system cursor gives 0, not a fallback.
    EXPECT_EQ(LoadCursor(12345), 0u);
    CursorShape shape;
    ASSERT_TRUE(platform::GetCursorShape(LoadCursor(IDC_HAND), &shape));
    EXPECT_EQ(shape.systemId, IDC_HAND);
    // Destroying a shared cursor reports success but must leave it usable, since other holders
    // have the same handle.
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_TRUE(platform::GetCursorShape(arrow, &shape));
}

TEST_F(CursorTest, ColourCursorsKeepTheirPixelsAndHotspotAndRefuseBadShapes)
{
    const std::vector<std::uint32_t> pixels(4 * 3, 0x80FF0000u);
    // The hotspot (3, 2) is the last pixel of a 4 x 3 image, the furthest one allowed. A system id
    // of 0 tells a made cursor from a system one.
    const HCURSOR cursor = CreateColourCursor(pixels.data(), 4, 3, 3, 2);
    ASSERT_NE(cursor, 0u);
    CursorShape shape;
    ASSERT_TRUE(platform::GetCursorShape(cursor, &shape));
    EXPECT_EQ(shape.systemId, 0u);
    EXPECT_EQ(shape.width, 4);
    EXPECT_EQ(shape.height, 3);
    EXPECT_EQ(shape.hotX, 3);
    EXPECT_EQ(shape.hotY, 2);
    EXPECT_EQ(shape.pixels, pixels);

    struct Bad {
        int width, height, hotX, hotY;
    };
    // Large enough for every shape in the list, so a missing size check would show as a failed
    // expectation and not as a read past the pixels.
    const std::vector<std::uint32_t> big(257 * 257, 0);
    // The hotspot must lie inside the image: with a width of 4, x = 4 is already refused, as is
    // -1. Sides of 0 and 257 are refused too.
    for (const Bad& bad :
         {Bad{0, 3, 0, 0}, Bad{4, 0, 0, 0}, Bad{257, 1, 0, 0}, Bad{4, 3, 4, 0}, Bad{4, 3, 0, 3}, Bad{4, 3, -1, 0}}) {
        EXPECT_EQ(CreateColourCursor(big.data(), bad.width, bad.height, bad.hotX, bad.hotY), 0u)
            << bad.width << "x" << bad.height << " hot " << bad.hotX << "," << bad.hotY;
    }
    EXPECT_EQ(CreateColourCursor(nullptr, 4, 3, 0, 0), 0u);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(platform::GetCursorShape(cursor, &shape));
    EXPECT_FALSE(DestroyCursor(cursor));
}

TEST_F(CursorTest, TheDisplayCountAndTheCurrentCursorDecideWhatIsVisible)
{
    const HCURSOR hand = LoadCursor(IDC_HAND);
    // Sets a known cursor first, because SetCursor returns the previous one and the next line
    // compares it.
    SetCursor(LoadCursor(IDC_ARROW));
    EXPECT_EQ(SetCursor(hand), LoadCursor(IDC_ARROW));
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(platform::VisibleCursor(), hand);

    // The starting count depends on the environment, so the expectations are relative to it. From
    // 0 the four calls return -1, -2, -1 and 0, and the cursor shows only while the count is at
    // least 0.
    const int start = ShowCursor(FALSE) + 1;
    EXPECT_EQ(platform::VisibleCursor(), start - 1 >= 0 ? hand : 0u);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    EXPECT_EQ(ShowCursor(TRUE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
    EXPECT_EQ(platform::VisibleCursor(), start >= 0 ? hand : 0u);

    // A null cursor, or one that names nothing, shows no cursor.
    SetCursor(0);
    EXPECT_EQ(platform::VisibleCursor(), 0u);
    SetCursor(0x7777777);
    EXPECT_EQ(GetCursor(), 0u);

    // Destroying the current cursor leaves none.
    const std::uint32_t pixel = 0xFFFFFFFFu;
    const HCURSOR made = CreateColourCursor(&pixel, 1, 1, 0, 0);
    SetCursor(made);
    EXPECT_EQ(GetCursor(), made);
    DestroyCursor(made);
    EXPECT_EQ(GetCursor(), 0u);
}

TEST_F(CursorTest, CursorFilesGiveTheirImageAndHotspot)
{
    TempFolder folder;
    folder.Write("hand.cur", CursorFile(8, 8, 5, 6, 0xFF00FF00u));
    const HCURSOR cursor = LoadCursorFromFile((folder / "hand.cur").string());
    ASSERT_NE(cursor, 0u);
    CursorShape shape;
    ASSERT_TRUE(platform::GetCursorShape(cursor, &shape));
    EXPECT_EQ(shape.width, 8);
    EXPECT_EQ(shape.height, 8);
    EXPECT_EQ(shape.hotX, 5);
    EXPECT_EQ(shape.hotY, 6);
    ASSERT_EQ(shape.pixels.size(), 64u);
    // Compares the colour alone; the top byte, the alpha, is masked off.
    EXPECT_EQ(shape.pixels[0] & 0x00FFFFFFu, 0x0000FF00u);
    DestroyCursor(cursor);

    // An icon file is a cursor with its hotspot at the top left.
    folder.Write("icon.ico", CursorFile(4, 4, 0, 0, 0xFF0000FFu, 1));
    const HCURSOR icon = LoadCursorFromFile((folder / "icon.ico").string());
    ASSERT_NE(icon, 0u);
    ASSERT_TRUE(platform::GetCursorShape(icon, &shape));
    EXPECT_EQ(shape.hotX, 0);
    EXPECT_EQ(shape.hotY, 0);
    DestroyCursor(icon);
}

TEST_F(CursorTest, BrokenCursorFilesGiveNoCursor)
{
    TempFolder folder;
    EXPECT_EQ(LoadCursorFromFile((folder / "missing.cur").string()), 0u);
    const std::string good = CursorFile(8, 8, 5, 6, 0xFF00FF00u);
    // Type 3 is neither an icon (1) nor a cursor (2); the rest of the file is valid, so the type
    // alone causes the refusal.
    folder.Write("type.cur", CursorFile(8, 8, 5, 6, 0xFF00FF00u, 3));
    EXPECT_EQ(LoadCursorFromFile((folder / "type.cur").string()), 0u);
    // Every cut of the file either decodes to a cursor of the file's size or gives none.
    for (std::size_t length = 0; length < good.size(); length += 7) {
        // The file has 350 bytes, so the cuts run from 0 to 343 and the whole file is not among
        // them.
        folder.Write("cut.cur", good.substr(0, length));
        const HCURSOR cursor = LoadCursorFromFile((folder / "cut.cur").string());
        if (cursor != 0) {
            CursorShape shape;
            ASSERT_TRUE(platform::GetCursorShape(cursor, &shape));
            EXPECT_EQ(shape.width, 8) << "cut at " << length;
            DestroyCursor(cursor);
        }
    }
    // Bit flips in the directory and the bitmap header are refused or decoded, never trusted.
    for (std::size_t at = 0; at < 6 + 16 + 40; ++at) {
        // Starts from the good file each time, so exactly one byte is wrong, with all its eight
        // bits inverted.
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        folder.Write("flip.cur", flipped);
        const HCURSOR cursor = LoadCursorFromFile((folder / "flip.cur").string());
        if (cursor != 0) {
            CursorShape shape;
            ASSERT_TRUE(platform::GetCursorShape(cursor, &shape));
            EXPECT_LE(shape.width, 256);
            // A changed size may still decode, so the check is that the pixels match the reported
            // size, not that the size is 8 x 8.
            EXPECT_EQ(shape.pixels.size(), static_cast<std::size_t>(shape.width) * shape.height);
            DestroyCursor(cursor);
        }
    }
}

} // namespace
