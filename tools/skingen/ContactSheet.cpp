#include "ContactSheet.h"

#include "Painter.h"
#include "SkinWriter.h"
#include "Theme.h"

#include "platform/ImageEncode.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kSheetWidth = 1800;
constexpr int kMargin = 12;
constexpr int kGap = 4;
constexpr int kLabelSize = 14;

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

// Where each frame of an image goes, left to right, wrapping at the sheet's width; the block's height.
struct Block {
    std::vector<std::pair<int, int>> places; // relative to the block's first frame row
    int height = 0;
};

Block Arrange(const Picture& picture)
{
    Block block;
    const int w = picture.Width();
    const int h = picture.Height();
    int x = 0;
    int y = 0;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        if (x > 0 && x + w > kSheetWidth - 2 * kMargin) {
            x = 0;
            y += h + kGap;
        }
        block.places.emplace_back(x, y);
        x += w + kGap;
    }
    block.height = y + h;
    return block;
}

void Checker(Frame& sheet, int x0, int y0, int w, int h)
{
    for (int y = std::max(0, y0); y < std::min(sheet.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(sheet.width, x0 + w); ++x) {
            const bool dark = (((x - x0) / 8) + ((y - y0) / 8)) % 2 == 0;
            sheet.At(x, y) = dark ? theme::Rgb(0xC8C8C8) : theme::Rgb(0xEDEDED);
        }
    }
}

} // namespace

std::vector<std::uint8_t> MakeContactSheet(const SkinWriter& skin, TextRenderer& text)
{
    std::vector<Block> blocks;
    int height = kMargin;
    for (const SkinWriter::Image& image : skin.Images()) {
        blocks.push_back(Arrange(image.picture));
        height += kLabelSize + 6 + blocks.back().height + 14;
    }
    height += kMargin;
    Frame sheet(kSheetWidth, height, theme::kWhite);
    Painter p(sheet, text);
    int y = kMargin;
    for (std::size_t i = 0; i < skin.Images().size(); ++i) {
        const SkinWriter::Image& image = skin.Images()[i];
        const Picture& picture = image.picture;
        std::string label = image.name + "   " + PackLabel(image.pack) + "  " + std::to_string(picture.Width()) + "x" +
                            std::to_string(picture.Height());
        if (picture.FrameCount() > 1) {
            label +=
                "  " + std::to_string(picture.FrameCount()) + (picture.IsAnimated() ? " frames, animated" : " frames");
        }
        p.Text(kMargin, y, label, TextLook{theme::kTextFace, kLabelSize, 400, Paint::Solid(theme::kInk)});
        y += kLabelSize + 6;
        for (int f = 0; f < picture.FrameCount(); ++f) {
            const auto [fx, fy] = blocks[i].places[std::size_t(f)];
            Checker(sheet, kMargin + fx, y + fy, picture.Width(), picture.Height());
            p.Draw(picture.FrameAt(f), kMargin + fx, y + fy);
        }
        y += blocks[i].height + 14;
    }
    platform::PngPicture png;
    png.width = std::uint32_t(sheet.width);
    png.height = std::uint32_t(sheet.height);
    png.colour = platform::PngColour::Rgb;
    png.rows.reserve(sheet.pixels.size() * 3);
    for (Argb pixel : sheet.pixels) {
        png.rows.push_back(std::uint8_t(pixel >> 16));
        png.rows.push_back(std::uint8_t(pixel >> 8));
        png.rows.push_back(std::uint8_t(pixel));
    }
    return platform::EncodePng(png);
}
