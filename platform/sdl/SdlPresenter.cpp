#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "platform/AsciiText.h"
#include "platform/WindowDisplay.h"
#include "platform/sdl/X11Display.h"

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

// The held picture in memory: at 32 bits without an alpha channel, since the frame's alpha byte
// means nothing on the screen; zero bytes are then black at every depth, and a copy to a window
// surface of the same format is a plain copy.
Uint32 PictureFormat(int depth)
{
    if (depth == 32) {
        return SDL_PIXELFORMAT_RGB888;
    }
    return TextureFormat(depth);
}

// SDL's video is started once and stays up for the life of the process: quitting it unloads the
// display libraries behind it, and a client has one window anyway.
bool StartVideo()
{
    static bool started = false;
    if (!started) {
        // The program catches the end signals itself (EndSignals.h); SDL's handlers would turn
        // them into a quit event that nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The input method draws the word being composed itself, in its own window at the text
        // input rectangle (the caret), and hands over only what the user chose. Otherwise SDL asks
        // IBus and Fcitx for the composition as editing events, which the program does not draw:
        // the user typed blind until the word was chosen.
        SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return started;
}

std::optional<SdlPresenter::Path>& ForcedPath()
{
    static std::optional<SdlPresenter::Path> path;
    return path;
}

// More rectangles than this between two presents are shown as their bounding box.
constexpr std::size_t kMostPendingRects = 64;

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER

// A GL renderer whose GL rasterises on the processor (Mesa's llvmpipe, softpipe or swrast): every
// present then composites the whole window in software.
bool IsSoftwareRasteriser(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    if (info.name == nullptr || !StartsWithIgnoringAsciiCase(info.name, "opengl")) {
        return false;
    }
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string lowered = AsciiLowered(reinterpret_cast<const char*>(name));
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lowered.find(soft) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void SetError(std::string* error, const std::string& what)
{
    if (error != nullptr) {
        *error = what + ": " + SDL_GetError();
    }
}

} // namespace

std::unique_ptr<SdlPresenter> SdlPresenter::Create(const std::string& titleUtf8, int width, int height, int depth,
                                                   std::string* error, bool popup, bool frameless)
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
    // A pop-up is shown by its host window, which keeps the keyboard where it is.
    const Uint32 flags = popup ? SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                     SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY
                               : SDL_WINDOW_SHOWN | (frameless ? SDL_WINDOW_BORDERLESS : 0);
    const int position = popup ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    presenter->window_ = SDL_CreateWindow(titleUtf8.c_str(), position, position, width, height, flags);
    if (presenter->window_ == nullptr) {
        SetError(error, "SDL window");
        return nullptr;
    }
    if (!presenter->ChoosePath()) {
        SetError(error, "SDL renderer");
        return nullptr;
    }
    if (!presenter->MakePicture(width, height)) {
        SetError(error, presenter->path_ == Path::kTexture ? "SDL texture" : "SDL surface");
        return nullptr;
    }
    if (presenter->path_ == Path::kWindowSurface) {
        presenter->PopulatePages(SDL_GetWindowSurface(presenter->window_));
    }
    return presenter;
}

void SdlPresenter::ForcePathForTesting(const Path* path)
{
    ForcedPath() = path != nullptr ? std::optional<Path>(*path) : std::nullopt;
}

bool SdlPresenter::ChoosePath()
{
    // No filtering: the picture is drawn 1:1 and read back exactly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const std::optional<Path> forced = ForcedPath();
    // Making a GL context only to learn that it rasterises on the processor would start that
    // rasteriser's threads and load its compiler for the rest of the run.
    const bool softwareGl = forced != Path::kTexture && X11WithoutDirectRendering(window_);
    if (forced != Path::kWindowSurface && !softwareGl) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ != nullptr && forced != Path::kTexture && IsSoftwareRasteriser(renderer_)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        if (renderer_ != nullptr) {
            path_ = Path::kTexture;
            return true;
        }
    }
    // X11 gives every window a surface in memory that it shows rectangle by rectangle; SDL would
    // otherwise put a GL texture behind it, which is the cost being avoided.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window_) != nullptr) {
            path_ = Path::kWindowSurface;
            return true;
        }
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    path_ = Path::kTexture;
    return renderer_ != nullptr;
}

SdlPresenter::~SdlPresenter()
{
    populator_.Stop();
    if (picture_ != nullptr) {
        SDL_FreeSurface(picture_);
    }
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

bool SdlPresenter::MakePicture(int width, int height)
{
    if (path_ == Path::kTexture) {
        return MakeTexture(width, height);
    }
    // Rows of whole 4-byte words, as SDL lays out the pictures it makes itself.
    const int pitch = (width * (depth_ / 8) + 3) / 4 * 4;
    // A new picture starts black, as the interface promises: its block comes zeroed.
    decltype(pixels_) pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, depth_, pitch, PictureFormat(depth_));
    if (picture == nullptr) {
        return false;
    }
    // A copy, not a blend.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    populator_.Stop();
    if (picture_ != nullptr) {
        SDL_FreeSurface(picture_);
    }
    picture_ = picture;
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    pending_.clear();
    shownSurface_ = nullptr;
    return true;
}

void SdlPresenter::PopulatePages(SDL_Surface* windowSurface)
{
    std::vector<std::span<std::byte>> blocks{std::as_writable_bytes(std::span(pixels_))};
    if (windowSurface != nullptr && windowSurface->pixels != nullptr) {
        const auto bytes = static_cast<std::size_t>(windowSurface->pitch) * static_cast<std::size_t>(windowSurface->h);
        blocks.emplace_back(static_cast<std::byte*>(windowSurface->pixels), bytes);
    }
    populator_.Start(std::move(blocks));
}

bool SdlPresenter::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (width == width_ && height == height_) {
        return true;
    }
    if (!MakePicture(width, height)) {
        return false;
    }
    if (path_ == Path::kWindowSurface) {
        PopulatePages(nullptr);
    }
    return true;
}

bool SdlPresenter::Update(const void* frame, const RECT* rects, std::size_t count)
{
    if (frame == nullptr || (texture_ == nullptr && picture_ == nullptr) || (count > 0 && rects == nullptr)) {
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
        const std::uint8_t* first =
            source + static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * bytes;
        if (path_ == Path::kTexture) {
            const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            ok = SDL_UpdateTexture(texture_, &area, first, pitch) == 0 && ok;
            continue;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(r.right - r.left) * bytes;
        auto* target = static_cast<std::uint8_t*>(picture_->pixels) +
                       static_cast<std::size_t>(r.top) * picture_->pitch + static_cast<std::size_t>(r.left) * bytes;
        for (LONG row = r.top; row < r.bottom; ++row) {
            std::memcpy(target, first, rowBytes);
            target += picture_->pitch;
            first += pitch;
        }
        NotePending(r);
    }
    return ok;
}

void SdlPresenter::NotePending(const RECT& r)
{
    if (pending_.size() < kMostPendingRects) {
        pending_.push_back(r);
        return;
    }
    RECT box = pending_.front();
    for (const RECT& p : pending_) {
        box = RECT{std::min(box.left, p.left), std::min(box.top, p.top), std::max(box.right, p.right),
                   std::max(box.bottom, p.bottom)};
    }
    box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    pending_.assign(1, box);
}

bool SdlPresenter::Present()
{
    return path_ == Path::kTexture ? PresentTexture() : PresentSurface();
}

bool SdlPresenter::PresentTexture()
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

bool SdlPresenter::PresentSurface()
{
    // Asking for the window's surface may free the one the thread populates.
    populator_.Stop();
    SDL_Surface* shown = picture_ != nullptr ? SDL_GetWindowSurface(window_) : nullptr;
    if (shown == nullptr) {
        return false;
    }
    const bool fresh = shown != shownSurface_ || shown->w != shownWidth_ || shown->h != shownHeight_;
    shownSurface_ = shown;
    shownWidth_ = shown->w;
    shownHeight_ = shown->h;
    if (fresh || pending_.empty()) {
        // A new window surface, or a present without a new frame (the window system lost what the
        // window showed): the whole picture, black beyond it.
        pending_.clear();
        // Only beyond the picture: the first present would otherwise write the whole window
        // surface twice, the first time it is touched.
        const Uint32 black = SDL_MapRGB(shown->format, 0, 0, 0);
        if (shown->w > width_) {
            const SDL_Rect right{width_, 0, shown->w - width_, shown->h};
            SDL_FillRect(shown, &right, black);
        }
        if (shown->h > height_) {
            const SDL_Rect below{0, height_, std::min(width_, shown->w), shown->h - height_};
            SDL_FillRect(shown, &below, black);
        }
        SDL_Rect all{0, 0, width_, height_};
        const bool ok = SDL_BlitSurface(picture_, nullptr, shown, &all) == 0;
        return SDL_UpdateWindowSurface(window_) == 0 && ok;
    }
    std::vector<SDL_Rect> areas;
    areas.reserve(pending_.size());
    bool ok = true;
    for (const RECT& r : pending_) {
        SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        SDL_Rect to = area;
        ok = SDL_BlitSurface(picture_, &area, shown, &to) == 0 && ok;
        areas.push_back(area);
    }
    pending_.clear();
    return SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size())) == 0 && ok;
}

bool SdlPresenter::ReadBack(std::vector<std::uint32_t>* out) const
{
    if (out == nullptr || (renderer_ == nullptr && picture_ == nullptr)) {
        return false;
    }
    out->assign(static_cast<std::size_t>(width_) * height_, 0);
    if (path_ == Path::kWindowSurface) {
        // The window shows the held picture exactly, opaque.
        if (SDL_ConvertPixels(width_, height_, picture_->format->format, picture_->pixels, picture_->pitch,
                              SDL_PIXELFORMAT_ARGB8888, out->data(), width_ * 4) != 0) {
            return false;
        }
        for (std::uint32_t& p : *out) {
            p |= 0xFF000000u;
        }
        return true;
    }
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
    // A new size makes the window's surface stale: the one the thread populates is freed when the
    // surface is asked for next, here, and the new one is populated in its place.
    populator_.Stop();
    SDL_SetWindowPosition(window_, origin.x, origin.y);
    SDL_SetWindowSize(window_, width, height);
    if (path_ == Path::kWindowSurface) {
        PopulatePages(SDL_GetWindowSurface(window_));
    }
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

bool SdlPresenter::DesktopSize(SIZE* size)
{
    SDL_DisplayMode mode{};
    if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        return false;
    }
    *size = SIZE{mode.w, mode.h};
    return true;
}

} // namespace platform
