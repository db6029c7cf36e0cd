/*
 * Routes calls made on a composite to its main element, one of its own children, and falls back to
 * the SceneObject behaviour when there is none. Two private lookups decide the route: Main asks
 * only that the link still exists, while MainWith also asks that the link carries given flags.
 * Child, flag, layer and enabled calls go through Main; geometry, alpha, visibility, clip and hit
 * queries go through MainWith. SetMainElement sets up the link that both lookups read. The lookup
 * is repeated on each call, so a change in the link list takes effect at the next call.
 */
#include "engine/scene/CompositeObject.h"

#include "engine/core/EventCodes.h"

// Finds main_ by comparing addresses in the composite's own link list, and forgets it when no link
// matches. Even plain getters can therefore write main_. Code here should take the pointer from
// this method and not read main_ directly, since main_ may still hold the address of a deleted
// object until the next lookup.
BaseObject* CompositeObject::Main()
{
    if (main_ == nullptr) {
        return nullptr;
    }
    for (const ChildLink& link : GetChildLinks()) {
        // Only the address is compared; main_ must not be dereferenced before a link has confirmed
        // it.
        if (link.child == main_) {
            return main_;
        }
    }
    // The link went (the element died or was linked elsewhere): so did the main element.
    main_ = nullptr;
    return nullptr;
}

// Main runs first so that a stale main_ is dropped; the second pass is needed because the flags
// are stored in the link, not in the element.
BaseObject* CompositeObject::MainWith(int bits)
{
    if (Main() == nullptr) {
        return nullptr;
    }
    for (const ChildLink& link : GetChildLinks()) {
        if (link.child == main_) {
            // All requested bits must be present. With bits = kRawSize | kMovement and a link
            // holding only kMovement, the masked value is kMovement, which differs from bits, so
            // the result is null and the caller uses the composite's own value.
            return (link.flags & bits) == bits ? main_ : nullptr;
        }
    }
    return nullptr;
}

int CompositeObject::AddChild(BaseObject* child, int linkFlags)
{
    BaseObject* main = Main();
    // The qualified base call links the child to the composite itself; an unqualified one would
    // come back to this override and recurse without end.
    return main != nullptr ? main->AddChild(child, linkFlags) : SceneObject::AddChild(child, linkFlags);
}

int CompositeObject::GetLinkFlags(int childId)
{
    BaseObject* main = Main();
    // The main element's own id is not among its children, so asking for it falls through to the
    // composite's link, which is where the main element's flags are held.
    if (main != nullptr && main->HasChild(childId)) {
        return main->GetLinkFlags(childId);
    }
    return SceneObject::GetLinkFlags(childId);
}

void CompositeObject::SetLinkFlags(int childId, int flags)
{
    if (BaseObject* main = Main()) {
        main->SetLinkFlags(childId, flags);
    } else {
        SceneObject::SetLinkFlags(childId, flags);
    }
}

void CompositeObject::RemoveChild(int childId)
{
    if (BaseObject* main = Main()) {
        main->RemoveChild(childId);
    } else {
        SceneObject::RemoveChild(childId);
    }
}

void CompositeObject::RemoveAllChildren()
{
    if (BaseObject* main = Main()) {
        main->RemoveAllChildren();
    } else {
        SceneObject::RemoveAllChildren();
    }
}

void CompositeObject::SetEnabled(bool enabled)
{
    // With no main element the state stays on the composite, and SetMainElement does not copy it
    // over later.
    if (BaseObject* main = Main()) {
        main->SetEnabled(enabled);
    } else {
        SceneObject::SetEnabled(enabled);
    }
}

void CompositeObject::SetDraggable(bool draggable)
{
    if (BaseObject* main = Main()) {
        main->SetDraggable(draggable);
    } else {
        SceneObject::SetDraggable(draggable);
    }
}

void CompositeObject::SetFlags(int flags)
{
    if (BaseObject* main = Main()) {
        main->SetFlags(flags);
    } else {
        SceneObject::SetFlags(flags);
    }
}

void CompositeObject::AddFlags(int flags)
{
    if (BaseObject* main = Main()) {
        main->AddFlags(flags);
    } else {
        SceneObject::AddFlags(flags);
    }
}

void CompositeObject::RemoveFlags(int flags)
{
    if (BaseObject* main = Main()) {
        main->RemoveFlags(flags);
    } else {
        SceneObject::RemoveFlags(flags);
    }
}

void CompositeObject::SetLayer(unsigned layer)
{
    if (BaseObject* main = Main()) {
        main->SetLayer(layer);
    } else {
        SceneObject::SetLayer(layer);
    }
}

void CompositeObject::SetTopmost()
{
    if (BaseObject* main = Main()) {
        main->SetTopmost();
    } else {
        SceneObject::SetTopmost();
    }
}

bool CompositeObject::IsEnabled()
{
    BaseObject* main = Main();
    return main != nullptr ? main->IsEnabled() : SceneObject::IsEnabled();
}

bool CompositeObject::HasFocusWithin()
{
    BaseObject* main = Main();
    return main != nullptr ? main->HasFocusWithin() : SceneObject::HasFocusWithin();
}

int CompositeObject::GetFlags()
{
    BaseObject* main = Main();
    return main != nullptr ? main->GetFlags() : SceneObject::GetFlags();
}

unsigned CompositeObject::GetLayer()
{
    BaseObject* main = Main();
    return main != nullptr ? main->GetLayer() : SceneObject::GetLayer();
}

bool CompositeObject::HitTest(int x, int y)
{
    // Both bits are required because a hit area depends on size and position together; with only
    // one of them passed on, the composite tests its own area.
    BaseObject* main = MainWith(LinkFlags::kRawSize | LinkFlags::kMovement);
    return main != nullptr ? main->HitTest(x, y) : SceneObject::HitTest(x, y);
}

int CompositeObject::IsShown()
{
    // A link that passes on only showing or only hiding is not enough, as the element's visibility
    // could then differ from the composite's.
    BaseObject* main = MainWith(LinkFlags::kShowWith | LinkFlags::kHideWith);
    return main != nullptr ? main->IsShown() : SceneObject::IsShown();
}

double CompositeObject::GetX()
{
    BaseObject* main = MainWith(LinkFlags::kMovement);
    return main != nullptr ? main->GetX() : SceneObject::GetX();
}

double CompositeObject::GetY()
{
    BaseObject* main = MainWith(LinkFlags::kMovement);
    return main != nullptr ? main->GetY() : SceneObject::GetY();
}

double CompositeObject::GetZ()
{
    BaseObject* main = MainWith(LinkFlags::kZ);
    return main != nullptr ? main->GetZ() : SceneObject::GetZ();
}

double CompositeObject::GetZAbove()
{
    BaseObject* main = MainWith(LinkFlags::kZ);
    return main != nullptr ? main->GetZAbove() : SceneObject::GetZAbove();
}

double CompositeObject::GetWidth()
{
    BaseObject* main = MainWith(LinkFlags::kRawSize);
    return main != nullptr ? main->GetWidth() : SceneObject::GetWidth();
}

double CompositeObject::GetHeight()
{
    BaseObject* main = MainWith(LinkFlags::kRawSize);
    return main != nullptr ? main->GetHeight() : SceneObject::GetHeight();
}

double CompositeObject::GetAlpha()
{
    BaseObject* main = MainWith(LinkFlags::kAlpha);
    return main != nullptr ? main->GetAlpha() : SceneObject::GetAlpha();
}

double CompositeObject::GetAngle()
{
    BaseObject* main = MainWith(LinkFlags::kRotation);
    return main != nullptr ? main->GetAngle() : SceneObject::GetAngle();
}

RECT* CompositeObject::GetClipRect(RECT* out)
{
    BaseObject* main = MainWith(LinkFlags::kClipRect);
    return main != nullptr ? main->GetClipRect(out) : SceneObject::GetClipRect(out);
}

double CompositeObject::GetLeft()
{
    // The left and top edges test kScale together with kMovement, whereas GetRight and GetBottom
    // test kRawSize with kMovement, so choose link flags with both pairs in mind.
    BaseObject* main = MainWith(LinkFlags::kScale | LinkFlags::kMovement);
    return main != nullptr ? main->GetLeft() : SceneObject::GetLeft();
}

double CompositeObject::GetTop()
{
    BaseObject* main = MainWith(LinkFlags::kScale | LinkFlags::kMovement);
    return main != nullptr ? main->GetTop() : SceneObject::GetTop();
}

double CompositeObject::GetRight()
{
    BaseObject* main = MainWith(LinkFlags::kRawSize | LinkFlags::kMovement);
    return main != nullptr ? main->GetRight() : SceneObject::GetRight();
}

double CompositeObject::GetBottom()
{
    BaseObject* main = MainWith(LinkFlags::kRawSize | LinkFlags::kMovement);
    return main != nullptr ? main->GetBottom() : SceneObject::GetBottom();
}

// Replaces the main element in a fixed order: forget and unlink the old one, link the new one,
// then check that the link was accepted. Children and flags already held by the old element or the
// composite are not moved to the new one.
void CompositeObject::SetMainElement(BaseObject* element, int linkFlags)
{
    if (BaseObject* old = Main()) {
        // Cleared before unlinking, so any call that reaches the composite during SetParent is
        // answered by the composite itself and not by the element being detached.
        main_ = nullptr;
        old->SetParent(nullptr); // drops the composite's link to it; the element itself stays
    }
    // The base versions are named so that the link and the flag land on the composite, whatever
    // this class or a derived one overrides.
    SceneObject::AddChild(element, linkFlags | LinkFlags::kMainElement);
    SceneObject::AddFlags(ObjectFlags::kMouseTransparent);
    // Refused links (a null element, the composite itself, one of its ancestors) leave none.
    main_ = element;
    // Called for its side effect: if no link to the element was made, it resets main_ to null.
    Main();
    Invalidate();
}

// The enabled state goes to the main element when there is one, but the event carries the
// composite's id and is handled by the composite's own OnEvent. The state is already changed when
// the handler runs.
int CompositeObject::EnableAndNotify(bool enable)
{
    SetEnabled(enable);
    Invalidate();
    EventRecord record;
    InitEventRecord(&record, GetId(), enable ? VELORIN_EVENT_ENABLED : VELORIN_EVENT_DISABLED, 0, 0);
    return OnEvent(&record);
}

// Never returns null, so callers can use the result without a check.
BaseObject* CompositeObject::GetMainElement()
{
    BaseObject* main = Main();
    return main != nullptr ? main : this;
}
