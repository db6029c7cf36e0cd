// One frame for the paint module: the objects to draw, back to front, and the dirty rectangles they
// are drawn into. Every coordinate is client-area pixels: the object module makes the positions,
// the clip rectangles and the dirty rectangles relative to the view before it hands the list over.
//
// The object module builds the list, sends it with message 1033 (param: const DisplayList*) and keeps
// it: the receiver reads it during that call only, keeps no pointer into it and frees nothing.
// User-interface thread.
#pragma once

#include <vector>

#include "engine/core/ObjectState.h"
#include "platform/WinTypes.h"

class ImageRef;

struct DrawRecord {
    ObjectState state;         // the object's state when the frame was built, view-relative
    ImageRef* image = nullptr; // the object's draw image; never null in a built list
};

struct DisplayList {
    int viewCentreX = 0;
    int viewCentreY = 0;
    std::vector<RECT> rects;         // dirty rectangles; they may overlap and reach outside the view
    std::vector<DrawRecord> records; // in drawing order
};
