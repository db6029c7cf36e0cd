// ppsconv: converts pictures to and from the engine's ".pps" format with the engine's own codec.
//
//   ppsconv to-pps IN OUT.pps [--codec N] [--hotspot X,Y]   from PNG, or GIF with frames and delays
//   ppsconv to-png IN.pps OUT.png [--frame N]
//   ppsconv info IN.pps                                     width, height, frames, depth, flags, codec
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ImageConvert.h"
#include "engine/render/pps/PpsCodec.h"
#include "platform/ImageDecode.h"
#include "platform/ImageEncode.h"

namespace {

// Status 2 marks a wrongly formed call; Fail gives 1 for a bad value or for work that could not be
// done.
int Usage()
{
    std::fprintf(stderr, "usage: ppsconv to-pps IN OUT.pps [--codec N] [--hotspot X,Y]\n"
                         "       ppsconv to-png IN.pps OUT.png [--frame N]\n"
                         "       ppsconv info IN.pps\n");
    return 2;
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "ppsconv: %s\n", text.c_str());
    return 1;
}

// The whole text must be the number: "12x" fails because the reading ends before the x. Empty
// text, a leading space or plus sign, and values too large for T fail as well, as does "-1" for an
// unsigned T.
template <typename T> std::optional<T> ParseNumber(std::string_view text)
{
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Reaching the end of the file is the normal finish, so only bad() counts as a failure. An empty
// file gives true with no bytes, and it is left to the decoder to judge.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the state is looked at, since a full disk may show only when the buffered
    // bytes go out. A file that could not be opened also ends up as false here.
    return static_cast<bool>(out.flush());
}

// Goes by the name's ending alone, not by the contents. Capitals A to Z are lowered by hand,
// independent of the locale, so "A.PNG" counts as png. A name without a dot has an empty ending
// and gives no type.
std::optional<platform::ImageFileType> TypeOfName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : ext) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (ext == "png") {
        return platform::ImageFileType::Png;
    }
    if (ext == "gif") {
        return platform::ImageFileType::Gif;
    }
    return std::nullopt;
}

bool LoadPps(const std::string& path, ImageRecord& image, unsigned* codec, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    if (PpsDecode(bytes.data(), bytes.size(), image, &error) == 0) {
        error = path + ": " + error;
        return false;
    }
    if (codec != nullptr) {
        *codec = bytes[3];
    }
    return true;
}

// The options come in pairs after the command and the two paths, hence the start at 3 and the step
// of 2. They are all checked before the input is read, and the output is opened only once the
// encoded file is complete, so an earlier failure leaves an existing OUT as it was.
int ToPps(const std::vector<std::string>& args)
{
    unsigned codec = kPpsCodecBest;
    std::optional<std::pair<std::int16_t, std::int16_t>> hotspot;
    for (std::size_t i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return Usage();
        }
        if (args[i] == "--codec") {
            const auto n = ParseNumber<unsigned>(args[i + 1]);
            if (!n || !IsPpsCodecDefined(*n)) {
                return Fail("--codec takes 1, 3, 4, 5 or 6 (2 has no coding)");
            }
            codec = *n;
        } else if (args[i] == "--hotspot") {
            const std::string& v = args[i + 1];
            const std::size_t comma = v.find(',');
            // Without a comma the substr takes the whole text and y is empty, so "5" is refused.
            // "3,-7" gives x 3 and y -7.
            const auto x = ParseNumber<std::int16_t>(std::string_view(v).substr(0, comma));
            const auto y = comma == std::string::npos
                               ? std::nullopt
                               : ParseNumber<std::int16_t>(std::string_view(v).substr(comma + 1));
            if (!x || !y) {
                return Fail("--hotspot takes X,Y, each from -32768 to 32767");
            }
            hotspot = std::make_pair(*x, *y);
        } else {
            return Usage();
        }
    }
    const auto type = TypeOfName(args[1]);
    if (!type) {
        return Fail(args[1] + ": give a .png or .gif file");
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(args[1], bytes)) {
        return Fail("cannot read " + args[1]);
    }
    platform::DecodedImage decoded;
    std::string error;
    if (!platform::DecodeImage(bytes.data(), bytes.size(), *type, &decoded, &error)) {
        return Fail(args[1] + ": " + error);
    }
    ImageRecord image;
    if (!RecordFromDecoded(decoded, image, &error)) {
        return Fail(args[1] + ": " + error);
    }
    // Done after RecordFromDecoded, which replaces the whole record and would wipe an earlier
    // hotspot. The flag has to go with the values: Info, for one, prints a hotspot only when it is
    // set.
    if (hotspot) {
        image.flags |= kImageHotspot;
        image.hotspotX = hotspot->first;
        image.hotspotY = hotspot->second;
    }
    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, codec, &error);
    // An empty result is the encoder's sign of failure, with the reason in error.
    if (file.empty()) {
        return Fail(args[1] + ": " + error);
    }
    if (!WriteBytes(args[2], file)) {
        return Fail("cannot write " + args[2]);
    }
    return 0;
}

// Takes exactly the two paths, or the two paths and --frame N; any other count or word brings the
// usage text. Without --frame the first frame is written.
int ToPng(const std::vector<std::string>& args)
{
    std::uint32_t frame = 0;
    if (args.size() == 5 && args[3] == "--frame") {
        const auto n = ParseNumber<std::uint32_t>(args[4]);
        if (!n) {
            return Fail("--frame takes a frame number from 0");
        }
        frame = *n;
    } else if (args.size() != 3) {
        return Usage();
    }
    ImageRecord image;
    std::string error;
    if (!LoadPps(args[1], image, nullptr, error)) {
        return Fail(error);
    }
    // Frames count from 0, so a picture of 3 frames has 0 to 2. FrameToRgba would answer a wrong
    // number with an empty result only, which could not tell the user what was wrong.
    if (frame >= image.frameCount) {
        return Fail(args[1] + " has " + std::to_string(image.frameCount) + " frames; there is no frame " +
                    std::to_string(frame));
    }
    platform::PngPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.colour = platform::PngColour::Rgba;
    picture.rows = FrameToRgba(image, frame);
    const std::vector<std::uint8_t> png = platform::EncodePng(picture);
    if (png.empty()) {
        return Fail("cannot make the PNG");
    }
    if (!WriteBytes(args[2], png)) {
        return Fail("cannot write " + args[2]);
    }
    return 0;
}

// Joins the names of the set bits with single spaces, in the table's order. A bit the table lacks
// adds nothing here but still shows in the hexadecimal value Info prints beside the names.
std::string FlagNames(std::uint32_t flags)
{
    static const std::pair<std::uint32_t, const char*> names[] = {
        {kImageColourKey, "colour-key"},       {kImagePaletteBlock, "palette-block"},
        {kImageRgbPalette, "rgb-palette"},     {kImageAlpha, "alpha"},
        {kImageAnimated, "animated"},          {kImageHotspot, "hotspot"},
        {kImageFrameChanged, "frame-changed"},
    };
    std::string text;
    for (const auto& [bit, name] : names) {
        if ((flags & bit) != 0) {
            text += text.empty() ? "" : " ";
            text += name;
        }
    }
    return text;
}

// Prints one property a line, its name first. The first six lines come for each picture; palette,
// colour key, hotspot and delays follow only when the record has them.
int Info(const std::vector<std::string>& args)
{
    ImageRecord image;
    unsigned codec = 0;
    std::string error;
    if (!LoadPps(args[1], image, &codec, error)) {
        return Fail(error);
    }
    std::printf("width %u\nheight %u\nframes %u\ndepth %u\nflags 0x%x %s\ncodec %u\n", image.width, image.height,
                image.frameCount, IsEightBitImage(image.flags) ? 8u : 32u, image.flags, FlagNames(image.flags).c_str(),
                codec);
    if (IsEightBitImage(image.flags)) {
        std::printf("palette %u\n", image.paletteCount);
    }
    if ((image.flags & kImageColourKey) != 0) {
        // As RecordFromDecoded fills it, this is a palette index for an 8-bit picture and a colour
        // for a 32-bit one.
        std::printf("colour-key 0x%x\n", image.colourKey);
    }
    if ((image.flags & kImageHotspot) != 0) {
        std::printf("hotspot %d,%d\n", image.hotspotX, image.hotspotY);
    }
    if (image.delays && image.frameCount > 1) {
        std::printf("delays");
        for (std::uint32_t i = 0; i < image.frameCount; ++i) {
            std::printf(" %u", image.delays[i]);
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's name is dropped, so args[0] is the command and the paths start at args[1]. The
    // counts checked below are what lets ToPps and ToPng use args[1] and args[2], and Info
    // args[1], without checks of their own.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "to-pps") {
        return ToPps(args);
    }
    if (args.size() >= 3 && args[0] == "to-png") {
        return ToPng(args);
    }
    if (args.size() == 2 && args[0] == "info") {
        return Info(args);
    }
    return Usage();
}
