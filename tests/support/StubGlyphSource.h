// A glyph source with fixed shapes, so that text tests are exact: every character is a solid box
// of one coverage value from the cell's top-left corner, as wide as its advance ((size + 1) / 2 for
// a single byte, size for two) and as high as the size. A space and a lone lead byte have no
// shape; the underline is the cell's last row. Single shapes can be replaced, the boxes can be
// made to overhang the cell, and the source counts what it was asked. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/GlyphSource.h"

namespace testsupport {

class StubGlyphSource : public platform::GlyphSource {
public:
    int OpenFont(const platform::FontRequest& request, platform::FontMetrics* metrics) override;
    bool RenderGlyph(int font, std::uint16_t code, platform::GlyphImage* out) override;
    bool DescribeFont(int font, platform::FontDescription* out) override;

    // The coverage of every box (255 unless set).
    void SetCoverage(std::uint8_t coverage);
    // Each box's coverage becomes the character's last byte, so a picture shows which character
    // covers which pixel.
    void SetCoverageFromCode(bool on);
    // Boxes reach this many pixels past the advance and below the size.
    void SetOverhang(int pixels);
    // The shape of one character, whatever the font.
    void SetGlyph(std::uint16_t code, const platform::GlyphImage& image);

    // Every request OpenFont was given, in order.
    std::vector<platform::FontRequest> Requests() const;
    int RenderCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<platform::FontRequest> fonts_; // handle - 1
    std::vector<platform::FontRequest> requests_;
    std::map<std::uint16_t, platform::GlyphImage> shapes_;
    std::uint8_t coverage_ = 255;
    bool coverageFromCode_ = false;
    int overhang_ = 0;
    int renders_ = 0;
};

} // namespace testsupport
