// WMF pictures decoded in the picture worker, mrvt-picture-worker (PictureWorkerMain.cpp): libwmf
// cannot be held to a budget inside its own calls (one call can play a small file for seconds), so
// a metafile is played in a limited process of its own (platform/LimitedChild.h) that the caller
// ends at the budget. The caller waits no longer than the budget, and a picture past it is refused
// with that reason. The picture's pixels come back in a sealed block, checked against its size
// and the cap. Also the records the worker and its caller speak. Any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ImageDecode.h"
#include "platform/SealedBlock.h"
#include "platform/image/DecodeSupport.h"

namespace platform::image {

inline constexpr const char* kPictureWorkerProgram = "mrvt-picture-worker";

// DecodeWmf (WmfDecode.h) in the picture worker, which is ended at the budget. False, with *error
// saying why, as DecodeWmf gives it, or when the worker cannot start, crashed, ran past the budget
// or handed back what it was not asked for.
[[nodiscard]] bool DecodeWmfInWorker(const std::uint8_t* data, std::size_t length, DecodedImage* out,
                                     std::string* error, std::uint64_t maxBytes,
                                     std::chrono::milliseconds budget = kDecodeTimeBudget);

// --- The worker's records ---
struct WmfRequest {
    std::uint64_t maxBytes = 0;
    std::chrono::milliseconds budget{0};
    std::string_view file;
};
std::string EncodeWmfRequest(const WmfRequest& request);
[[nodiscard]] bool DecodeWmfRequest(std::string_view bytes, WmfRequest* out);
// The answer to a picture decoded (its pixels go beside it, as its block), or why it was not.
std::string EncodeWmfAnswer(const DecodedImage* image, const std::string& error);
// *out from the answer and its block, or false with *error: the worker's reason, or a broken answer
// (a block of another size than the picture, a picture over the cap).
[[nodiscard]] bool DecodeWmfAnswer(std::string_view bytes, std::unique_ptr<SealedBlock> block, std::uint64_t maxBytes,
                                   DecodedImage* out, std::string* error);

} // namespace platform::image
