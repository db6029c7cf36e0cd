/*
 * Keeps one scene object's state, its place in a tree of linked objects and its event
 * subscriptions. Changes such as moving, turning or scaling are handed on to the children whose
 * link has the flag for that kind of change, and those children do the same in turn. Attach
 * supplies the core, the module and the id, which registration, event sending and owner lookup
 * rely on. Parent and child point at each other with plain pointers, so linking, unlinking and
 * destruction have to update both sides. Subscriptions are stored records looked up by event code;
 * outgoing events go through the module, either at once or queued.
 */
#include "engine/scene/BaseObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/ImageRef.h"
#include "engine/render/RotatedRect.h"
#include "engine/scene/ObjectModule.h"
#include "platform/WindowDisplay.h"

namespace {

// Five decimals are enough here: the cosine of 90 degrees comes out near 0.0000013, which the
// rounding in HitTest normally absorbs.
constexpr double kPi = 3.14159;

double Radians(double deg)
{
    return deg * kPi / 180.0;
}

// Half away from zero, as the hit test rounds: above 0 gets +0.5, anything else -0.5.
double RoundAway(double v)
{
    // Adding the half before cutting the fraction gives 2.5 -> 3, -2.5 -> -3 and -2.4 -> -2.
    return std::trunc(v > 0 ? v + 0.5 : v - 0.5);
}

} // namespace

BaseObject::~BaseObject()
{
    // Nobody else would let the pointer go: its button's release will never reach this object.
    ConfineCursor(false);
    subscriptions_.clear();
    name_.clear();
    if (parent_ != nullptr) {
        // The parent forgets this object before its children are dealt with, so no walk from above
        // reaches it half destroyed.
        parent_->DropLinkTo(this);
        parent_ = nullptr;
    }
    // One link at a time, taken off the list first: a child whose deletion deletes another child
    // of this object takes that one's link off this list too, through its own destructor.
    while (!children_.empty()) {
        // A copy, since the erase below ends the life of the list entry.
        const ChildLink link = children_.front();
        children_.erase(children_.begin());
        // With its parent cleared first, a child deleted below does not come back to this list
        // from its own destructor.
        link.child->ClearParent();
        // Children without the owned flag, or of an unregistered object, live on without a parent.
        if ((link.flags & LinkFlags::kOwned) != 0 && IsRegistered()) {
            module_->DeleteObject(link.child->GetId());
        }
    }
}

void BaseObject::Attach(GameCore* core, int id)
{
    core_ = core;
    // The cast gives null for a null module or one of another type, and members that need the
    // module test for that.
    module_ = core != nullptr ? dynamic_cast<ObjectModule*>(core->FindModule(kObjectModuleId)) : nullptr;
    id_ = id;
}

// Takes ownership in either case: when there is no module, the object is destroyed on return.
void BaseObject::AddObject(std::unique_ptr<BaseObject> obj)
{
    if (module_ == nullptr || obj == nullptr) {
        return;
    }
    module_->AddObject(std::move(obj), this);
}

void BaseObject::SetPos(double x, double y)
{
    // Expressed as a shift so that children keep their offsets: going from x 10 to 25 moves each
    // movement-linked child by 15.
    MoveBy(x - state_.x, y - state_.y);
}

void BaseObject::MoveBy(double dx, double dy)
{
    state_.x += dx;
    state_.y += dy;
    const int both = ObjectFlags::kClipMoves | ObjectFlags::kClip;
    // The clip rectangle travels along only when clipping is on and is marked as moving with the
    // object.
    if ((state_.flags & both) == both) {
        // Clip edges are whole pixels, so the fraction of the sum is cut off: 10 moved by 2.7
        // gives 12.
        state_.clip.left = static_cast<LONG>(state_.clip.left + dx);
        state_.clip.right = static_cast<LONG>(state_.clip.right + dx);
        state_.clip.top = static_cast<LONG>(state_.clip.top + dy);
        state_.clip.bottom = static_cast<LONG>(state_.clip.bottom + dy);
    }
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kMovement) != 0) {
            link.child->MoveBy(dx, dy);
        }
    }
}

// Children with the raw-size link get these very numbers, not a proportion as in SetSize, and
// negative values are not raised to 0.
void BaseObject::SetRawSize(double w, double h)
{
    state_.width = w;
    state_.height = h;
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kRawSize) != 0) {
            link.child->SetRawSize(w, h);
        }
    }
}

void BaseObject::SetZ(double z)
{
    MoveZ(z - state_.z);
}

void BaseObject::MoveZ(double dz)
{
    // Only the upper end is limited. Children receive the full dz, not what the cap left of it,
    // and each applies the cap to itself.
    state_.z = std::min(state_.z + dz, kMaxZ);
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kZ) != 0) {
            link.child->MoveZ(dz);
        }
    }
}

void BaseObject::BringToFront()
{
    if (!IsRegistered()) {
        return;
    }
    // One above the layer's top z, subject to the cap in MoveZ; z-linked children rise by the same
    // step.
    SetZ(module_->GetTopZ(GetLayer()) + 1.0);
}

void BaseObject::Show()
{
    state_.shown = 1;
    for (ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kShowWith) != 0) {
            link.child->Show();
        } else if ((link.flags & LinkFlags::kRestoreShown) != 0 && (link.flags & LinkFlags::kHiddenByParent) != 0) {
            // The mark is used up here. Left set, it would make a later Show bring back a child
            // that had since been hidden on its own.
            link.flags &= ~LinkFlags::kHiddenByParent;
            link.child->Show();
        }
    }
}

void BaseObject::Hide()
{
    state_.shown = 0;
    for (ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kHideWith) != 0) {
            // Only a child that is shown now gets the mark, so one hidden beforehand stays hidden
            // at the next Show. On a second Hide the child is already hidden and its mark stays.
            link.child->Hide();
        } else if ((link.flags & LinkFlags::kRestoreShown) != 0 && link.child->IsShown() != 0) {
            link.flags |= LinkFlags::kHiddenByParent;
            link.child->Hide();
        }
    }
}

void BaseObject::SetAlpha(double a)
{
    state_.alpha = a;
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kAlpha) != 0) {
            link.child->SetAlpha(a);
        }
    }
}

void BaseObject::SetAngle(double deg)
{
    RotateBy(deg - state_.angle);
}

void BaseObject::RotateBy(double deg)
{
    // The angle is a running sum that is not wrapped: 350 plus 20 is 370.
    state_.angle += deg;
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kRotation) != 0) {
            link.child->RotateAbout(state_.x, state_.y, deg);
        }
    }
}

// Turns the object around a point and by the same angle around its own centre. Since y grows
// downwards, dy is taken upside down and positive degrees turn counterclockwise on screen: (110,
// 100) turned by 90 about (100, 100) has dx 10 and dy 0 and lands at (100, 90).
void BaseObject::RotateAbout(double cx, double cy, double deg)
{
    double nx = state_.x;
    double ny = state_.y;
    if (deg != 0) {
        const double dx = state_.x - cx;
        const double dy = cy - state_.y;
        const double c = std::cos(Radians(deg));
        const double s = std::sin(Radians(deg));
        nx = cx + dx * c - dy * s;
        ny = cy - (dy * c + dx * s);
    }
    // The move comes first because RotateBy turns the children about this object's current
    // position. A child linked for both movement and rotation thus keeps its place relative to the
    // object.
    SetPos(nx, ny);
    RotateBy(deg);
}

void BaseObject::ScaleBy(double sx, double sy)
{
    // Sizes change but positions do not, neither here nor in the children.
    state_.width *= sx;
    state_.height *= sy;
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kScale) != 0) {
            link.child->ScaleBy(sx, sy);
        }
    }
}

void BaseObject::SetSize(double w, double h)
{
    w = std::max(w, 0.0);
    h = std::max(h, 0.0);
    // With a zero in either direction there is no ratio to form, so scale-linked children take the
    // new size outright.
    const bool canScale = state_.width != 0 && state_.height != 0;
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kScale) == 0) {
            continue;
        }
        if (canScale) {
            // Needs the old size, which is why the object's own fields are set after the loop: 100
            // to 150 wide is a factor of 1.5, and a child 40 wide becomes 60.
            link.child->ScaleBy(w / state_.width, h / state_.height);
        } else {
            link.child->SetSize(w, h);
        }
    }
    state_.width = w;
    state_.height = h;
}

void BaseObject::SetClipRect(int left, int top, int right, int bottom)
{
    state_.clip = RECT{left, top, right, bottom};
    // HitTest and MoveBy look at the rectangle only while this flag is set.
    AddFlags(ObjectFlags::kClip);
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kClipRect) != 0) {
            link.child->SetClipRect(left, top, right, bottom);
        }
    }
}

void BaseObject::SetDrawn(bool drawn)
{
    if (drawn) {
        state_.flags &= ~ObjectFlags::kNotDrawn;
    } else {
        state_.flags |= ObjectFlags::kNotDrawn;
    }
    Invalidate();
}

void BaseObject::SetState(const ObjectState& state)
{
    // Replaces the whole state as given: no child is told, and the limits on z and layer are not
    // applied.
    state_ = state;
}

void BaseObject::SetOwner(BaseObject* owner)
{
    // Kept as an id, not a pointer; GetOwner asks the module for the object at each call.
    ownerId_ = owner != nullptr ? owner->GetId() : 0;
    if (owner != nullptr && owner != this) {
        owner->OnOwn(this);
    }
}

// Returns the new number of children when a link was added, and 0 when the child was refused or
// only its link flags changed.
int BaseObject::AddChild(BaseObject* child, int linkFlags)
{
    if (child == nullptr || child == this) {
        return 0;
    }
    // A child that is this object's ancestor would make the links a cycle, and every walk endless.
    for (const BaseObject* up = parent_; up != nullptr; up = up->parent_) {
        if (up == child) {
            return 0;
        }
    }
    // Linked already: only the flags change. Matched by identity, since unregistered objects share id 0.
    if (ChildLink* link = FindLinkTo(child)) {
        // Replaces all the flags, including the mark that Hide leaves for a later Show.
        link->flags = linkFlags;
        return 0;
    }
    // Takes the child out of its old parent's list first, so it is not linked from two parents.
    child->SetParent(this);
    // A child joining a topmost object is raised with its whole subtree, whatever the link flags
    // say.
    if ((state_.flags & ObjectFlags::kTopmost) != 0 && state_.layer == kTopmostLayer) {
        child->SetTopmost();
    }
    children_.push_back(ChildLink{child, linkFlags});
    return static_cast<int>(children_.size());
}

int BaseObject::GetLinkFlags(int childId)
{
    const ChildLink* link = FindLink(childId);
    return link != nullptr ? link->flags : 0;
}

void BaseObject::SetLinkFlags(int childId, int flags)
{
    if (ChildLink* link = FindLink(childId)) {
        link->flags = flags;
    }
}

void BaseObject::RemoveChild(int childId)
{
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const ChildLink& l) { return l.child->GetId() == childId; });
    if (it == children_.end()) {
        return;
    }
    // Read before the erase, which invalidates the iterator. The child is only unlinked, not
    // deleted, even when the link is an owning one.
    BaseObject* child = it->child;
    children_.erase(it);
    child->ClearParent();
}

bool BaseObject::HasChild(int childId)
{
    return FindLink(childId) != nullptr;
}

bool BaseObject::IsSelfOrDescendant(int id)
{
    if (id == GetId()) {
        return true;
    }
    // Searches depth first; it comes to an end because AddChild refuses links that would close a
    // cycle.
    return std::any_of(children_.begin(), children_.end(),
                       [&](const ChildLink& l) { return l.child->IsSelfOrDescendant(id); });
}

void BaseObject::RemoveAllChildren()
{
    std::vector<ChildLink> links = std::move(children_);
    // A moved-from vector is not guaranteed to be empty, so it is cleared explicitly. The children
    // themselves are not deleted.
    children_.clear();
    for (const ChildLink& link : links) {
        link.child->ClearParent();
    }
}

void BaseObject::ClearParent()
{
    // Changes the child's side only; the caller takes the link out of the parent's list.
    parent_ = nullptr;
}

void BaseObject::SetParent(BaseObject* parent)
{
    // The old parent drops its own link to this very object: by id it could take a sibling's, since
    // unregistered objects all have id 0, and its RemoveChild may look elsewhere (a composite's goes
    // to its main element).
    if (parent_ != nullptr) {
        parent_->DropLinkTo(this);
    }
    parent_ = parent;
}

void BaseObject::ForwardEvent(EventRecord* record)
{
    // A handler may relink children; walk a copy so the walk itself stays valid.
    const std::vector<ChildLink> links = children_;
    for (const ChildLink& link : links) {
        if ((link.flags & LinkFlags::kEvents) != 0) {
            // The children share one record, so what one handler changes in it the next one sees.
            link.child->OnEvent(record);
        }
    }
}

void BaseObject::SetName(const char* name)
{
    // A null or empty name is ignored, so a name cannot be cleared this way.
    if (name == nullptr || *name == '\0') {
        return;
    }
    const std::string before = std::exchange(name_, name);
    // The module hears of real changes only, and gets the old name along with the new one.
    if (IsRegistered() && before != name_) {
        module_->NoteObjectName(id_, before, name_);
    }
}

void BaseObject::SetEnabled(bool enabled)
{
    if (enabled) {
        state_.flags |= ObjectFlags::kEnabled;
    } else {
        state_.flags &= ~ObjectFlags::kEnabled;
    }
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kEnabling) != 0) {
            link.child->SetEnabled(enabled);
        }
    }
}

void BaseObject::SetDraggable(bool draggable)
{
    if (!draggable) {
        // The button subscriptions stay, since they may serve more than dragging.
        Unsubscribe(VELORIN_EVENT_DRAG);
        return;
    }
    SubscribeSelf(VELORIN_EVENT_LBUTTON_DOWN);
    SubscribeSelf(VELORIN_EVENT_LBUTTON_UP);
    // A drag comes back to this object as a drag-move event, on which OnEvent moves it. The id
    // goes into the record now, so the object needs its final id before this call.
    SubscribeTo(VELORIN_EVENT_DRAG, GetId(), VELORIN_EVENT_DRAG_MOVE, 0, 0);
}

void BaseObject::SetFocusable(bool focusable)
{
    if (focusable) {
        state_.flags |= ObjectFlags::kFocusable;
    } else {
        state_.flags &= ~ObjectFlags::kFocusable;
    }
}

void BaseObject::SetFlags(int flags)
{
    state_.flags = flags;
}

void BaseObject::AddFlags(int flags)
{
    state_.flags |= flags;
}

void BaseObject::RemoveFlags(int flags)
{
    state_.flags &= ~flags;
}

void BaseObject::SetLayer(unsigned layer)
{
    // Larger values become kMaxLayer; SetTopmost writes its layer without passing through this
    // limit.
    state_.layer = std::min(layer, kMaxLayer);
}

void BaseObject::SetTopmost()
{
    state_.layer = kTopmostLayer;
    state_.flags |= ObjectFlags::kTopmost;
    for (const ChildLink& link : children_) {
        // Goes to every child regardless of link flags, unlike the other changes that are passed
        // down.
        link.child->SetTopmost();
    }
}

void BaseObject::Invalidate()
{
    if (IsRegistered()) {
        module_->UpdateObject(this);
    }
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kInvalidate) != 0) {
            link.child->Invalidate();
        }
    }
}

int BaseObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 1;
    }
    switch (record->code) {
    case VELORIN_EVENT_LBUTTON_DOWN:
    case VELORIN_EVENT_LBUTTON_UP: {
        const int both = ObjectFlags::kClip | ObjectFlags::kConfineCursor;
        // The cursor is held inside the clip rectangle from press to release, which needs both a
        // rectangle and the confining flag.
        if ((state_.flags & both) == both) {
            ConfineCursor(record->code == VELORIN_EVENT_LBUTTON_DOWN);
        }
        break;
    }
    case VELORIN_EVENT_INPUT_LOST:
    case VELORIN_EVENT_FOCUS_LOST:
        // No flags are tested here, so the cursor is let go even if they changed since the press;
        // without a confinement the call does nothing.
        ConfineCursor(false);
        break;
    case VELORIN_EVENT_DRAG:
    case VELORIN_EVENT_DRAG_MOVE:
        // The movement since the last event comes in the input state; a record without one moves
        // nothing.
        if (const InputState* input = EventParamAs<const InputState>(record->param2)) {
            MoveBy(input->dx, input->dy);
            Invalidate();
        }
        break;
    case VELORIN_EVENT_SHOW_REQUEST:
        Show();
        Invalidate();
        break;
    case VELORIN_EVENT_HIDE_REQUEST:
        Hide();
        Invalidate();
        break;
    case VELORIN_EVENT_TEXT:
    case VELORIN_EVENT_DATA:
        // The base class has no use for text or data, so the payload that came with the event is
        // given up here.
        ReleaseEventPayload(record);
        break;
    default:
        break;
    }
    return 1;
}

int BaseObject::OnTaskEnded(EventRecord* record)
{
    (void)record;
    return 1;
}

BaseObject* BaseObject::GetOwner()
{
    if (ownerId_ == 0 || module_ == nullptr) {
        return nullptr;
    }
    return module_->GetObject(ownerId_);
}

ObjectState* BaseObject::GetState(ObjectState* out)
{
    if (out != nullptr) {
        *out = state_;
    }
    return out;
}

bool BaseObject::HitTest(int px, int py)
{
    // Clipping is tested with the point as given, because the clip rectangle does not turn with
    // the object.
    if ((state_.flags & ObjectFlags::kClip) != 0 && !PtInRect(state_.clip, POINT{px, py})) {
        return false;
    }
    double fx = px;
    double fy = py;
    // Instead of turning the object, the point is turned back by its angle, the inverse of
    // RotateAbout. For an object at (100, 100) with angle 90, the point (100, 90) has dx 0 and dy
    // 10, giving rx 10 and ry 0, so it is tested as (110, 100).
    if (state_.angle != 0) {
        const int cx = static_cast<int>(state_.x);
        const int cy = static_cast<int>(state_.y);
        const double dx = px - cx;
        const double dy = cy - py;
        const double c = std::cos(Radians(state_.angle));
        const double s = std::sin(Radians(state_.angle));
        const double rx = RoundAway(dx * c + dy * s);
        const double ry = RoundAway(dy * c - dx * s);
        fx = cx + rx;
        fy = cy - ry;
    }
    // Offset from the object's left edge, measured at pixel centres for even widths. With x 100
    // and width 10, pixel 95 gives 0.5 and 104 gives 9.5, while 94 and 105 fall outside 0 to 10:
    // exactly ten pixels hit.
    const double lx = fx - state_.x + (state_.width + 1) / 2;
    const double ly = fy - state_.y + (state_.height + 1) / 2;
    RECT bounds;
    GetStateBounds(&bounds, &state_);
    if ((state_.flags & ObjectFlags::kPixelHitTest) != 0) {
        return PixelHit(lx, ly, bounds, POINT{px, py});
    }
    if (state_.angle == 0) {
        return PtInRect(bounds, POINT{px, py});
    }
    return lx >= 0 && lx < state_.width && ly >= 0 && ly < state_.height;
}

bool BaseObject::HasFocusWithin()
{
    if ((state_.flags & ObjectFlags::kHasFocus) != 0) {
        return true;
    }
    return std::any_of(children_.begin(), children_.end(),
                       [](const ChildLink& l) { return l.child->HasFocusWithin(); });
}

RECT* BaseObject::GetClipRect(RECT* out)
{
    if (out != nullptr) {
        *out = state_.clip;
    }
    return out;
}

int BaseObject::SendEvent(const EventRecord* record)
{
    // Sending hands over the event's payload even on refusal, so the caller must not use or free
    // it after a result of 0.
    if (!PostsToModule(record)) {
        DropRefused(record);
        return 0;
    }
    // The receiver works on a copy, so its changes do not reach the caller's record.
    EventRecord copy = *record;
    return module_->DeliverOrDrop(&copy);
}

int BaseObject::PostEvent(const EventRecord* record)
{
    if (!PostsToModule(record)) {
        DropRefused(record);
        return 0;
    }
    return module_->QueueEvent(record);
}

void BaseObject::Subscribe(int code, const EventRecord* record)
{
    if (record == nullptr) {
        return;
    }
    // The two parameters are not compared: a second subscription differing only in them counts as
    // a duplicate and is dropped.
    const bool duplicate = std::any_of(subscriptions_.begin(), subscriptions_.end(), [&](const EventSubscription& s) {
        return s.code == code && s.record.target == record->target && s.record.code == record->code;
    });
    if (duplicate) {
        return;
    }
    subscriptions_.push_back(EventSubscription{code, *record});
    // Only input events need the object enabled and its main elements subscribed as well; for
    // other codes the stored record is enough.
    if (!IsInputEventCode(code)) {
        return;
    }
    SetEnabled(true);
    Invalidate();
    for (const ChildLink& link : children_) {
        if ((link.flags & LinkFlags::kMainElement) != 0) {
            // The main element gets the same record, so its input goes to the same target as this
            // object's.
            link.child->Subscribe(code, record);
        }
    }
}

void BaseObject::SubscribeSelf(int code)
{
    SubscribeTo(code, GetId(), code, 0, 0);
}

void BaseObject::SubscribeTo(int code, int target, int eventCode, LPARAM p1, LPARAM p2)
{
    EventRecord record;
    InitEventRecord(&record, target, eventCode, p1, p2);
    Subscribe(code, &record);
}

void BaseObject::Unsubscribe(int code)
{
    // Removes all records for the code, whatever their target. The enabled flag and the
    // subscriptions handed to main elements stay.
    std::erase_if(subscriptions_, [&](const EventSubscription& s) { return s.code == code; });
}

EventRecord* BaseObject::FindSubscription(int code)
{
    int index = 0;
    return NextSubscription(code, &index);
}

// Steps through the records for one code; *index holds where to resume and should start at 0. With
// subscriptions for codes A, B, A, asking for A sets it to 1, then 3, then the result is null and
// it stays 3. The returned pointer leads into the list and is good only until the list changes.
EventRecord* BaseObject::NextSubscription(int code, int* index)
{
    if (index == nullptr) {
        return nullptr;
    }
    const std::size_t from = *index < 0 ? 0 : static_cast<std::size_t>(*index);
    for (std::size_t i = from; i < subscriptions_.size(); ++i) {
        if (subscriptions_[i].code == code) {
            *index = static_cast<int>(i + 1);
            return &subscriptions_[i].record;
        }
    }
    return nullptr;
}

void BaseObject::LockCore()
{
    if (core_ != nullptr) {
        core_->Lock();
    }
}

void BaseObject::UnlockCore()
{
    if (core_ != nullptr) {
        core_->Unlock();
    }
}

void BaseObject::DropLinkTo(const BaseObject* child)
{
    // Matched by pointer, not id. The child's own parent pointer is left for the caller to set.
    std::erase_if(children_, [&](const ChildLink& l) { return l.child == child; });
}

ChildLink* BaseObject::FindLinkTo(const BaseObject* child)
{
    const auto it =
        std::find_if(children_.begin(), children_.end(), [&](const ChildLink& l) { return l.child == child; });
    return it != children_.end() ? &*it : nullptr;
}

ChildLink* BaseObject::FindLink(int childId)
{
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const ChildLink& l) { return l.child->GetId() == childId; });
    // Points into the list, so it must not be kept across adding or removing children; of several
    // equal ids the first wins.
    return it != children_.end() ? &*it : nullptr;
}

bool BaseObject::PostsToModule(const EventRecord* record) const
{
    // Target 0 and code 0 are refused; the null test has to stand before the fields are read.
    return IsRegistered() && record != nullptr && record->target != 0 && record->code != 0;
}

void BaseObject::DropRefused(const EventRecord* record)
{
    // A refused text or data event still hands its block over: nobody else will free it.
    if (record != nullptr && CarriesEventPayload(*record)) {
        FreeEventBlock(record->param1);
    }
}

bool BaseObject::PixelHit(double lx, double ly, const RECT& bounds, POINT p)
{
    ImageRef* image = GetDrawImage();
    if (image == nullptr) {
        return false;
    }
    if (state_.angle == 0 && !PtInRect(bounds, p)) {
        return false;
    }
    const int iw = image->GetWidth();
    const int ih = image->GetHeight();
    // An image without pixels would mean dividing by zero below.
    if (iw == 0 || ih == 0) {
        return false;
    }
    // Screen pixels per image pixel: an object 200 wide showing an image 50 wide has 4, so an lx
    // of 101.5 falls on image column 25.
    const double sx = state_.width / iw;
    const double sy = state_.height / ih;
    // An object of zero width or height has no pixel to hit, and its scale could not be divided
    // by.
    if (sx == 0 || sy == 0) {
        return false;
    }
    return image->IsOpaqueAt(static_cast<int>(lx / sx), static_cast<int>(ly / sy)) != 0;
}

void BaseObject::ConfineCursor(bool confine)
{
    if (!confine) {
        if (cursorConfined_) {
            cursorConfined_ = false;
            // Puts back the confinement that was in force before this object took over, rather
            // than freeing the cursor altogether.
            ClipCursor(&savedCursorClip_);
        }
        return;
    }
    // A second press before the release keeps the first one's remembered confinement, which would
    // otherwise become this object's own and never be let go.
    if (!cursorConfined_) {
        GetClipCursor(&savedCursorClip_);
        cursorConfined_ = true;
    }
    const HWND window = core_ != nullptr ? core_->GetHostWindow() : 0;
    POINT topLeft{state_.clip.left, state_.clip.top};
    POINT bottomRight{state_.clip.right, state_.clip.bottom};
    // The clip rectangle is in the window's client coordinates while ClipCursor expects screen
    // coordinates, so both corners are converted. This also runs on a repeated press, which picks
    // up a rectangle that has moved meanwhile.
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    const RECT screen{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    ClipCursor(&screen);
}
