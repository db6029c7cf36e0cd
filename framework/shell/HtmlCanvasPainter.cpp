/*
 * Turns page drawing calls into pixels in a borrowed block of memory. SetTarget chooses that
 * block, and its null state makes each drawing call return early, while measuring needs only the
 * font size and the picture map. Text is measured and drawn from the same converted string, so the
 * two agree on its characters. Boxes and pictures are cut to Bounds and then written pixel by
 * pixel through Blend, except that opaque boxes are filled directly.
 */
#include "framework/shell/HtmlCanvasPainter.h"

#include <algorithm>

#include "engine/render/TextRenderer.h"
#include "engine/render/TextStyle.h"
#include "platform/Gbk.h"

namespace {

constexpr char kFullWidthLess[] = "\xA3\xBC"; // ＜

// Swaps red and blue and drops alpha, which COLORREF does not carry: 0xFF112233 becomes
// 0x00332211.
COLORREF ToColorRef(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

} // namespace

void HtmlCanvasPainter::SetTarget(std::uint32_t* pixels, int width, int height, TextRenderer* text)
{
    // All or nothing: one unusable argument clears the whole target, so a non-null pixels_ also
    // vouches for text_ and for positive sizes.
    const bool drawable = pixels != nullptr && text != nullptr && width > 0 && height > 0;
    pixels_ = drawable ? pixels : nullptr;
    width_ = drawable ? width : 0;
    height_ = drawable ? height : 0;
    text_ = drawable ? text : nullptr;
}

std::string HtmlCanvasPainter::RendererText(std::string_view utf8)
{
    const std::string gbk = platform::Utf8ToGbk(utf8);
    std::string text;
    text.reserve(gbk.size());
    // Going byte by byte cannot split a character, since the second byte of a GBK pair is never as
    // low as '<' or a control character.
    for (char c : gbk) {
        if (c == '<') {
            text += kFullWidthLess;
        } else if (c != '\n' && c != '\r' && c != '\t') {
            text += c;
        } else {
            text += ' ';
        }
    }
    return text;
}

// Adds up cells over the converted bytes, so '<' counts as a full-width character. At size 15,
// "a<" is 8 + 15 = 23.
int HtmlCanvasPainter::TextWidth(std::string_view utf8, const platform::HtmlFont& font)
{
    const std::string text = RendererText(utf8);
    const int size = std::clamp(font.size, 1, 96);
    long long width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A lead byte with nothing after it falls through to the half-width case, which keeps the
        // scan inside the string.
        if (byte >= 0x81 && i + 1 < text.size()) {
            width += size;
            ++i;
        } else {
            width += (size + 1) / 2;
        }
    }
    // The sum is kept in 64 bits and capped, so that very long text cannot overflow the int.
    return static_cast<int>(std::min<long long>(width, 1 << 24));
}

void HtmlCanvasPainter::DrawText(int x, int y, std::string_view utf8, const platform::HtmlFont& font,
                                 std::uint32_t colour)
{
    if (pixels_ == nullptr || (colour >> 24) == 0) {
        return;
    }
    TextStyle style;
    style.SetFace(kSongTi);
    style.colour = ToColorRef(colour);
    style.size = std::clamp(font.size, 1, 96);
    style.weight = font.weight;
    style.italic = font.italic ? 1 : 0;
    style.underline = font.underline ? 1 : 0;
    // COLORREF has no room for alpha, so it travels separately.
    style.alpha = static_cast<int>(colour >> 24);
    style.wrap = 0;
    text_->SetStyle(&style);
    text_->DrawText(pixels_, width_, height_, x, y, RendererText(utf8).c_str());
}

// A clip wholly outside the canvas gives right <= left or bottom <= top; callers must treat that
// as empty.
HtmlCanvasPainter::Clip HtmlCanvasPainter::Bounds() const
{
    Clip bounds{0, 0, width_, height_};
    if (clipped_) {
        bounds.left = std::max(bounds.left, clip_.left);
        bounds.top = std::max(bounds.top, clip_.top);
        bounds.right = std::min(bounds.right, clip_.right);
        bounds.bottom = std::min(bounds.bottom, clip_.bottom);
    }
    return bounds;
}

void HtmlCanvasPainter::Blend(std::uint32_t& pixel, std::uint32_t colour)
{
    const std::uint32_t alpha = colour >> 24;
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        pixel = colour;
        return;
    }
    // Weighted average per channel, rounded down: white at alpha 128 over black gives 255 * 128 /
    // 255 = 128, stored as 0xFF808080.
    const auto mix = [alpha](std::uint32_t over, std::uint32_t under) {
        return (over * alpha + under * (255 - alpha)) / 255;
    };
    const std::uint32_t r = mix((colour >> 16) & 0xFF, (pixel >> 16) & 0xFF);
    const std::uint32_t g = mix((colour >> 8) & 0xFF, (pixel >> 8) & 0xFF);
    const std::uint32_t b = mix(colour & 0xFF, pixel & 0xFF);
    pixel = 0xFF000000u | (r << 16) | (g << 8) | b;
}

void HtmlCanvasPainter::FillRect(int x, int y, int width, int height, std::uint32_t colour)
{
    std::uint32_t* pixels = pixels_;
    if (pixels == nullptr || (colour >> 24) == 0) {
        return;
    }
    const Clip bounds = Bounds();
    const auto stride = static_cast<std::size_t>(width_);
    // The far edges are added in 64 bits, so a huge width cannot wrap. With x = -5 and width 20 on
    // an unclipped canvas 100 wide, columns 0 to 14 are filled.
    const int left = static_cast<int>(std::max<long long>(x, bounds.left));
    const int right = static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, bounds.right));
    const int bottom = static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, bounds.bottom));
    // std::fill below needs an ordered range; an empty height needs no such test, as the row loop
    // simply does not run.
    if (left >= right) {
        return;
    }
    for (int row = std::max(y, bounds.top); row < bottom; ++row) {
        std::uint32_t* line = pixels + static_cast<std::size_t>(row) * stride;
        if ((colour >> 24) == 255) {
            std::fill(line + left, line + right, colour);
            continue;
        }
        for (int column = left; column < right; ++column) {
            Blend(line[column], colour);
        }
    }
}

// An unknown address returns false and leaves both outputs untouched.
bool HtmlCanvasPainter::ImageSize(const std::string& url, int* width, int* height)
{
    const auto found = pictures_.find(url);
    if (found == pictures_.end()) {
        return false;
    }
    *width = found->second->width;
    *height = found->second->height;
    return true;
}

void HtmlCanvasPainter::DrawImage(const std::string& url, int x, int y, int width, int height)
{
    const auto found = pictures_.find(url);
    std::uint32_t* pixels = pixels_;
    if (pixels == nullptr || found == pictures_.end() || width <= 0 || height <= 0) {
        return;
    }
    const HtmlPicture& picture = *found->second;
    const Clip bounds = Bounds();
    const auto stride = static_cast<std::size_t>(width_);
    const long long left = std::max<long long>(x, bounds.left);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, bounds.right);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, bounds.bottom);
    for (long long row = std::max(y, bounds.top); row < bottom; ++row) {
        // Nearest-pixel scaling, measured from the picture's own corner and not the clipped edge,
        // so clipping cuts the picture without shifting it. A picture 2 wide drawn 4 wide takes
        // source columns 0, 0, 1, 1.
        const long long sourceRow = (row - y) * picture.height / height;
        std::uint32_t* line = pixels + static_cast<std::size_t>(row) * stride;
        const std::uint32_t* source = picture.pixels.data() + static_cast<std::size_t>(sourceRow * picture.width);
        for (long long column = left; column < right; ++column) {
            Blend(line[column], source[(column - x) * picture.width / width]);
        }
    }
}

void HtmlCanvasPainter::SetClip(int x, int y, int width, int height)
{
    clipped_ = true;
    // Replaces the earlier clip instead of narrowing it; a negative size becomes an empty clip,
    // which hides boxes and pictures.
    clip_ = Clip{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

void HtmlCanvasPainter::ClearClip()
{
    clipped_ = false;
}
