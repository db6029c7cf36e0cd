// ButtonReactions: how the image button and the text button take their face's input. The face (the
// image button's body, the text button's canvas) passes entering, leaving, pressing and releasing on
// to the button, which reacts at once; a release is a click only over the face and while the button
// is enabled; Enter clicks an enabled button that listens for keys; and being enabled shows the
// hover state under the pointer, else the normal one, being disabled the disabled state.
// The states are those of both buttons: 0 normal, 1 hover, 2 pressed, 3 disabled.
// User-interface thread.
#pragma once

class BaseObject;
class CompositeObject;
struct EventRecord;

class ButtonReactions {
public:
    static constexpr int kStateNormal = 0;
    static constexpr int kStateHover = 1;
    static constexpr int kStatePressed = 2;
    static constexpr int kStateDisabled = 3;

    virtual void OnEnter() = 0;
    virtual void OnLeave() = 0;
    virtual void OnDown() = 0;
    // Acts without looking at the enabled state (the routing looks first).
    virtual void OnClick() = 0;

protected:
    ButtonReactions() = default;
    ~ButtonReactions() = default;
    ButtonReactions(const ButtonReactions&) = default;
    ButtonReactions& operator=(const ButtonReactions&) = default;

    // Has the face send its input events to the button of that id.
    static void SubscribeToFace(BaseObject& face, int buttonId);
    // The button's OnEvent: the face's input events and the button's enabling go to the reactions
    // (answered 0); any other record, and none, to the composite's own OnEvent. button is the
    // object these reactions are of.
    int RouteButtonEvent(CompositeObject& button, EventRecord* record);

private:
    // True when record was one of those the reactions take.
    bool TakeButtonEvent(CompositeObject& button, const EventRecord& record);
    // The face; null before it is made or once it is gone.
    virtual BaseObject* ReactionFace() = 0;
    virtual bool ReactionFaceHit(int x, int y) = 0;
    // Shows a state on the face; the routing invalidates the face after it.
    virtual void ShowReactionState(int state) = 0;
    // Whether Enter clicks the button; when not, key events go to the base.
    virtual bool EnterClicks() const = 0;
};
