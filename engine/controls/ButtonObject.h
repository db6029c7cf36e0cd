// The engine's image button. Its body, the main element, is a topmost sprite showing one frame of
// a skin image by state; the pointer's entering, leaving, pressing and clicking on the body reach
// the button, which switches the frame, plays its sounds, asks for the hand cursor and sends its
// notify record to whoever acts on the click (at once, so the receiver may change the button and
// its change stands):
//
//   reaction   condition            frame  sound      notify
//   OnEnter    enabled, not held    1      sounds[1]  -            then the hand cursor
//   OnLeave    enabled, not held    0      sounds[0]  -            then the arrow
//   OnDown     enabled              2      sounds[2]  with kNotifyOnPress
//   OnClick    -                    1      -          without kNotifyOnPress
//
// Frames: 0 normal, 1 hover (and right after a click), 2 pressed or held, 3 disabled; the image
// reference wraps the number by the skin's frame count. The button is enabled while its body is.
// An optional caption canvas, linked to the body, carries a text over it.
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/controls/ButtonReactions.h"
#include "engine/scene/CompositeObject.h"

class CanvasObject;
class SpriteObject;
struct ImageView;

class ButtonObject : public CompositeObject, public ButtonReactions {
public:
    // Bits of the flags.
    static constexpr std::uint32_t kHeld = 0x1;          // looks pressed; ignores entering and leaving
    static constexpr std::uint32_t kNotifyOnPress = 0x2; // the record goes out on the press, not the click
    static constexpr std::uint32_t kEnterKey = 0x4;      // given to Create: Enter clicks it while focused
    // Indices of the sounds.
    static constexpr int kSoundLeave = 0;
    static constexpr int kSoundEnter = 1;
    static constexpr int kSoundPress = 2;
    static constexpr int kSoundCount = 4; // the last one is kept but played by no reaction

    // The frames of the states.
    static constexpr std::uint16_t kFrameNormal = 0;
    static constexpr std::uint16_t kFrameHover = 1;
    static constexpr std::uint16_t kFramePressed = 2;
    static constexpr std::uint16_t kFrameDisabled = 3;

    ButtonObject() = default;
    ~ButtonObject() override = default;

    int GetType() override { return 8; }
    // Routes the body's input and the enabling events to the reactions; 0 for those.
    int OnEvent(EventRecord* record) override;

    // Makes the body from the image (frame 0), topmost, with bodyFlags added (4: pixel-exact hit
    // test), and subscribes the button to its input; kEnterKey makes the button focusable and
    // clicked by Enter. notify may be null (clicks then send nothing). Call once, after registering.
    virtual void Create(const ImageView* image, const EventRecord* notify, std::uint32_t flags,
                        std::uint32_t bodyFlags);
    virtual void SetNotify(const EventRecord* notify);
    // The body shows the image, taking its size with resize.
    virtual void SetImage(const ImageView* image, bool resize);
    // A transparent canvas of the body's size over it, made on the first call.
    virtual CanvasObject* GetCaptionCanvas();
    // The sound of a reaction (kSoundLeave, kSoundEnter, kSoundPress, or 3); another index is ignored.
    virtual void SetSound(int index, const char* name);
    void OnEnter() override;
    void OnLeave() override;
    void OnDown() override;
    // Acts without looking at the enabled state (OnEvent looks first).
    void OnClick() override;
    virtual void ShowPressed();
    virtual void ShowNormal();
    virtual bool BodyHitTest(int x, int y);
    virtual void SetFrame(std::uint16_t frame);
    virtual int GetFrame();
    // Sends the notify record at once, unchecked (a record without target or code goes nowhere).
    virtual void Notify();
    // Draws the text centred on the caption canvas over what is there already.
    virtual void SetCaption(const char* text, COLORREF colour, int size);
    virtual void SetNotifyOnPress();
    virtual void ClearNotifyOnPress();
    // Held shows frame 2; released shows 1 under the pointer, else 0.
    virtual void SetHeld(bool held);
    virtual bool IsHeld();
    virtual int UsesHandCursor() { return handCursor_; }
    virtual void SetUseHandCursor(int use) { handCursor_ = use; }
    virtual void SetHandCursor();
    virtual void SetArrowCursor();

    // The body, null before Create or once it is gone.
    SpriteObject* GetBody();

private:
    BaseObject* ReactionFace() override;
    bool ReactionFaceHit(int x, int y) override;
    void ShowReactionState(int state) override;
    bool EnterClicks() const override { return true; }
    // Sets the body's frame and invalidates it; nothing without a body.
    void ShowFrame(std::uint16_t frame);
    void PlayReactionSound(int index);
    // The notify record when it has a code (SendEvent itself refuses a target of 0).
    void NotifyIfCoded();

    int captionId_ = 0;
    EventRecord notify_;
    std::array<std::string, kSoundCount> sounds_;
    std::uint32_t flags_ = 0;
    int handCursor_ = 0;
};
