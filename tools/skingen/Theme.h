// Theme: the colours and faces of the default skin's flat look, and the small colour helpers the
// drawings share. Constant data; any thread.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Picture.h"
#include "engine/render/TextStyle.h"

namespace theme {

constexpr Argb Rgb(std::uint32_t rgb)
{
    return 0xFF000000u | rgb;
}
constexpr Argb WithAlpha(Argb colour, std::uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}
// Each channel moved towards white (amount > 0) or black (amount < 0), amount from -1 to 1.
constexpr Argb Shade(Argb colour, float amount)
{
    auto channel = [amount](std::uint32_t c) {
        const float v = amount >= 0 ? c + (255 - c) * amount : c * (1 + amount);
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
    };
    return (colour & 0xFF000000u) | channel((colour >> 16) & 0xFF) << 16 | channel((colour >> 8) & 0xFF) << 8 |
           channel(colour & 0xFF);
}
// The grey of the same lightness, for disabled controls.
constexpr Argb Grey(Argb colour)
{
    const std::uint32_t y = (((colour >> 16) & 0xFF) * 30 + ((colour >> 8) & 0xFF) * 59 + (colour & 0xFF) * 11) / 100;
    return (colour & 0xFF000000u) | y << 16 | y << 8 | y;
}

// Faces, GBK: a bold sans for labels and numbers, the serif for small text.
inline constexpr char kLabelFace[] = "\xBA\xDA\xCC\xE5"; // 黑体
inline constexpr const char* kTextFace = kSongTi;        // the program's own face

// The table.
constexpr Argb kFelt = Rgb(0x1F6B53);
constexpr Argb kFeltLight = Rgb(0x2E8A69);
constexpr Argb kFeltDark = Rgb(0x17503F);
// The window frame and the dark panels.
constexpr Argb kSlate = Rgb(0x25323C);
constexpr Argb kSlateLight = Rgb(0x3A4B57);
constexpr Argb kGold = Rgb(0xE2B349);
constexpr Argb kGoldDark = Rgb(0xB38725);
// Boards, boxes and dialogs.
constexpr Argb kPaper = Rgb(0xF6F2E8);
constexpr Argb kPaperDark = Rgb(0xE4DDCB);
constexpr Argb kInk = Rgb(0x2B2B2B);
constexpr Argb kLine = Rgb(0xB9B2A0);
constexpr Argb kPanel = Rgb(0xE9F1EC);
constexpr Argb kPanelDark = Rgb(0xCFE0D6);
// Buttons: the main actions, the others, and the ones that say no.
constexpr Argb kAction = Rgb(0xE8962E);
constexpr Argb kCalm = Rgb(0x3B87B8);
constexpr Argb kGo = Rgb(0x3AA564);
constexpr Argb kStop = Rgb(0xC8473D);
constexpr Argb kWhite = Rgb(0xFFFFFF);
// Cards.
constexpr Argb kCardRed = Rgb(0xCF2F2A);
constexpr Argb kCardBlack = Rgb(0x1E1E1E);
constexpr Argb kCardBack = Rgb(0x244A73);
constexpr Argb kCardEdge = Rgb(0x8F969C);

} // namespace theme
