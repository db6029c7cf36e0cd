/*
 * Compares a picture drawn by a test with a stored PNG and gives the outcome as a gtest assertion
 * result. MatchesGolden only chooses folder and variable, at zero tolerance; MatchesGoldenIn does
 * the work. It writes the picture first when asked to, reads the stored one back, checks the size,
 * then counts the pixels out of tolerance. As writing comes before reading, a rewriting run still
 * compares with what went through the PNG encoder and decoder.
 */
#include "GoldenPicture.h"

#include <cstdlib>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"
#include "tests/support/TestFiles.h"

namespace {

bool Write(const std::string& path, const testimages::Picture& picture)
{
    // An encoding without bytes counts as a failure and leaves the file at path as it was.
    const testimages::Bytes file = testimages::EncodePngRgba(picture);
    return !file.empty() && testsupport::WriteTestFile(path, file);
}

// The stored picture; an empty one with the reason in *error when it cannot be read.
testimages::Picture Read(const std::string& path, std::string* error)
{
    const std::vector<std::uint8_t> file = testsupport::ReadTestFileBytes(path);
    platform::DecodedImage image;
    if (!platform::DecodeImage(file.data(), file.size(), platform::ImageFileType::Png, &image, error)) {
        *error = path + ": " + *error;
        return {};
    }
    if (image.paletted) {
        *error = "not an RGBA picture: " + path;
        return {};
    }
    testimages::Picture picture{image.width, image.height, {}};
    // Four bytes make one pixel, lowest byte first: 20 40 80 FF is read as 0xFF804020. A tail
    // shorter than four bytes is left out.
    for (std::size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
        picture.argb.push_back(platform::LoadLe32(image.pixels.data() + i));
    }
    return picture;
}

bool Near(std::uint32_t a, std::uint32_t b, int channel)
{
    // Alpha is compared like the colours. The difference is taken in signed ints because unsigned
    // ones would wrap below zero.
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > channel || -difference > channel) {
            return false;
        }
    }
    return true;
}

} // namespace

::testing::AssertionResult MatchesGolden(const std::string& name, const testimages::Picture& got)
{
    return MatchesGoldenIn(std::string(MRVT_SOURCE_DIR) + "/tests/engine/controls/golden", "MRVT_WRITE_CONTROL_GOLDENS",
                           name, got);
}

::testing::AssertionResult MatchesGoldenIn(const std::string& folder, const char* rewriteVariable,
                                           const std::string& name, const testimages::Picture& got,
                                           GoldenTolerance tolerance)
{
    const std::string path = folder + "/" + name + ".png";
    // Being set is what counts, so a value of 0 rewrites too.
    if (std::getenv(rewriteVariable) != nullptr && !Write(path, got)) {
        return ::testing::AssertionFailure() << "cannot write " << path;
    }
    std::string error;
    const testimages::Picture golden = Read(path, &error);
    if (golden.argb.empty()) {
        return ::testing::AssertionFailure() << error;
    }
    // The loop below uses one index for both pictures, so their sizes have to agree first.
    if (golden.width != got.width || golden.height != got.height) {
        return ::testing::AssertionFailure() << name << ": " << got.width << "x" << got.height << " instead of "
                                             << golden.width << "x" << golden.height;
    }
    int wrong = 0;
    testimages::Picture diff{got.width, got.height, std::vector<std::uint32_t>(got.argb.size())};
    for (std::size_t i = 0; i < got.argb.size(); ++i) {
        const bool same = Near(got.argb[i], golden.argb[i], tolerance.channel);
        wrong += same ? 0 : 1;
        // Shifting by 2 quarters each channel, and the mask drops the bits that slid in from the
        // channel above: 0x804020 becomes 0x201008.
        diff.argb[i] = same ? ((golden.argb[i] >> 2) & 0x3F3F3Fu) | 0xFF000000u : 0xFFFFFFFFu;
    }
    if (wrong <= tolerance.strayPixels) {
        return ::testing::AssertionSuccess();
    }
    const std::string base = ::testing::TempDir() + "golden_" + name;
    Write(base + "_got.png", got);
    Write(base + "_diff.png", diff);
    return ::testing::AssertionFailure() << name << ": " << wrong << " pixels differ from " << path << " (at most "
                                         << tolerance.strayPixels << " may, by more than " << tolerance.channel
                                         << " a channel); wrote " << base << "_got.png and " << base << "_diff.png";
}
