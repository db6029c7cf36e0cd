/*
 * Lays out the writer's images as labelled blocks on one tall sheet and codes it as a PNG. It
 * works in two passes: the first arranges each picture's frames with Arrange and finds the block
 * corners, which also settles the sheet's height; the second paints labels, checkered grounds and
 * frames. The lists of images, blocks and corners are tied together by index, so they must be
 * filled in the same order.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <string>

#include "Painter.h"
#include "SkinFiles.h"
#include "SkinWriter.h"
#include "Theme.h"

namespace {

// The width is fixed and the height follows from the content.
constexpr int kSheetWidth = 1800;
constexpr int kMargin = 12;
constexpr int kGap = 4;
constexpr int kLabelSize = 12;
constexpr int kBlockGap = 24;
constexpr int kRowGap = 18;

const char* PackLabel(SkinPack pack)
{
    switch (pack) {
    case SkinPack::Frame:
        return "frame";
    case SkinPack::Common:
        return "common";
    case SkinPack::Chat:
        return "chat";
    case SkinPack::Faces:
        return "qvface";
    case SkinPack::SmallFaces:
        return "qvfaces";
    case SkinPack::Sound:
        return "sound";
    }
    return "";
}

// Where each frame of an image goes, left to right, wrapping at the sheet's width; the block's
// size with its label.
struct Block {
    // One entry for each frame, in frame order, so places[f] belongs to FrameAt(f).
    std::vector<std::pair<int, int>> places; // of the frames, relative to the block's top-left corner
    std::string label;
    int width = 0;
    int height = 0;
};

// Works out the places without drawing anything. The usable width is 1800 - 24 = 1776, so 54 card
// faces 71 wide with gaps of 4 take rows of 23, 23 and 8.
Block Arrange(const Picture& picture, std::string label)
{
    Block block;
    block.label = std::move(label);
    const int w = picture.Width();
    const int h = picture.Height();
    const int top = kLabelSize + 4;
    int x = 0;
    int y = top;
    // The width starts at the label's, so that the next block does not run into the label of a
    // narrow image.
    block.width = Painter::TextWidth(block.label, kLabelSize);
    for (int i = 0; i < picture.FrameCount(); ++i) {
        // The test for x > 0 lets a frame wider than the sheet keep its row instead of leaving an
        // empty one above it.
        if (x > 0 && x + w > kSheetWidth - 2 * kMargin) {
            x = 0;
            y += h + kGap;
        }
        block.places.emplace_back(x, y);
        block.width = std::max(block.width, x + w);
        x += w + kGap;
    }
    // y is still the top of the last row, so one frame height completes the block.
    block.height = y + h;
    return block;
}

void Checker(Frame& sheet, int x0, int y0, int w, int h)
{
    for (int y = std::max(0, y0); y < std::min(sheet.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(sheet.width, x0 + w); ++x) {
            // The squares are 8 pixels wide and counted from the frame's own corner, so the
            // pattern begins alike under each frame wherever it stands.
            const bool dark = (((x - x0) / 8) + ((y - y0) / 8)) % 2 == 0;
            sheet.At(x, y) = dark ? theme::Rgb(0xC8C8C8) : theme::Rgb(0xEDEDED);
        }
    }
}

} // namespace

std::vector<std::uint8_t> MakeContactSheet(const SkinWriter& skin, TextRenderer& text)
{
    // The blocks flow in rows like words in a text.
    std::vector<Block> blocks;
    std::vector<std::pair<int, int>> corners;
    int x = kMargin;
    int y = kMargin;
    int rowHeight = 0;
    std::vector<const SkinWriter::Image*> images;
    for (const SkinWriter::Image& image : skin.Images()) {
        // Pointers avoid copying the pictures; they rely on the writer's lists staying unchanged
        // until the sheet is done.
        images.push_back(&image);
    }
    for (const SkinWriter::Image& image : skin.LoosePictures()) {
        images.push_back(&image);
    }
    // Packed images come first in the list, so an index below this count has a pack to name and
    // the rest are labelled "file".
    const std::size_t packed = skin.Images().size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const SkinWriter::Image& image = *images[i];
        const Picture& picture = image.picture;
        std::string label = image.name + " " + (i < packed ? PackLabel(image.pack) : "file") + " " +
                            std::to_string(picture.Width()) + "x" + std::to_string(picture.Height());
        if (picture.FrameCount() > 1) {
            label += " *" + std::to_string(picture.FrameCount()) + (picture.IsAnimated() ? " anim" : "");
        }
        blocks.push_back(Arrange(picture, std::move(label)));
        const Block& block = blocks.back();
        // The first block of a row is placed whatever its width, so an overwide one cannot cause
        // an empty row.
        if (x > kMargin && x + block.width > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kRowGap;
            rowHeight = 0;
        }
        corners.emplace_back(x, y);
        x += block.width + kBlockGap;
        rowHeight = std::max(rowHeight, block.height);
    }
    // The sheet can be made at this point because y and rowHeight now describe the last row.
    Frame sheet(kSheetWidth, y + rowHeight + kMargin, theme::kWhite);
    Painter p(sheet, text);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Picture& picture = images[i]->picture;
        const auto [bx, by] = corners[i];
        p.Text(bx, by, blocks[i].label, TextLook{theme::kTextFace, kLabelSize, 400, Paint::Solid(theme::kInk)});
        for (int f = 0; f < picture.FrameCount(); ++f) {
            const auto [fx, fy] = blocks[i].places[std::size_t(f)];
            // The checkered ground is written straight into the sheet and must come before the
            // frame that is drawn over it.
            Checker(sheet, bx + fx, by + fy, picture.Width(), picture.Height());
            p.Draw(picture.FrameAt(f), bx + fx, by + fy);
        }
    }
    return EncodeFramePng(sheet);
}
