/*
 * Turns input on a sprite into button behaviour. Records reach OnEvent, which hands them to the
 * shared routing; that calls back OnEnter, OnLeave, OnDown or OnClick, and these switch the body's
 * frame and, as the case requires, play a sound or send the stored notify record. The bits in
 * flags_ steer the reactions: held mutes entering and leaving, and the press bit moves the sending
 * from click to press. Create must succeed first, since the body is looked up on each use and
 * without one the frame methods do nothing.
 */
#include "engine/controls/ButtonObject.h"

#include <cmath>

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"

SpriteObject* ButtonObject::GetBody()
{
    // Null both without a main element and when it is not a sprite, so callers test the result
    // each time.
    return dynamic_cast<SpriteObject*>(GetMainElement());
}

void ButtonObject::Create(const ImageView* image, const EventRecord* notify, std::uint32_t flags,
                          std::uint32_t bodyFlags)
{
    SpriteObject* body = CreateSprite(image);
    // Without a sprite nothing is stored or subscribed: the flags and the notify record given here
    // are dropped too.
    if (body == nullptr) {
        return;
    }
    body->SetFrame(kFrameNormal);
    // Drawn and picked in front of everything that is not topmost, whatever the button's layer.
    body->SetTopmost();
    body->AddFlags(static_cast<int>(bodyFlags));
    SetMainElement(body, LinkFlags::kDecoration);
    SubscribeToFace(*body, GetId());
    if ((flags & kEnterKey) != 0) {
        SetFocusable(true);
        SubscribeTo(VELORIN_EVENT_KEY_DOWN, GetId(), VELORIN_EVENT_KEY_DOWN, 0, 0);
    }
    // Added to the bits already there, so a SetNotifyOnPress made before Create still holds.
    flags_ |= flags;
    if (notify != nullptr) {
        notify_ = *notify;
    }
}

void ButtonObject::SetNotify(const EventRecord* notify)
{
    if (notify != nullptr) {
        notify_ = *notify;
    }
}

void ButtonObject::SetImage(const ImageView* image, bool resize)
{
    if (SpriteObject* body = GetBody()) {
        body->SetImage(image, resize);
    }
}

CanvasObject* ButtonObject::GetCaptionCanvas()
{
    // Looked up by id on each call: if the caption was deleted, the lookup gives null and a new
    // canvas is made below.
    if (auto* caption = FindPart<CanvasObject>(*this, captionId_)) {
        return caption;
    }
    SpriteObject* body = GetBody();
    if (body == nullptr) {
        return nullptr;
    }
    CanvasObject* caption =
        CreateCanvas(static_cast<int>(body->GetWidth()), static_cast<int>(body->GetHeight()), CanvasObject::kColourKey);
    if (caption == nullptr) {
        return nullptr;
    }
    caption->SetTopmost();
    caption->SetPos(body->GetX(), body->GetY());
    caption->SetZ(body->GetZ() + 0.01);
    body->AddChild(caption, LinkFlags::kDecoration);
    // The link shows it with the body from now on; a caption made on a shown button shows now.
    if (body->IsShown() != 0) {
        caption->Show();
    }
    captionId_ = caption->GetId();
    return caption;
}

void ButtonObject::SetSound(int index, const char* name)
{
    // The table has four entries; an index from outside is the caller's mistake, not a write
    // past the table.
    if (index < 0 || index >= kSoundCount) {
        return;
    }
    // Null is stored as an empty name, which PlayReactionSound takes as silence.
    sounds_[static_cast<std::size_t>(index)] = name != nullptr ? name : "";
}

void ButtonObject::OnEnter()
{
    if (!IsEnabled() || IsHeld()) {
        return;
    }
    ShowFrame(kFrameHover);
    PlayReactionSound(kSoundEnter);
    if (handCursor_ != 0) {
        SetHandCursor();
    }
}

void ButtonObject::OnLeave()
{
    if (!IsEnabled() || IsHeld()) {
        return;
    }
    ShowFrame(kFrameNormal);
    PlayReactionSound(kSoundLeave);
    if (handCursor_ != 0) {
        SetArrowCursor();
    }
}

void ButtonObject::OnDown()
{
    if (!IsEnabled()) {
        return;
    }
    ShowFrame(kFramePressed);
    PlayReactionSound(kSoundPress);
    // OnDown and OnClick test the same bit in opposite ways, so a press followed by its click
    // sends the record once, not twice.
    if ((flags_ & kNotifyOnPress) != 0) {
        NotifyIfCoded();
    }
}

void ButtonObject::OnClick()
{
    // The frame changes before the record goes out. If the receiver calls SetHeld(true), its
    // pressed frame stays; in the other order this line would put hover over it.
    ShowFrame(kFrameHover);
    if ((flags_ & kNotifyOnPress) == 0) {
        NotifyIfCoded();
    }
}

void ButtonObject::ShowPressed()
{
    ShowFrame(kFramePressed);
}

void ButtonObject::ShowNormal()
{
    ShowFrame(kFrameNormal);
}

bool ButtonObject::BodyHitTest(int x, int y)
{
    SpriteObject* body = GetBody();
    return body != nullptr && body->HitTest(x, y);
}

void ButtonObject::SetFrame(std::uint16_t frame)
{
    ShowFrame(frame);
}

int ButtonObject::GetFrame()
{
    SpriteObject* body = GetBody();
    return body != nullptr ? body->GetFrame() : 0;
}

void ButtonObject::Notify()
{
    SendEvent(&notify_);
}

void ButtonObject::SetCaption(const char* text, COLORREF colour, int size)
{
    CanvasObject* canvas = GetCaptionCanvas();
    if (canvas == nullptr || text == nullptr) {
        return;
    }
    canvas->SetTextColour(colour, 1.0);
    canvas->SetFont(size, 400, kSongTi);
    // Halves are cut to whole pixels: a canvas 75 wide and 21 high centres the text at 37, 10.
    canvas->DrawTextCentred(static_cast<int>(std::trunc(canvas->GetWidth() / 2)),
                            static_cast<int>(std::trunc(canvas->GetHeight() / 2)), text);
    canvas->Invalidate();
}

void ButtonObject::SetNotifyOnPress()
{
    flags_ |= kNotifyOnPress;
}

void ButtonObject::ClearNotifyOnPress()
{
    flags_ &= ~kNotifyOnPress;
}

void ButtonObject::SetHeld(bool held)
{
    if (held) {
        flags_ |= kHeld;
        ShowFrame(kFramePressed);
        return;
    }
    flags_ &= ~kHeld;
    InputState input;
    // Entering and leaving were ignored while held, so the pointer's present place decides the
    // frame, not the last reaction.
    GetInputState(&input);
    ShowFrame(BodyHitTest(input.x, input.y) ? kFrameHover : kFrameNormal);
}

bool ButtonObject::IsHeld()
{
    return (flags_ & kHeld) != 0;
}

void ButtonObject::SetHandCursor()
{
    RequestHandCursor(*this);
}

void ButtonObject::SetArrowCursor()
{
    RequestArrowCursor(*this);
}

int ButtonObject::OnEvent(EventRecord* record)
{
    return RouteButtonEvent(*this, record);
}

BaseObject* ButtonObject::ReactionFace()
{
    return GetBody();
}

bool ButtonObject::ReactionFaceHit(int x, int y)
{
    return BodyHitTest(x, y);
}

void ButtonObject::ShowReactionState(int state)
{
    // The frames are the states; the routing invalidates the body.
    if (SpriteObject* body = GetBody()) {
        body->SetFrame(static_cast<std::uint16_t>(state));
    }
}

void ButtonObject::ShowFrame(std::uint16_t frame)
{
    if (SpriteObject* body = GetBody()) {
        body->SetFrame(frame);
        body->Invalidate();
    }
}

void ButtonObject::PlayReactionSound(int index)
{
    // The index is not checked here; the reactions pass only the kSound constants, which lie
    // within the table.
    const std::string& name = sounds_[static_cast<std::size_t>(index)];
    if (!name.empty()) {
        PlaySound(name.c_str(), 1, nullptr);
    }
}

void ButtonObject::NotifyIfCoded()
{
    if (notify_.code != 0) {
        SendEvent(&notify_);
    }
}
