// The ".pps" image file: encoding an ImageRecord into a file in memory and decoding one back.
// Stateless; the user-interface thread uses it (image loading, saving an object's image).
//
// Each frame is coded whole or as the byte-wise XOR with the frame before it, whichever has the
// smaller parts (the delta only when strictly smaller). A decoder checks every size it reads against
// what the file holds and against kMaxImageBytes, and fills a record only when the whole file
// decoded: a bad file gives an error text and leaves the record untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/pps/ImageRecord.h"
#include "engine/render/pps/PpsFormat.h"

// The complete file for the image coded with codec (1, 3, 4, 5 or 6). The palette block is 32 bytes
// copied into the file when the image has kImagePaletteBlock (zeros when null). Empty when the codec
// has no coding, the record is not sound (no frames, pixels short of one frame, a palette missing or
// of more than 256 entries, beyond kMaxImageBytes) or zlib fails; *error then says why.
[[nodiscard]] std::vector<std::uint8_t> PpsEncode(const ImageRecord& image, const std::uint8_t* paletteBlock,
                                                  unsigned codec, std::string* error = nullptr);

// Decodes a file into `image`, which it replaces only on success (serial, framesPerRow, timeAdded and
// reserved keep the caller's values). Returns the decoded size (= dataSize), or 0 when the bytes are
// not a sound ".pps" file (bad magic, a size or count past the file or the cap, a part that does not
// decode to exactly its plane, no pixels at all); *error then says why.
[[nodiscard]] std::uint32_t PpsDecode(const std::uint8_t* file, std::size_t size, ImageRecord& image,
                                      std::string* error = nullptr);

// Decodes one frame's parts (colourSize + alphaSize bytes at `parts`, the caller has checked they
// are there) into `frame` (header-given frame size), then undoes the delta against `previous` (null
// for the first frame). False when a part does not decode to exactly its plane.
[[nodiscard]] bool PpsDecodeFrame(const std::uint8_t* parts, const std::uint8_t* previous, std::uint8_t* frame,
                                  const PpsHeader& header, const PpsFrameHeader& frameHeader, unsigned codec);

// Frame coders: the colour part followed by the alpha part, for the frame of header.width x
// header.height pixels. frameHeader.flags asks for a delta with kPpsFrameDelta (made only with a
// previous frame); on return it holds the frame's flags and both part sizes. The frame is not
// changed. Nothing when zlib fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
PpsEncodeFrame32(const std::uint8_t* frame, const std::uint8_t* previous, const PpsHeader& header,
                 PpsFrameHeader& frameHeader, std::uint32_t imageFlags, unsigned codec);
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
PpsEncodeFrame8(const std::uint8_t* frame, const std::uint8_t* previous, const PpsHeader& header,
                PpsFrameHeader& frameHeader, std::uint32_t imageFlags, unsigned codec);

// Writes a ".pps" file held in memory to the path (a system path): exactly the header's file size,
// only when the buffer begins with "pps" and holds at least that many bytes. 1 on success, else 0.
[[nodiscard]] int SavePpsFile(const std::uint8_t* file, std::size_t size, std::string_view path);
