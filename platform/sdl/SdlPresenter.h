// SdlPresenter: shows the engine's frames in an SDL window, by the cheapest path SDL offers on the
// display it gets. With a hardware renderer the held picture is a streaming texture: Update
// uploads only the changed rectangles, Present draws the texture 1:1 at the window's top-left and
// shows it. Where the only renderer is a software one (a GL rasteriser on the processor, as under
// Xvfb), compositing a whole textured frame for every present costs far more than the frame
// itself: on X11 the held picture is then a surface in memory, and Present copies only the
// rectangles updated since the last present to the window's own surface and shows those (the
// whole picture when a present comes without new rectangles: the window system lost what it
// showed). Elsewhere SDL's software renderer takes the texture's place. The pages of that picture
// and of the window's surface are made resident on a short-lived thread while the program goes on
// (PagePopulator.h), so that the first frame does not stop for their first touch.
// Checklist: 32-bit (ARGB8888, bytes blue, green, red, alpha), 24-bit (BGR) and 16-bit (RGB565)
// frames; read-back of the shown picture; no scaling, no input (the window's events belong to
// whoever pumps SDL's queue).
// Main thread only: SDL's video calls belong to it. The first Create starts SDL's video for the
// rest of the process, on the display DISPLAY names at that time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PagePopulator.h"
#include "platform/Presenter.h"
#include "platform/ZeroedAllocator.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

class SdlPresenter final : public Presenter {
public:
    // How the picture reaches the window.
    enum class Path {
        kTexture,       // a streaming texture of a renderer (hardware, or SDL's software renderer)
        kWindowSurface, // a picture in memory, its changed rectangles copied to the window's surface
    };
    // Opens a window of width x height client pixels titled titleUtf8 and a picture of that size;
    // a popup one has no frame, is centred, stays above the others, keeps out of the task bar and is
    // left hidden for its caller to show (X11ShowWithoutFocus); a frameless one is shown without the
    // window manager's frame.
    // Null, with *error set, when SDL's video or the window cannot be started.
    [[nodiscard]] static std::unique_ptr<SdlPresenter> Create(const std::string& titleUtf8, int width, int height,
                                                              int depth = 32, std::string* error = nullptr,
                                                              bool popup = false, bool frameless = false);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    int Depth() const override { return depth_; }
    [[nodiscard]] bool Resize(int width, int height) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    [[nodiscard]] bool Update(const void* frame, const RECT* rects, std::size_t count) override;
    [[nodiscard]] bool Present() override;

    // What the window shows after the last Present, as 32-bit words 0xAARRGGBB, Width x Height.
    [[nodiscard]] bool ReadBack(std::vector<std::uint32_t>* out) const override;
    Path GetPath() const { return path_; }
    // Tests: the path the next Create takes whatever the renderer (kTexture still prefers a
    // hardware renderer); null goes back to the choice by renderer.
    static void ForcePathForTesting(const Path* path);
    // SDL's id of the window, to match its events.
    std::uint32_t WindowId() const;
    // Tells the window records of `window` (WindowDisplay.h) the SDL window's client size,
    // minimised state and screen origin. Whoever pumps SDL's events calls it after each window event.
    void ReportWindowState(HWND window) const;
    // Moves the SDL window's top-left corner to origin (screen) and sizes its client area.
    void PlaceWindow(POINT origin, int width, int height);
    void MinimiseWindow();
    // The usable bounds of the first display (the desktop less its panels), starting SDL's video
    // when needed. False when there is no display.
    [[nodiscard]] static bool UsableBounds(RECT* area);
    // The size of the first display's desktop (its display mode), starting SDL's video when needed.
    // False when there is no display.
    [[nodiscard]] static bool DesktopSize(SIZE* size);

private:
    SdlPresenter() = default;
    // Picks the path and makes its renderer when it needs one; false when nothing can show.
    [[nodiscard]] bool ChoosePath();
    [[nodiscard]] bool MakeTexture(int width, int height);
    [[nodiscard]] bool MakePicture(int width, int height);
    [[nodiscard]] bool PresentTexture();
    [[nodiscard]] bool PresentSurface();
    // Starts making the picture's pages resident, and those of the window's surface when given.
    void PopulatePages(SDL_Surface* windowSurface);
    // The rectangles of the held picture shown since the last Present.
    void NotePending(const RECT& r);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* picture_ = nullptr; // the held picture on the window-surface path, over pixels_
    std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> pixels_; // zeros until written: black
    Path path_ = Path::kTexture;
    std::vector<RECT> pending_;
    // The window surface the last present drew on: a new one (after a resize) holds nothing yet.
    SDL_Surface* shownSurface_ = nullptr;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    int depth_ = 32;
    int width_ = 0;
    int height_ = 0;
    // SDL frees the window's surface only when asked for it again after the window changed size
    // (its event pump only marks it stale) or when the window goes: the thread is stopped before
    // each of those calls and before the picture is freed.
    PagePopulator populator_;
};

} // namespace platform
