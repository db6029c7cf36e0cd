/*
 * Answers questions about one shown picture by combining the view's rectangle and frame number
 * with the record it points at. Pixel queries go through PixelAt, which turns a frame-relative
 * point into an address or null; the callers then read the bytes by the record's pixel format.
 * Animation calls reduce frame numbers into range and look their durations up in the record's
 * delay table. Frame position lives in the view and so belongs to one reference, while the
 * frame-changed flag lives in the record and is shared by all references to it.
 */
#include "engine/render/ImageRef.h"

#include "engine/render/pps/ImageRecord.h"

namespace {

// frame modulo count, always 0 to count - 1 (count at least 1).
int NormaliseFrame(int frame, int count)
{
    // The remainder takes the sign of the dividend in C++, so a negative frame needs count added:
    // -1 of 4 gives rest -1 and then 3, while -8 of 4 gives 0.
    const int rest = frame % count;
    return rest < 0 ? rest + count : rest;
}

} // namespace

int ImageRef::FrameCount() const
{
    return view_.record != nullptr ? static_cast<int>(FrameCountOrOne(*view_.record)) : 0;
}

// Coordinates are relative to the whole frame, not to the shown rectangle; a caller working in the
// rectangle adds sourceX and sourceY first.
const std::uint8_t* ImageRef::PixelAt(int x, int y) const
{
    const ImageRecord* record = view_.record;
    if (record == nullptr || record->pixels == nullptr) {
        return nullptr;
    }
    const std::int64_t w = record->width;
    const std::int64_t h = record->height;
    if (x < 0 || y < 0 || x >= w || y >= h) {
        return nullptr;
    }
    // With more than one frame per row the frames lie side by side in a sheet, otherwise one below
    // the other. For w 10, h 5, n 4, frame 6 is in the second row of frames, third column: pixel
    // (3, 2) has index 10 * (4 * (1 * 5 + 2) + 2) + 3 = 303.
    const std::int64_t n = record->framesPerRow;
    const std::int64_t f = NormaliseFrame(view_.currentFrame, FrameCount());
    std::int64_t index = 0;
    if (n > 1) {
        index = w * (n * ((f / n) * h + y) + f % n) + x;
    } else {
        index = x + w * (y + h * f);
    }
    // A sheet has four bytes a pixel whatever the flags say. The test covers the pixel's last
    // byte, so index 303 needs at least 1216 bytes of data.
    const std::int64_t bytes = n > 1 ? 4 : ImageBytesPerPixel(record->flags);
    if ((index + 1) * bytes > static_cast<std::int64_t>(record->dataSize)) {
        return nullptr;
    }
    return record->pixels.get() + index * bytes;
}

int ImageRef::IsOpaqueAt(int x, int y)
{
    const ImageRecord* record = view_.record;
    // The point is checked against the shown rectangle first, because after the shift by the
    // source offset it could still lie inside the frame and hit a neighbouring part of the
    // picture.
    if (record == nullptr || x < 0 || y < 0 || x >= view_.width || y >= view_.height) {
        return 0;
    }
    const std::uint8_t* p = PixelAt(x + view_.sourceX, y + view_.sourceY);
    if (p == nullptr) {
        return 0;
    }
    if (record->framesPerRow > 1 || !IsEightBitImage(record->flags)) {
        return p[3] != 0 ? 1 : 0;
    }
    // An eight-bit pixel starts with its palette index. The key is compared before the alpha byte,
    // so a pixel of the key index counts as transparent whatever its alpha.
    if (p[0] == record->colourKey) {
        return 0;
    }
    if ((record->flags & kImageAlpha) != 0) {
        return p[1] != 0 ? 1 : 0;
    }
    return 1;
}

int ImageRef::IsValid()
{
    // Comparing serials catches a slot that was released or given to another picture while this
    // reference kept its pointer.
    return view_.record != nullptr && view_.serial == view_.record->serial ? 1 : 0;
}

void ImageRef::SetView(const ImageView* view)
{
    if (view != nullptr) {
        view_ = *view;
    }
}

void ImageRef::SetRecord(ImageRecord* record)
{
    view_.record = record;
    view_.serial = record != nullptr ? record->serial : 0;
}

void ImageRef::MarkChanged()
{
    if (view_.record != nullptr) {
        view_.record->flags |= kImageFrameChanged;
    }
}

void ImageRef::ClearChanged()
{
    if (view_.record != nullptr) {
        view_.record->flags &= ~static_cast<std::uint32_t>(kImageFrameChanged);
    }
}

int ImageRef::GetColourKey()
{
    return view_.record != nullptr ? static_cast<int>(view_.record->colourKey) : 0xFF00FF;
}

ImageView* ImageRef::GetView(ImageView* out)
{
    if (out != nullptr) {
        *out = view_;
    }
    return out;
}

int ImageRef::GetFrameDuration(int frame)
{
    const ImageRecord* record = view_.record;
    if (record == nullptr || record->delays == nullptr) {
        return 0;
    }
    return static_cast<int>(record->delays[NormaliseFrame(frame, FrameCount())]);
}

int ImageRef::GetTotalDuration()
{
    const ImageRecord* record = view_.record;
    if (record == nullptr || record->delays == nullptr) {
        return 0;
    }
    std::int64_t total = 0;
    for (int i = 0; i < FrameCount(); ++i) {
        total += record->delays[i];
    }
    return static_cast<int>(total);
}

int ImageRef::GetHotspotX()
{
    return view_.record != nullptr ? view_.record->hotspotX : 0;
}

int ImageRef::GetHotspotY()
{
    return view_.record != nullptr ? view_.record->hotspotY : 0;
}

COLORREF ImageRef::ColourAt(int x, int y)
{
    const ImageRecord* record = view_.record;
    const std::uint8_t* p = PixelAt(x, y);
    if (p == nullptr) {
        return 0;
    }
    // A non-null p implies a record, since PixelAt returns null without one. These pixels are
    // stored blue, green, red, while palette entries below are red, green, blue.
    if (record->framesPerRow > 1 || !IsEightBitImage(record->flags)) {
        return RGB(p[2], p[1], p[0]);
    }
    if (record->palette == nullptr) {
        return 0;
    }
    // The palette buffer always holds 256 entries, so any index is inside it.
    const std::uint8_t* entry = record->palette.get() + p[0] * 3;
    return RGB(entry[0], entry[1], entry[2]);
}

int ImageRef::AlphaAt(int x, int y)
{
    const ImageRecord* record = view_.record;
    const std::uint8_t* p = PixelAt(x, y);
    if (p == nullptr) {
        return 0;
    }
    if (record->framesPerRow > 1 || !IsEightBitImage(record->flags)) {
        return p[3];
    }
    if ((record->flags & kImageAlpha) != 0) {
        return p[1];
    }
    return p[0] == record->colourKey ? 0 : 255;
}

int ImageRef::GetFrameCount()
{
    return FrameCount();
}

NameKey* ImageRef::GetNameKey(NameKey* out)
{
    if (out != nullptr) {
        *out = view_.key;
    }
    return out;
}

void ImageRef::SetSize(int width, int height)
{
    view_.width = width;
    view_.height = height;
}

int ImageRef::SetFrame(int frame)
{
    const int count = FrameCount();
    if (count < 2) {
        return 0;
    }
    const int next = NormaliseFrame(frame, count);
    // The record is marked only when the frame really changes, so setting the same frame again
    // leaves the flag alone.
    if (next != view_.currentFrame) {
        view_.currentFrame = next;
        MarkChanged();
    }
    return GetFrameDuration(next);
}

int ImageRef::NextFrame()
{
    const int count = FrameCount();
    if (count < 2) {
        return 0;
    }
    // The stored frame is reduced before adding one, since SetView may install any number; the
    // second reduction wraps the last frame to 0.
    view_.currentFrame = NormaliseFrame(NormaliseFrame(view_.currentFrame, count) + 1, count);
    return GetFrameDuration(view_.currentFrame);
}

std::uint32_t ImageRef::NextFrameChangeIn(std::uint32_t elapsed, int start)
{
    const int count = FrameCount();
    const std::uint32_t total = count < 2 ? 0 : static_cast<std::uint32_t>(GetTotalDuration());
    if (total == 0) {
        return kNeverChanges;
    }
    // With delays 100, 50 and 200, start 1 and elapsed 400, the total is 350 and within is 50.
    // Frame 1 ends at 50, which is not past within; frame 2 ends at 250, so the answer is 200.
    const std::uint32_t within = elapsed % total;
    std::uint64_t sum = 0;
    for (int j = 0; j < count; ++j) {
        sum += static_cast<std::uint32_t>(GetFrameDuration(NormaliseFrame(NormaliseFrame(start, count) + j, count)));
        if (within < sum) {
            return static_cast<std::uint32_t>(sum - within);
        }
    }
    return total - within;
}

void ImageRef::FrameForTime(std::uint32_t elapsed, int start)
{
    const int count = FrameCount();
    if (count < 2) {
        return;
    }
    const std::uint32_t total = static_cast<std::uint32_t>(GetTotalDuration());
    // Without durations the modulo would divide by zero; the sums below then stay 0, no frame is
    // picked and the current one remains.
    if (total != 0) {
        elapsed %= total;
    }
    std::uint64_t sum = 0;
    for (int j = 0; j < count; ++j) {
        const int i = NormaliseFrame(NormaliseFrame(start, count) + j, count);
        sum += static_cast<std::uint32_t>(GetFrameDuration(i));
        // The strict comparison gives the moment a frame ends to the next one and passes over
        // frames of zero duration. NextFrameChangeIn walks the same way, so the two must be
        // changed together.
        if (elapsed < sum) {
            if (i != view_.currentFrame) {
                SetFrame(i);
            }
            return;
        }
    }
}
