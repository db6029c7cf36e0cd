/*
 * Translates event records into button reactions, the same way for each class deriving from it.
 * SubscribeToFace makes the face send its input to the button's id; RouteButtonEvent then offers
 * each record to TakeButtonEvent and passes what is not taken to the composite's handler. States
 * are shown through virtual methods, so nothing here depends on what the face is made of.
 */
#include "engine/controls/ButtonReactions.h"

#include <cstdint>

#include "engine/core/EventCodes.h"
#include "engine/core/EventRecord.h"
#include "engine/core/InputState.h"
#include "engine/scene/CompositeObject.h"

namespace {

constexpr int kFaceInputCodes[] = {VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_LBUTTON_DOWN,
                                   VELORIN_EVENT_CLICK};
constexpr std::uint32_t kEnterKeyCode = 13;

} // namespace

void ButtonReactions::SubscribeToFace(BaseObject& face, int buttonId)
{
    for (const int code : kFaceInputCodes) {
        // The same code is given for the event and for its delivery, so the switch in
        // TakeButtonEvent sees it unchanged.
        face.SubscribeTo(code, buttonId, code, 0, 0);
    }
}

int ButtonReactions::RouteButtonEvent(CompositeObject& button, EventRecord* record)
{
    if (record != nullptr && TakeButtonEvent(button, *record)) {
        return 0;
    }
    // The qualified call skips virtual dispatch; a virtual one would land in the button's own
    // OnEvent, which calls this method, and recurse without end.
    return button.CompositeObject::OnEvent(record);
}

bool ButtonReactions::TakeButtonEvent(CompositeObject& button, const EventRecord& record)
{
    const auto* input = EventParamAs<const InputState>(record.param2);
    switch (record.code) {
    case VELORIN_EVENT_MOUSE_ENTER:
        OnEnter();
        return true;
    case VELORIN_EVENT_MOUSE_LEAVE:
        OnLeave();
        return true;
    case VELORIN_EVENT_LBUTTON_DOWN:
        OnDown();
        return true;
    case VELORIN_EVENT_CLICK:
        // A release over a transparent part of a pixel-exact skin is no click.
        if (input != nullptr && ReactionFaceHit(input->x, input->y) && button.IsEnabled()) {
            OnClick();
        }
        return true;
    case VELORIN_EVENT_KEY_DOWN:
        if (!EnterClicks()) {
            return false;
        }
        // Other keys are taken as well, without effect; they do not reach the base.
        if (input != nullptr && input->keyDown == kEnterKeyCode && button.IsEnabled()) {
            OnClick();
        }
        return true;
    case VELORIN_EVENT_ENABLED: {
        BaseObject* face = ReactionFace();
        if (face == nullptr) {
            return true;
        }
        InputState state;
        button.GetInputState(&state);
        // The pointer may already rest on the face when the button is enabled, so the state comes
        // from what is pointed at now.
        ShowReactionState(state.pointed == face->GetId() ? kStateHover : kStateNormal);
        face->SetEnabled(true);
        face->Invalidate();
        return true;
    }
    case VELORIN_EVENT_DISABLED:
        if (BaseObject* face = ReactionFace()) {
            face->SetEnabled(false);
            ShowReactionState(kStateDisabled);
            face->Invalidate();
        }
        return true;
    default:
        return false;
    }
}
