// TextStyle: how text is drawn, copied whole between the callers and the text renderer.
// A plain record; any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/WinTypes.h"

// The program's own face, 宋体 (GBK): what its controls, boxes and boards write in unless a skin or
// a record names another.
inline constexpr char kSongTi[] = "\xCB\xCE\xCC\xE5";

struct TextStyle {
    static constexpr int kFaceBytes = 32;

    char face[kFaceBytes] = {}; // font face name, NUL-terminated GBK
    COLORREF colour = 0;        // 0x00BBGGRR; the top byte is carried along, not drawn
    int size = 0;               // character cell height in pixels, at most 300
    int fullAdvance = 0;        // advance of a double-byte character; not above 0: the size
    int weight = 0;             // 400 normal, 700 bold
    int pitch = 0;              // extra pixels between characters (twice this before a double-byte one)
    int rowspace = 0;           // extra pixels between lines
    int leftMargin = 0;         // x where lines start
    int rightMargin = 0;        // kept from the right edge; also added to the measured width
    int wrap = 0;               // non-zero: continue on the next line at the right margin; zero: stop
    int underline = 0;
    int italic = 0;
    int alpha = 255; // 255 draws the coverage unchanged, other values scale it by alpha / 256

    // Copies a face name, cut to 31 bytes on a character boundary.
    void SetFace(std::string_view name);
    std::string_view Face() const;
};
