// TextRenderer: draws GBK text with the engine's inline tags into 32-bit pixel buffers, measures
// it, and lays it out by fixed integer rules whatever the font:
//   advance     a byte below 0x81 is one character of (size + 1) / 2 pixels; a byte from 0x81 up
//               starts a character of two bytes and the full advance (the size unless the style
//               sets one); advances are cut to the 300-pixel glyph cell; the character spacing
//               (pitch, twice before a double-byte character) goes between characters
//   lines       a character that would pass width - right margin wraps to the next line at the
//               left margin (or stops drawing without wrap); "\n" and the "break" tag end a line;
//               a line is as high as its largest character, lines are rowspace apart
//   baseline    every line is laid out twice: once to find its height, once to draw every
//               character on the common baseline (the bottom of the line's tallest cell)
//   cell        a character covers only the rows [0, size) and columns [0, advance) of its cell
// Tags: "<key=value;...>" sets colour ("color"/"c", "rgb"), "size", "fontname", "bold",
// "underline", "italic", "rowspace", "pitch", "leftmargin", "rightmargin"; "</key>" goes back to
// the style in force when DrawText began; "break" ends the line; a "script" or "//" tag is
// swallowed; anything else is drawn as text.
//
// Glyph shapes come from a platform::GlyphSource and are cached per face, size, weight and slant.
// User-interface thread. Not re-entrant (the layout state is shared): callers that share one
// renderer hold Lock around SetStyle, DrawText and GetStyle. The lock may be taken again by the
// thread that holds it (a drawing session of one canvas around the calls of another).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/TextStyle.h"
#include "platform/GlyphSource.h"
#include "platform/WinTypes.h"

class TextRenderer {
public:
    static constexpr int kCellWidth = 300;
    static constexpr int kCellHeight = 300;

    // Draws with the installed fonts (platform::SharedFontGlyphSource). Ready to use (Init has run).
    TextRenderer();
    // Draws with the given glyph source; tests give a stub. Ready to use (Init has run).
    explicit TextRenderer(std::shared_ptr<platform::GlyphSource> glyphs);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Resets the style (colour 0xFF7D327D) and the glyph cache. Without a glyph source it logs and
    // shows "字体创建" failing; text is then laid out and measured but no glyph is drawn.
    void Init();
    // Drops the fonts and the cache; nothing is drawn until Init.
    void Destroy();
    // The renderer's lock; Lock waits without time-out. Uncontended it costs no system call, so a
    // lock per drawn glyph stays cheap.
    void Lock();
    void Unlock();
    // The font, the colour, then the whole style (a size below 1 becomes 1).
    void SetStyle(const TextStyle* style);
    void GetStyle(TextStyle* out) const;
    // Changes the font when any of its parts differ: size (1 to 300) and full advance = size,
    // weight, face (cut to 31 bytes), italic, underline.
    void SetFont(int size, int weight, const char* face, int italic, int underline);
    void SetColour(COLORREF colour);
    // SetFont(size, current weight, current face, 0, 0).
    void SetSize(int size);
    // Lays text out from (x, y) and draws it into pixels (width x height words 0xAARRGGBB, rows top
    // down). Returns the last line's baseline; 0 without drawing when the size is 300 or more. A
    // stop (no room left, or no wrap) puts back the style in force when the call began; otherwise
    // the style stays as the tags left it.
    int DrawText(std::uint32_t* pixels, int width, int height, int x, int y, const char* text);
    // The widest extent (x + right margin) and the last baseline of text laid out from (x, y)
    // without a right edge; 0 x 0 when the size is 300 or more.
    void MeasureText(int x, int y, const char* text, int* width, int* height);
    // The last baseline of text laid out from (0, 0) in `width`.
    int MeasureTextHeight(int width, const char* text);
    // Applies one tag body (the bytes between "<" and ">"); 1 when it was a tag, 0 when it is text.
    int ParseTag(const char* body, int length);

private:
    using FontKey = std::tuple<std::string, int, int, bool>; // face, size, weight, italic

    struct CachedGlyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::size_t offset = 0; // into the font's coverage
    };
    static constexpr std::int32_t kNotLoaded = -1;
    static constexpr std::int32_t kNoGlyph = -2;
    struct FontEntry {
        platform::FontRequest request;
        int handle = -1; // -1 until first drawn with; 0 when the source has no such font
        platform::FontMetrics metrics;
        std::array<std::int32_t, 256> single; // glyph index by byte, or kNotLoaded / kNoGlyph
        std::unordered_map<std::uint16_t, std::int32_t> wide;
        std::vector<CachedGlyph> glyphs;
        std::vector<std::uint8_t> coverage;
    };

    // Layout steps.
    bool TryTag(std::string_view text);
    void NewLine();
    int Stop();
    void DrawGlyph(std::uint16_t code, bool wide);
    int FullAdvance() const;
    bool ApplyTag(std::string_view key, std::string_view value);

    // Drawing a glyph.
    void BlendGlyph(std::uint16_t code, bool space, std::int64_t x, std::int64_t top, int advance);
    const CachedGlyph* FindGlyph(FontEntry& font, std::uint16_t code);
    void BlendPixel(std::uint32_t* p, int coverage) const;
    void ClearGlyphCache();

    std::shared_ptr<platform::GlyphSource> glyphs_;
    bool ready_ = false;

    int halfAdvance_ = 0;
    TextStyle style_;
    TextStyle saved_;      // the closing tags' style, taken when DrawText begins
    TextStyle startStyle_; // what a stop puts back

    // Fonts by request, and the current one (null before the first SetFont).
    std::map<FontKey, std::unique_ptr<FontEntry>> fonts_;
    FontEntry* font_ = nullptr;
    std::size_t cacheBytes_ = 0;

    // Colour bytes.
    std::uint32_t blue_ = 0;
    std::uint32_t green_ = 0;
    std::uint32_t red_ = 0;

    // Layout state. Positions are 64-bit so that no spacing or margin a tag sets can overflow.
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::int64_t x_ = 0;
    std::int64_t lineTop_ = 0;
    std::int64_t lineHeight_ = 0;
    std::int64_t baseline_ = 0;
    std::size_t index_ = 0;
    std::size_t lineStartIndex_ = 0;
    std::int64_t lineStartX_ = 0;
    bool drawing_ = false;
    bool measureOnly_ = false;
    bool lineHasGlyph_ = false;
    TextStyle lineStartStyle_;
    std::int64_t widest_ = 0;
    std::int64_t finalHeight_ = 0;

    std::recursive_mutex lock_;
};
