// FreeTypeGlyphSource: GlyphSource over the installed fonts. Face names are matched by fontconfig:
// the program's Chinese face names go to the CJK families that stand in for them (宋体 to AR PL
// UMing, 黑体 to WenQuanYi, 幼圆 and every other name that no installed family carries to a CJK
// sans); any other name is asked for as it is, in Chinese. A character the matched face lacks is
// taken from the CJK sans. Shapes are FreeType's (embedded bitmaps where the face has them,
// anti-aliased outlines otherwise); a weight or slant the face does not have is synthesised.
//
// Checklist: faces by name, weight and slant; GBK characters; the cell's baseline and underline
// from the face's metrics. Not done: kerning, hinting settings, colour glyphs (drawn as coverage).
// Thread-safe (one lock around FreeType and fontconfig).
#pragma once

#include <memory>
#include <mutex>

#include "platform/GlyphSource.h"

namespace platform {

class FreeTypeGlyphSource final : public GlyphSource {
public:
    // Null when FreeType or fontconfig cannot start.
    [[nodiscard]] static std::unique_ptr<FreeTypeGlyphSource> Create();
    ~FreeTypeGlyphSource() override;
    FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
    FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

    int OpenFont(const FontRequest& request, FontMetrics* metrics) override;
    bool RenderGlyph(int font, std::uint16_t code, GlyphImage* out) override;
    bool DescribeFont(int font, FontDescription* out) override;

private:
    struct State;
    explicit FreeTypeGlyphSource(std::unique_ptr<State> state);

    std::mutex mutex_;
    std::unique_ptr<State> state_;
};

} // namespace platform
