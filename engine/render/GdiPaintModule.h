// GdiPaintModule: the renderer the engine loads as module 1003. It keeps three 32-bit frame
// buffers of the window's size (background, scene, output), renders each display list into them
// with the software blitter, converts the changed part to the display's pixel format and hands it
// to the window's presenter (the bitmap behind the window), invalidating what changed; the
// window's paint handler then has it presented (message 1034).
//
// A frame draws each node only where it meets the frame's dirty rectangles, cut first into pieces
// that do not overlap, so that a large node (the table) costs the dirty pixels, not its own, and a
// translucent one is blended once on every pixel: inside the dirty rectangles the scene is exactly
// what drawing every node whole would make, and outside them the scene buffer keeps its last frame.
//
// The presenter is the one bound to the core's host window (platform::BindPresenter); without one
// frames are still rendered into the buffers and nothing is shown. Until the first Resize there
// are no buffers: display lists are dropped, Present shows nothing, the background services do
// nothing.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/PaintModule.h"
#include "platform/PagePopulator.h"
#include "platform/ZeroedAllocator.h"

namespace platform {
class Presenter;
}

class GdiPaintModule : public PaintModule {
public:
    // A frame buffer: zeros until drawn, without a pass that writes them.
    using PixelBuffer = std::vector<std::uint32_t, platform::ZeroedAllocator<std::uint32_t>>;

    GdiPaintModule() = default;
    ~GdiPaintModule() override;

    // PaintModule's Init, the run-log line and setting 18; the screen depth is the presenter's.
    [[nodiscard]] bool Init() override;
    void Release() override;
    // 1034 presents, and ends the start's prefetch; everything else goes to PaintModule. Answers 0.
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;
    // New zero-filled buffers for a new size, their pages made resident on a thread of their own
    // meanwhile; nothing for the current size. A size of 0 or below leaves no buffers.
    void Resize(int width, int height) override;
    void RenderFrame(const DisplayList* list) override;
    // Draws the node whole into the scene buffer.
    void DrawNode(const DrawRecord* record, ImageRef* ref) override;
    int LoadImage(const NameKey* key) override;
    void DrawToBackground(ImageView* view, int x, int y, int width, int height, double angle) override;
    void ClearBackground(COLORREF colour) override;
    PixelSurface* GetBackgroundSurface(PixelSurface* out) override;
    void CopyImage(ImageRecord* destination, ImageRecord* source) override;
    void FreeImage(ImageRecord* record) override;

    // Draws the record's view whole into the scene buffer (a bound, shown reference).
    virtual void DrawImage(const DrawRecord* record, ImageRef* ref);
    // Shows the held picture in the window: 1 when the presenter showed it, else 0.
    virtual int Present();
    // Converts the changed rectangles of the output buffer to the screen format and hands them to
    // the presenter; an unsupported depth sends notice 1006 and hands over nothing.
    virtual void ConvertToScreen();

    const std::uint32_t* BackgroundBuffer() const { return background_.empty() ? nullptr : background_.data(); }
    const std::uint32_t* SceneBuffer() const { return scene_.empty() ? nullptr : scene_.data(); }
    const std::uint32_t* OutputBuffer() const { return output_.empty() ? nullptr : output_.data(); }
    // The last frame in the screen format (16 or 24 bits); empty at 32 bits.
    const std::vector<std::uint8_t>& ScreenBuffer() const { return screen_; }
    // The dirty rectangles of the last rendered frame, clamped to the buffers.
    const std::vector<RECT>& LastRectangles() const { return rects_; }

private:
    platform::Presenter* WindowPresenter() const;
    bool HasBuffers() const { return !output_.empty(); }
    // Whether the node can be drawn this frame: it has a reference, bound (or bound again now) and
    // not hidden.
    bool ReadyToDraw(const DrawRecord* record, ImageRef* ref);
    // Draws the record's view into the scene buffer inside the areas only (they must not overlap).
    void DrawImageInto(std::span<const RECT> areas, const DrawRecord* record, ImageRef* ref);
    void ClearBuffers();
    // Copies the clamped rectangle r between two frame buffers.
    void CopyRect(const RECT& r, const PixelBuffer& from, PixelBuffer& to);
    void ConvertRect(const RECT& r);
    // A blit target over one of the screen-sized buffers.
    PixelSurface SurfaceOver(PixelBuffer& buffer);

    PixelBuffer background_;
    PixelBuffer scene_;
    PixelBuffer output_;
    std::vector<std::uint8_t> screen_;
    std::vector<RECT> rects_;
    std::vector<RECT> pieces_; // rects_ cut into pieces that do not overlap
    // Makes the pages of the buffers of the last Resize resident; stopped before they are freed.
    platform::PagePopulator populator_;
};
