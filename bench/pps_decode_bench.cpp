// ".pps" decoding speed per codec, beside libpng decoding the same picture to the same BGRA pixels.
// Throughput is counted in decoded bytes (width x height x 4) per second; after the run a table gives
// each codec's speed and its ratio to libpng, and a goal line for each: at least as fast as libpng.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "engine/render/pps/PpsCodec.h"
#include "platform/ImageEncode.h"

namespace {

struct Size {
    std::uint16_t width;
    std::uint16_t height;
};
constexpr Size kSizes[] = {{71, 96}, {256, 256}, {1024, 768}};
constexpr unsigned kCodecs[] = {1, 3, 4, 5, 6};

// A skin-like picture: a vertical gradient, a translucent rounded panel, flat buttons, a little
// noise where text would be, and a transparent border.
ImageRecord MakePicture(Size size)
{
    ImageRecord image;
    image.width = size.width;
    image.height = size.height;
    image.frameCount = 1;
    image.flags = kImageAlpha;
    image.dataSize = std::uint32_t{size.width} * size.height * 4;
    image.pixels = std::make_unique<std::uint8_t[]>(image.dataSize);
    std::mt19937 rng(3);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            std::uint8_t* p = image.pixels.get() + (std::size_t{y} * size.width + x) * 4;
            const bool border = x < 2 || y < 2 || x + 2 >= size.width || y + 2 >= size.height;
            const bool panel =
                x > size.width / 8 && x < size.width * 7 / 8 && y > size.height / 6 && y < size.height / 2;
            const bool button = (x / 24) % 3 == 0 && y > size.height * 2u / 3 && y < size.height * 2u / 3 + 14;
            const bool text = panel && y % 12 < 7 && (rng() % 3) == 0;
            p[0] = static_cast<std::uint8_t>(40 + y * 120 / size.height);
            p[1] = static_cast<std::uint8_t>(90 + y * 60 / size.height);
            p[2] = 30;
            p[3] = 255;
            if (panel) {
                p[0] = 200, p[1] = 200, p[2] = 210, p[3] = 160;
            }
            if (text) {
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(rng() % 64);
                p[3] = 255;
            }
            if (button) {
                p[0] = 20, p[1] = 120, p[2] = 220, p[3] = 255;
            }
            if (border) {
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        }
    }
    return image;
}

// The picture as a PNG file of red, green, blue, alpha rows, for libpng to decode.
std::vector<std::uint8_t> EncodeAsPng(const ImageRecord& image)
{
    platform::PngPicture png;
    png.width = image.width;
    png.height = image.height;
    png.colour = platform::PngColour::Rgba;
    png.rows.resize(image.dataSize);
    for (std::size_t i = 0; i < image.dataSize; i += 4) {
        png.rows[i] = image.pixels[i + 2];
        png.rows[i + 1] = image.pixels[i + 1];
        png.rows[i + 2] = image.pixels[i];
        png.rows[i + 3] = image.pixels[i + 3];
    }
    return platform::EncodePng(png);
}

void DecodePps(benchmark::State& state, unsigned codec, Size size)
{
    const ImageRecord picture = MakePicture(size);
    const std::vector<std::uint8_t> file = PpsEncode(picture, nullptr, codec);
    if (file.empty()) {
        state.SkipWithError("encoding failed");
        return;
    }
    for (auto _ : state) {
        ImageRecord image;
        benchmark::DoNotOptimize(PpsDecode(file.data(), file.size(), image));
        benchmark::DoNotOptimize(image.pixels.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture.dataSize);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void DecodePng(benchmark::State& state, Size size)
{
    const ImageRecord picture = MakePicture(size);
    const std::vector<std::uint8_t> file = EncodeAsPng(picture);
    if (file.empty()) {
        state.SkipWithError("PNG encoding failed");
        return;
    }
    std::vector<std::uint8_t> pixels(picture.dataSize);
    for (auto _ : state) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&png, file.data(), file.size());
        png.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture.dataSize);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

std::string SizeName(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Keeps every run's throughput for the codec / libpng table after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) {
                mbPerSecond_[run.benchmark_name()] = it->second.value / 1e6;
            }
        }
    }

    // The table and the goal lines, also when no run was made (Finalize is then not called).
    void PrintTableAndGoals() const
    {
        std::printf("\n%-12s %-8s %12s %12s %8s\n", "size", "codec", "pps MB/s", "libpng MB/s", "ratio");
        for (Size size : kSizes) {
            const double png = Lookup("png_decode/" + SizeName(size));
            for (unsigned codec : kCodecs) {
                const double pps = Lookup("pps_decode/codec" + std::to_string(codec) + "/" + SizeName(size));
                std::printf("%-12s %-8u %12.1f %12.1f %8.2f\n", SizeName(size).c_str(), codec, pps, png,
                            png > 0 ? pps / png : 0.0);
            }
        }
        // Goals: every codec decodes at least as fast as libpng decodes the same picture.
        std::printf("\n");
        for (Size size : kSizes) {
            const double png = Lookup("png_decode/" + SizeName(size));
            for (unsigned codec : kCodecs) {
                const double pps = Lookup("pps_decode/codec" + std::to_string(codec) + "/" + SizeName(size));
                const std::string name =
                    "pps_decode_codec" + std::to_string(codec) + "_" + SizeName(size) + "_vs_libpng";
                bench::PrintGoal({name, bench::Comparison::kAtLeast, 1.0}, bench::Ratio(pps, png));
            }
        }
    }

private:
    double Lookup(const std::string& name) const
    {
        const auto it = mbPerSecond_.find(name);
        return it == mbPerSecond_.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> mbPerSecond_;
};

} // namespace

int main(int argc, char** argv)
{
    for (Size size : kSizes) {
        for (unsigned codec : kCodecs) {
            benchmark::RegisterBenchmark(("pps_decode/codec" + std::to_string(codec) + "/" + SizeName(size)).c_str(),
                                         [codec, size](benchmark::State& state) { DecodePps(state, codec, size); });
        }
        benchmark::RegisterBenchmark(("png_decode/" + SizeName(size)).c_str(),
                                     [size](benchmark::State& state) { DecodePng(state, size); });
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTableAndGoals();
    benchmark::Shutdown();
    return 0;
}
