#include "engine/controls/ButtonObject.h"

#include <cmath>

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"

namespace {

constexpr int kInputCodes[] = {VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_LBUTTON_DOWN,
                               VELORIN_EVENT_CLICK};
constexpr std::uint32_t kEnterKeyCode = 13;

} // namespace

SpriteObject* ButtonObject::GetBody()
{
    return dynamic_cast<SpriteObject*>(GetMainElement());
}

void ButtonObject::Create(const ImageView* image, const EventRecord* notify, std::uint32_t flags,
                          std::uint32_t bodyFlags)
{
    SpriteObject* body = CreateSprite(image);
    if (body == nullptr) {
        return;
    }
    body->SetFrame(kFrameNormal);
    // Drawn and picked in front of everything that is not topmost, whatever the button's layer.
    body->SetTopmost();
    body->AddFlags(static_cast<int>(bodyFlags));
    SetMainElement(body, LinkFlags::kDecoration);
    for (const int code : kInputCodes) {
        body->SubscribeTo(code, GetId(), code, 0, 0);
    }
    if ((flags & kEnterKey) != 0) {
        SetFocusable(true);
        SubscribeTo(VELORIN_EVENT_KEY_DOWN, GetId(), VELORIN_EVENT_KEY_DOWN, 0, 0);
    }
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
    if ((flags_ & kNotifyOnPress) != 0) {
        NotifyIfCoded();
    }
}

void ButtonObject::OnClick()
{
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
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    const auto* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    case VELORIN_EVENT_MOUSE_ENTER:
        OnEnter();
        return 0;
    case VELORIN_EVENT_MOUSE_LEAVE:
        OnLeave();
        return 0;
    case VELORIN_EVENT_LBUTTON_DOWN:
        OnDown();
        return 0;
    case VELORIN_EVENT_CLICK:
        // A release over a transparent part of a pixel-exact skin is no click.
        if (input != nullptr && BodyHitTest(input->x, input->y) && IsEnabled()) {
            OnClick();
        }
        return 0;
    case VELORIN_EVENT_KEY_DOWN:
        if (input != nullptr && input->keyDown == kEnterKeyCode && IsEnabled()) {
            OnClick();
        }
        return 0;
    case VELORIN_EVENT_ENABLED: {
        SpriteObject* body = GetBody();
        if (body == nullptr) {
            return 0;
        }
        InputState state;
        GetInputState(&state);
        body->SetFrame(state.pointed == body->GetId() ? kFrameHover : kFrameNormal);
        body->SetEnabled(true);
        body->Invalidate();
        return 0;
    }
    case VELORIN_EVENT_DISABLED:
        if (SpriteObject* body = GetBody()) {
            body->SetEnabled(false);
            body->SetFrame(kFrameDisabled);
            body->Invalidate();
        }
        return 0;
    default:
        return CompositeObject::OnEvent(record);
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
