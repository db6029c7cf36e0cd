// The root class of every engine object.
//
// An object carries its geometry (centre, size, angle, alpha, depth), its flags, layer and clip
// rectangle, the links to its children with the kinds of change each link passes on, its event
// subscriptions and its name. It is owned by the object module once registered and reached by id;
// its owner is kept as an id too, so a deleted owner leaves nothing dangling. Parent and child links
// are plain pointers kept consistent in both directions: each side clears the other when it dies.
//
// The virtual operations are in the engine's slot order; derived classes keep it and append theirs.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ObjectTypes.h"
#include "platform/WindowDisplay.h"

class GameCore;
class ObjectModule;
class ImageRef;

class BaseObject {
public:
    BaseObject() = default;
    // Unlinks from the parent and the children; children linked with LinkFlags::kOwned are
    // deleted through the object module first, depth first. A cursor confinement the object made
    // is let go.
    virtual ~BaseObject();
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // Called by the object module at registration: core, the object module found in it, and the id.
    virtual void Attach(GameCore* core, int id);
    // Registers obj with this object's module; obj inherits this object's owner. The module owns obj
    // from then on; without a module obj is dropped.
    virtual void AddObject(std::unique_ptr<BaseObject> obj);
    virtual int OnCreate() { return 0; }
    virtual int GetType() { return 1; }
    virtual void SetPos(double x, double y);
    virtual void MoveBy(double dx, double dy);
    virtual void SetRawSize(double w, double h);
    virtual void SetZ(double z);
    // z += dz, capped at kMaxZ; children linked for z get the full delta.
    virtual void MoveZ(double dz);
    virtual void BringToFront();
    virtual void Show();
    virtual void Hide();
    virtual void SetAlpha(double a);
    virtual void SetAngle(double deg);
    virtual void RotateBy(double deg);
    // Turns the centre about (cx, cy) by deg, then the object itself by deg.
    virtual void RotateAbout(double cx, double cy, double deg);
    virtual void ScaleBy(double sx, double sy);
    virtual void SetSize(double w, double h);
    virtual void SetClipRect(int left, int top, int right, int bottom);
    virtual void SetDrawn(bool drawn);
    // Replaces the whole state: no propagation, no invalidation.
    virtual void SetState(const ObjectState& state);
    virtual void SetOwner(BaseObject* owner);
    // Links child with linkFlags; answers the number of links, or 0 when refused or already linked
    // (then only its link flags are replaced).
    virtual int AddChild(BaseObject* child, int linkFlags);
    virtual int GetLinkFlags(int childId);
    virtual void SetLinkFlags(int childId, int flags);
    virtual void RemoveChild(int childId);
    virtual bool HasChild(int childId);
    virtual bool IsSelfOrDescendant(int id);
    virtual void RemoveAllChildren();
    virtual void ClearParent();
    // Leaves the old parent (which drops its link to this very object), then stores the new one.
    virtual void SetParent(BaseObject* parent);
    // Passes the record to OnEvent of every child linked with LinkFlags::kEvents.
    virtual void ForwardEvent(EventRecord* record);
    virtual void SetName(const char* name);
    virtual void SetEnabled(bool enabled);
    virtual void SetDraggable(bool draggable);
    virtual void SetFocusable(bool focusable);
    virtual void SetFlags(int flags);
    virtual void AddFlags(int flags);
    virtual void RemoveFlags(int flags);
    virtual void SetLayer(unsigned layer);
    virtual void SetTopmost();
    // Tells the object module at once that the object changed, so it is redrawn.
    virtual void Invalidate();
    // Non-zero when handled. The base moves on drags, shows and hides on request, frees the heap
    // block of a text or data event, and lets a cursor confinement go on the button's release and
    // on a loss of focus.
    virtual int OnEvent(EventRecord* record);
    // A timed task that carries an end record for this object ended, finished or cancelled.
    virtual int OnTaskEnded(EventRecord* record);
    virtual BaseObject* GetOwner();
    virtual ObjectState* GetState(ObjectState* out);
    virtual int GetId() { return id_; }
    virtual BaseObject* GetParent() { return parent_; }
    virtual int ReservedHook(int) { return 0; }
    // World point inside the object, rotation, clip and pixel-exact flag included.
    virtual bool HitTest(int x, int y);
    virtual int IsShown() { return state_.shown; }
    virtual bool IsDrawn() { return (state_.flags & ObjectFlags::kNotDrawn) == 0; }
    virtual bool IsEnabled() { return (state_.flags & ObjectFlags::kEnabled) != 0; }
    virtual bool IsMouseTransparent() { return (state_.flags & ObjectFlags::kMouseTransparent) != 0; }
    virtual bool HasFocusWithin();
    virtual bool IsFocusable() { return (state_.flags & ObjectFlags::kFocusable) != 0; }
    virtual double GetX() { return state_.x; }
    virtual double GetY() { return state_.y; }
    virtual double GetZ() { return state_.z; }
    virtual double GetZAbove() { return state_.z + 1e-7; }
    virtual double GetWidth() { return state_.width; }
    virtual double GetHeight() { return state_.height; }
    virtual double GetAlpha() { return state_.alpha; }
    virtual double GetAngle() { return state_.angle; }
    virtual RECT* GetClipRect(RECT* out);
    virtual int GetFlags() { return state_.flags; }
    virtual unsigned GetLayer() { return state_.layer; }
    virtual double GetLeft() { return state_.x - state_.width / 2; }
    virtual double GetRight() { return state_.x + state_.width / 2; }
    virtual double GetTop() { return state_.y - state_.height / 2; }
    virtual double GetBottom() { return state_.y + state_.height / 2; }
    // The image the painter draws for this object; none for a plain object (an invisible anchor).
    virtual ImageRef* GetDrawImage() { return nullptr; }
    virtual void OnOwn(BaseObject* owned) { (void)owned; }

    // Delivers the record at once through the object module; the handler's result, or 0 when the
    // object is unregistered or the record has no target or code.
    int SendEvent(const EventRecord* record);
    // Queues a copy for the module's next update; 1 when queued.
    int PostEvent(const EventRecord* record);
    void Subscribe(int code, const EventRecord* record);
    void SubscribeSelf(int code);
    void SubscribeTo(int code, int target, int eventCode, LPARAM p1, LPARAM p2);
    void Unsubscribe(int code);
    EventRecord* FindSubscription(int code);
    // The record of the first subscription of code at a position not below *index; *index becomes
    // its position + 1. Null when there is none.
    EventRecord* NextSubscription(int code, int* index);
    const char* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
    GameCore* GetCore() const { return core_; }
    ObjectModule* GetModule() const { return module_; }
    bool IsRegistered() const { return module_ != nullptr && id_ != 0; }
    void LockCore();
    void UnlockCore();
    // The link list, in link order (for walks that must not go through the virtual operations).
    const std::vector<ChildLink>& GetChildLinks() const { return children_; }

    // The state itself, for the object module's hot paths (GetState copies).
    const ObjectState& StateRef() const { return state_; }

private:
    // Removes this parent's own link to child, whatever the derived RemoveChild does.
    void DropLinkTo(const BaseObject* child);
    ChildLink* FindLinkTo(const BaseObject* child);
    ChildLink* FindLink(int childId);
    bool PostsToModule(const EventRecord* record) const;
    static void DropRefused(const EventRecord* record);
    bool PixelHit(double lx, double ly, const RECT& bounds, POINT p);
    void ConfineCursor(bool confine);

    ObjectState state_;

    GameCore* core_ = nullptr;
    ObjectModule* module_ = nullptr;
    int id_ = 0;
    BaseObject* parent_ = nullptr;
    int ownerId_ = 0;
    std::vector<ChildLink> children_;
    std::vector<EventSubscription> subscriptions_;
    std::string name_;
    RECT savedCursorClip_ = platform::kVirtualScreen; // the confinement before a left button went down
    bool cursorConfined_ = false;                     // this object confined the cursor and has not let go
};
