// An object that stands for one of its children, its main element: the composite keeps the
// position, events and identity of a control, while the main element (usually a sprite or canvas)
// is what is seen and hit. Once it has a main element the composite is transparent to the pointer,
// its children and flags are kept by the main element, and its hit test, size, position and the
// other queries below are answered by the main element when the composite's link to it passes
// that kind of change on. Every control, panel, bar, dialog, menu and board is a composite.
//
// The main element is reached through the composite's own link to it, which each side clears when
// it dies, so a deleted main element leaves a composite without one, never a dangling pointer.
// User-interface thread.
#pragma once

#include "engine/scene/SceneObject.h"

class CompositeObject : public SceneObject {
public:
    CompositeObject() = default;
    ~CompositeObject() override = default;

    int GetType() override { return 4; }

    // Kept by the main element.
    int AddChild(BaseObject* child, int linkFlags) override;
    // The main element's link to its direct child with that id; otherwise the composite's own.
    int GetLinkFlags(int childId) override;
    void SetLinkFlags(int childId, int flags) override;
    void RemoveChild(int childId) override;
    void RemoveAllChildren() override;
    // The main element's; the composite's own flags and layer stay as they are.
    void SetEnabled(bool enabled) override;
    void SetDraggable(bool draggable) override;
    void SetFlags(int flags) override;
    void AddFlags(int flags) override;
    void RemoveFlags(int flags) override;
    void SetLayer(unsigned layer) override;
    void SetTopmost() override;
    bool IsEnabled() override;
    bool HasFocusWithin() override;
    int GetFlags() override;
    unsigned GetLayer() override;
    // The main element's when the link passes on the raw size and the movement.
    bool HitTest(int x, int y) override;
    // The main element's when the link shows and hides it with the composite.
    int IsShown() override;
    double GetX() override;
    double GetY() override;
    double GetZ() override;
    double GetZAbove() override;
    double GetWidth() override;
    double GetHeight() override;
    double GetAlpha() override;
    double GetAngle() override;
    RECT* GetClipRect(RECT* out) override;
    double GetLeft() override;
    double GetTop() override;
    double GetRight() override;
    double GetBottom() override;

    // Links element (with linkFlags and kMainElement) in place of the main element before, which is
    // unlinked but not deleted, and makes the composite transparent to the pointer. A null element
    // leaves the composite without one.
    virtual void SetMainElement(BaseObject* element, int linkFlags);
    // SetEnabled, Invalidate, then the composite's own OnEvent with VELORIN_EVENT_ENABLED or
    // VELORIN_EVENT_DISABLED; its result.
    virtual int EnableAndNotify(bool enable);
    // The main element, or the composite itself without one.
    virtual BaseObject* GetMainElement();
    virtual void ReservedA(void* unused) { (void)unused; }
    virtual void ReservedB() {}

private:
    // The main element while the composite's link to it stands; null otherwise.
    BaseObject* Main();
    // The main element when the composite's link to it carries every bit of `bits`.
    BaseObject* MainWith(int bits);

    BaseObject* main_ = nullptr; // compared with the link list only; never followed on its own
};
