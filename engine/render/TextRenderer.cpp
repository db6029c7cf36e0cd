/*
 * Lays out a string of one- and two-byte characters with inline tags and blends it into a 32-bit
 * pixel buffer. Each line is walked twice: the first pass finds its height, then NewLine rewinds
 * to the saved line start and the second pass draws the glyphs on the common bottom edge.
 * Measuring uses the same loop with one pass per line and touches no pixels. Tags change the
 * current style through ApplyTag while the loop runs, and glyph coverage is cached per font until
 * the shared byte limit is passed.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/core/EngineText.h"

namespace {

// Bounds of the spacing and margin values a tag may set: far beyond any real layout, small
// enough that no sum of them overflows.
constexpr int kTagValueLimit = 100000;
// The glyph cache is emptied when its coverage grows past this.
constexpr std::size_t kGlyphCacheBytes = 8u << 20;
// The extent MeasureText lays text out in.
constexpr int kMeasureWidth = 9999999;
constexpr int kMeasureHeight = 999999;

// Layout positions are 64-bit; they are clamped only when handed back to the caller.
int ToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

int TagInt(std::string_view value, int limit)
{
    return std::clamp(ParseInt(value), -limit, limit);
}

} // namespace

TextRenderer::TextRenderer() : TextRenderer(platform::SharedFontGlyphSource()) {}

TextRenderer::TextRenderer(std::shared_ptr<platform::GlyphSource> glyphs) : glyphs_(std::move(glyphs))
{
    Init();
}

TextRenderer::~TextRenderer()
{
    Destroy();
}

void TextRenderer::Init()
{
    style_ = TextStyle{};
    // Destroy clears ready_, so it has to run before ready_ is set. No font is selected
    // afterwards: BlendGlyph draws nothing until SetFont or SetStyle has chosen one.
    Destroy();
    ready_ = glyphs_ != nullptr;
    // Without a glyph source, layout and measuring still work, but BlendGlyph returns at once.
    if (!ready_) {
        WriteDailyLog("\xD7\xD6\xCC\xE5\xB4\xB4\xBD\xA8\xB4\xED\xCE\xF3\xA3\xAC"
                      "m_hBitmap==NULL||m_data==NULL");       // 字体创建错误，
        ShowLastErrorBox("\xD7\xD6\xCC\xE5\xB4\xB4\xBD\xA8"); // 字体创建
    }
    SetColour(0xFF7D327D);
    style_.pitch = 0;
    style_.rowspace = 0;
    lineStartStyle_ = TextStyle{};
}

void TextRenderer::Destroy()
{
    // font_ points into fonts_, so the two are reset together.
    fonts_.clear();
    font_ = nullptr;
    cacheBytes_ = 0;
    ready_ = false;
}

void TextRenderer::Lock()
{
    // No other method here takes this lock. A caller that shares the renderer holds it across the
    // whole sequence of setting a style and drawing.
    lock_.lock();
}

void TextRenderer::Unlock()
{
    lock_.unlock();
}

void TextRenderer::SetStyle(const TextStyle* style)
{
    if (style == nullptr) {
        return;
    }
    const std::string face(style->Face());
    // SetFont comes first because it selects the font entry but also overwrites fullAdvance and
    // clamps the size. Copying the whole style afterwards brings back the caller's own values, so
    // a size of kCellHeight or more stays visible to DrawText, which refuses it.
    SetFont(style->size, style->weight, face.c_str(), style->italic, style->underline);
    SetColour(style->colour);
    style_ = *style;
    style_.SetFace(face);
    style_.size = std::max(style_.size, 1);
}

void TextRenderer::GetStyle(TextStyle* out) const
{
    if (out != nullptr) {
        *out = style_;
    }
}

void TextRenderer::SetFont(int size, int weight, const char* face, int italic, int underline)
{
    const std::string name(face == nullptr ? "" : face);
    size = std::clamp(size, 1, kCellHeight);
    // The name is compared in the shortened form that the style can hold; otherwise a long face
    // name would never match and each call would do the full work. An unchanged font also keeps
    // its fullAdvance.
    if (font_ != nullptr && size == style_.size && weight == style_.weight && italic == style_.italic &&
        underline == style_.underline &&
        name.substr(0, GbkPrefixLength(name, TextStyle::kFaceBytes - 1)) == style_.Face()) {
        return;
    }
    style_.size = size;
    style_.fullAdvance = size;
    style_.weight = weight;
    style_.italic = italic;
    style_.underline = underline;
    style_.SetFace(name);
    // Half of an odd size rounds up: size 13 advances a one-byte character by 7.
    halfAdvance_ = (size + 1) / 2;

    // Underline is left out of the key because BlendGlyph draws it as rows of its own, so both
    // forms share the same cached glyphs.
    FontKey key{std::string(style_.Face()), size, weight, italic != 0};
    auto& entry = fonts_[key];
    // The entry only records the request; the font is opened by the first glyph drawn. Entries are
    // held by pointer, so font_ stays valid as the map grows.
    if (entry == nullptr) {
        entry = std::make_unique<FontEntry>();
        entry->request = platform::FontRequest{std::get<0>(key), size, weight, italic != 0};
        entry->single.fill(kNotLoaded);
    }
    font_ = entry.get();
}

void TextRenderer::SetColour(COLORREF colour)
{
    // The channels are split here once so that BlendPixel need not do it for every pixel.
    style_.colour = colour;
    red_ = GetRValue(colour);
    green_ = GetGValue(colour);
    blue_ = GetBValue(colour);
}

void TextRenderer::SetSize(int size)
{
    const std::string face(style_.Face());
    // A change of size also switches italic and underline off.
    SetFont(size, style_.weight, face.c_str(), 0, 0);
}

// Returns the bottom edge of the last line in target coordinates, not a height. "AB" of size 12 at
// y 0: the first pass raises the line from 1 to 12 pixels, the end of the text triggers NewLine,
// the second pass draws, and the result is 12. Empty text gives y + 1.
int TextRenderer::DrawText(std::uint32_t* pixels, int width, int height, int x, int y, const char* text)
{
    if (style_.size >= kCellHeight) {
        return 0;
    }
    const std::string_view s = text == nullptr ? std::string_view() : std::string_view(text);
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    index_ = 0;
    widest_ = 0;
    finalHeight_ = 0;
    // The closing tags return to these values, so "/size" goes back to the size in force when the
    // call began.
    saved_ = style_;
    startStyle_ = style_;
    halfAdvance_ = (style_.size + 1) / 2;
    x_ = x;
    if (style_.leftMargin > 0 && x_ < style_.leftMargin) {
        x_ = style_.leftMargin;
    }
    lineStartX_ = x_;
    lineTop_ = y;
    lineHeight_ = 1;
    baseline_ = static_cast<std::int64_t>(y) + 1;
    lineStartIndex_ = 0;
    drawing_ = false;
    lineHasGlyph_ = false;
    lineStartStyle_ = style_;

    while (index_ < s.size()) {
        const auto b = static_cast<unsigned char>(s[index_]);
        if (b == '\n') {
            // The index is stepped first because NewLine stores it as the start of the next line.
            // On the first pass the rewind discards the step, and the drawing pass meets the same
            // break again.
            ++index_;
            NewLine();
            continue;
        }
        // Text that is no valid tag falls through, and its "<" is drawn like any other character.
        if (b == '<' && TryTag(s)) {
            continue;
        }
        // A lead byte with nothing after it is a character of its own.
        const bool wide = b >= 0x81 && index_ + 1 < s.size();
        const std::int64_t advance = wide ? FullAdvance() : halfAdvance_;
        // A two-byte character takes the pitch twice, as it stands for two half cells.
        const std::int64_t pitch = wide ? 2 * static_cast<std::int64_t>(style_.pitch) : style_.pitch;
        // The pitch counts here even for the first character of a line, which does not get it. At
        // width 100, size 16, pitch 2 and no margin, a two-byte character fits up to x = 80.
        if (x_ + advance + pitch > static_cast<std::int64_t>(width_) - style_.rightMargin) {
            if (!drawing_ && !measureOnly_) {
                // Draw what the line holds first; its drawing pass comes back here and decides.
                NewLine();
                continue;
            }
            // A character that does not fit at the left margin of an empty line never will.
            if (style_.wrap == 0 || (!lineHasGlyph_ && x_ <= style_.leftMargin)) {
                return Stop();
            }
            // The next line's top plus the text size must stay inside the target. With height 30,
            // line top 12, and size and line height 12, 36 is too much and the text ends here.
            // Measuring skips this, and so do explicit line breaks.
            if (drawing_ && lineTop_ + style_.size + lineHeight_ + style_.rowspace > height_) {
                return Stop();
            }
            NewLine();
            if (x_ + advance > width_) {
                return Stop();
            }
            continue;
        }
        // Pitch goes between characters, so the first one on a line gets none.
        if (x_ != lineStartX_) {
            x_ += pitch;
        }
        const std::uint16_t code =
            wide ? static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(s[index_ + 1])) : b;
        DrawGlyph(code, wide);
        index_ += wide ? 2 : 1;
        lineHasGlyph_ = true;
        widest_ = std::max(widest_, x_ + style_.rightMargin);
        // The text ended during a height pass, so the last line is still undrawn; NewLine rewinds
        // to draw it.
        if (index_ >= s.size() && !drawing_ && !measureOnly_) {
            NewLine();
        }
    }
    finalHeight_ = baseline_;
    return ToInt(baseline_);
}

void TextRenderer::MeasureText(int x, int y, const char* text, int* width, int* height)
{
    // Noted before the layout because tags may change the size during it. A refused DrawText
    // returns before it resets widest_ and finalHeight_, which would still hold the previous
    // text's values.
    const bool refused = style_.size >= kCellHeight;
    measureOnly_ = true;
    // The results are positions that include x, y and the right margin: "AB" of size 12 at (10,
    // 5), without pitch or margin, gives 22 and 17.
    DrawText(nullptr, kMeasureWidth, kMeasureHeight, x, y, text);
    measureOnly_ = false;
    if (width != nullptr) {
        *width = refused ? 0 : ToInt(widest_);
    }
    if (height != nullptr) {
        *height = refused ? 0 : ToInt(finalHeight_);
    }
}

int TextRenderer::MeasureTextHeight(int width, const char* text)
{
    // As in MeasureText, but lines wrap at the given width if the style wraps, and starting at 0,
    // 0 makes the bottom edge the height.
    const bool refused = style_.size >= kCellHeight;
    measureOnly_ = true;
    DrawText(nullptr, width, kMeasureHeight, 0, 0, text);
    measureOnly_ = false;
    return refused ? 0 : ToInt(finalHeight_);
}

// Applies "key=value" pairs separated by ";" and returns 1 once a pair has been accepted. An
// unknown key ends the work: "size=20;foo=1" sets the size and counts as a tag, while
// "foo=1;size=20" changes nothing and is shown as text.
int TextRenderer::ParseTag(const char* body, int length)
{
    if (body == nullptr || length <= 0) {
        return 0;
    }
    std::string copy(body, std::min(length, 255));
    copy.resize(strnlen(copy.data(), copy.size()));
    LowerCaseAscii(copy);
    const std::string_view text(copy);

    const std::size_t headStart = std::min(text.find_first_not_of(' '), text.size());
    const std::string_view head = text.substr(headStart, text.find(':', headStart) - headStart);
    // A body that is just one of these words, or has one before its first colon, is swallowed
    // without effect.
    if (head == "script" || head == "//") {
        return 1;
    }

    int result = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ';')) {
            ++pos;
        }
        if (pos >= text.size()) {
            break;
        }
        const std::size_t keyStart = pos;
        // A key may end at ";" without a value, as in "bold;size=20"; ApplyTag then gets an empty
        // value. A space before "=" stays in the key, which then matches no name.
        while (pos < text.size() && text[pos] != '=' && text[pos] != ';') {
            ++pos;
        }
        const std::string_view key = text.substr(keyStart, pos - keyStart);
        if (pos >= text.size() && !ApplyTag(key, std::string_view())) {
            return result;
        }
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '=')) {
            ++pos;
        }
        const std::size_t valueStart = pos;
        while (pos < text.size() && text[pos] != ';') {
            ++pos;
        }
        if (!ApplyTag(key, text.substr(valueStart, pos - valueStart))) {
            return result;
        }
        result = 1;
    }
    return result;
}

bool TextRenderer::TryTag(std::string_view text)
{
    // The body is 1 to 255 bytes, so ">" lies among the next 256 bytes.
    const std::size_t end = std::min(text.size(), index_ + 257);
    std::size_t close = index_ + 1;
    while (close < end && text[close] != '>') {
        ++close;
    }
    if (close >= end) {
        return false;
    }
    const std::size_t length = close - index_ - 1;
    if (length < 1 || length > 255 || ParseTag(text.data() + index_ + 1, static_cast<int>(length)) != 1) {
        return false;
    }
    // The index passes the tag before NewLine, which may store it as the next line's start.
    index_ = close + 1;
    // True after "break", which puts the pen at the right limit, and also when a tag widens the
    // right margin past the pen.
    if (x_ >= static_cast<std::int64_t>(width_) - style_.rightMargin) {
        NewLine();
    } else if (index_ >= text.size() && !drawing_ && !measureOnly_) {
        NewLine();
    }
    return true;
}

// Called twice for each drawn line. The first call rewinds to the line's start with the style it
// began with, so its tags apply afresh; the second moves on to the next line. When measuring, each
// call moves on.
void TextRenderer::NewLine()
{
    if (!measureOnly_ && !drawing_) {
        // The line's height is known: lay it out again and draw it.
        drawing_ = true;
        index_ = lineStartIndex_;
        x_ = lineStartX_;
        lineHasGlyph_ = false;
        SetStyle(&lineStartStyle_);
        return;
    }
    // Uses the tallest size met on the line: top 0, height 12 and rowspace 3 put the next line at
    // 15. It starts at the left margin, not at the x given to DrawText.
    lineTop_ += lineHeight_ + style_.rowspace;
    x_ = style_.leftMargin;
    lineStartX_ = x_;
    lineHeight_ = measureOnly_ ? 1 : style_.size;
    baseline_ = lineTop_ + lineHeight_;
    lineStartIndex_ = index_;
    lineStartStyle_ = style_;
    drawing_ = false;
    lineHasGlyph_ = false;
}

int TextRenderer::Stop()
{
    // Ending early undoes the style changes made by tags; text that runs to its end leaves them in
    // force.
    SetStyle(&startStyle_);
    finalHeight_ = baseline_;
    return ToInt(baseline_);
}

int TextRenderer::FullAdvance() const
{
    return std::clamp(style_.fullAdvance > 0 ? style_.fullAdvance : style_.size, 0, kCellWidth);
}

void TextRenderer::DrawGlyph(std::uint16_t code, bool wide)
{
    const int advance = wide ? FullAdvance() : halfAdvance_;
    if (lineHeight_ < style_.size) {
        lineHeight_ = style_.size;
        baseline_ = lineTop_ + style_.size;
    }
    const bool space = !wide && code == ' ';
    // A plain space leaves no mark, but an underlined one still needs its line.
    if (drawing_ && !measureOnly_ && !(space && style_.underline == 0)) {
        BlendGlyph(code, space, x_, baseline_ - style_.size, advance);
    }
    x_ += advance;
}

bool TextRenderer::ApplyTag(std::string_view key, std::string_view value)
{
    // A copy, because SetFont rewrites the style's own face name.
    const std::string face(style_.Face());
    if (key == "color" || key == "c") {
        saved_.colour = style_.colour;
        SetColour(static_cast<COLORREF>(ParseInt(value)));
    } else if (key == "rgb") {
        std::vector<std::string> parts;
        if (SplitText(value, parts) != 3) {
            return false;
        }
        saved_.colour = style_.colour;
        // Each part keeps its low eight bits, so 300 becomes 44.
        SetColour(RGB(static_cast<BYTE>(ParseInt(parts[0]) & 255), static_cast<BYTE>(ParseInt(parts[1]) & 255),
                      static_cast<BYTE>(ParseInt(parts[2]) & 255)));
    } else if (key == "/color") {
        SetColour(saved_.colour);
    } else if (key == "size") {
        SetSize(TagInt(value, kCellHeight));
    } else if (key == "/size") {
        SetSize(saved_.size);
    } else if (key == "fontname") {
        const std::string name = UnquoteText(value);
        SetFont(style_.size, style_.weight, name.c_str(), 0, 0);
    } else if (key == "/fontname") {
        const std::string savedFace(saved_.Face());
        SetFont(style_.size, style_.weight, savedFace.c_str(), 0, 0);
    } else if (key == "bold") {
        const int weight = value.empty() ? 700 : std::clamp(ParseInt(value), 0, 1000);
        SetFont(style_.size, weight, face.c_str(), 0, 0);
    } else if (key == "/bold") {
        SetFont(style_.size, saved_.weight, face.c_str(), 0, 0);
    } else if (key == "underline" || key == "/underline") {
        SetFont(style_.size, style_.weight, face.c_str(), style_.italic, key == "underline" ? 1 : 0);
    } else if (key == "italic" || key == "/italic") {
        SetFont(style_.size, style_.weight, face.c_str(), key == "italic" ? 1 : 0, style_.underline);
    } else if (key == "rowspace") {
        style_.rowspace = TagInt(value, kTagValueLimit);
    } else if (key == "/rowspace") {
        style_.rowspace = saved_.rowspace;
    } else if (key == "pitch") {
        style_.pitch = TagInt(value, kTagValueLimit);
    } else if (key == "/pitch") {
        style_.pitch = saved_.pitch;
    } else if (key == "rightmargin") {
        style_.rightMargin = TagInt(value, kTagValueLimit);
    } else if (key == "/rightmargin") {
        style_.rightMargin = saved_.rightMargin;
    } else if (key == "leftmargin") {
        style_.leftMargin = TagInt(value, kTagValueLimit);
        // Raises the start of the current line too, so its drawing pass begins at the new margin;
        // it never moves left.
        lineStartX_ = std::max<std::int64_t>(lineStartX_, style_.leftMargin);
    } else if (key == "/leftmargin") {
        style_.leftMargin = saved_.leftMargin;
    } else if (key == "break") {
        // Only moves the pen to the right limit; TryTag sees that and ends the line.
        x_ = static_cast<std::int64_t>(width_) - style_.rightMargin;
    } else {
        return false;
    }
    return true;
}

void TextRenderer::BlendGlyph(std::uint16_t code, bool space, std::int64_t x, std::int64_t top, int advance)
{
    if (!ready_ || font_ == nullptr || pixels_ == nullptr || width_ <= 0 || height_ <= 0) {
        return;
    }
    FontEntry& font = *font_;
    // A negative handle means not opened yet and 0 means the opening failed, which is not tried
    // again. Since measuring never gets here, it opens no font.
    if (font.handle < 0) {
        font.handle = glyphs_->OpenFont(font.request, &font.metrics);
    }
    if (font.handle == 0) {
        return;
    }
    const int size = std::clamp(style_.size, 1, kCellHeight);
    const int columns = std::clamp(advance, 0, kCellWidth);
    // The cell's columns and rows that land inside the target.
    const int colFirst = static_cast<int>(std::clamp<std::int64_t>(-x, 0, columns));
    // Clipping counts in cell columns: at x 95 in a target 100 wide, a 16-column cell ends at
    // column 5; at x -4 it starts at column 4.
    const int colEnd = static_cast<int>(std::clamp<std::int64_t>(width_ - x, 0, columns));
    const int rowFirst = static_cast<int>(std::clamp<std::int64_t>(-top, 0, size));
    const int rowEnd = static_cast<int>(std::clamp<std::int64_t>(height_ - top, 0, size));
    if (colFirst >= colEnd || rowFirst >= rowEnd) {
        return;
    }
    int lineFirst = 0;
    int lineEnd = 0;
    if (style_.underline != 0) {
        lineFirst = std::clamp(font.metrics.underlineTop, 0, size);
        lineEnd = std::clamp(font.metrics.underlineTop + font.metrics.underlineThickness, lineFirst, size);
    }
    // Rows follow each other without padding, width_ pixels apart. The pointer is to column 0 of
    // the cell, which may lie left of the target, so it is used only with clipped columns.
    auto row = [&](int r) { return pixels_ + (top + r) * static_cast<std::int64_t>(width_) + x; };

    const CachedGlyph* glyph = space ? nullptr : FindGlyph(font, code);
    if (glyph != nullptr) {
        const int r0 = std::max(rowFirst, glyph->top);
        const int r1 = std::min(rowEnd, glyph->top + glyph->height);
        const int c0 = std::max(colFirst, glyph->left);
        const int c1 = std::min(colEnd, glyph->left + glyph->width);
        for (int r = r0; r < r1; ++r) {
            if (r >= lineFirst && r < lineEnd) {
                continue; // the underline covers this row whole
            }
            const std::uint8_t* cov =
                font.coverage.data() + glyph->offset + static_cast<std::size_t>(r - glyph->top) * glyph->width;
            std::uint32_t* dst = row(r);
            for (int c = c0; c < c1; ++c) {
                const int h = cov[c - glyph->left];
                if (h != 0) {
                    BlendPixel(dst + c, h);
                }
            }
        }
    }
    // The underline spans the whole advance at full coverage, but not the pitch between
    // characters.
    for (int r = std::max(rowFirst, lineFirst); r < std::min(rowEnd, lineEnd); ++r) {
        std::uint32_t* dst = row(r);
        for (int c = colFirst; c < colEnd; ++c) {
            BlendPixel(dst + c, 255);
        }
    }
}

const TextRenderer::CachedGlyph* TextRenderer::FindGlyph(FontEntry& font, std::uint16_t code)
{
    // Emptied before the slot is looked up, since clearing would invalidate the slot. The returned
    // pointer is good only until the next call, which may clear or move the glyphs.
    if (cacheBytes_ > kGlyphCacheBytes) {
        ClearGlyphCache();
    }
    std::int32_t& slot = code < 0x100 ? font.single[code] : font.wide.try_emplace(code, kNotLoaded).first->second;
    if (slot == kNotLoaded) {
        platform::GlyphImage image;
        // Set before rendering so that a character without an image is remembered and not rendered
        // again until the cache is emptied.
        slot = kNoGlyph;
        if (glyphs_->RenderGlyph(font.handle, code, &image) && image.width > 0 && image.height > 0 &&
            image.coverage.size() >= static_cast<std::size_t>(image.width) * image.height) {
            // The offset is the buffer's size before the append. An offset survives the buffer
            // moving as it grows; a pointer would not.
            CachedGlyph glyph{image.left, image.top, image.width, image.height, font.coverage.size()};
            font.coverage.insert(font.coverage.end(), image.coverage.begin(),
                                 image.coverage.begin() + static_cast<std::ptrdiff_t>(image.width) * image.height);
            cacheBytes_ += static_cast<std::size_t>(image.width) * image.height;
            slot = static_cast<std::int32_t>(font.glyphs.size());
            font.glyphs.push_back(glyph);
        }
    }
    return slot >= 0 ? &font.glyphs[static_cast<std::size_t>(slot)] : nullptr;
}

void TextRenderer::BlendPixel(std::uint32_t* p, int coverage) const
{
    const int alpha = std::clamp(style_.alpha, 0, 255);
    // Full alpha skips the scaling, because the shift would turn coverage 255 into 254.
    const std::uint32_t h = alpha == 255 ? coverage : (coverage * alpha) >> 8;
    const std::uint32_t d = *p;
    const std::uint32_t da = d >> 24;
    // Over a fully transparent pixel there is nothing to mix with: the plain colour is stored and
    // the coverage becomes its alpha.
    if (da == 0) {
        *p = blue_ | green_ << 8 | red_ << 16 | h << 24;
        return;
    }
    // The shift divides by 256, so white over white gives 65025 >> 8 = 254. The sum stays within
    // 32 bits, and the pixel keeps the larger of the two alphas.
    const std::uint32_t keep = 255 - h;
    const std::uint32_t b = (blue_ * h + (d & 0xFF) * keep) >> 8;
    const std::uint32_t g = (green_ * h + ((d >> 8) & 0xFF) * keep) >> 8;
    const std::uint32_t r = (red_ * h + ((d >> 16) & 0xFF) * keep) >> 8;
    *p = b | g << 8 | r << 16 | std::max(da, h) << 24;
}

void TextRenderer::ClearGlyphCache()
{
    // Every font is emptied because cacheBytes_ counts them all together. The entries and their
    // open handles stay, so font_ remains valid.
    for (auto& [key, font] : fonts_) {
        font->single.fill(kNotLoaded);
        font->wide.clear();
        font->glyphs.clear();
        font->coverage.clear();
    }
    cacheBytes_ = 0;
}
