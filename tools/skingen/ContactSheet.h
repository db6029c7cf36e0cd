// ContactSheet: one PNG picture of every image of the skin, each under a label with its name, its
// pack, its size and its frame count, every frame shown on a checkered ground so that
// transparency shows, for people to look the skin over.
#pragma once

#include <cstdint>
#include <vector>

class SkinWriter;
class TextRenderer;

// The PNG file's bytes; empty when the sheet cannot be coded.
std::vector<std::uint8_t> MakeContactSheet(const SkinWriter& skin, TextRenderer& text);
