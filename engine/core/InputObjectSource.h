// What the input module asks of the object module, always by object id: picking, the status and
// hit test of an object, its subscriptions of a code, the focus rules, the view rectangle and
// direct delivery. ObjectModule implements it; the input module finds it as module 1002.
// User-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EventRecord.h"
#include "platform/WinTypes.h"

struct InputObjectStatus {
    bool exists = false;
    bool shown = false;   // the object's shown state
    bool drawn = false;   // object flag 0x1000 (not drawn) is clear
    bool enabled = false; // IsEnabled
};

class InputObjectSource {
public:
    virtual ~InputObjectSource() = default;

    // The object under a point given relative to the view, or 0 (PickObject's rules).
    virtual std::int32_t PickObjectId(int x, int y) = 0;
    // All false for an id that names no object.
    virtual InputObjectStatus GetInputStatus(std::int32_t id) = 0;
    // The object's own HitTest at a point relative to the view; false for no object.
    virtual bool HitTestObject(std::int32_t id, int x, int y) = 0;
    // True when id is ancestor itself or one of its descendants (IsSelfOrDescendant).
    virtual bool IsSelfOrDescendant(std::int32_t ancestor, std::int32_t id) = 0;
    // Appends the object's subscriptions of code, in subscription order: each one's record
    // {target, code, param1, param2}. Nothing for no object or no subscription.
    virtual void GetSubscriptions(std::int32_t id, std::int32_t code, std::vector<EventRecord>& out) = 0;
    // The id itself or its nearest focusable ancestor (flag 0x100); 0 when none or no object.
    virtual std::int32_t FindFocusable(std::int32_t id) = 0;
    // Sets or clears object flag 0x200 (holds the keyboard focus); nothing for no object.
    virtual void SetFocusMark(std::int32_t id, bool focused) = 0;
    // The id of the object with that name, or 0.
    virtual std::int32_t FindObjectIdByName(const char* name) = 0;
    // The target's OnEvent at once (DeliverEvent); 0 when no object has that id.
    virtual int DeliverEvent(EventRecord* record) = 0;
    // The view rectangle: input coordinates are window coordinates minus its left and top.
    virtual RECT GetViewRect() = 0;
    // Subscribes the object to code with record (BaseObject::Subscribe); false for no object.
    // The input module's listener subscriptions go through these.
    virtual bool SubscribeObject(std::int32_t /*id*/, std::int32_t /*code*/, const EventRecord& /*record*/)
    {
        return false;
    }
    // Removes the object's subscriptions of code (BaseObject::Unsubscribe).
    virtual void UnsubscribeObject(std::int32_t /*id*/, std::int32_t /*code*/) {}
    // How many frames have been built: when it changes, objects may have moved under the pointer.
    virtual std::uint64_t FramesBuilt() { return 0; }
};
