/*
 * Carries one metafile to a separate limited process and the picture back, and holds both ends of
 * that exchange. DecodeWmfInWorker packs cap, budget and file into a request, waits for the answer
 * until one deadline, then has DecodeWmfAnswer check it against the block of pixels. Integers are
 * little-endian at fixed offsets, so each encoder and its decoder must change together. *out is
 * written only once every check has passed.
 */
#include "platform/image/WmfWorker.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/LimitedChild.h"

namespace platform::image {

namespace {

constexpr std::size_t kRequestHead = 12;
constexpr std::size_t kAnswerHead = 10; // decoded, width, height, alpha
constexpr std::size_t kRefusalHead = 5; // not decoded, the reason's length
// Beyond the picture: libwmf's own buffers (its decoder's cap adds 16 MiB), the program and fonts.
constexpr std::uint64_t kWorkerHeadroom = 128ull * 1024 * 1024;

} // namespace

// Bytes 0 to 7 hold the cap, 8 to 11 the budget in milliseconds, and the file runs from 12 to the
// end, so it needs no length of its own.
std::string EncodeWmfRequest(const WmfRequest& request)
{
    std::string out(kRequestHead, '\0');
    auto* head = reinterpret_cast<std::uint8_t*>(out.data());
    StoreLe64(head, request.maxBytes);
    StoreLe32(head + 8, static_cast<std::uint32_t>(request.budget.count()));
    out.append(request.file);
    return out;
}

bool DecodeWmfRequest(std::string_view bytes, WmfRequest* out)
{
    if (bytes.size() < kRequestHead) {
        return false;
    }
    const auto* head = reinterpret_cast<const std::uint8_t*>(bytes.data());
    out->maxBytes = LoadLe64(head);
    out->budget = std::chrono::milliseconds(LoadLe32(head + 8));
    // A view into bytes, not a copy: the caller keeps those bytes alive while it uses the request.
    // A request of exactly 12 bytes gives an empty file and still succeeds.
    out->file = bytes.substr(kRequestHead);
    return true;
}

std::string EncodeWmfAnswer(const DecodedImage* image, const std::string& error)
{
    if (image == nullptr) {
        std::string out(kRefusalHead, '\0');
        // Byte 0 stays 0 from the fill, which marks a refusal. The error must not be empty, since
        // DecodeWmfAnswer takes a reason of length 0 for a broken answer.
        StoreLe32(reinterpret_cast<std::uint8_t*>(out.data()) + 1, static_cast<std::uint32_t>(error.size()));
        return out + error;
    }
    std::string out(kAnswerHead, '\0');
    auto* head = reinterpret_cast<std::uint8_t*>(out.data());
    head[0] = 1;
    StoreLe32(head + 1, static_cast<std::uint32_t>(image->width));
    StoreLe32(head + 5, static_cast<std::uint32_t>(image->height));
    head[9] = image->hasAlpha ? 1 : 0;
    return out;
}

bool DecodeWmfAnswer(std::string_view bytes, std::unique_ptr<SealedBlock> block, std::uint64_t maxBytes,
                     DecodedImage* out, std::string* error)
{
    const auto* head = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bytes.size() >= kRefusalHead && head[0] == 0) {
        const std::uint32_t length = LoadLe32(head + 1);
        // The length must match the bytes that follow exactly, and a refusal may not bring a
        // block.
        if (length == 0 || length != bytes.size() - kRefusalHead || block) {
            return Fail(error, "the picture worker's refusal is broken");
        }
        return Fail(error, std::string(bytes.substr(kRefusalHead)));
    }
    if (bytes.size() != kAnswerHead || head[0] != 1) {
        return Fail(error, "the picture worker's answer is broken");
    }
    // Read as signed 32 bits, so 0xFFFFFFFF reaches CheckSize as -1, not as a huge width.
    const std::int64_t width = static_cast<std::int32_t>(LoadLe32(head + 1));
    const std::int64_t height = static_cast<std::int32_t>(LoadLe32(head + 5));
    if (!CheckSize(width, height, 1, 4, maxBytes, error)) {
        return false;
    }
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    // Four bytes a pixel with no padding: 100 by 50 needs a block of exactly 20000 bytes.
    if (!block || block->Size() != pixelBytes) {
        return Fail(error, "the picture worker's pixels are not of the picture's size");
    }
    *out = DecodedImage{};
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->frameCount = 1;
    out->hasAlpha = head[9] != 0;
    out->pixels.assign(block->Bytes(), block->Bytes() + block->Size());
    return true;
}

bool DecodeWmfInWorker(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                       std::uint64_t maxBytes, std::chrono::milliseconds budget)
{
    // Taken before the worker is made, so starting it and packing the request count against the
    // budget.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // Processor time a little past the budget: the deadline ends it first; this ends it if the
    // caller cannot.
    const int cpuSeconds = static_cast<int>(budget.count() / 1000) + 2;
    // Held at the largest value where the sum would wrap round to a tiny limit.
    const std::uint64_t memory = maxBytes > UINT64_MAX - kWorkerHeadroom ? UINT64_MAX : maxBytes + kWorkerHeadroom;
    LimitedChild worker(kPictureWorkerProgram, LimitedChild::Limits{cpuSeconds, memory});
    WmfRequest request;
    request.maxBytes = maxBytes;
    request.budget = budget;
    request.file = std::string_view(reinterpret_cast<const char*>(data), length);
    LimitedChild::Answer answer;
    std::string why;
    const LimitedChild::Result result = worker.Exchange(EncodeWmfRequest(request), 64 * 1024,
                                                        static_cast<std::size_t>(maxBytes), &answer, &why, deadline);
    if (result != LimitedChild::Result::kDone) {
        // A failure noticed at or after the deadline is reported as the budget's, whatever the
        // exchange gave in why.
        const bool late = std::chrono::steady_clock::now() >= deadline;
        return Fail(error,
                    late ? "cannot decode the WMF: it " + WorkBudget(budget).Why() : "cannot decode the WMF: " + why);
    }
    return DecodeWmfAnswer(answer.bytes, std::move(answer.block), maxBytes, out, error);
}

} // namespace platform::image
