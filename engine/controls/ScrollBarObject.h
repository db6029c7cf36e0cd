// A scroll bar: a view of three numbers its owner (the listener) keeps, the position (value), the
// visible length (page) and the content length (total). It draws a track, the main element, with
// a thumb whose length is the track's share page / total (never below minThumb) and whose place
// follows value / (total - page); optionally a grip pattern on the thumb and two arrow buttons at
// the ends. Dragging the thumb or pressing the track computes a new value, stores it and sends
// VELORIN_EVENT_SCROLL to the listener at once (p1 points to {value, page, total} during the call);
// the arrows send their step codes straight to the listener, which scrolls and sets the numbers
// again. The bar scrolls nothing itself.
//
// Lengths run along the bar (heights of a vertical bar, widths of a horizontal one); the start edge
// is the top (or left) one. A page that covers the whole content, or a track no longer than its
// thumb, leaves nothing to scroll: the value is 0 and the thumb fills the track.
// User-interface thread.
#pragma once

#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"

class ButtonObject;
class CanvasObject;
class SpriteObject;
struct InputState;

class ScrollBarObject : public CompositeObject {
public:
    static constexpr int kHorizontal = 0;
    static constexpr int kVertical = 1;
    // Records {bar, code} that the bar's parts send it, with the input state in p2.
    static constexpr int kThumbEntered = 80000002;
    static constexpr int kThumbLeft = 80000003;
    static constexpr int kThumbPressed = 80000004;
    static constexpr int kThumbClicked = 80000005;
    static constexpr int kThumbDragged = 80000006;
    static constexpr int kTrackPressed = 80000007;
    static constexpr double kDefaultMinThumb = 15.0;

    ScrollBarObject() = default;
    // The grip goes with the bar.
    ~ScrollBarObject() override;

    // The whole bar, arrows included: the track takes what the arrows leave; nothing when they
    // leave no room.
    void SetSize(double width, double height) override;
    // The parts' records; 1 for those.
    int OnEvent(EventRecord* record) override;

    // Makes the track and the thumb, width x height each, and subscribes the bar to their input.
    // Call once, after registering.
    virtual void Create(int listener, int width, int height, int orientation, int reserved);
    virtual void SetGripImage(ImageView image);
    // The arrows of a vertical bar (up, down) or a horizontal one (left, right); nothing on a bar
    // of the other orientation. A click on one sends its step code to the listener.
    virtual void AddUpArrow(ImageView image);
    virtual void AddDownArrow(ImageView image);
    virtual void AddLeftArrow(ImageView image);
    virtual void AddRightArrow(ImageView image);
    virtual void SetTrackSkin(ImageView skin);
    // Frames 0, 1 and 2 are the thumb's normal, hover and pressed looks (wrapped by the skin's
    // frame count); the thumb takes the skin's width.
    virtual void SetThumbSkin(ImageView skin);
    // The track's length and the arrows', truncated after each.
    virtual int GetFullLength();
    virtual int GetThumbLength();
    // Kept when positive.
    virtual void SetStep(double step);
    // Stores the numbers and lays the thumb and the arrows out; only stores them while total is 0.
    virtual void SetScroll(double value, double page, double total, double step);
    virtual void NotifyScroll();
    // Redraws the track and the thumb.
    virtual void Refresh();
    virtual void SetMinThumb(double length) { minThumb_ = length; }

    double GetValue() const { return value_; }
    double GetPage() const { return page_; }
    double GetTotal() const { return total_; }
    double GetStep() const { return step_; }
    int GetOrientation() const { return orientation_; }
    CanvasObject* GetTrack();
    CanvasObject* GetThumb();
    ButtonObject* GetFirstArrow();
    ButtonObject* GetSecondArrow();
    SpriteObject* GetGrip();

private:
    bool Vertical() const { return orientation_ == kVertical; }
    // Along the bar's axis.
    double Length(BaseObject* part);
    double Start(BaseObject* part);
    double End(BaseObject* part);
    void AddArrow(ImageView image, int orientation, bool first, int code);
    void Redraw(CanvasObject* canvas, const ImageView& skin, int frame);
    void SetThumbState(int state);
    // A value of the drag or track press, held to what there is to scroll, then stored and sent.
    void ScrollTo(double value);
    void OnDrag(const InputState& input);
    void OnTrackPress(const InputState& input);

    int thumbId_ = 0;
    int orientation_ = kVertical;
    int reserved_ = 0;
    int listener_ = 0;
    double value_ = 0;
    double page_ = 0;
    double total_ = 0;
    double minThumb_ = kDefaultMinThumb;
    double step_ = 0;
    int firstArrowId_ = 0;
    int secondArrowId_ = 0;
    ImageView thumbSkin_; // its currentFrame is the thumb's state
    ImageView trackSkin_;
    int gripId_ = 0;
};
