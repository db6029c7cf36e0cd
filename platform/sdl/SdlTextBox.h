// SdlTextBox: a message box of the program's own, in an SDL window, with its text drawn by the
// installed fonts (GlyphSource). SDL's own boxes draw with the X server's core fonts, which carry
// no Chinese: the program's GBK texts came out blank or as stray Latin letters there.
//
// Checklist. Implements: lines broken at "\n" ("\r\n") and wrapped at a fixed width, at most
// kMaxLines of them (a longer text ends in a line of dots), one to three buttons, the pointer's
// click on a button, Return for the default button, Escape and the window's close for the escape
// button, redraws on exposure. While the box waits, the thread's message loop is served as a modal
// box serves it: posted and sent messages, timers and paints run, and the program's windows get
// their window events, but not their pointer and key input, which the box holds; a quit ends the
// box (as its escape button) and is handed on. Not implemented: keyboard focus moves between
// buttons, icons.
//
// Main thread only: SDL's video calls belong to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GlyphSource.h"
#include "platform/WinTypes.h"

namespace platform {

class SdlTextBox {
public:
    // What the box asks. Texts are GBK.
    struct Spec {
        std::string text;
        std::string caption;
        std::vector<std::string> buttons; // one to three labels, left to right
        int enterButton = 0;              // the one Return presses
        int escapeButton = 0;             // the one Escape and a close of the window press
    };
    // Where everything stands in the box's window, in its own coordinates.
    struct Layout {
        int width = 0;
        int height = 0;
        POINT textOrigin{};             // the top-left corner of the first line's first cell
        std::vector<std::string> lines; // the text as it is drawn, one GBK line each
        std::vector<RECT> buttons;      // one a label
    };

    static constexpr int kFontSize = 14;
    static constexpr int kLineHeight = 20;
    // The most lines a box shows, the last of them dots when the text has more.
    static constexpr std::size_t kMaxLines = 30;
    static constexpr std::uint32_t kBackground = 0xF0F0F0;
    static constexpr std::uint32_t kTextColour = 0x000000;

    // The box's layout for its Spec.
    static Layout LayOut(const Spec& spec);
    // The box's picture (0x00RRGGBB, rows top down, layout.width x layout.height) drawn with the
    // font source's characters; a character the source cannot draw stays background.
    static std::vector<std::uint32_t> Paint(const Spec& spec, const Layout& layout, GlyphSource& fonts, int font);
    // Shows the box and waits for a button: its index, or -1 when no box could be shown (no display,
    // no window, or no installed font draws the text's first Chinese character).
    static int Run(const Spec& spec);
};

} // namespace platform
