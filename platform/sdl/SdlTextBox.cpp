#include "platform/sdl/SdlTextBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/sdl/SdlHostWindow.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/X11Display.h"

namespace platform {

namespace {

constexpr int kPadding = 18;
constexpr int kMaxTextWidth = 520;
constexpr int kMinWidth = 240;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 12;
constexpr int kButtonsTop = 16; // between the text and the buttons
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonBorder = 0xADADAD;
constexpr std::uint32_t kDefaultBorder = 0x0078D7;
constexpr Uint32 kWaitSliceMs = 100;

// 宋体: the face the program's own boxes use.
constexpr const char* kFace = "\xCB\xCE\xCC\xE5";

// The byte length of the GBK character at text[i]: 2 for a lead and trail pair, else 1.
std::size_t CharLength(const std::string& text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    return i + 1 < text.size() && IsGbkLeadByte(lead) && IsGbkTrailByte(static_cast<unsigned char>(text[i + 1])) ? 2
                                                                                                                 : 1;
}

// A double-byte character fills a cell as wide as the font is high, a single byte half of one.
int CharWidth(std::size_t length)
{
    return length == 2 ? SdlTextBox::kFontSize : SdlTextBox::kFontSize / 2;
}

int LineWidth(const std::string& line)
{
    int width = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = CharLength(line, i);
        width += CharWidth(length);
        i += length;
    }
    return width;
}

// ……: the last line of a text cut at kMaxLines.
constexpr const char* kMoreLines = "\xA1\xAD\xA1\xAD";

// The text's lines: broken at each "\n" (a "\r" before it is dropped) and wherever a line would
// pass the widest the box grows. A text of more than kMaxLines lines shows kMaxLines, the last of
// them kMoreLines, so that however long the text, the box's picture fits on a screen; empty lines
// past the last that shows, with nothing after them, are no more text and are left out.
std::vector<std::string> WrappedLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        if (text[i] == '\r') {
            i += length;
            continue;
        }
        if (text[i] == '\n') {
            // One line past the most is enough to tell that more text would follow.
            if (lines.size() <= SdlTextBox::kMaxLines) {
                lines.emplace_back();
            }
            width = 0;
            i += length;
            continue;
        }
        if (width + CharWidth(length) > kMaxTextWidth) {
            lines.emplace_back();
            width = 0;
        }
        if (lines.size() > SdlTextBox::kMaxLines) {
            lines.resize(SdlTextBox::kMaxLines);
            lines.back() = kMoreLines;
            return lines;
        }
        lines.back().append(text, i, length);
        width += CharWidth(length);
        i += length;
    }
    lines.resize(std::min(lines.size(), SdlTextBox::kMaxLines));
    return lines;
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF;
        const unsigned b = (over >> shift) & 0xFF;
        out |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return out;
}

void FillRect(std::vector<std::uint32_t>& pixels, int width, const RECT& r, std::uint32_t colour)
{
    const int height = static_cast<int>(pixels.size()) / width;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, height); ++y) {
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, width); ++x) {
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
    }
}

void DrawLine(std::vector<std::uint32_t>& pixels, int width, const std::string& line, POINT at, GlyphSource& fonts,
              int font)
{
    const int height = static_cast<int>(pixels.size()) / width;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = CharLength(line, i);
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::uint16_t code =
            length == 2 ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(line[i + 1])) : lead;
        GlyphImage glyph;
        if (fonts.RenderGlyph(font, code, &glyph)) {
            for (int gy = 0; gy < glyph.height; ++gy) {
                for (int gx = 0; gx < glyph.width; ++gx) {
                    const int x = at.x + glyph.left + gx;
                    const int y = at.y + glyph.top + gy;
                    const unsigned c = glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx];
                    if (c != 0 && x >= 0 && x < width && y >= 0 && y < height) {
                        std::uint32_t& p = pixels[static_cast<std::size_t>(y) * width + x];
                        p = Blend(p, SdlTextBox::kTextColour, c);
                    }
                }
            }
        }
        at.x += CharWidth(length);
        i += length;
    }
}

// The first double-byte character of the text, or 0 when it has none.
std::uint16_t FirstWideCharacter(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        if (length == 2) {
            return static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]) << 8 |
                                              static_cast<unsigned char>(text[i + 1]));
        }
        i += length;
    }
    return 0;
}

// The installed font the box draws with, or 0 when none draws the text's Chinese.
int OpenBoxFont(GlyphSource& fonts, const SdlTextBox::Spec& spec)
{
    const int font = fonts.OpenFont(FontRequest{kFace, SdlTextBox::kFontSize, 400, false}, nullptr);
    if (font == 0) {
        return 0;
    }
    const std::uint16_t probe = FirstWideCharacter(spec.text + spec.caption);
    GlyphImage glyph;
    if (probe != 0 && (!fonts.RenderGlyph(font, probe, &glyph) || glyph.coverage.empty())) {
        return 0;
    }
    return font;
}

// The box's SDL window, destroyed with it.
struct WindowCloser {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using BoxWindow = std::unique_ptr<SDL_Window, WindowCloser>;

void Show(SDL_Window* window, const std::vector<std::uint32_t>& picture, const SdlTextBox::Layout& layout)
{
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.data()), layout.width, layout.height, 32,
                                           layout.width * 4, SDL_PIXELFORMAT_RGB888);
    if (target != nullptr && source != nullptr) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    SDL_FreeSurface(source);
}

// The button under (x, y), or -1.
int ButtonAt(const SdlTextBox::Layout& layout, int x, int y)
{
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The answer an event of the box's own window gives, or -1 for none yet.
int AnswerOf(const SDL_Event& e, const SdlTextBox::Spec& spec, const SdlTextBox::Layout& layout, int& pressed)
{
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        pressed = e.button.button == SDL_BUTTON_LEFT ? ButtonAt(layout, e.button.x, e.button.y) : -1;
        return -1;
    case SDL_MOUSEBUTTONUP: {
        const int over = e.button.button == SDL_BUTTON_LEFT ? ButtonAt(layout, e.button.x, e.button.y) : -1;
        const int answer = over == pressed ? over : -1;
        pressed = -1;
        return answer;
    }
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            return spec.enterButton;
        }
        return e.key.keysym.sym == SDLK_ESCAPE ? spec.escapeButton : -1;
    case SDL_WINDOWEVENT:
        return e.window.event == SDL_WINDOWEVENT_CLOSE ? spec.escapeButton : -1;
    default:
        return -1;
    }
}

} // namespace

SdlTextBox::Layout SdlTextBox::LayOut(const Spec& spec)
{
    Layout layout;
    layout.lines = WrappedLines(spec.text);
    int textWidth = 0;
    for (const std::string& line : layout.lines) {
        textWidth = std::max(textWidth, LineWidth(line));
    }
    const int count = static_cast<int>(spec.buttons.size());
    const int buttonsWidth = count * kButtonWidth + std::max(count - 1, 0) * kButtonGap;
    layout.width = std::max({textWidth + 2 * kPadding, buttonsWidth + 2 * kPadding, kMinWidth});
    layout.textOrigin = POINT{kPadding, kPadding};
    const int textHeight = static_cast<int>(layout.lines.size()) * kLineHeight;
    const int buttonsTop = kPadding + textHeight + kButtonsTop;
    layout.height = buttonsTop + kButtonHeight + kPadding;
    int left = (layout.width - buttonsWidth) / 2;
    for (int i = 0; i < count; ++i) {
        layout.buttons.push_back(RECT{left, buttonsTop, left + kButtonWidth, buttonsTop + kButtonHeight});
        left += kButtonWidth + kButtonGap;
    }
    return layout;
}

std::vector<std::uint32_t> SdlTextBox::Paint(const Spec& spec, const Layout& layout, GlyphSource& fonts, int font)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.width) * layout.height, kBackground);
    POINT at = layout.textOrigin;
    for (const std::string& line : layout.lines) {
        DrawLine(pixels, layout.width, line, at, fonts, font);
        at.y += kLineHeight;
    }
    for (std::size_t i = 0; i < layout.buttons.size() && i < spec.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        const bool isDefault = static_cast<int>(i) == spec.enterButton;
        FillRect(pixels, layout.width, r, isDefault ? kDefaultBorder : kButtonBorder);
        FillRect(pixels, layout.width, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kButtonFace);
        const std::string& label = spec.buttons[i];
        const POINT labelAt{r.left + (r.right - r.left - LineWidth(label)) / 2,
                            r.top + (r.bottom - r.top - kFontSize) / 2};
        DrawLine(pixels, layout.width, label, labelAt, fonts, font);
    }
    return pixels;
}

namespace {

// Waits for the box's answer reading SDL's events itself: for a box shown from inside the thread's
// event pump, where the loop gets none of them. Events of other windows but their input are handed
// back afterwards.
int WaitAlone(SDL_Window* window, const SdlTextBox::Spec& spec, const SdlTextBox::Layout& layout,
              const std::vector<std::uint32_t>& picture)
{
    const std::uint32_t id = SDL_GetWindowID(window);
    std::vector<SDL_Event> others;
    int pressed = -1;
    int answer = -1;
    while (answer < 0) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kWaitSliceMs) == 0) {
            continue;
        }
        if (SdlEventWindowId(e) == id) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                Show(window, picture, layout);
            }
            answer = AnswerOf(e, spec, layout, pressed);
        } else if (!SdlIsUserInput(e)) {
            others.push_back(e);
        }
    }
    for (SDL_Event& e : others) {
        SDL_PushEvent(&e);
    }
    return answer;
}

// Waits for the box's answer in the thread's message loop, which goes on serving the program while
// the thread's event pump hands the box its window's events.
int WaitServingTheLoop(SDL_Window* window, const SdlTextBox::Spec& spec, const SdlTextBox::Layout& layout,
                       const std::vector<std::uint32_t>& picture)
{
    int pressed = -1;
    int answer = -1;
    SdlHostWindow::BeginModalBox(window, [&](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            Show(window, picture, layout);
        }
        if (answer < 0) {
            answer = AnswerOf(e, spec, layout, pressed);
            // The loop below waits for a message: one that says the box has its answer.
            if (answer >= 0) {
                PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
            }
        }
    });
    bool quit = false;
    int quitCode = 0;
    while (answer < 0) {
        MSG msg{};
        if (!GetMessage(&msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        DispatchMessage(msg);
    }
    SdlHostWindow::EndModalBox();
    if (quit) {
        // The program is ending: the box is closed as its escape button closes it, and the quit
        // goes on to the loop that waits for it.
        PostQuitMessage(quitCode);
        return answer >= 0 ? answer : spec.escapeButton;
    }
    return answer;
}

} // namespace

int SdlTextBox::Run(const Spec& spec)
{
    RECT screen{};
    const std::shared_ptr<GlyphSource> fonts = SharedFontGlyphSource();
    if (spec.buttons.empty() || fonts == nullptr || !SdlPresenter::UsableBounds(&screen)) {
        return -1;
    }
    const int font = OpenBoxFont(*fonts, spec);
    if (font == 0) {
        return -1;
    }
    const Layout layout = LayOut(spec);
    const std::vector<std::uint32_t> picture = Paint(spec, layout, *fonts, font);
    const int x = screen.left + (screen.right - screen.left - layout.width) / 2;
    const int y = screen.top + (screen.bottom - screen.top - layout.height) / 3;
    BoxWindow window(SDL_CreateWindow(GbkToUtf8(spec.caption).c_str(), x, y, layout.width, layout.height,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP));
    if (!window) {
        return -1;
    }
    // The box takes the keyboard while it asks; the window that had it gets it back after.
    const X11FocusReturn focus(window.get());
    SDL_ShowWindow(window.get());
    SDL_RaiseWindow(window.get());
    Show(window.get(), picture, layout);
    const int answer = InThreadEventPump() ? WaitAlone(window.get(), spec, layout, picture)
                                           : WaitServingTheLoop(window.get(), spec, layout, picture);
    window.reset();
    focus.GiveBack();
    return answer;
}

} // namespace platform
