/*
 * Keeps a 32-bit pixel buffer that callers can clear, draw shapes, pictures and text into,
 * recolour and resize, and shows it as the object's own image. The buffer lives in one ImageRecord
 * that image_ views by pointer, so resizing refills that record in place. Create has to run first,
 * because until then there are no pixels and the drawing methods find nothing to write to. Pixel
 * writes mark image_ as changed, and picture draws end in MakeKeyTransparent, which clears the
 * alpha of key-coloured pixels. Text goes through a shared TextRenderer, locked and given this
 * canvas's style for one call or for a whole DrawingSession.
 */
#include "engine/scene/CanvasObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/core/EngineText.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/FitTextInBox.h"
#include "engine/render/PaintModule.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/blit/BlitParams.h"
#include "engine/render/blit/Blitter.h"
#include "engine/render/blit/PixelSurface.h"
#include "engine/render/blit/Resample.h"
#include "engine/render/pps/ImageRecord.h"

namespace {

// A pixel word is 0xAARRGGBB: alpha in the top byte, colour in the low three.
constexpr DWORD kAlphaBits = 0xFF000000u;
constexpr DWORD kColourBits = 0x00FFFFFFu;
constexpr std::uint32_t kCanvasFlags = kImageColourKey | kImageAlpha;

// A byte from a 0-to-1 amount, as (int)(amount x 255) within the byte's range.
int ByteOf(double amount)
{
    // Written as a negated comparison so that a NaN amount also ends up as 0 and never reaches the
    // cast. An amount of 0.5 gives 127, since 127.5 is cut off.
    if (!(amount > 0.0)) {
        return 0;
    }
    return amount >= 1.0 ? 255 : static_cast<int>(amount * 255);
}

// A COLORREF's colour as the low three bytes of a pixel word (0x00RRGGBB).
DWORD PixelColour(COLORREF colour)
{
    // A COLORREF keeps red in its lowest byte, a pixel word keeps blue there, so the two ends
    // swap: RGB(0x12, 0x34, 0x56) is the COLORREF 0x00563412 and becomes 0x00123456.
    return (DWORD{GetRValue(colour)} << 16) | (DWORD{GetGValue(colour)} << 8) | GetBValue(colour);
}

// Gives the record the canvas's fields for a buffer of width x height (null for an empty one).
void FillRecord(ImageRecord& record, int width, int height, std::unique_ptr<std::uint8_t[]> pixels)
{
    // The sides are narrowed to 16 bits here without a check, so callers must have passed them
    // through Holdable. Moving the new pixels in frees the old buffer, which makes earlier
    // pointers from GetPixels invalid.
    record.serial = 1;
    record.width = static_cast<std::uint16_t>(width);
    record.height = static_cast<std::uint16_t>(height);
    record.pixels = std::move(pixels);
    record.dataSize = record.pixels ? static_cast<std::uint32_t>(std::uint64_t{record.width} * record.height * 4) : 0;
    record.colourKey = CanvasObject::kColourKey;
    record.frameCount = 1;
    record.flags = kCanvasFlags;
    record.palette.reset();
    record.paletteCount = 0;
    record.delays.reset();
    record.hotspotX = 0;
    record.hotspotY = 0;
    record.framesPerRow = 1;
}

// Whether a buffer of width x height words can be had: each side within the record's 16 bits, the
// whole within the largest pixel block the engine makes.
bool Holdable(int width, int height)
{
    // Neither side may be negative: the casts to 64 bits would turn it into a huge number whose
    // product can wrap around to a small one. Create raises negatives to 0 first, and the two
    // resizing methods refuse sides below 1.
    return width <= CanvasObject::kMaxSide && height <= CanvasObject::kMaxSide &&
           std::uint64_t(width) * std::uint64_t(height) * 4 <= kMaxImageBytes;
}

// Bytes of the character at pos: two for a byte from 0x81 up with a byte after it, else one.
std::size_t CharacterBytes(const char* text, std::size_t pos, std::size_t length = SIZE_MAX)
{
    // The length test comes before the read of the next byte, so a view without a terminator is
    // not read past its end. The test for '\0' keeps a lone lead byte at the end of a C string at
    // one byte; counting two would step over the terminator.
    const bool lead = static_cast<unsigned char>(text[pos]) >= 0x81;
    return lead && pos + 1 < length && text[pos + 1] != '\0' ? 2 : 1;
}

// Text positions are worked out in 64 bits and brought back into int range here, so extreme sizes
// or long texts end at the limit instead of overflowing.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// The renderer's lock, held while the canvas's style is the renderer's; the renderer's own style
// comes back at the end. Inside a drawing session the session holds both.
class CanvasObject::RendererStyle {
public:
    // The canvas must have a renderer, since the pointer is dereferenced here; callers test it
    // first. Whether a session is open is noted once, so that the destructor undoes exactly what
    // was done here.
    RendererStyle(CanvasObject& canvas) : renderer_(*canvas.renderer_), inSession_(canvas.sessionDepth_ > 0)
    {
        // Outside a session the lock comes before GetStyle, so the saved style cannot be one that
        // another holder of the lock is about to change.
        if (!inSession_) {
            renderer_.Lock();
            renderer_.GetStyle(&saved_);
        }
        // Needed inside a session too: the canvas's style may have changed since the last draw,
        // and parsing tags changes the renderer's own style.
        renderer_.SetStyle(&canvas.style_);
    }
    ~RendererStyle()
    {
        // The style goes back before the lock is released, so the next holder of the lock does not
        // meet this canvas's style.
        if (!inSession_) {
            renderer_.SetStyle(&saved_);
            renderer_.Unlock();
        }
    }
    RendererStyle(const RendererStyle&) = delete;
    RendererStyle& operator=(const RendererStyle&) = delete;

private:
    TextRenderer& renderer_;
    bool inSession_;
    TextStyle saved_;
};

// Only the outermost session of a canvas locks the renderer and saves its style; inner ones merely
// raise the depth and keep renderer_ null. For a canvas without a renderer the session does
// nothing. The canvas must outlive its sessions, which hold it by reference.
CanvasObject::DrawingSession::DrawingSession(CanvasObject& canvas) : canvas_(canvas), renderer_(nullptr)
{
    if (canvas_.renderer_ == nullptr) {
        return;
    }
    if (canvas_.sessionDepth_ == 0) {
        renderer_ = canvas_.renderer_;
        renderer_->Lock();
        renderer_->GetStyle(&canvas_.sessionSaved_);
    }
    ++canvas_.sessionDepth_;
}

// Sessions must end in the reverse order of their start, as nested scopes do. If the outermost
// went first, the depth would stay above 0 and later text calls would skip the lock although
// nobody holds it. The session's own renderer pointer makes sure that the renderer unlocked is the
// one that was locked.
CanvasObject::DrawingSession::~DrawingSession()
{
    if (canvas_.sessionDepth_ > 0) {
        --canvas_.sessionDepth_;
    }
    if (renderer_ != nullptr) {
        renderer_->SetStyle(&canvas_.sessionSaved_);
        renderer_->Unlock();
    }
}

CanvasObject::CanvasObject() : record_(std::make_unique<ImageRecord>()) {}

CanvasObject::~CanvasObject()
{
    // The record goes to the paint module, which frees what it holds; without one it goes here.
    GameCore* core = GetCore();
    EngineModule* paint = core != nullptr ? core->FindModule(kPaintModuleId) : nullptr;
    // The record is released only once a real PaintModule is known to stand under that id.
    // Otherwise record_ keeps ownership and frees it as a member.
    if (dynamic_cast<PaintModule*>(paint) != nullptr) {
        core->SendModuleMessage(kPaintModuleId, kPaintFreeRecord, ToModuleParam(record_.release()));
    }
}

// Can be called again to start afresh: pixels, text style and view are all replaced. Negative
// sides count as 0, and a size that Holdable refuses gives an empty canvas instead of a failure.
// The renderer is kept as a plain pointer, not owned, and may be null, in which case text calls
// draw nothing.
void CanvasObject::Create(int width, int height, COLORREF background, TextRenderer* renderer)
{
    background_ = background;
    renderer_ = renderer;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!Holdable(width, height)) {
        width = 0;
        height = 0;
    }
    style_ = TextStyle{};
    // The default font is half the canvas height, taken after the size was checked: a canvas 40
    // high starts with size 20, a refused one with 0.
    style_.size = height / 2;
    style_.weight = 400;
    style_.wrap = 1;
    style_.alpha = 255;
    std::unique_ptr<std::uint8_t[]> pixels;
    if (width > 0 && height > 0) {
        pixels = std::make_unique<std::uint8_t[]>(std::size_t(width) * std::size_t(height) * 4);
    }
    FillRecord(*record_, width, height, std::move(pixels));
    ImageView view;
    view.serial = 1;
    // The view points at the record object itself. Resample and ResizeCleared change that object's
    // contents and never replace it, so this pointer stays good until the canvas is destroyed.
    view.record = record_.get();
    view.width = width;
    view.height = height;
    view.keyColour = kNoMatte;
    image_.SetView(&view);
    ObjectState state;
    // The state is read first and written back with only its size changed, so the object's other
    // state fields keep their values.
    GetState(&state);
    state.width = width;
    state.height = height;
    SetState(state);
    // Has to follow SetView, because Clear asks image_ for the colour key.
    Clear();
    Invalidate();
}

DWORD CanvasObject::ToArgb(COLORREF colour, COLORREF key)
{
    // The key colour gets alpha 0 but keeps its colour bits, and any other colour becomes fully
    // opaque. So drawing in the key colour erases.
    return (colour == key ? 0u : kAlphaBits) | PixelColour(colour);
}

// The right and bottom edges are exclusive here, unlike in DrawRect and InvertRect, and reversed
// corners are not swapped but count as empty. On an empty canvas the clipped range is empty as
// well, so the null pixel pointer is never used.
void CanvasObject::ClearRect(int x1, int y1, int x2, int y2)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, BufferWidth());
    y2 = std::min(y2, BufferHeight());
    if (x1 >= x2 || y1 >= y2) {
        return;
    }
    const DWORD pixel = ToArgb(background_, GetImageKeyColour());
    DWORD* pixels = GetPixels();
    for (int y = y1; y < y2; ++y) {
        std::fill(pixels + std::size_t(y) * BufferWidth() + x1, pixels + std::size_t(y) * BufferWidth() + x2, pixel);
    }
    image_.MarkChanged();
}

void CanvasObject::Clear()
{
    DWORD* pixels = GetPixels();
    if (pixels == nullptr) {
        return;
    }
    const COLORREF key = GetImageKeyColour();
    // A background equal to the key is written as a plain 0, so the colour bits are wiped too,
    // whereas ClearRect leaves the key's colour under alpha 0.
    const DWORD pixel = background_ == key ? 0u : ToArgb(background_, key);
    std::fill(pixels, pixels + std::size_t(BufferWidth()) * BufferHeight(), pixel);
    image_.MarkChanged();
}

void CanvasObject::SetPixel(int x, int y, COLORREF colour)
{
    // Points off the canvas are ignored, which lets the line and border methods pass coordinates
    // without clipping both axes themselves.
    if (Inside(x, y)) {
        Put(x, y, ToArgb(colour, GetImageKeyColour()));
    }
}

void CanvasObject::SetPixelAlpha(int x, int y, double alpha)
{
    if (!Inside(x, y)) {
        return;
    }
    DWORD& p = GetPixels()[std::size_t(y) * BufferWidth() + x];
    // Only the alpha byte is replaced. The colour bits survive an alpha of 0, so a later call can
    // bring the pixel back.
    p = (p & kColourBits) | (DWORD(ByteOf(alpha)) << 24);
    image_.MarkChanged();
}

void CanvasObject::DrawBorder(COLORREF colour, int thickness)
{
    const int w = BufferWidth();
    const int h = BufferHeight();
    // A thickness beyond the longer side is cut to it and fills the whole canvas; 0 or less draws
    // nothing, because none of the edge tests below can then hold.
    const int n = std::min(thickness, std::max(w, h));
    for (int y = 0; y < h; ++y) {
        const bool wholeRow = y < n || y >= h - n;
        for (int x = 0; x < w; ++x) {
            if (wholeRow || x < n || x >= w - n) {
                SetPixel(x, y, colour);
            }
        }
    }
}

// Dots sit on even coordinates counted from the top left corner, on all four edges. With an even
// width the last dot of the top edge is therefore one pixel short of the right corner.
void CanvasObject::DrawDottedBorder(COLORREF colour)
{
    const int w = BufferWidth();
    const int h = BufferHeight();
    for (int x = 0; x < w; x += 2) {
        SetPixel(x, 0, colour);
        SetPixel(x, h - 1, colour);
    }
    for (int y = 0; y < h; y += 2) {
        SetPixel(0, y, colour);
        SetPixel(w - 1, y, colour);
    }
}

// Steps along the axis with the larger distance, so the line has no gaps, and computes the other
// coordinate from the slope. From (0,0) to (4,2) the main axis is x and the slope 0.5, which sets
// (0,0), (1,0), (2,1) and (3,1).
void CanvasObject::DrawLine(int x1, int y1, int x2, int y2)
{
    const COLORREF colour = GetTextColour();
    const bool alongY = std::abs(std::int64_t{y1} - y2) >= std::abs(std::int64_t{x1} - x2);
    // Main axis first: (main, other) of the start and the end, ordered along the main axis.
    std::int64_t mainStart = alongY ? y1 : x1;
    std::int64_t otherStart = alongY ? x1 : y1;
    std::int64_t mainEnd = alongY ? y2 : x2;
    std::int64_t otherEnd = alongY ? x2 : y2;
    // Ordering the ends makes the result independent of the argument order. It also means that the
    // pixel a slanted line leaves out is the one at the larger main coordinate, not necessarily at
    // (x2, y2).
    if (mainStart > mainEnd) {
        std::swap(mainStart, mainEnd);
        std::swap(otherStart, otherEnd);
    }
    // An axis-parallel line includes its far end; a slanted one stops one pixel short of it.
    const bool straight = x1 == x2 || y1 == y2;
    const std::int64_t extent = mainEnd - mainStart;
    const std::int64_t count = straight ? extent + 1 : extent;
    // A slanted line differs in both coordinates and the main axis has the larger difference, so
    // the extent is at least 1 and the division is sound. A single point counts as straight and
    // sets one pixel.
    const double slope = straight ? 0.0 : static_cast<double>(otherEnd - otherStart) / static_cast<double>(extent);
    // Only the steps whose main coordinate lies on the canvas can set a pixel.
    const std::int64_t mainSize = alongY ? BufferHeight() : BufferWidth();
    // Clipping by step number keeps far-off lines cheap without changing the slope: a line
    // starting at -100 begins with step 100, which is coordinate 0. The other coordinate is left
    // to SetPixel.
    const std::int64_t first = std::max<std::int64_t>(0, -mainStart);
    const std::int64_t last = std::min(count, mainSize - mainStart);
    for (std::int64_t k = first; k < last; ++k) {
        const int main = static_cast<int>(mainStart + k);
        const double other = std::trunc(static_cast<double>(otherStart) + static_cast<double>(k) * slope);
        if (other < INT32_MIN || other > INT32_MAX) {
            continue;
        }
        if (alongY) {
            SetPixel(static_cast<int>(other), main, colour);
        } else {
            SetPixel(main, static_cast<int>(other), colour);
        }
    }
    Invalidate();
}

void CanvasObject::DrawRect(int x1, int y1, int x2, int y2, bool filled)
{
    // Both corners belong to the rectangle. The test for a width or height of one pixel comes
    // after the clipping, so a rectangle from x -5 to 0 shrinks to the single column 0 and draws
    // nothing.
    if (ClampInclusive(x1, y1, x2, y2) && x1 != x2 && y1 != y2) {
        const COLORREF colour = GetTextColour();
        if (filled) {
            for (int y = y1; y <= y2; ++y) {
                for (int x = x1; x <= x2; ++x) {
                    SetPixel(x, y, colour);
                }
            }
        } else {
            for (int x = x1; x <= x2; ++x) {
                SetPixel(x, y1, colour);
                SetPixel(x, y2, colour);
            }
            for (int y = y1; y <= y2; ++y) {
                SetPixel(x1, y, colour);
                SetPixel(x2, y, colour);
            }
        }
    }
    Invalidate();
}

void CanvasObject::DrawDottedRect(int x1, int y1, int x2, int y2)
{
    if (ClampInclusive(x1, y1, x2, y2) && x1 != x2 && y1 != y2) {
        const COLORREF colour = GetTextColour();
        // The dots are counted from the clipped corner, not the one asked for: a rectangle
        // starting at x -3 has its dots at 0, 2, 4.
        for (int x = x1; x <= x2; x += 2) {
            SetPixel(x, y1, colour);
            SetPixel(x, y2, colour);
        }
        for (int y = y1; y <= y2; y += 2) {
            SetPixel(x1, y, colour);
            SetPixel(x2, y, colour);
        }
    }
    Invalidate();
}

void CanvasObject::DrawImage(const ImageView* view, int x, int y, int w, int h, int mode, int modeData, double alpha)
{
    (void)mode;
    (void)modeData;
    if (view == nullptr || view->record == nullptr) {
        return;
    }
    // A size of 0 means the canvas's own side and a negative one the view's own side, separately
    // for width and height. That is why DrawPiece has to filter out empty pieces before calling.
    if (w == 0) {
        w = BufferWidth();
    } else if (w < 0) {
        w = view->width;
    }
    if (h == 0) {
        h = BufferHeight();
    } else if (h < 0) {
        h = view->height;
    }
    PixelSurface surface;
    surface.pixels = GetPixels();
    surface.width = BufferWidth();
    surface.height = BufferHeight();
    surface.colourKey = static_cast<DWORD>(GetImageKeyColour());
    BlitParams params;
    // The blitter is given a centre rather than a corner, rounded up for odd sizes: x 10 with
    // width 5 gives 13.
    params.centreX = x + (w + 1) / 2;
    params.centreY = y + (h + 1) / 2;
    params.width = w;
    params.height = h;
    if (w > 0 && h > 0) {
        const double hw = w / 2.0;
        const double hh = h / 2.0;
        // Half the diagonal of the target: 30 x 40 gives the root of 15 x 15 + 20 x 20, which is
        // 25.
        params.radius = static_cast<std::int32_t>(std::sqrt(hw * hw + hh * hh));
    }
    const ImageRecord& record = *view->record;
    if (FrameCountOrOne(record) > 1 && record.framesPerRow > 1) {
        // Frames laid out side by side: the shown one is cut out first.
        ImageRecord frame;
        if (ExtractImageFrame(frame, record, static_cast<std::uint32_t>(view->currentFrame)) != nullptr) {
            BlitImage(&surface, &params, frame, view->sourceX, view->sourceY, view->width, view->height, alpha,
                      view->keyColour);
        }
    } else {
        // Stacked frames: the frame is a band of rows further down the one tall picture.
        const std::int64_t sourceY = view->sourceY + std::int64_t{view->currentFrame} * record.height;
        if (sourceY <= INT32_MAX) {
            BlitImage(&surface, &params, record, view->sourceX, static_cast<int>(sourceY), view->width, view->height,
                      alpha, view->keyColour);
        }
    }
    // Reached even when no frame could be cut out or the source row was out of range.
    // MakeKeyTransparent also asks for the repaint.
    image_.MarkChanged();
    MakeKeyTransparent();
}

// The end pieces keep their own heights and the middle one is stretched over what is left: in a
// height of 100, a top of 20 and a bottom of 30 leave 50 rows from row 20. A missing end piece
// counts as height 0. If the ends leave no room, the middle is dropped and each end is scaled to
// half the height.
void CanvasObject::DrawThreeImages(const ImageView* top, const ImageView* middle, const ImageView* bottom)
{
    const int height = static_cast<int>(GetHeight());
    const int topHeight = top != nullptr ? top->height : 0;
    const int bottomHeight = bottom != nullptr ? bottom->height : 0;
    if (topHeight + bottomHeight < height) {
        if (top != nullptr) {
            DrawPiece(*top, 0, 0, BufferWidth(), topHeight);
        }
        if (middle != nullptr) {
            DrawPiece(*middle, 0, topHeight, BufferWidth(), height - topHeight - bottomHeight);
        }
        if (bottom != nullptr) {
            DrawPiece(*bottom, 0, height - bottomHeight, BufferWidth(), bottomHeight);
        }
        return;
    }
    const int half = height / 2;
    if (top != nullptr) {
        DrawPiece(*top, 0, 0, BufferWidth(), half);
    }
    if (bottom != nullptr) {
        DrawPiece(*bottom, 0, height - half, BufferWidth(), half);
    }
}

void CanvasObject::DrawSlicedVertical(ImageView view)
{
    DrawSliced(view, true);
}

void CanvasObject::DrawSlicedHorizontal(ImageView view)
{
    DrawSliced(view, false);
}

void CanvasObject::DrawSliced(ImageView view, bool vertical)
{
    if (view.record == nullptr) {
        return;
    }
    // Along the stretched axis: the view's extent, the record's, the hotspot and the object's.
    const int viewLength = vertical ? view.height : view.width;
    const int recordLength = vertical ? view.record->height : view.record->width;
    const int hotspot = vertical ? view.record->hotspotY : view.record->hotspotX;
    const int length = static_cast<int>(vertical ? GetHeight() : GetWidth());
    // A piece: `count` view rows (or columns) from `from`, drawn at `at` over `size` pixels.
    auto piece = [&](int from, int count, int at, int size) {
        // A copy is narrowed for each piece, so the offsets of one piece do not add to those of
        // the next.
        ImageView part = view;
        if (vertical) {
            part.sourceY += from;
            part.height = count;
            DrawPiece(part, 0, at, BufferWidth(), size);
        } else {
            part.sourceX += from;
            part.width = count;
            DrawPiece(part, at, 0, size, BufferHeight());
        }
    };
    // The cap is half the view, rounded up and shifted by the hotspot. Caps are drawn unscaled and
    // the middle takes the rest: a view of 20 with hotspot 0 in an object of 50 has caps of 10 at
    // 0 and 40, with 30 between them.
    const int cap = hotspot + (viewLength + 1) / 2;
    if (2 * cap < length) {
        piece(0, cap, 0, cap);
        piece(cap, recordLength - 2 * cap, cap, length - 2 * cap);
        piece(viewLength - cap, cap, length - cap, cap);
        return;
    }
    // Too short for both caps: the first half of the view, then its last rows right below it.
    const int half = (length + 1) / 2;
    // Both parts are unscaled and meet without a gap. For a view of 20 in an object of 15, rows 0
    // to 7 go to the top and rows 13 to 19 to rows 8 to 14.
    const int rest = length - half;
    piece(0, half, 0, half);
    piece(viewLength - rest, rest, half, rest);
}

void CanvasObject::InvertRect(int x1, int y1, int x2, int y2)
{
    // Also false for an empty canvas, which keeps the null pixel pointer from being used.
    if (ClampInclusive(x1, y1, x2, y2)) {
        DWORD* pixels = GetPixels();
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                DWORD& p = pixels[std::size_t(y) * BufferWidth() + x];
                // Transparent pixels stay as they are; otherwise hidden colours would change
                // beneath alpha 0. A visible 0xFF102030 becomes 0xFFEFDFCF.
                if ((p & kAlphaBits) != 0) {
                    p ^= kColourBits;
                }
            }
        }
        image_.MarkChanged();
    }
    // A colour whose inverse equals the key turns transparent here, and a second inversion then
    // skips it, so inverting twice does not always restore the picture.
    MakeKeyTransparent();
}

// Scales the present contents to the new size. A side below 1 or a size the record cannot hold is
// ignored and leaves the canvas unchanged.
void CanvasObject::Resample(int width, int height)
{
    if (width < 1 || height < 1 || !Holdable(width, height)) {
        return;
    }
    std::unique_ptr<std::uint8_t[]> pixels;
    if (record_->pixels != nullptr) {
        pixels = ResamplePixels(record_->pixels.get(), BufferWidth(), BufferHeight(), 0, 0, BufferWidth(),
                                BufferHeight(), width, height);
    }
    if (pixels == nullptr) {
        // Nothing to resample from: the new buffer starts transparent.
        pixels = std::make_unique<std::uint8_t[]>(std::size_t(width) * std::size_t(height) * 4);
    }
    // Must come after the resampling, which still reads the old buffer that this call frees.
    FillRecord(*record_, width, height, std::move(pixels));
    image_.SetSize(width, height);
    image_.MarkChanged();
    Invalidate();
}

// Unlike Resample, it drops the old contents. A refused size still clears the canvas, at its
// present size.
void CanvasObject::ResizeCleared(int width, int height)
{
    if (width < 1 || height < 1 || !Holdable(width, height)) {
        Clear();
        return;
    }
    // Clear writes every pixel of the new buffer.
    FillRecord(*record_, width, height,
               std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(width) * std::size_t(height) * 4));
    image_.SetSize(width, height);
    Clear();
    Invalidate();
}

// Compares colour bits only, so whatever a picture brought in the key colour disappears too, even
// if it was opaque. Alpha is only ever cleared here, never set, and a repaint is requested even
// without pixels.
void CanvasObject::MakeKeyTransparent()
{
    if (DWORD* pixels = GetPixels()) {
        const DWORD key = PixelColour(GetImageKeyColour());
        const std::size_t count = std::size_t(BufferWidth()) * BufferHeight();
        // Runs after every draw over the whole buffer (a list's canvas takes it once per picture
        // of every row it draws): written without a branch, in blocks of a fixed length, so that
        // the compiler turns each block into vector selects at the default optimisation level,
        // which leaves a loop of unknown length scalar.
        constexpr std::size_t kBlock = 8;
        const auto clearKey = [key](DWORD& p) {
            const DWORD colour = p & kColourBits;
            p = colour == key ? colour : p;
        };
        std::size_t i = 0;
        for (; i + kBlock <= count; i += kBlock) {
            DWORD* block = pixels + i;
            for (std::size_t j = 0; j < kBlock; ++j) {
                clearKey(block[j]);
            }
        }
        for (; i < count; ++i) {
            clearKey(pixels[i]);
        }
        image_.MarkChanged();
    }
    Invalidate();
}

// Mixes the colour into the visible pixels and keeps their alpha; transparent ones are skipped.
void CanvasObject::Tint(COLORREF colour, double amount)
{
    DWORD* pixels = GetPixels();
    if (pixels == nullptr) {
        return;
    }
    const DWORD k = static_cast<DWORD>(ByteOf(amount));
    // Blue, green, red, to match the shifts of 0, 8 and 16 in the loop.
    const DWORD tint[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    DWORD* end = pixels + std::size_t(BufferWidth()) * BufferHeight();
    for (DWORD* p = pixels; p != end; ++p) {
        if ((*p & kAlphaBits) == 0) {
            continue;
        }
        DWORD out = *p & kAlphaBits;
        for (int c = 0; c < 3; ++c) {
            const DWORD channel = (*p >> (8 * c)) & 0xFF;
            // The weights add up to 255 but the sum is divided by 256, so results fall slightly
            // low. An amount of 0.5 gives k 127; tint 200 over channel 100 is (25400 + 12800) /
            // 256 = 149.
            out |= ((tint[c] * k + channel * (255 - k)) / 256) << (8 * c);
        }
        *p = out;
    }
    image_.MarkChanged();
}

// Cuts the canvas to the mask's shape. The mask must match the canvas and its buffer exactly in
// size, since nothing is scaled; otherwise the call has no effect.
void CanvasObject::ApplyAlphaMask(const ImageView* view)
{
    DWORD* pixels = GetPixels();
    if (view == nullptr || view->record == nullptr || pixels == nullptr) {
        return;
    }
    const ImageRecord& mask = *view->record;
    if (mask.width != GetCanvasWidth() || mask.height != GetCanvasHeight() || mask.width != BufferWidth() ||
        mask.height != BufferHeight()) {
        return;
    }
    const bool paletted = IsEightBitImage(mask.flags);
    if (paletted && (mask.flags & kImageAlpha) == 0) {
        return; // a paletted mask carries alpha only as index/alpha pairs
    }
    // Declared out here because source may point to it until the end of the loop.
    ImageRecord extracted;
    const ImageRecord* source = &mask;
    std::uint32_t frame = static_cast<std::uint32_t>(std::max(view->currentFrame, 0));
    if (!paletted && mask.framesPerRow > 1) {
        source = ExtractImageFrame(extracted, mask, frame);
        // The cut-out record holds just the wanted frame, so its index starts again at 0.
        frame = 0;
    }
    const std::uint8_t* maskPixels = source != nullptr ? ImageFramePixels(*source, frame) : nullptr;
    if (maskPixels == nullptr) {
        return;
    }
    // A paletted pixel is an index byte followed by its alpha; a 32-bit pixel has its alpha in the
    // fourth byte.
    const std::size_t step = paletted ? 2 : 4;
    const std::size_t alphaByte = paletted ? 1 : 3;
    const std::size_t count = std::size_t(BufferWidth()) * BufferHeight();
    for (std::size_t i = 0; i < count; ++i) {
        // The mask works as on or off: only a mask alpha of 0 hides a pixel, and partial values
        // leave the canvas's alpha alone.
        if (maskPixels[i * step + alphaByte] == 0) {
            pixels[i] &= kColourBits;
        }
    }
    image_.MarkChanged();
}

void CanvasObject::Darken()
{
    DWORD* pixels = GetPixels();
    if (pixels == nullptr) {
        return;
    }
    DWORD* end = pixels + std::size_t(BufferWidth()) * BufferHeight();
    for (DWORD* p = pixels; p != end; ++p) {
        // Halves the three channels in one shift. The mask removes the bit that each channel drops
        // into the top of its neighbour: 0xFF8040 shifts to 0x7FC020 and is masked to 0x7F4020.
        if ((*p & kAlphaBits) != 0) {
            *p = (*p & kAlphaBits) | (((*p & kColourBits) >> 1) & 0x007F7F7Fu);
        }
    }
    image_.MarkChanged();
}

void CanvasObject::SetKeyColour(int keyColour)
{
    // This key is held by image_ and touches no pixels. The key in the record, which decides what
    // the drawing methods make transparent, is set by SetImageKeyColour.
    image_.SetKeyColour(static_cast<std::uint32_t>(keyColour));
}

void CanvasObject::SetImageKeyColour(COLORREF colour)
{
    record_->colourKey = colour;
    // Applies the new key to what is already drawn. Pixels made transparent under the former key
    // stay transparent.
    MakeKeyTransparent();
}

void CanvasObject::SetTextColour(COLORREF colour, double alpha)
{
    style_.colour = colour;
    style_.alpha = ByteOf(alpha);
}

void CanvasObject::SetFont(int size, int weight, const char* face)
{
    style_.size = size;
    style_.weight = weight;
    style_.SetFace(face != nullptr ? face : "");
}

void CanvasObject::SetSpacing(int character, int line)
{
    // A negative value means that this spacing keeps its present setting.
    if (character >= 0) {
        style_.pitch = character;
    }
    if (line >= 0) {
        style_.rowspace = line;
    }
}

void CanvasObject::SetMargins(int left, int right)
{
    style_.leftMargin = left;
    style_.rightMargin = right;
}

void CanvasObject::DrawText(int x, int y, const char* text)
{
    // The checks come before the scope object, which needs a renderer. Text drawing marks the
    // image as changed but does not request a repaint.
    DWORD* pixels = GetPixels();
    if (renderer_ == nullptr || text == nullptr || pixels == nullptr) {
        return;
    }
    RendererStyle scope(*this);
    renderer_->DrawText(pixels, BufferWidth(), BufferHeight(), x, y, text);
    image_.MarkChanged();
}

void CanvasObject::DrawTextCentred(int cx, int cy, const char* text)
{
    if (text == nullptr) {
        return;
    }
    // Adds up the cell widths of CharacterWidth and does not look for tags, unlike MeasureLine.
    // For "ab" at size 16 with pitch 0 the width is 16, so the text starts 8 left of cx and 8
    // above cy.
    std::int64_t width = 0;
    for (std::size_t i = 0; text[i] != '\0'; i += CharacterBytes(text, i)) {
        width += CharacterWidth(CharacterBytes(text, i));
    }
    DrawText(ClampToInt(cx - width / 2), cy - style_.size / 2, text);
}

void CanvasObject::DrawCentredLines(const char* text, int y)
{
    if (renderer_ == nullptr || text == nullptr) {
        return;
    }
    // The lines are complete, and the renderer's lock released, before the first is drawn;
    // DrawText takes the lock again for each line unless a session holds it.
    const std::vector<CentredLine> lines = BreakCentredLines(text, y);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // With size 16 and row space 4 the lines start at y, y + 20, y + 40. This step must stay
        // equal to the one BreakCentredLines uses to decide how many lines fit.
        const std::int64_t top = std::int64_t{y} + std::int64_t(i) * (std::int64_t{style_.size} + style_.rowspace);
        DrawText(ClampToInt(BufferWidth() / 2 - lines[i].width / 2), ClampToInt(top), lines[i].text.c_str());
    }
}

void CanvasObject::DrawFittedText(const char* text, int size, int margin1, int margin2)
{
    if (text == nullptr) {
        return;
    }
    // The caption's working copy holds 255 bytes; a longer text loses whole characters only.
    const std::string_view whole(text);
    std::string working(whole.substr(0, GbkPrefixLength(whole, kMaxFittedText)));
    TextStyle fitted = style_;
    const POINT origin = FitTextInBox(GetCanvasWidth(), GetCanvasHeight(), working, &fitted, margin1, margin2, size);
    // The fitted style is kept, so DrawText uses it and so does later text, until the style is set
    // again.
    style_ = fitted;
    DrawText(origin.x, origin.y, working.c_str());
}

int CanvasObject::MeasureTextHeight(const char* text, int width)
{
    if (renderer_ == nullptr || text == nullptr) {
        return 0;
    }
    // The renderer measures with its current style, so the canvas's style must be in place as it
    // is for drawing.
    RendererStyle scope(*this);
    return renderer_->MeasureTextHeight(width, text);
}

void CanvasObject::FitHeightToText(const char* text, int width)
{
    const int height = MeasureTextHeight(text, width);
    SetSize(width, height);
    Resample(width, height);
}

TextStyle* CanvasObject::GetTextStyle(TextStyle* out)
{
    if (out != nullptr) {
        *out = style_;
    }
    return out;
}

int CanvasObject::CharacterWidth(std::size_t bytes) const
{
    // A one-byte character takes half the size, rounded up, plus one pitch; a two-byte one the
    // full size plus two. Size 15 with pitch 1 gives 9 and 17.
    return bytes == 1 ? (style_.size + 1) / 2 + style_.pitch : style_.size + 2 * style_.pitch;
}

// Fills lines character by character and breaks before the first that would pass the right margin.
// Tags take no width but stay in the line's text for the renderer. With a buffer 100 wide, no
// margins and size 16, twelve one-byte characters fill 96 and the thirteenth starts a new line.
// The height is tested only after a line was added, so the first line is returned however low the
// canvas is.
std::vector<CanvasObject::CentredLine> CanvasObject::BreakCentredLines(const char* text, int y)
{
    // Tags are recognised by the renderer itself, which they change: its style goes back after.
    RendererStyle scope(*this);
    const std::string_view all(text);
    const std::int64_t size = style_.size;
    const std::int64_t spacing = style_.rowspace;
    const std::int64_t height = BufferHeight();
    const std::int64_t limit = std::int64_t{BufferWidth()} - style_.rightMargin;
    std::vector<CentredLine> lines;
    std::size_t start = 0;
    std::size_t pos = 0;
    std::int64_t width = 0;
    std::int64_t centre = y + size / 2;
    while (pos < all.size()) {
        if (const std::size_t tag = TagLength(all, pos); tag != 0) {
            pos += tag;
            continue;
        }
        const std::size_t bytes = CharacterBytes(text, pos);
        const int w = CharacterWidth(bytes);
        if (style_.leftMargin + width + w <= limit) {
            width += w;
            pos += bytes;
            continue;
        }
        if (width == 0) {
            // Not even one character fits on a line: nothing more can be laid out.
            return lines;
        }
        std::string line(all.substr(start, pos - start));
        // The last line that fits, with text left over, ends in dots.
        if (height - 2 * size - spacing < centre - size / 2 && line.size() > 2) {
            ShortenWithDots(line);
        }
        // Measured again instead of using width, because the dots may have changed the text.
        lines.push_back({line, MeasureLine(line)});
        centre += size + spacing;
        if (centre - size / 2 > height - size) {
            return lines;
        }
        // The character that did not fit has not been consumed and becomes the first of the new
        // line.
        start = pos;
        width = 0;
    }
    if (start < all.size()) {
        std::string rest(all.substr(start));
        lines.push_back({rest, MeasureLine(rest)});
    }
    return lines;
}

// Returns the byte length of the tag at pos including both brackets, or 0 if the renderer does not
// accept it: "<b>", if accepted, has one byte between the brackets and gives 3. Parsing can change
// the renderer's style, so callers must be inside a RendererStyle scope.
std::size_t CanvasObject::TagLength(std::string_view text, std::size_t pos)
{
    if (text[pos] != '<') {
        return 0;
    }
    const std::size_t close = text.substr(pos + 1, kTagSearchBytes).find('>');
    if (close == std::string_view::npos || close == 0 || close >= kTagSearchBytes) {
        return 0;
    }
    return renderer_->ParseTag(text.data() + pos + 1, static_cast<int>(close)) == 1 ? close + 2 : 0;
}

// Lists the visible characters with their byte offsets in the line, passing over tags, so that
// measuring and shortening agree on where characters begin.
std::vector<CanvasObject::Character> CanvasObject::Characters(std::string_view line)
{
    std::vector<Character> characters;
    for (std::size_t pos = 0; pos < line.size();) {
        if (const std::size_t tag = TagLength(line, pos); tag != 0) {
            pos += tag;
            continue;
        }
        const std::size_t bytes = CharacterBytes(line.data(), pos, line.size());
        characters.push_back({pos, bytes});
        pos += bytes;
    }
    return characters;
}

std::int64_t CanvasObject::MeasureLine(std::string_view line)
{
    std::int64_t width = 0;
    for (const Character& c : Characters(line)) {
        width += CharacterWidth(c.bytes);
    }
    return width;
}

void CanvasObject::ShortenWithDots(std::string& line)
{
    // Where the last double-width character starts (0 without one): the dots never cut it in two.
    std::size_t lastDouble = 0;
    for (const Character& c : Characters(line)) {
        if (c.bytes == 2) {
            lastDouble = c.pos;
        }
    }
    // If the line ends in a double character, or in one followed by two single bytes, taking three
    // bytes would split that character, so two are replaced. With one single byte after it, three
    // bytes are exactly both characters. The byte length never changes.
    if (line.size() == lastDouble + 2 || line.size() == lastDouble + 4) {
        line.replace(line.size() - 2, 2, "..");
    } else {
        line.replace(line.size() - 3, 3, "...");
    }
}

COLORREF CanvasObject::GetImageKeyColour()
{
    return static_cast<COLORREF>(image_.GetColourKey());
}

int CanvasObject::GetViewKeyColour()
{
    return static_cast<int>(image_.GetKeyColour());
}

// Coordinates off the canvas read the nearest edge pixel, so (-5, 3) gives the colour at (0, 3).
// The null test must come first: without pixels the upper bound would be -1, which is not a valid
// range for clamp. The alpha is left out.
COLORREF CanvasObject::GetPixel(int x, int y)
{
    const DWORD* pixels = GetPixels();
    if (pixels == nullptr) {
        return 0;
    }
    const DWORD p =
        pixels[std::size_t(std::clamp(y, 0, BufferHeight() - 1)) * BufferWidth() + std::clamp(x, 0, BufferWidth() - 1)];
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

int CanvasObject::GetPixelAlpha(int x, int y)
{
    const DWORD* pixels = GetPixels();
    if (pixels == nullptr) {
        return 0;
    }
    return static_cast<int>(pixels[std::size_t(std::clamp(y, 0, BufferHeight() - 1)) * BufferWidth() +
                                   std::clamp(x, 0, BufferWidth() - 1)] >>
                            24);
}

ImageView* CanvasObject::GetImageView(ImageView* out)
{
    return image_.GetView(out);
}

DWORD* CanvasObject::GetPixels()
{
    // The record's block was made for 32-bit words: an array of bytes may hold them.
    return record_ != nullptr ? reinterpret_cast<DWORD*>(record_->pixels.get()) : nullptr;
}

// Answers 0 without pixels even if the record still has a width, as after Create(100, 0). Loops
// and clipping rely on this to do nothing on an empty canvas.
int CanvasObject::BufferWidth() const
{
    return record_ != nullptr && record_->pixels != nullptr ? record_->width : 0;
}

int CanvasObject::BufferHeight() const
{
    return record_ != nullptr && record_->pixels != nullptr ? record_->height : 0;
}

bool CanvasObject::Inside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < BufferWidth() && y < BufferHeight();
}

// Does no range check of its own; the caller must have tested Inside, which also rules out a
// missing buffer.
void CanvasObject::Put(int x, int y, DWORD pixel)
{
    reinterpret_cast<DWORD*>(record_->pixels.get())[std::size_t(y) * BufferWidth() + x] = pixel;
    image_.MarkChanged();
}

void CanvasObject::DrawPiece(const ImageView& piece, int x, int y, int w, int h)
{
    // 0 would mean "the canvas's size" to DrawImage: an empty piece draws nothing instead.
    if (w >= 1 && h >= 1) {
        DrawImage(&piece, x, y, w, h, 0, 0, 1.0);
    }
}

// Puts the corners in order, then clips them to the last valid column and row, changing the
// caller's variables: x 8 to 3 becomes 3 to 8. False means that nothing is left, including on an
// empty canvas, where the upper limits are -1.
bool CanvasObject::ClampInclusive(int& x1, int& y1, int& x2, int& y2) const
{
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, BufferWidth() - 1);
    y2 = std::min(y2, BufferHeight() - 1);
    return x1 <= x2 && y1 <= y2;
}
