// A small text panel that another object carries: once attached, it is placed above that object
// and fades in when the pointer enters the object, and disappears at once when it leaves or
// presses the object (until the pointer enters it again). The
// face, the main element, is a white canvas with a one-pixel frame, black text in "宋体" 12 and a
// margin of 3 pixels; its width follows the text up to a limit, beyond which the text wraps.
// User-interface thread; the fade is a timed task of the object module.
#pragma once

#include "engine/scene/CompositeObject.h"

class CanvasObject;

class TooltipObject : public CompositeObject {
public:
    static constexpr int kMargin = 3;
    static constexpr double kFadeStep = 0.2;

    TooltipObject() = default;
    ~TooltipObject() override = default;

    // Makes the face.
    int OnCreate() override;
    // Show and hide requests from the object it is attached to; 1 for those.
    int OnEvent(EventRecord* record) override;

    // Sizes the face for the text and draws it.
    virtual void SetText(const char* text, int maxWidth);
    // Draws the text and subscribes the tip to the object's entering, leaving and left press;
    // nothing for a null object.
    virtual void AttachTo(BaseObject* object, const char* text, int maxWidth);
    // Fades in from where the alpha is (from 0 when hidden) by step per task interval, ending any
    // fade or hide still running; with hideAfter it hides once opaque.
    virtual void ShowTip(double step, bool hideAfter);
    virtual void HideTip();
    virtual void DrawBackground();
    // Above the object, its left edge on the object's centre line, kept on the screen.
    virtual void PlaceNear(BaseObject* object);
    // Sizes the face for the text: as wide as the text (bytes x size / 2) up to maxWidth, as high
    // as the text needs there, plus the margins. The margin.
    virtual int FitText(const char* text, int maxWidth);
    virtual CanvasObject* GetFace();
};
