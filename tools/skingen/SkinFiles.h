// SkinFiles: the skin's files outside the packs: the skin ini with its colours and the wait
// dialog's bitmap, the advert background bitmap, and the pictures of the default character
// (character 0, which stands in for every character without pictures of its own) in the
// character folder of the platform folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "Picture.h"

class SkinWriter;
class TextRenderer;

// Hands them to the writer as loose files at their places below the program folder.
void DrawSkinFiles(SkinWriter& skin, TextRenderer& text);
// The "web" folder that tools/run.sh serves: the stand-in lobby's advert page with its pictures and
// its room notice.
void DrawWebPages(SkinWriter& skin, TextRenderer& text);
// The frame as a 24-bit Windows bitmap file, rows bottom-up; alpha is dropped.
std::vector<std::uint8_t> EncodeBmp(const Frame& frame);
// The frame as an RGBA PNG file.
std::vector<std::uint8_t> EncodeFramePng(const Frame& frame);
// The default character at 32 x 32, 48 x 48 or 135 x 270.
Frame DrawCharacter(int width, int height, TextRenderer& text);
// A system path relative to the program folder ("skins\\advertback.bmp") as a relative file path.
std::filesystem::path SkinRelativePath(std::string_view systemPath);
