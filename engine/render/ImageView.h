// ImageView: which picture an image reference shows, copied whole in and out of references: one
// frame (or a rectangle of one frame) of an ImageRecord in the paint module's cache, and the key
// of the image's name so that the picture can be found again after a reload. Plain data; the
// record belongs to the cache. User-interface thread.
#pragma once

#include <cstdint>

#include "engine/core/NameKey.h"
#include "engine/render/blit/KeyColourWord.h"

struct ImageRecord;

struct ImageView {
    std::int32_t serial = 0;       // the record's serial when the view was made; 0: no image
    ImageRecord* record = nullptr; // in the cache; not owned
    std::int32_t sourceX = 0;      // top-left of the shown rectangle inside a frame
    std::int32_t sourceY = 0;
    std::int32_t width = 0; // size of the shown rectangle
    std::int32_t height = 0;
    std::int32_t currentFrame = 0; // 0 to frame count - 1
    KeyColourWord keyColour = 0;   // handed to the blitter with every draw (kNoMatte: no matte)
    NameKey key;                   // of the image's full name (name + ".imge")
};
