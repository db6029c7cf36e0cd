/*
 * Answers font and glyph requests from memory, each call holding mutex_ to its end, so a setting
 * changed on another thread applies between glyphs and not within one. OpenFont gives out handles
 * from 1 upwards, which the other calls check and turn into an index by subtracting 1. RenderGlyph
 * takes a replaced shape first, then the blank for a space, then a box.
 */
#include "tests/support/StubGlyphSource.h"

namespace testsupport {

int StubGlyphSource::OpenFont(const platform::FontRequest& request, platform::FontMetrics* metrics)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    fonts_.push_back(request);
    if (metrics != nullptr) {
        // Size 16 puts the underline at row 15.
        metrics->underlineTop = request.size - 1;
        metrics->underlineThickness = 1;
    }
    return static_cast<int>(fonts_.size());
}

bool StubGlyphSource::RenderGlyph(int font, std::uint16_t code, platform::GlyphImage* out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    *out = platform::GlyphImage{};
    // Counted before the checks, so refused glyphs count too, and they leave a cleared image.
    ++renders_;
    if (font < 1 || font > static_cast<int>(fonts_.size()) || (code >= 0x81 && code < 0x100)) {
        return false;
    }
    // Looked up before the space is handled, so SetGlyph can give a space a shape.
    const auto shape = shapes_.find(code);
    if (shape != shapes_.end()) {
        *out = shape->second;
        return true;
    }
    if (code == ' ') {
        return true;
    }
    const int size = fonts_[static_cast<std::size_t>(font - 1)].size;
    // At size 15 a single byte is (15 + 1) / 2 = 8 wide and a two-byte character 15; an overhang
    // of 2 makes them 10 and 17, both 17 high.
    out->width = (code < 0x100 ? (size + 1) / 2 : size) + overhang_;
    out->height = size + overhang_;
    // Code 0xB0A1 gives coverage 0xA1.
    const auto value = coverageFromCode_ ? static_cast<std::uint8_t>(code & 0xFF) : coverage_;
    out->coverage.assign(static_cast<std::size_t>(out->width) * out->height, value);
    return true;
}

bool StubGlyphSource::DescribeFont(int font, platform::FontDescription* out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (font < 1 || font > static_cast<int>(fonts_.size())) {
        return false;
    }
    out->file = "stub";
    out->faceIndex = 0;
    out->family = fonts_[static_cast<std::size_t>(font - 1)].face;
    return true;
}

void StubGlyphSource::SetCoverage(std::uint8_t coverage)
{
    std::lock_guard<std::mutex> lock(mutex_);
    coverage_ = coverage;
}

void StubGlyphSource::SetCoverageFromCode(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    coverageFromCode_ = on;
}

void StubGlyphSource::SetOverhang(int pixels)
{
    std::lock_guard<std::mutex> lock(mutex_);
    overhang_ = pixels;
}

void StubGlyphSource::SetGlyph(std::uint16_t code, const platform::GlyphImage& image)
{
    std::lock_guard<std::mutex> lock(mutex_);
    shapes_[code] = image;
}

std::vector<platform::FontRequest> StubGlyphSource::Requests() const
{
    // The caller gets a copy made under the lock and can walk it while fonts are being opened.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int StubGlyphSource::RenderCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return renders_;
}

} // namespace testsupport
