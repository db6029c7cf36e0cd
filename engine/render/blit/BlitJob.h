// BlitJob: everything one drawing routine needs, resolved by BlitImage: the destination and its clip,
// the source buffer and rectangle at draw size, the 8-bit palette and key, the global alpha, the key
// colour word and the angle. Plain data, filled per call.
#pragma once

#include <cstdint>

#include "engine/render/blit/KeyColourWord.h"
#include "platform/WinTypes.h"

struct BlitJob {
    DWORD* dest = nullptr; // destination pixels
    int destWidth = 0;     // pixels per destination row
    int destHeight = 0;
    RECT clip{}; // inside the destination; right and bottom exclusive
    // Unrotated routines: top-left of the draw rectangle. Rotated routines: top-left of the box.
    std::int64_t left = 0;
    std::int64_t top = 0;
    // 32-bit pixels, 8-bit indices or index/alpha pairs, row after row.
    const std::uint8_t* source = nullptr;
    int sourceX = 0; // the drawn rectangle inside the source buffer
    int sourceY = 0;
    int rowLength = 0;    // pixels per source row
    int sourceHeight = 0; // rows in the source buffer
    int drawWidth = 0;    // the drawn rectangle's size (the source is already at draw size)
    int drawHeight = 0;
    const DWORD* palette = nullptr; // 8-bit: 256 colours as pixel words with alpha 255
    std::uint32_t keyIndex = 256;   // 8-bit: the key index, 256 for none
    bool indexAlphaPairs = false;   // 8-bit: two bytes a pixel (index, alpha)
    double alpha = 1.0;             // global alpha
    KeyColourWord keyWord = kNoMatte;
    double angle = 0.0; // rotated routines: degrees
};
