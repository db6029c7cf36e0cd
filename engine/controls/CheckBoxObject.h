// A two-state image control: its body, the main element, is a topmost sprite showing frame 0 (off)
// or frame 1 (on) of a skin image. Each press of the left button on the body flips it (on the
// press, not the click) and sends one of two records, one per direction, at once, so that the
// receiver already sees the new state.
// User-interface thread.
#pragma once

#include "engine/scene/CompositeObject.h"

class SpriteObject;
struct ImageView;

class CheckBoxObject : public CompositeObject {
public:
    CheckBoxObject() = default;
    ~CheckBoxObject() override = default;

    int GetType() override { return 6; }
    // A press on the body toggles; 1 for it.
    int OnEvent(EventRecord* record) override;

    // Makes the body from the image and shows the state's frame without sending anything. Call
    // once, after registering. The state.
    virtual int Create(const ImageView* image, int state);
    virtual int GetState() { return state_; }
    // Any state but 0 shows frame 1 and sends the on-record, 0 shows frame 0 and sends the
    // off-record, whether or not the state changed. A state other than 0 and 1 stops Toggle.
    virtual void SetState(int state);
    // The object's own state record stays reachable beside the box's state.
    using CompositeObject::GetState;
    using CompositeObject::SetState;
    virtual void SetOnNotify(const EventRecord* record);
    virtual void SetOffNotify(const EventRecord* record);
    // 1 becomes 0 and 0 becomes 1, with the record of the new state; any other state stays.
    virtual void Toggle();

    SpriteObject* GetBody();

private:
    void ShowFrame(int frame);
    // Sends the record when it has both a target and a code.
    void SendIfSet(const EventRecord& record);

    int state_ = 0;
    EventRecord onRecord_;
    EventRecord offRecord_;
};
