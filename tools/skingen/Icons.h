// Icons: the small symbols of the skin's buttons and marks, drawn from shapes in one colour at
// any size, centred on a point.
#pragma once

#include "Picture.h"

class Painter;

enum class Icon {
    Cross,
    Square,
    Restore, // two overlapping windows
    Minus,
    Gear,
    Question,
    Bag,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Play,
    Stop,
    Reset, // a circular arrow
    StepBack,
    StepForward,
    Folder,
    Smile,
    Eraser,
    Camera,
    Flag,
    Lock,
    Speech,
    Calendar,
    Eye,
    Coin,
};

// The icon filling about a size x size square around (cx, cy).
void DrawIcon(Painter& painter, Icon icon, float cx, float cy, float size, Argb colour);
