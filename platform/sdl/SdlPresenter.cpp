#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include "platform/WindowDisplay.h"

namespace platform {

namespace {

Uint32 TextureFormat(int depth)
{
    switch (depth) {
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 24:
        return SDL_PIXELFORMAT_BGR24;
    default:
        return SDL_PIXELFORMAT_ARGB8888;
    }
}

// SDL's video is started once and stays up for the life of the process: quitting it unloads the
// display libraries behind it, and a client has one window anyway.
bool StartVideo()
{
    static bool started = false;
    if (!started) {
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return started;
}

void SetError(std::string* error, const std::string& what)
{
    if (error != nullptr) {
        *error = what + ": " + SDL_GetError();
    }
}

} // namespace

std::unique_ptr<SdlPresenter> SdlPresenter::Create(const std::string& titleUtf8, int width, int height, int depth,
                                                   std::string* error, bool popup)
{
    if (width <= 0 || height <= 0) {
        if (error != nullptr) {
            *error = "window size must be positive";
        }
        return nullptr;
    }
    std::unique_ptr<SdlPresenter> presenter(new SdlPresenter());
    presenter->depth_ = (depth == 16 || depth == 24) ? depth : 32;
    if (!StartVideo()) {
        SetError(error, "SDL video");
        return nullptr;
    }
    const Uint32 flags = popup ? SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                     SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY
                               : SDL_WINDOW_SHOWN;
    const int position = popup ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    presenter->window_ = SDL_CreateWindow(titleUtf8.c_str(), position, position, width, height, flags);
    if (presenter->window_ == nullptr) {
        SetError(error, "SDL window");
        return nullptr;
    }
    // No filtering: the picture is drawn 1:1 and read back exactly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    presenter->renderer_ = SDL_CreateRenderer(presenter->window_, -1, 0);
    if (presenter->renderer_ == nullptr) {
        presenter->renderer_ = SDL_CreateRenderer(presenter->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (presenter->renderer_ == nullptr) {
        SetError(error, "SDL renderer");
        return nullptr;
    }
    if (!presenter->MakeTexture(width, height)) {
        SetError(error, "SDL texture");
        return nullptr;
    }
    return presenter;
}

SdlPresenter::~SdlPresenter()
{
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

bool SdlPresenter::MakeTexture(int width, int height)
{
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, TextureFormat(depth_), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        return false;
    }
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = texture;
    width_ = width;
    height_ = height;
    // A new picture starts black, as the interface promises.
    const std::vector<std::uint8_t> black(static_cast<std::size_t>(width) * height * (depth_ / 8), 0);
    std::vector<std::uint8_t> frame(black);
    if (depth_ == 32) {
        for (std::size_t i = 3; i < frame.size(); i += 4) {
            frame[i] = 0xFF;
        }
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), width * (depth_ / 8));
    return true;
}

bool SdlPresenter::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (width == width_ && height == height_) {
        return true;
    }
    return MakeTexture(width, height);
}

bool SdlPresenter::Update(const void* frame, const RECT* rects, std::size_t count)
{
    if (frame == nullptr || texture_ == nullptr || (count > 0 && rects == nullptr)) {
        return false;
    }
    const int bytes = depth_ / 8;
    const int pitch = width_ * bytes;
    const auto* source = static_cast<const std::uint8_t*>(frame);
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        const RECT r = ClampToPicture(rects[i], width_, height_);
        if (r.right <= r.left || r.bottom <= r.top) {
            continue;
        }
        const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        const std::uint8_t* first =
            source + static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * bytes;
        ok = SDL_UpdateTexture(texture_, &area, first, pitch) == 0 && ok;
    }
    return ok;
}

bool SdlPresenter::Present()
{
    if (texture_ == nullptr) {
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect area{0, 0, width_, height_};
    const bool ok = SDL_RenderCopy(renderer_, texture_, nullptr, &area) == 0;
    SDL_RenderPresent(renderer_);
    return ok;
}

bool SdlPresenter::ReadBack(std::vector<std::uint32_t>* out) const
{
    if (out == nullptr || renderer_ == nullptr) {
        return false;
    }
    out->assign(static_cast<std::size_t>(width_) * height_, 0);
    // The buffer shown by the last Present may be gone after the swap: draw the held picture again
    // and read that, which is exactly what the window shows.
    const SDL_Rect area{0, 0, width_, height_};
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &area) != 0) {
        return false;
    }
    return SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, out->data(), width_ * 4) == 0;
}

std::uint32_t SdlPresenter::WindowId() const
{
    return window_ != nullptr ? SDL_GetWindowID(window_) : 0;
}

void SdlPresenter::ReportWindowState(HWND window) const
{
    if (window_ == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SetWindowClientSize(window, width, height);
    SetWindowMinimised(window, (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0);
    SetWindowScreenOrigin(window, POINT{x, y});
}

void SdlPresenter::PlaceWindow(POINT origin, int width, int height)
{
    if (window_ == nullptr) {
        return;
    }
    SDL_SetWindowPosition(window_, origin.x, origin.y);
    SDL_SetWindowSize(window_, width, height);
}

void SdlPresenter::MinimiseWindow()
{
    if (window_ != nullptr) {
        SDL_MinimizeWindow(window_);
    }
}

bool SdlPresenter::UsableBounds(RECT* area)
{
    SDL_Rect bounds{};
    if (!StartVideo() || SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        return false;
    }
    *area = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return true;
}

} // namespace platform
