// ImageRef: how an engine object points at a picture: an ImageView onto a record of the paint
// module's image cache. The reference does not own the record. It is valid only while the record
// still carries the serial the reference holds: a released record is zeroed and its slot reused,
// so a stale reference is never drawn; the paint module re-binds it by its key (Rebind).
// Copyable (a copy shows the same picture). User-interface thread.
#pragma once

#include <cstdint>

#include "engine/core/NameKey.h"
#include "engine/render/ImageRefBase.h"
#include "engine/render/ImageView.h"
#include "platform/WinTypes.h"

class ImageRef : public ImageRefBase {
public:
    ImageRef() = default;
    ~ImageRef() override = default;
    ImageRef(const ImageRef&) = default;
    ImageRef& operator=(const ImageRef&) = default;

    int IsHidden() override { return 0; }
    // 0 without a record or outside the shown rectangle.
    int IsOpaqueAt(int x, int y) override;
    int GetWidth() override { return view_.width; }
    int GetHeight() override { return view_.height; }
    // 1 when bound and the view's serial equals the record's serial.
    int IsValid() override;
    // Installs a whole view, as PaintModule::GetImage made it.
    virtual void SetView(const ImageView* view);
    virtual ImageRecord* GetRecord() { return view_.record; }
    // Binds to the record: its pointer and its current serial (the reference is valid again).
    virtual void SetRecord(ImageRecord* record);
    // Sets or clears the record's frame-changed flag.
    virtual void MarkChanged();
    virtual void ClearChanged();
    // The record's colour key; 0xFF00FF without a record.
    virtual int GetColourKey();
    virtual ImageView* GetView(ImageView* out);
    virtual int GetSourceX() { return view_.sourceX; }
    virtual int GetSourceY() { return view_.sourceY; }
    // Delay of the frame (taken modulo the frame count) in ms; 0 without a record or delay table.
    virtual int GetFrameDuration(int frame);
    // Sum of all delays in ms; 0 without a record or delay table.
    virtual int GetTotalDuration();
    virtual int GetFrame() { return view_.currentFrame; }
    virtual std::uint32_t GetKeyColour() { return view_.keyColour; }
    virtual int GetHotspotX();
    virtual int GetHotspotY();
    // Colour (COLORREF) and alpha (0-255) of pixel (x, y) of the current frame, relative to the
    // frame's top-left; 0 without a record or outside the frame.
    virtual COLORREF ColourAt(int x, int y);
    virtual int AlphaAt(int x, int y);
    // The record's frame count (a count of 0 counts as 1); 0 without a record.
    virtual int GetFrameCount();
    virtual NameKey* GetNameKey(NameKey* out);
    virtual int GetSerial() { return view_.serial; }
    virtual void SetSize(int width, int height);
    // Shows frame (modulo the frame count; negative numbers count back from the end) and returns
    // its duration; 0 and no change without a record or with fewer than two frames.
    virtual int SetFrame(int frame);
    // Selects the frame that an animation started at frame `start` shows after `elapsed` ms.
    virtual void FrameForTime(std::uint32_t elapsed, int start);
    // Milliseconds after elapsed until FrameForTime(…, start) picks another frame; kNeverChanges
    // for a picture of one frame or of no durations.
    std::uint32_t NextFrameChangeIn(std::uint32_t elapsed, int start);
    static constexpr std::uint32_t kNeverChanges = 0xFFFFFFFFu;
    // Advances to the next frame (wrapping) and returns its duration; 0 as SetFrame.
    virtual int NextFrame();
    virtual void SetKeyColour(std::uint32_t keyColour) { view_.keyColour = keyColour; }

    // When PaintModule::Rebind last tried this reference (GameCore ms).
    std::uint32_t GetLastRebindTime() const { return lastRebindTime_; }
    void SetLastRebindTime(std::uint32_t time) { lastRebindTime_ = time; }

private:
    // The first byte of pixel (x, y) of the current frame (relative to the frame's top-left), or
    // null when it is outside the frame or the record's pixels.
    const std::uint8_t* PixelAt(int x, int y) const;
    int FrameCount() const;

    std::uint32_t lastRebindTime_ = 0;
    ImageView view_;
};
