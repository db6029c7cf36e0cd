// A button without a skin: its face, the main element, is a canvas on which the button draws its
// text and a one-pixel frame, again for each of four states (0 normal, 1 hover, 2 pressed,
// 3 disabled). Like the image button it follows the pointer through the face's input and sends
// one notify record on a click, at once; it has no sounds, no held state, no notify-on-press mode
// and no Enter key. The message box's OK and Cancel are text buttons.
// User-interface thread.
#pragma once

#include <string>

#include "engine/controls/ButtonReactions.h"
#include "engine/scene/CompositeObject.h"

class CanvasObject;

class TextButtonObject : public CompositeObject, public ButtonReactions {
public:
    TextButtonObject() = default;
    ~TextButtonObject() override = default;

    // Routes the face's input and the enabling events to the reactions; 0 for those.
    int OnEvent(EventRecord* record) override;

    // Makes the face (width x height of the background colour, topmost, framed) and subscribes
    // the button to its input; fontSize 0 lets the fitting choose the size. notify may be null.
    // Call once, after registering. The face.
    virtual CanvasObject* Create(const char* text, int width, int height, int fontSize, COLORREF background,
                                 COLORREF frameColour, const EventRecord* notify);
    // The face; null before Create or once it is gone.
    virtual CanvasObject* GetCanvas();
    void OnEnter() override;
    void OnLeave() override;
    void OnDown() override;
    // Acts without looking at the enabled state (OnEvent looks first).
    void OnClick() override;
    // Redraws the face for the state.
    virtual void DrawState(int state);
    virtual void SetNotify(const EventRecord* notify);
    virtual bool FaceHitTest(int x, int y);
    // The colour of the text; redraws the normal state.
    virtual void SetTextColour(COLORREF colour);
    virtual std::string GetText() { return text_; }
    // Redraws the normal state.
    virtual void SetText(const char* text);
    virtual int UsesHandCursor() { return handCursor_; }
    virtual void SetUseHandCursor(int use) { handCursor_ = use; }
    virtual void SetHandCursor();
    virtual void SetArrowCursor();

protected:
    const std::string& Text() const { return text_; }
    int FontSize() const { return fontSize_; }

private:
    BaseObject* ReactionFace() override;
    bool ReactionFaceHit(int x, int y) override;
    void ShowReactionState(int state) override;
    // Keys go to the base: the text button has no Enter key.
    bool EnterClicks() const override { return false; }

    EventRecord notify_;
    COLORREF background_ = 0;
    COLORREF frameColour_ = 0;
    std::string text_;
    int fontSize_ = 0;
    int handCursor_ = 0;
};
