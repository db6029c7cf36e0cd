// An engine object's whole geometry and status, copied whole between the object, the object
// module's registry and the display list. The position is the centre; y grows downwards; the
// angle is in degrees, positive counter-clockwise on screen.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

struct ObjectState {
    double x = -100000.0; // off every view until placed
    double y = -100000.0;
    double z = 0.0; // depth inside the layer; larger is nearer
    double angle = 0.0;
    double alpha = 1.0;
    double width = 0.0;
    double height = 0.0;
    std::int32_t flags = 0; // ObjectFlags
    std::uint32_t layer = 0;
    std::int32_t shown = 0;
    RECT clip{}; // world pixels; in force only while flag 0x2 is set
};
