// A ratio between 0 and 1 shown as a horizontal fill over a background picture, with an optional
// thumb at the fill's end and a caption over it. The program moves it at once (SetRatio) or in
// animated steps (AnimateTo); once it has a thumb and is made interactive the user drags the thumb
// or presses the bar, and the listener is told.
//
// Parts: the background sprite is the main element; the fill canvas is its child just in front of
// it; the thumb (a child of the background) and the caption (a child of the fill) come when first
// asked for. All are linked as owned decorations and held by id.
//
// An animation is a chain of one-shot timeout tasks, one per tick, each carrying the sequence
// number it was made for; a new AnimateTo moves the sequence on, so the ticks of an older chain
// arrive stale and are ignored.
//
// Sent to the listener at once (the pointers are valid for the call only):
//   VELORIN_EVENT_SCROLL     each drag step; p1 points to {thumb offset from the fill's left edge,
//                            0.0, the fill's width}
//   VELORIN_EVENT_VALUE_SET  end of a drag, a press on the bar; p1 points to the ratio
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/core/EventRecord.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"
#include "platform/WinTypes.h"

class CanvasObject;
class SpriteObject;

class SliderObject : public CompositeObject {
public:
    // The slider's own event codes: subscriptions of its parts and its animation ticks.
    static constexpr int kThumbDragged = 80000001;
    static constexpr int kAnimationTick = 80000002; // p1: the low 32 bits of the sequence
    static constexpr int kThumbReleased = 80000003;
    static constexpr int kBarPressed = 80000004;

    SliderObject() = default;
    ~SliderObject() override = default;

    // Shows the background, with a fill of fillImage's size centred on it, at the ratio.
    virtual void Create(ImageView background, ImageView fillImage, double ratio);
    // Shows the thumb (a first call makes it, later ones change its picture), playing its frames in
    // a loop while the slider is shown, and names the object told about the user's changes.
    virtual void SetThumb(ImageView thumbImage, int listener);
    // Ignored while the user drags; above 1 counts as 1. A running animation goes on towards its
    // target but will not send its end record.
    virtual void SetRatio(double r);
    // Moves towards target (held to [0, 1]) by |step| (0: 0.01) every interval ms; end, when given,
    // is sent once the target is reached.
    virtual void AnimateTo(double target, double step, int interval, const EventRecord* end);
    // Holds the ratio to [0, 1], draws the left part of the fill picture, puts the thumb at its end.
    virtual void Redraw();
    virtual CanvasObject* GetCaptionCanvas();
    // The text centred on the caption in colour, at size (0: the caption's own size, which the
    // next call gets back).
    virtual void SetCaption(const char* text, COLORREF colour, int size);
    // Subscribes (or drops) the thumb's drags and release and the presses on the bar; nothing
    // without a thumb.
    virtual void SetInteractive(bool enable);
    virtual double GetRatio() { return ratio_; }
    virtual void CreateCaptionCanvas();

    // Shows or hides, starting or stopping the thumb's frames.
    void Show() override;
    void Hide() override;
    // The slider's own codes; anything else goes to the base. Always 1.
    int OnEvent(EventRecord* record) override;

    bool IsDragging() const { return dragging_ != 0; }

private:
    SpriteObject* Background();
    CanvasObject* Fill();
    SpriteObject* Thumb();
    CanvasObject* Caption();
    void StartThumbFrames();
    void PostTick();
    void Tick(EventParam number);
    // The pointer's x in the scene, held to the fill, as a ratio of the fill's width (0 for a fill
    // without width).
    double RatioAt(double x);
    // Sends code to the listener with p1 pointing to the payload.
    void Notify(int code, const void* payload);

    ImageView fillImage_;
    int captionId_ = 0;
    int fillId_ = 0;
    int thumbId_ = 0;
    EventRecord endRecord_;
    std::uint64_t sequence_ = 0;
    int listener_ = 0;
    int dragging_ = 0;
    double ratio_ = 0.0;
    double target_ = 0.0;
    double step_ = 0.01;
    int interval_ = 100;
};
