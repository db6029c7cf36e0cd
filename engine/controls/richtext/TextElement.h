// TextElement: one layout element of a rich text box: a character (one byte, or a GBK pair), an
// embedded object, or a line break, with its place in the box's content coordinates and the style
// it is drawn in. The box keeps its elements in one singly linked list, in text order, and takes
// them from its own pool. Plain data. User-interface thread.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/WinTypes.h"

// Bits of TextElement::flags.
namespace ElementFlags {
constexpr int kSingleByte = 0x1;
constexpr int kDoubleByte = 0x2;
constexpr int kObject = 0x8; // code holds the object's id
constexpr int kItalic = 0x10;
constexpr int kUnderline = 0x20;
constexpr int kBold = 0x80;
constexpr int kUrlText = 0x100;     // a run of such characters is itself a URL
constexpr int kImageButton = 0x200; // made by "url_btn="
constexpr int kLinkFirst = 0x400;   // mapped to the link's zone
constexpr int kLinkLast = 0x800;
constexpr int kLineBreak = 0x1000;
constexpr int kLink = 0x2000;
constexpr int kNeverDrawn = 0x4000;
constexpr int kHidden = 0x8000; // takes no room and is neither hit, drawn nor counted
// The bits a character takes from the style it is made in.
constexpr int kStyleBits = kItalic | kUnderline | kBold | kUrlText | kLink;
} // namespace ElementFlags

struct TextElement {
    // The largest side an element keeps (its sizes are 16-bit).
    static constexpr int kMaxSide = 65535;
    static std::uint16_t ClampSide(int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, kMaxSide)); }

    int x = 0;               // left edge
    int y = 0;               // top edge: lineTop + the line's height - height (bottom-aligned)
    std::uint16_t width = 0; // fontSize / 2 for one byte, fontSize for two, an object its own
    std::uint16_t height = 0;
    int lineTop = 0;
    int spacing = 0; // after the element
    int flags = 0;   // ElementFlags
    int code = 0;    // the character's bytes (first in the low byte) or the object's id
    COLORREF colour = 0;
    const char* face = nullptr; // an entry of the box's face table; null: the default face
    TextElement* next = nullptr;

    bool Has(int bits) const { return (flags & bits) != 0; }
    bool IsHidden() const { return (flags & ElementFlags::kHidden) != 0; }
    bool IsObject() const { return (flags & ElementFlags::kObject) != 0; }
    bool IsLineBreak() const { return (flags & ElementFlags::kLineBreak) != 0; }
    // The room it takes on its line.
    int Advance() const { return width + spacing; }
    int Bottom() const { return y + height; }
    // Bytes of the character: 2, 1, or 0 for an object.
    int Bytes() const { return Has(ElementFlags::kDoubleByte) ? 2 : (IsObject() ? 0 : 1); }
    // The character as a NUL-terminated text in out (empty for an object).
    void Text(char out[3]) const
    {
        const int bytes = Bytes();
        out[0] = bytes > 0 ? static_cast<char>(code & 0xFF) : '\0';
        out[1] = bytes > 1 ? static_cast<char>((code >> 8) & 0xFF) : '\0';
        out[2] = '\0';
    }
};
