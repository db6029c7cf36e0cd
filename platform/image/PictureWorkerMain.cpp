// mrvt-picture-worker: the picture worker (WmfWorker.h). It decodes the metafile each request
// brings, under the limits it applies to itself first (platform/LimitedChild.h), and answers with
// the picture's pixels in the block its caller handed over, or the reason it has none. Its caller ends it at the
// picture's budget; a file that crashes it is a picture refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/LimitedChild.h"
#include "platform/SealedBlock.h"
#include "platform/WorkerFiles.h"
#include "platform/image/WmfDecode.h"
#include "platform/image/WmfWorker.h"

namespace {

// The files kept open where the system has no file wall: libwmf's fonts and their metrics.
constexpr std::size_t kMostFilesKept = 200;
// The largest request: a file the caller would hand over, with its head.
constexpr std::size_t kMaxRequestBytes = 64u * 1024 * 1024;

// The answer to the request, the picture's pixels in the block handed over.
bool Answer(const std::string& request, std::unique_ptr<platform::SealedBlock> block)
{
    const auto refuse = [](const std::string& why) {
        return platform::LimitedChild::WriteAnswer(platform::image::EncodeWmfAnswer(nullptr, why));
    };
    platform::image::WmfRequest asked;
    if (!platform::image::DecodeWmfRequest(request, &asked)) {
        return refuse("no picture asked for");
    }
    platform::DecodedImage image;
    std::string error;
    const bool decoded = platform::image::DecodeWmf(reinterpret_cast<const std::uint8_t*>(asked.file.data()),
                                                    asked.file.size(), &image, &error, asked.maxBytes, asked.budget);
    if (!decoded) {
        return refuse(error.empty() ? "the WMF could not be decoded" : error);
    }
    if (!block || !block->MapForWriting(image.pixels.size(), &error)) {
        return refuse(block ? error : "no block came for the picture");
    }
    if (!image.pixels.empty()) {
        std::memcpy(block->Data(), image.pixels.data(), image.pixels.size());
    }
    return platform::LimitedChild::WriteAnswer(platform::image::EncodeWmfAnswer(&image, ""), std::move(block),
                                               image.pixels.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> reads;
    for (const std::string& read : platform::image::WmfFilesRead()) {
        reads.emplace_back(read);
    }
    // Without a file wall nothing is opened once walled in: libwmf's font maps and fonts are kept
    // open before.
    if (platform::LimitedChild::FileWallVersion() == 0) {
        (void)platform::KeepFilesOpen(reads, kMostFilesKept); // what is left out shows as text unread
    }
    std::string error;
    if (!platform::LimitedChild::EnterWorker(argc, argv, reads, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string request;
    std::unique_ptr<platform::SealedBlock> block;
    while (platform::LimitedChild::ReadRequest(&request, kMaxRequestBytes, &block)) {
        bool written = false;
        try {
            written = Answer(request, std::move(block));
        } catch (const std::bad_alloc&) {
            written = platform::LimitedChild::WriteAnswer(
                platform::image::EncodeWmfAnswer(nullptr, "the WMF needs more memory than a picture may have"));
        }
        if (!written) {
            break;
        }
    }
    // Nothing to tidy: the process goes whole (a leak check would need to trace the worker, which
    // its limits refuse).
    std::_Exit(0);
}
