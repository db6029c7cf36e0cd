// The engine's own small objects behind three scene services:
//   system note   a permanent readout of the object count, the task count and the frame rate in
//                 the top-left corner, refreshed once a second while it is on
//   system board  a centred text panel for engine messages that fades in, can be dragged, and can
//                 hide itself after some seconds; a newer show or hide ends an older pending hide
//   drop shadow   a canvas behind a sprite holding a soft black copy of its shape, two pixels
//                 right and down, that moves, scales, fades and hides with the sprite
// The note and the board are single canvases found by name, made on first use and reused by every
// later call. User-interface thread.
#pragma once

#include <cstdint>
#include <vector>

class BaseObject;
class CanvasObject;
class GameCore;
class ImageRef;
class SceneObject;
class SpriteObject;

namespace system_overlays {

constexpr const char* kNoteName = "object_systemnote";
constexpr const char* kBoardName = "object-systemboard";

void ToggleNote(SceneObject& scene, bool on);
// A null text shows the board again with its last content; seconds of 0 or less keep it shown.
void ShowBoard(SceneObject& scene, const char* text, int seconds);
void HideBoard(SceneObject& scene);
CanvasObject* FindBoard(SceneObject& scene);
// Null for a sprite whose picture is hidden.
CanvasObject* MakeShadow(SceneObject& scene, SpriteObject* sprite);

// The (w + 2) x (h + 2) pixels of the shadow of a w x h picture: each picture pixel's alpha one
// pixel in from the top-left corner, every pixel then averaged over its 3 x 3 neighbourhood (as
// much of it as lies inside), colour bytes 0.
std::vector<std::uint32_t> ShadowPixels(ImageRef& image, int w, int h);

} // namespace system_overlays

// The system note's refresh (a task step): redraws the counts; never finishes by itself.
int SystemNoteRefresh(BaseObject* note, void* params, GameCore* core, std::uint32_t elapsed);
