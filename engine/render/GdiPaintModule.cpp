#include "engine/render/GdiPaintModule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/blit/Blitter.h"
#include "platform/ByteOrder.h"
#include "platform/Presenter.h"
#include "platform/Rect.h"
#include "platform/WindowDisplay.h"

namespace {

// The first source row of the view's current frame, the frames standing one below the other; false
// when it is past what a blit takes.
bool CurrentFrameRow(const ImageView& view, const ImageRecord& image, int* sourceY)
{
    const std::int64_t frames = FrameCountOrOne(image);
    const std::int64_t frame = ((view.currentFrame % frames) + frames) % frames;
    const std::int64_t row = view.sourceY + static_cast<std::int64_t>(image.height) * frame;
    if (row > INT32_MAX) {
        return false;
    }
    *sourceY = static_cast<int>(row);
    return true;
}

// Appends the parts of r outside cut (which overlaps it): the rows above and below it whole, and
// beside it the parts of the rows they share.
void AppendOutside(const RECT& r, const RECT& cut, std::vector<RECT>& out)
{
    const LONG top = std::max(r.top, cut.top);
    const LONG bottom = std::min(r.bottom, cut.bottom);
    if (r.top < top) {
        out.push_back(RECT{r.left, r.top, r.right, top});
    }
    if (bottom < r.bottom) {
        out.push_back(RECT{r.left, bottom, r.right, r.bottom});
    }
    if (r.left < cut.left) {
        out.push_back(RECT{r.left, top, cut.left, bottom});
    }
    if (cut.right < r.right) {
        out.push_back(RECT{cut.right, top, r.right, bottom});
    }
}

// The pixels of the rectangles as pieces that do not overlap: each rectangle less the pieces before
// it. The dirty list holds few rectangles, and seldom overlapping ones.
void CutIntoPieces(const std::vector<RECT>& rects, std::vector<RECT>& pieces)
{
    pieces.clear();
    for (const RECT& r : rects) {
        if (r.right <= r.left || r.bottom <= r.top) {
            continue;
        }
        const std::size_t earlier = pieces.size();
        pieces.push_back(r);
        // The fragments of r sit from `earlier` on; each earlier piece cuts those it overlaps.
        for (std::size_t p = 0; p < earlier; ++p) {
            const RECT cut = pieces[p];
            for (std::size_t f = earlier; f < pieces.size();) {
                RECT shared;
                if (!IntersectRect(&shared, pieces[f], cut)) {
                    ++f;
                    continue;
                }
                const RECT fragment = pieces[f];
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(f));
                AppendOutside(fragment, cut, pieces);
            }
        }
    }
}

// The bytes of a buffer, for the page populator.
template <class Buffer> std::span<std::byte> BytesOf(Buffer& buffer)
{
    return std::as_writable_bytes(std::span(buffer));
}

} // namespace

GdiPaintModule::~GdiPaintModule()
{
    populator_.Stop();
}

platform::Presenter* GdiPaintModule::WindowPresenter() const
{
    return GetCore() != nullptr ? platform::FindPresenter(GetCore()->GetHostWindow()) : nullptr;
}

bool GdiPaintModule::Init()
{
    const bool ok = PaintModule::Init();
    if (ok) {
        WriteRunLog("GDI PaintModule Load!");
    }
    if (GetCore() != nullptr) {
        GetCore()->SetIntValue(GameCore::kSettingGdiPaint, 1);
    }
    if (platform::Presenter* presenter = WindowPresenter()) {
        SetScreenDepth(presenter->Depth());
    }
    return ok;
}

void GdiPaintModule::Release()
{
    ClearBuffers();
    PaintModule::Release();
}

int GdiPaintModule::OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra)
{
    if (message == kPaintPresent) {
        Present();
        // The first frame is on the screen: what the start did not ask for is not kept.
        EndPrefetch();
        return 0;
    }
    return PaintModule::OnMessage(message, param, extra);
}

void GdiPaintModule::Resize(int width, int height)
{
    if (width == GetScreenWidth() && height == GetScreenHeight()) {
        return;
    }
    ClearBuffers();
    if (width <= 0 || height <= 0) {
        SetScreenSize(0, 0);
        return;
    }
    SetScreenSize(width, height);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Fresh blocks from empty buffers (ClearBuffers gives their memory back): zeros.
    background_.resize(pixels);
    scene_.resize(pixels);
    output_.resize(pixels);
    const int bytes = GetScreenDepth() / 8;
    if (bytes != 4 && bytes > 0) {
        screen_.assign(pixels * static_cast<std::size_t>(bytes), 0);
    }
    // The scene is built before the first frame is drawn: by then the pages of its buffers are
    // there, instead of each faulting in at the frame's first touch. In the order the frame writes
    // them (the screen buffer was written above).
    populator_.Start({BytesOf(background_), BytesOf(scene_), BytesOf(output_)});
    if (platform::Presenter* presenter = WindowPresenter()) {
        // One that cannot take the size now is given it again with the next frame (below).
        (void)presenter->Resize(width, height);
    }
}

void GdiPaintModule::ClearBuffers()
{
    populator_.Stop();
    // Their memory goes back (a cleared buffer keeps what it drew in its room).
    background_ = PixelBuffer();
    scene_ = PixelBuffer();
    output_ = PixelBuffer();
    screen_.clear();
    rects_.clear();
    pieces_.clear();
}

void GdiPaintModule::CopyRect(const RECT& r, const PixelBuffer& from, PixelBuffer& to)
{
    const std::size_t width = static_cast<std::size_t>(GetScreenWidth());
    const std::size_t count = static_cast<std::size_t>(r.right - r.left);
    if (count == width && r.bottom > r.top) {
        // Whole rows follow each other without gaps: one copy.
        const std::size_t at = static_cast<std::size_t>(r.top) * width;
        std::memcpy(to.data() + at, from.data() + at, count * static_cast<std::size_t>(r.bottom - r.top) * 4);
        return;
    }
    for (LONG row = r.top; row < r.bottom; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(r.left);
        std::memcpy(to.data() + at, from.data() + at, count * sizeof(std::uint32_t));
    }
}

void GdiPaintModule::RenderFrame(const DisplayList* list)
{
    if (list == nullptr || !HasBuffers()) {
        return;
    }
    rects_.clear();
    for (const RECT& dirty : list->rects) {
        const RECT r = platform::ClampToPicture(dirty, GetScreenWidth(), GetScreenHeight());
        rects_.push_back(r);
        CopyRect(r, background_, scene_);
    }
    CutIntoPieces(rects_, pieces_);
    for (const DrawRecord& record : list->records) {
        if (ReadyToDraw(&record, record.image)) {
            DrawImageInto(pieces_, &record, record.image);
        }
    }
    for (const RECT& r : rects_) {
        CopyRect(r, scene_, output_);
    }
    ConvertToScreen();
    const HWND window = GetCore() != nullptr ? GetCore()->GetHostWindow() : 0;
    for (const RECT& r : rects_) {
        if (r.right > r.left && r.bottom > r.top) {
            InvalidateRect(window, &r, FALSE);
        }
    }
}

bool GdiPaintModule::ReadyToDraw(const DrawRecord* record, ImageRef* ref)
{
    if (record == nullptr || ref == nullptr) {
        return false;
    }
    if (ref->IsValid() == 0 && Rebind(ref) == 0) {
        return false;
    }
    return ref->IsHidden() == 0;
}

void GdiPaintModule::DrawNode(const DrawRecord* record, ImageRef* ref)
{
    if (ReadyToDraw(record, ref)) {
        DrawImage(record, ref);
    }
}

void GdiPaintModule::DrawImage(const DrawRecord* record, ImageRef* ref)
{
    const RECT whole{0, 0, GetScreenWidth(), GetScreenHeight()};
    DrawImageInto(std::span(&whole, 1), record, ref);
}

void GdiPaintModule::DrawImageInto(std::span<const RECT> areas, const DrawRecord* record, ImageRef* ref)
{
    ImageView view;
    ref->GetView(&view);
    const ImageRecord* image = view.record;
    if (image == nullptr || !HasBuffers()) {
        return;
    }
    PixelSurface surface = SurfaceOver(scene_);
    BlitParams params;
    MakeBlitParams(&params, record);
    int sourceY = 0;
    if (!CurrentFrameRow(view, *image, &sourceY)) {
        return;
    }
    BlitImageInto(areas, &surface, &params, *image, view.sourceX, sourceY, view.width, view.height, record->state.alpha,
                  view.keyColour);
}

PixelSurface GdiPaintModule::SurfaceOver(PixelBuffer& buffer)
{
    PixelSurface surface;
    surface.pixels = buffer.data();
    surface.width = GetScreenWidth();
    surface.height = GetScreenHeight();
    surface.bytesPerPixel = GetScreenDepth() / 8;
    surface.colourKey = 0xFF00FF;
    return surface;
}

void GdiPaintModule::ConvertRect(const RECT& r)
{
    const std::size_t width = static_cast<std::size_t>(GetScreenWidth());
    for (LONG row = r.top; row < r.bottom; ++row) {
        for (LONG x = r.left; x < r.right; ++x) {
            const std::size_t at = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(x);
            const std::uint32_t p = output_[at];
            if (GetScreenDepth() == 24) {
                std::uint8_t* dest = screen_.data() + at * 3;
                dest[0] = static_cast<std::uint8_t>(p);
                dest[1] = static_cast<std::uint8_t>(p >> 8);
                dest[2] = static_cast<std::uint8_t>(p >> 16);
            } else {
                const std::uint32_t word = (((p >> 16) & 0xF8) << 8) | (((p >> 8) & 0xFC) << 3) | ((p & 0xF8) >> 3);
                platform::StoreLe16(screen_.data() + at * 2, static_cast<std::uint16_t>(word));
            }
        }
    }
}

void GdiPaintModule::ConvertToScreen()
{
    if (!HasBuffers()) {
        return;
    }
    const int depth = GetScreenDepth();
    const void* frame = output_.data();
    if (depth == 16 || depth == 24) {
        for (const RECT& r : rects_) {
            ConvertRect(r);
        }
        frame = screen_.data();
    } else if (depth != 32) {
        SendModuleMessage(ErrorSinkId, kNoticeScreenDepth, 0, 0);
        return;
    }
    platform::Presenter* presenter = WindowPresenter();
    if (presenter == nullptr) {
        return;
    }
    if (presenter->Width() != GetScreenWidth() || presenter->Height() != GetScreenHeight()) {
        // A presenter bound after our Resize: give it our size and the whole frame.
        if (!presenter->Resize(GetScreenWidth(), GetScreenHeight())) {
            return;
        }
        const RECT all{0, 0, GetScreenWidth(), GetScreenHeight()};
        if (depth != 32) {
            ConvertRect(all);
        }
        // A frame the presenter could not take leaves the window's last picture; nothing else is lost.
        (void)presenter->Update(frame, &all, 1);
        return;
    }
    (void)presenter->Update(frame, rects_.data(), rects_.size());
}

int GdiPaintModule::Present()
{
    platform::Presenter* presenter = WindowPresenter();
    if (presenter == nullptr || !HasBuffers()) {
        return 0;
    }
    return presenter->Present() ? 1 : 0;
}

void GdiPaintModule::ClearBackground(COLORREF colour)
{
    const std::uint32_t pixel = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
                                (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
    std::fill(background_.begin(), background_.end(), pixel);
}

void GdiPaintModule::DrawToBackground(ImageView* view, int x, int y, int width, int height, double angle)
{
    if (view == nullptr || view->record == nullptr || !HasBuffers()) {
        return;
    }
    const ImageRecord& image = *view->record;
    PixelSurface surface = SurfaceOver(background_);
    BlitParams params;
    params.angle = angle;
    params.centreX = x + width / 2;
    params.centreY = y + height / 2;
    params.width = width;
    params.height = height;
    int sourceY = 0;
    if (!CurrentFrameRow(*view, image, &sourceY)) {
        return;
    }
    BlitImage(&surface, &params, image, view->sourceX, sourceY, view->width, view->height, 1.0, view->keyColour);
}

PixelSurface* GdiPaintModule::GetBackgroundSurface(PixelSurface* out)
{
    if (out == nullptr) {
        return out;
    }
    *out = PixelSurface{};
    out->pixels = background_.empty() ? nullptr : background_.data();
    out->width = HasBuffers() ? GetScreenWidth() : 0;
    out->height = HasBuffers() ? GetScreenHeight() : 0;
    out->bytesPerPixel = GetScreenDepth() / 8;
    out->colourKey = 0xFF00FF;
    return out;
}

int GdiPaintModule::LoadImage(const NameKey* key)
{
    ResourceModule* resources = Resources();
    if (key == nullptr || resources == nullptr || !resources->Exists(*key)) {
        return 0;
    }
    const ResourceEntry* entry = resources->GetEntry(*key);
    if (entry == nullptr || entry->data == nullptr) {
        return 0;
    }
    ImageRecord record;
    const int decoded = DecodeImage(entry->data.get(), entry->length, entry->typeHash, &record);
    // The decoded picture is all that is kept: the file's bytes are read again if it is ever reloaded.
    resources->ReleaseData(*key);
    if (decoded == 0) {
        FreeImageRecord(&record);
        return 0;
    }
    record.serial = 0;
    record.framesPerRow = 1;
    AddImageRecord(*key, &record);
    return 1;
}

void GdiPaintModule::CopyImage(ImageRecord* destination, ImageRecord* source)
{
    CopyImageRecord(source, destination, true);
}

void GdiPaintModule::FreeImage(ImageRecord* record)
{
    FreeImageRecord(record);
}
