// The picture backend's table (BackendLibrary.h): the object mrvt-pictures.so holds the MNG
// decoder on libmng and the WMF decoder on libwmf, which only a rare picture needs. DecodeMng and
// DecodeWmf open it on their first call: in the object they are the library ones, in the programs
// (PictureBackend.cpp) they hand each call to it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

struct PictureBackend {
    using Decode = bool (*)(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                            std::uint64_t maxBytes, std::chrono::milliseconds budget);
    Decode decodeMng;
    Decode decodeWmf;
};

inline constexpr const char* kPictureBackendFile = "mrvt-pictures.so";
inline constexpr const char* kPictureBackendEntry = "mrvt_picture_backend";

} // namespace platform::image
