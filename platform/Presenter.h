// Presenter: shows a frame the engine rendered in memory in a window. It stands in for the window's
// device context with a bitmap behind it: Update copies the changed rectangles of a frame into the
// held picture (the bitmap), Present shows the held picture (the copy to the window).
//
// Backends: platform/sdl/SdlPresenter (an SDL window with a streaming texture), and
// platform/null/NullPresenter (the picture stays in memory, for tests and headless runs).
// Main (user-interface) thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

class Presenter {
public:
    virtual ~Presenter() = default;

    // Bits per pixel of the frames Update takes: 32 (bytes blue, green, red, alpha), 24 (blue,
    // green, red) or 16 (RGB565 words).
    virtual int Depth() const = 0;
    // Sets the picture's size; its content becomes black. False, with the old size kept, when a
    // picture of that size cannot be made (a size of 0 or below, or the backend refuses).
    [[nodiscard]] virtual bool Resize(int width, int height) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Copies the rectangles of `frame` (Width x Height pixels of Depth bits, rows top to bottom
    // without gaps) into the held picture. Each rectangle is clamped to the picture first; empty
    // ones are skipped. False when the frame is null or the backend failed.
    [[nodiscard]] virtual bool Update(const void* frame, const RECT* rects, std::size_t count) = 0;
    // Shows the held picture in the window. False when nothing can be shown.
    [[nodiscard]] virtual bool Present() = 0;
    // What the window shows, as Width x Height words 0xAARRGGBB, rows top to bottom (the screen
    // capture reads it). False when the backend cannot read its picture back.
    [[nodiscard]] virtual bool ReadBack(std::vector<std::uint32_t>* out) const
    {
        (void)out;
        return false;
    }
};

// Clamps r to a width x height picture, as the paint module's rectangle copy does: left and top
// at least 0, right and bottom at most the size, and an inverted rectangle becomes empty.
RECT ClampToPicture(RECT r, int width, int height);

// The presenter that shows a window's picture, found by the window's handle as a device context
// would be. The window's owner binds it (null unbinds) and keeps it alive while bound.
void BindPresenter(HWND window, Presenter* presenter);
Presenter* FindPresenter(HWND window);

} // namespace platform
