// A stand-in for the paint module (id 1003) that keeps a copy of every display list the object
// module sends it, so tests read the frames that were built.
// User-interface (test) thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/DisplayList.h"

class HeadlessEngine;

struct FrameLog {
    std::vector<DisplayList> frames;

    const DisplayList& Last() const { return frames.back(); }
    // Whether the last frame draws the object whose state is at view-relative (x, y).
    bool LastDrawsAt(double x, double y) const;
};

// Loads the stand-in into the engine's core; the log outlives the module.
std::shared_ptr<FrameLog> LoadFrameRecorder(HeadlessEngine& engine);
