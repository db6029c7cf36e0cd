// mrvt-picture-worker: the picture worker (WmfWorker.h). It decodes the metafile each request
// brings, under the limits it applies to itself first (platform/LimitedChild.h), and answers with
// the picture's pixels in a sealed block or the reason it has none. Its caller ends it at the
// picture's budget; a file that crashes it is a picture refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/LimitedChild.h"
#include "platform/SealedBlock.h"
#include "platform/image/WmfDecode.h"
#include "platform/image/WmfWorker.h"

namespace {

// The largest request: a file the caller would hand over, with its head.
constexpr std::size_t kMaxRequestBytes = 64u * 1024 * 1024;

bool Answer(const std::string& request)
{
    platform::image::WmfRequest asked;
    if (!platform::image::DecodeWmfRequest(request, &asked)) {
        return platform::LimitedChild::WriteAnswer(platform::image::EncodeWmfAnswer(nullptr, "no picture asked for"));
    }
    platform::DecodedImage image;
    std::string error;
    const bool decoded = platform::image::DecodeWmf(reinterpret_cast<const std::uint8_t*>(asked.file.data()),
                                                    asked.file.size(), &image, &error, asked.maxBytes, asked.budget);
    if (!decoded) {
        return platform::LimitedChild::WriteAnswer(
            platform::image::EncodeWmfAnswer(nullptr, error.empty() ? "the WMF could not be decoded" : error));
    }
    std::unique_ptr<platform::SealedBlock> block = platform::SealedBlock::Make(image.pixels.size(), &error);
    if (block && !image.pixels.empty()) {
        std::memcpy(block->Data(), image.pixels.data(), image.pixels.size());
    }
    if (!block || !block->Seal(&error)) {
        return platform::LimitedChild::WriteAnswer(platform::image::EncodeWmfAnswer(nullptr, error));
    }
    return platform::LimitedChild::WriteAnswer(platform::image::EncodeWmfAnswer(&image, ""), block.get());
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!platform::LimitedChild::EnterWorker(argc, argv, &error)) {
        std::fprintf(stderr, "mrvt-picture-worker: %s\n", error.c_str());
        return 1;
    }
    std::string request;
    while (platform::LimitedChild::ReadRequest(&request, kMaxRequestBytes)) {
        bool written = false;
        try {
            written = Answer(request);
        } catch (const std::bad_alloc&) {
            written = platform::LimitedChild::WriteAnswer(
                platform::image::EncodeWmfAnswer(nullptr, "the WMF needs more memory than a picture may have"));
        }
        if (!written) {
            break;
        }
    }
    // Nothing to tidy: the process goes whole (a leak check would need to trace the worker's
    // threads, which its limits refuse).
    std::_Exit(0);
}
