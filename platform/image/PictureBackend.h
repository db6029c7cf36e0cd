// The picture backend's table (BackendLibrary.h): the object mrvt-pictures.so holds the MNG
// decoder on libmng, which only a rare picture needs. DecodeMng opens it on its first call: in the
// object it is the library one, in the programs (PictureBackend.cpp) it hands each call to it. WMF
// pictures are played in the picture worker instead (WmfWorker.h): libwmf cannot be stopped.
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
};

inline constexpr const char* kPictureBackendFile = "mrvt-pictures.so";
inline constexpr const char* kPictureBackendEntry = "mrvt_picture_backend";

} // namespace platform::image
