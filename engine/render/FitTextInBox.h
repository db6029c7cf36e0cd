// FitTextInBox: chooses the size, spacing and origin that fit a short caption into a box, on one
// row or, for a caption of an even number of Chinese characters, on two. Any thread.
#pragma once

#include <string>

#include "engine/render/TextStyle.h"
#include "platform/WinTypes.h"

// Sets style's size (and full advance), pitch, rowspace and left margin for text in a
// boxWidth x boxHeight box and returns the caption's origin. Margins of 0 are chosen from the
// size; a fixedSize of 0 lets the size follow the box. A caption too long for the box loses its
// tail to ".." (whole characters only); one that cannot fit at a fixed size becomes empty and the
// origin of the last fitting try comes back ((0, 0) when there was none).
POINT FitTextInBox(int boxWidth, int boxHeight, std::string& text, TextStyle* style, int marginX, int marginY,
                   int fixedSize);
