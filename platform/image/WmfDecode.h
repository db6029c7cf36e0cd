// The WMF decoder: the picture worker's (PictureWorkerMain.cpp), behind DecodeImage, which plays a
// metafile there (WmfWorker.h) because libwmf cannot be stopped inside its calls; the tests call it
// in their own process. Any thread; no state is shared between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ImageDecode.h"
#include "platform/image/DecodeSupport.h"

namespace platform::image {

// Renders a Windows metafile with libwmf's bitmap device into one 32-bit frame at the picture's
// own size (96 pixels an inch; a placeable header's frame at its units an inch, 0 refused),
// transparent where nothing is drawn. Before libwmf sees a byte, the
// headers and the length of every record are checked against the file and every bitmap a record
// carries against its record and the size cap, and the file's objects are given slots that no
// context of libwmf's still holds; the picture's size is capped as for every format.
// While it draws, libwmf's own memory stays within maxBytes and a little more, pens and text are
// kept within the picture's size, and the whole decode within `budget`. The bytes are read from
// memory only; the only files libwmf opens are its font map and the fonts that text needs. Without
// those fonts libwmf cannot start on any file, and the error names them and where it looked.
[[nodiscard]] bool DecodeWmf(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                             std::uint64_t maxBytes, std::chrono::milliseconds budget = kDecodeTimeBudget);

// Where libwmf reads its font maps, as the system's libwmf is built: its own and the one of the
// PostScript fonts.
inline constexpr const char* kWmfFontMaps[] = {"/etc/libwmf.fontmap", "/var/lib/ghostscript/fonts"};
// The files and folders libwmf reads as it draws (its font maps and its font folders), for the
// picture worker, which may read nothing else.
std::vector<std::string> WmfFilesRead();

} // namespace platform::image
