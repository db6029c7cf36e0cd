// CardArt: the cards of every size class (the 54 faces as one image, the back), the small card
// corners that chat lines and boxes show, and the card sprite's label digits and guard mark.
#pragma once

#include "Picture.h"
#include "Shapes.h"

class SkinWriter;
class TextRenderer;

void DrawCardArt(SkinWriter& skin, TextRenderer& text);

// The face of card frame (0-51 suit frame / 13 and value frame % 13 + 1 from "2" to "A", 52 the
// small and 53 the big joker) at the size.
Frame DrawCardFace(int frame, int width, int height, TextRenderer& text);
// A suit symbol (0 diamond, 1 club, 2 heart, 3 spade) of the height, its middle at (cx, cy).
Shape SuitShape(int suit, float cx, float cy, float size);
