// FreeTypeGlyphSource: GlyphSource over the installed fonts. Face names are matched by fontconfig:
// the program's Chinese face names go to the CJK families that stand in for them (宋体 to AR PL
// UMing, 黑体 to WenQuanYi, 幼圆 and every other name that no installed family carries to a CJK
// sans); any other name is asked for as it is, in Chinese. A character the matched face lacks is
// taken from the CJK sans. Shapes are FreeType's (embedded bitmaps where the face has them,
// anti-aliased outlines otherwise); a weight or slant the face does not have is synthesised.
// When fontconfig gives no face that draws Chinese (its settings file names no font folder, or
// none with such a face), the source adds the faces where their Debian packages install them under
// the system's font folders ("fonts" under each folder of XDG_DATA_DIRS), or else every font file
// of those folders; it reads nothing else.
//
// Checklist: faces by name, weight and slant; GBK characters; the cell's baseline and underline
// from the face's metrics. Not done: kerning, hinting settings, colour glyphs (drawn as coverage).
// Thread-safe (one lock around FreeType and fontconfig).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/GlyphSource.h"

namespace platform {

class FreeTypeGlyphSource final : public GlyphSource {
public:
    // A source over the fonts as the environment gives them now (FONTCONFIG_FILE, XDG_DATA_DIRS),
    // with a fontconfig configuration of its own. Null when FreeType or fontconfig cannot start.
    [[nodiscard]] static std::unique_ptr<FreeTypeGlyphSource> Create();
    ~FreeTypeGlyphSource() override;
    FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
    FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

    int OpenFont(const FontRequest& request, FontMetrics* metrics) override;
    bool RenderGlyph(int font, std::uint16_t code, GlyphImage* out) override;
    bool DescribeFont(int font, FontDescription* out) override;
    // The folders its fonts are read from: fontconfig's font folders and its caches', and the
    // system's font folders it took faces from.
    std::vector<std::string> ReadFolders();

private:
    struct State;
    explicit FreeTypeGlyphSource(std::unique_ptr<State> state);

    std::mutex mutex_;
    std::unique_ptr<State> state_;
};

} // namespace platform
