/*
 * Keeps a state number in step with a sprite's frame and reports it by record. A press on the body
 * arrives in OnEvent and runs Toggle; SetState sets the state from code. Both store the state and
 * show the frame before sending, so a receiver that calls GetState or Toggle works on the new
 * value.
 */
#include "engine/controls/CheckBoxObject.h"

#include <cstdint>

#include "engine/core/EventCodes.h"
#include "engine/scene/SpriteObject.h"

SpriteObject* CheckBoxObject::GetBody()
{
    return dynamic_cast<SpriteObject*>(GetMainElement());
}

int CheckBoxObject::Create(const ImageView* image, int state)
{
    SpriteObject* body = CreateSprite(image);
    // On failure the old state is returned, 0 for a new box, whatever state was asked for.
    if (body == nullptr) {
        return state_;
    }
    // Drawn and picked in front of everything that is not topmost, as an image button's body.
    body->SetTopmost();
    body->SetEnabled(true);
    body->Invalidate();
    SetMainElement(body, LinkFlags::kDecoration);
    body->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), VELORIN_EVENT_LBUTTON_DOWN, 0, 0);
    state_ = state;
    body->SetFrame(static_cast<std::uint16_t>(state));
    return state_;
}

void CheckBoxObject::SetState(int state)
{
    state_ = state;
    if (state != 0) {
        ShowFrame(1);
        SendIfSet(onRecord_);
    } else {
        ShowFrame(0);
        SendIfSet(offRecord_);
    }
}

void CheckBoxObject::SetOnNotify(const EventRecord* record)
{
    // Null keeps the record in force; to silence this direction, pass one with target or code 0.
    if (record != nullptr) {
        onRecord_ = *record;
    }
}

void CheckBoxObject::SetOffNotify(const EventRecord* record)
{
    if (record != nullptr) {
        offRecord_ = *record;
    }
}

void CheckBoxObject::Toggle()
{
    if (state_ == 1) {
        ShowFrame(0);
        state_ = 0;
        SendIfSet(offRecord_);
    } else if (state_ == 0) {
        ShowFrame(1);
        state_ = 1;
        SendIfSet(onRecord_);
    }
}

int CheckBoxObject::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code == VELORIN_EVENT_LBUTTON_DOWN) {
        Toggle();
        return 1;
    }
    return CompositeObject::OnEvent(record);
}

void CheckBoxObject::ShowFrame(int frame)
{
    if (SpriteObject* body = GetBody()) {
        body->SetFrame(frame);
        body->Invalidate();
    }
}

void CheckBoxObject::SendIfSet(const EventRecord& record)
{
    if (record.target != 0 && record.code != 0) {
        SendEvent(&record);
    }
}
