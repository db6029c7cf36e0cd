// PanelHelpers: what the side panel's boxes and dialogs share: the face they write in, their image
// buttons with the two button sounds, the events they hand to each other by object name, and the
// amounts they read from an input's text. Free functions; user-interface thread.
#pragma once

#include <cstdint>

#include "engine/core/EventRecord.h"
#include "engine/render/TextStyle.h"

class BaseObject;
class ButtonObject;
class CanvasObject;
class NineGridFrame;
struct ImageView;
class SceneObject;

// A new image button registered through owner: frame 0 of the named image, hit-tested by the
// image's alpha, sending notify when clicked, with the hover and the press sound. Null when it
// could not be registered.
ButtonObject* MakeSkinButton(SceneObject& owner, const char* image, const EventRecord& notify);

// The title of the side panel's boxes and dialogs: the frame's title canvas cleared and the title
// written in 12-pixel "宋体" at (5, 6).
void DrawDialogTitle(NineGridFrame& frame);

// The corner close button of a box or dialog: the skin's close image sending notify, its centre 7
// pixels in from the frame's right edge and 1 below its top, 0.02 in front, linked as a decoration.
ButtonObject* MakeCloseButton(NineGridFrame& frame, const EventRecord& notify);

// Puts the object at depth z as it is seen: for a composite, its main element, which the composite's
// own SetZ would leave offset by the distance between their depths.
void PlaceAt(BaseObject* object, double z);

// Delivers {0, code, 0, 0} at once to the handler of the object of that name; its answer, or 0
// when there is no such object.
int SendToNamed(SceneObject& from, const char* name, std::int32_t code);

// The decimal number at the start of the text, as the amount fields are read: blanks first, a sign,
// then digits; 0 for an empty text or one that does not begin with a number. A number beyond the
// range of an int stops at its end.
std::int32_t ReadAmount(const char* text);

// Draws the image into (x, y, w, h) of the canvas: when it is narrower than w, its left half, two
// columns from its middle stretched over what is left, and its right half, so that the ends keep
// their shape; otherwise once, scaled.
void DrawStretched(CanvasObject& canvas, const ImageView& image, int x, int y, int w, int h);
