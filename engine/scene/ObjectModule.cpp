/*
 * Owns the registered objects, keeps their draw order and dirty rectangles in step with their
 * state, and routes messages, events and timed tasks to them. An update drains the messages, runs
 * the tasks that are due, then builds a frame from what became dirty and sends it to the paint
 * module. UpdateObject finds what to repaint by comparing an object's state with the copy kept
 * from the last look. Deletion unregisters an object at once, but during a dispatch the object
 * itself is only retired, and it is freed when the outermost scope ends.
 */
#include "engine/scene/ObjectModule.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/render/RotatedRect.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "platform/WindowDisplay.h"

namespace {

// The state's bounds, limited to its clip rectangle while that is in force.
RECT ClippedBounds(const ObjectState& state)
{
    RECT bounds;
    GetStateBounds(&bounds, &state);
    if ((state.flags & ObjectFlags::kClip) != 0) {
        RECT clipped;
        IntersectRect(&clipped, bounds, state.clip);
        return clipped;
    }
    return bounds;
}

// World to view coordinates: with the view's left edge at -400, a rectangle starting at world x
// -390 starts at 10.
RECT Relative(RECT r, const RECT& view)
{
    OffsetRect(&r, -view.left, -view.top);
    return r;
}

// An object that a pick found under the point, with its layer and depth as it answered them.
struct PickHit {
    DrawnObject drawn;
    unsigned layer = 0;
    double z = 0.0;
};

// A message's id param: an object id travels as an int in a pointer-wide param.
int IdParam(ModuleParam param)
{
    return static_cast<int>(param);
}

} // namespace

// Scopes nest, because a handler may cause another dispatch. Only the outermost one frees the
// retired objects, when no handler that may be running inside one of them is left on the stack.
ObjectModule::DispatchScope::~DispatchScope()
{
    if (--module_.dispatchDepth_ == 0) {
        module_.FreeRetired();
    }
}

ObjectModule::ObjectModule() = default;

ObjectModule::ObjectModule(std::shared_ptr<platform::GlyphSource> glyphs) : textRenderer_(std::move(glyphs)) {}

ObjectModule::~ObjectModule()
{
    scheduler_.Clear();
    while (!entries_.empty()) {
        DeleteObject(entries_.begin()->first);
    }
    FreeRetired();
}

bool ObjectModule::Init()
{
    initialised_ = true;
    return true;
}

void ObjectModule::Release()
{
    scheduler_.Clear();
    for (const auto& [id, entry] : entries_) {
        entry->object->RemoveAllChildren();
    }
    // Always the oldest remaining entry: a deletion may take other entries with it.
    while (!entries_.empty()) {
        DeleteObject(entries_.begin()->first);
    }
    FreeRetired();
    initialised_ = false;
}

void ObjectModule::Update()
{
    DrainMessages();
    {
        // The scope closes before the frame is built, so objects deleted by a task are already
        // freed by then, unless an outer dispatch is still running.
        DispatchScope dispatch(*this);
        scheduler_.RunDue(GetLastTickTime());
    }
    BuildDisplayList();
}

std::uint32_t ObjectModule::WorkDueIn(std::uint32_t now) const
{
    if (!dirty_.IsEmpty()) {
        return 0;
    }
    return scheduler_.NextDueIn(now);
}

// Who owns a record param depends on the message: a queued event and an added task are taken over
// here, a posted event is copied, and a sent event or an input record stays with its sender.
int ObjectModule::OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra)
{
    switch (message) {
    case kMsgDeleteObject:
        DeleteObject(IdParam(param));
        return 0;
    case kMsgQueuedEvent:
        return HandleQueuedEvent(param);
    case kMsgSendEvent:
        return DeliverOrDrop(ModuleParamAs<EventRecord>(param));
    case kMsgPostEvent:
        return QueueEvent(ModuleParamAs<const EventRecord>(param));
    case kMsgSoundEnded:
        return HandleSoundEnded(param, extra);
    case kMsgInputEvent:
        return HandleInputEvent(param);
    case kMsgUpdateObject:
        // The object is named by id, so a request that arrives after its deletion finds nothing
        // and is ignored.
        if (ObjectEntry* entry = FindEntry(IdParam(param))) {
            UpdateObject(entry->object.get());
        }
        return 0;
    case kMsgRedrawAll:
        RedrawAll();
        return 0;
    default:
        return HandleTaskMessage(message, param);
    }
}

// Answers what OnCreate returns, not the new id, and 0 for a null object.
int ObjectModule::AddObject(std::unique_ptr<BaseObject> obj, BaseObject* creator)
{
    if (obj == nullptr) {
        return 0;
    }
    auto entry = std::make_unique<ObjectEntry>();
    const int id = ++idCounter_;
    BaseObject* object = obj.get();
    object->Attach(GetCore(), id);
    // The starting depth rises with the id, so a newer object lies above the older ones of its
    // layer: id 3 gets -9997 and id 4 gets -9996.
    object->SetZ(id - 10000.0);
    entry->object = std::move(obj);
    // Copied once the depth is set. Visibility and the first dirty area are judged from this copy,
    // and UpdateObject compares the next state with it.
    entry->lastState = object->StateRef();
    // The map holds each entry by pointer, so the entry pointers inside the draw keys stay good
    // while other entries come and go.
    ObjectEntry& stored = *entries_.emplace(id, std::move(entry)).first->second;
    if (const char* name = object->GetName()) {
        namedIds_[name].insert(id);
    }
    if (IsVisible(stored.lastState)) {
        std::lock_guard guard(lock_);
        RECT inView;
        IntersectRect(&inView, ClippedBounds(stored.lastState), view_);
        AddDirtyRect(inView);
        drawOrder_.Insert(stored);
    }
    // The new object gets the owner of its creator, not the creator itself; without such an owner
    // it keeps what it had.
    if (creator != nullptr) {
        if (BaseObject* owner = creator->GetOwner()) {
            object->SetOwner(owner);
        }
    }
    // OnCreate may delete the very object it runs in. The scope keeps that object whole until the
    // call has returned.
    DispatchScope dispatch(*this);
    return object->OnCreate();
}

BaseObject* ObjectModule::CreateObject(BaseObject* creator)
{
    auto obj = std::make_unique<BaseObject>();
    BaseObject* object = obj.get();
    AddObject(std::move(obj), creator); // a plain object's OnCreate does nothing, so it is still there
    return object;
}

SpriteObject* ObjectModule::CreateSprite(const ImageView* image, BaseObject* creator)
{
    auto sprite = std::make_unique<SpriteObject>();
    SpriteObject* raw = sprite.get();
    // Done before registration, so that the state AddObject copies already includes whatever the
    // image changes in it.
    sprite->SetImage(image, true);
    AddObject(std::move(sprite), creator); // a sprite's OnCreate does nothing, so it is still there
    return raw;
}

CanvasObject* ObjectModule::CreateCanvas(int width, int height, COLORREF background, BaseObject* creator)
{
    auto canvas = std::make_unique<CanvasObject>();
    CanvasObject* raw = canvas.get();
    canvas->Create(width, height, background, &textRenderer_);
    AddObject(std::move(canvas), creator); // likewise
    return raw;
}

void ObjectModule::DeleteObject(int id)
{
    // Runs before the lookup, so tasks of an id that is no longer registered are ended too, and no
    // iterator into the map is held across the call.
    scheduler_.EndObjectTasks(id);
    const auto it = entries_.find(id);
    if (it == entries_.end()) {
        return;
    }
    // The entry leaves the map before the object is torn down, so a nested deletion of the same id
    // finds nothing and returns.
    std::unique_ptr<ObjectEntry> entry = std::move(it->second);
    entries_.erase(it);
    if (const char* name = entry->object->GetName()) {
        NoteObjectName(id, name, std::string());
    }
    DestroyEntry(std::move(entry));
}

BaseObject* ObjectModule::PickObject(int x, int y)
{
    // The lock stays held across the objects' hit tests, and one that deletes an object reaches
    // DestroyEntry, which locks again. The same thread must therefore be able to take lock_ more
    // than once.
    std::lock_guard guard(lock_);
    const int wx = x + view_.left;
    const int wy = y + view_.top;
    // First the candidates in draw order, then the objects' own calls: a hit test may create or
    // delete objects, and neither may change the walk. Objects deleted meanwhile stay whole until
    // the walk is over and are never picked.
    const DrawOrder::SequencePtr order = drawOrder_.Sequence();
    DispatchScope dispatch(*this);
    const std::uint64_t deletionsBefore = deletions_;
    std::vector<PickHit> hits;
    for (const DrawnObject& candidate : *order) {
        BaseObject* object = candidate.object;
        // The registry is searched only if something was deleted since the walk began, so an
        // ordinary pick does no lookups.
        if (deletions_ != deletionsBefore && !IsStillRegistered(candidate)) {
            continue;
        }
        if (!object->IsEnabled() || object->IsMouseTransparent() || !object->HitTest(wx, wy)) {
            continue;
        }
        hits.push_back(PickHit{candidate, object->GetLayer(), object->GetZ()});
    }
    BaseObject* best = nullptr;
    unsigned bestLayer = 0;
    // In layer 0 a hit must lie above pickFloor_ to count. A higher layer wins at any depth: after
    // a hit at layer 0 and depth 5, one at layer 1 and depth -3 replaces it.
    double bestZ = pickFloor_;
    for (const PickHit& hit : hits) {
        // Asked again here, because an object that was hit early may have been deleted by the hit
        // test of a later one.
        if (deletions_ != deletionsBefore && !IsStillRegistered(hit.drawn)) {
            continue;
        }
        if (hit.layer > bestLayer || (hit.z > bestZ && hit.layer == bestLayer)) {
            best = hit.drawn.object;
            bestLayer = hit.layer;
            bestZ = hit.z;
        }
    }
    return best;
}

// Climbs from the object through its parents to the first focusable one. The answer is 0 if there
// is none or the id is unknown.
int ObjectModule::FindFocusable(int id)
{
    for (BaseObject* object = GetObject(id); object != nullptr; object = object->GetParent()) {
        if (object->IsFocusable()) {
            return object->GetId();
        }
    }
    return 0;
}

BaseObject* ObjectModule::FindObjectByName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const auto named = namedIds_.find(std::string_view(name));
    if (named == namedIds_.end()) {
        return nullptr;
    }
    for (int id : named->second) {
        ObjectEntry* entry = FindEntry(id);
        // The index only narrows the search. The object's present name is compared once more, so
        // an id listed under a name it no longer has is passed over.
        const char* own = entry != nullptr ? entry->object->GetName() : nullptr;
        if (own != nullptr && std::strcmp(own, name) == 0) {
            return entry->object.get();
        }
    }
    return nullptr;
}

// An empty string means no name: DeleteObject passes an empty second name to take the id out. A
// new name is noted only for a registered id, since AddObject itself enters the name an object
// brings along.
void ObjectModule::NoteObjectName(int id, const std::string& before, const std::string& after)
{
    if (!before.empty()) {
        const auto named = namedIds_.find(before);
        if (named != namedIds_.end()) {
            named->second.erase(id);
            if (named->second.empty()) {
                namedIds_.erase(named);
            }
        }
    }
    if (!after.empty() && FindEntry(id) != nullptr) {
        namedIds_[after].insert(id);
    }
}

BaseObject* ObjectModule::GetObject(int id)
{
    ObjectEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->object.get() : nullptr;
}

void ObjectModule::SetViewSize(int width, int height)
{
    // Rounding up puts the odd pixel before the centre: around 0, a width of 5 gives -3 to 2, and
    // a width of 4 gives -2 to 2.
    view_.left = viewCentreX_ - (width + 1) / 2;
    view_.right = view_.left + width;
    view_.top = viewCentreY_ - (height + 1) / 2;
    view_.bottom = view_.top + height;
    RebuildDrawList();
}

void ObjectModule::SetViewCentre(int x, int y)
{
    // The offset is the difference from the old centre, so it must be applied before the centre is
    // overwritten. The size of the view does not change.
    OffsetRect(&view_, x - viewCentreX_, y - viewCentreY_);
    viewCentreX_ = x;
    viewCentreY_ = y;
    RebuildDrawList();
}

void ObjectModule::RedrawAll()
{
    {
        std::lock_guard guard(lock_);
        // Recorded first, because the parts of the view that RebuildDrawList adds next all lie
        // inside it and so append no rectangles of their own.
        AddDirtyRect(view_);
    }
    // A layout places objects without invalidating each one; one that lay outside the view when the
    // list was last made would otherwise stay out of it wherever it stands now.
    RebuildDrawList();
    BuildDisplayList();
}

double ObjectModule::GetTopZ(unsigned layer)
{
    // Starting from 0 means that an empty layer, or one whose depths are all negative, answers 0:
    // depths of -9997 and -9996 give 0, not -9996.
    double top = 0.0;
    for (const auto& [id, entry] : entries_) {
        BaseObject* object = entry->object.get();
        if (object->GetLayer() == layer) {
            top = std::max(top, object->GetZ());
        }
    }
    return top;
}

int ObjectModule::GetDrawIndex(int id)
{
    const ObjectEntry* entry = FindEntry(id);
    return entry != nullptr ? drawOrder_.IndexOf(*entry) : -1;
}

// Checks the states last seen, not the set's keys, which are sorted by construction. A failure
// therefore points to an entry whose lastState was refreshed without being inserted again.
bool ObjectModule::IsDrawOrderValid()
{
    const ObjectState* previous = nullptr;
    for (const DrawKey& key : drawOrder_) {
        const ObjectState& state = key.entry->lastState;
        if (previous != nullptr) {
            if (state.layer < previous->layer) {
                return false;
            }
            if (state.layer == previous->layer && state.z < previous->z) {
                return false;
            }
        }
        previous = &state;
    }
    return true;
}

std::unique_ptr<TaskRecord> ObjectModule::NewTaskRecord()
{
    // Before Init and after Release no record is handed out, so callers must expect null.
    if (!initialised_) {
        return nullptr;
    }
    return scheduler_.NewTaskRecord();
}

std::uint64_t ObjectModule::NewTaskGroup()
{
    return scheduler_.NewTaskGroup();
}

void ObjectModule::UpdateObject(BaseObject* obj)
{
    if (obj == nullptr) {
        return;
    }
    ObjectEntry* entry = FindEntry(obj->GetId());
    // The pointer is compared as well as the id, so an object that is not the one registered under
    // its id cannot change that entry.
    if (entry == nullptr || entry->object.get() != obj) {
        return;
    }
    std::lock_guard guard(lock_);
    const ObjectState& now = obj->StateRef();
    // Only what is or was on the screen needs painting: a hidden object that animates or moves
    // (a waiting sprite stepping through its frames) leaves the frame alone.
    const bool wasVisible = IsVisible(entry->lastState);
    const bool visible = IsVisible(now);
    // A visible object that moved dirties both its old and its new area; one that only changed its
    // look dirties its area once. If bounds of 0 to 10 move to 5 to 15 in the same rows, an
    // otherwise empty list merges them into 0 to 15.
    if (wasVisible && (!visible || IsSameGeometry(&now, &entry->lastState) == 0)) {
        AddDirtyRect(ClippedBounds(entry->lastState));
    }
    if (visible) {
        AddDirtyRect(ClippedBounds(now));
    }
    // Overwritten only now, because the old area above had to be taken from the previous state.
    entry->lastState = now;
    if (visible) {
        drawOrder_.Insert(*entry);
    } else {
        drawOrder_.Remove(*entry);
    }
}

int ObjectModule::DeliverEvent(EventRecord* record)
{
    return DispatchTo(record, &BaseObject::OnEvent);
}

int ObjectModule::QueueEvent(const EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    // Delivery happens later, from the message queue, so the event needs a record that does not
    // depend on the caller's.
    auto copy = std::make_unique<EventRecord>(*record);
    // The copy travels with the message; if the core drops the message, the release frees it.
    PostModuleMessage(kObjectModuleId, kMsgQueuedEvent, ToModuleParam(copy.release()), 0,
                      [](ModuleParam param, ModuleParam) {
                          std::unique_ptr<EventRecord> dropped(ModuleParamAs<EventRecord>(param));
                          ReleaseEventPayload(dropped.get());
                      });
    return 1;
}

int ObjectModule::DeliverTaskEnd(EventRecord* record)
{
    return DispatchTo(record, &BaseObject::OnTaskEnded);
}

// Answers 0 when the target is gone, and leaves the payload alone in that case; DeliverOrDrop is
// the variant that releases it. The scope keeps the target whole even if its handler deletes it.
int ObjectModule::DispatchTo(EventRecord* record, int (BaseObject::*handler)(EventRecord*))
{
    if (record == nullptr) {
        return 0;
    }
    BaseObject* target = GetObject(record->target);
    if (target == nullptr) {
        return 0;
    }
    DispatchScope dispatch(*this);
    return (target->*handler)(record);
}

int ObjectModule::DeliverOrDrop(EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    if (GetObject(record->target) == nullptr) {
        // No handler will see this event, so its payload is released here. The record itself
        // remains the caller's to free.
        ReleaseEventPayload(record);
        return 0;
    }
    return DeliverEvent(record);
}

std::uint64_t ObjectModule::PostTask(std::unique_ptr<TaskRecord> task)
{
    if (task == nullptr) {
        return 0;
    }
    // The id is read first, because the next line gives the record away and it must not be touched
    // after that.
    const std::uint64_t id = task->id;
    PostModuleMessage(kObjectModuleId, kMsgAddTask, ToModuleParam(task.release()), 0, FreePostedTask);
    return id;
}

// Runs in place of HandleTaskMessage when a posted task is dropped. It frees the record and also
// the payload of the end event, which will never be delivered.
void ObjectModule::FreePostedTask(ModuleParam param, ModuleParam)
{
    std::unique_ptr<TaskRecord> dropped(ModuleParamAs<TaskRecord>(param));
    if (dropped != nullptr) {
        ReleaseEventPayload(&dropped->endRecord);
    }
}

void ObjectModule::GetViewRect(RECT* out) const
{
    if (out != nullptr) {
        *out = view_;
    }
}

std::int32_t ObjectModule::PickObjectId(int x, int y)
{
    BaseObject* object = PickObject(x, y);
    return object != nullptr ? object->GetId() : 0;
}

InputObjectStatus ObjectModule::GetInputStatus(std::int32_t id)
{
    BaseObject* object = GetObject(id);
    if (object == nullptr) {
        return {};
    }
    return InputObjectStatus{true, object->IsShown() != 0, object->IsDrawn(), object->IsEnabled()};
}

bool ObjectModule::HitTestObject(std::int32_t id, int x, int y)
{
    BaseObject* object = GetObject(id);
    // The point comes in view coordinates and is moved to world coordinates, as in PickObject.
    // Whether the object is enabled or transparent to the mouse is not asked here.
    return object != nullptr && object->HitTest(x + view_.left, y + view_.top);
}

bool ObjectModule::IsSelfOrDescendant(std::int32_t ancestor, std::int32_t id)
{
    BaseObject* object = GetObject(ancestor);
    return object != nullptr && object->IsSelfOrDescendant(id);
}

void ObjectModule::GetSubscriptions(std::int32_t id, std::int32_t code, std::vector<EventRecord>& out)
{
    BaseObject* object = GetObject(id);
    if (object == nullptr) {
        return;
    }
    // The object uses index to remember its place between calls. The records are copied and
    // appended, so out keeps what it already held.
    int index = 0;
    while (const EventRecord* record = object->NextSubscription(code, &index)) {
        out.push_back(*record);
    }
}

void ObjectModule::SetFocusMark(std::int32_t id, bool focused)
{
    BaseObject* object = GetObject(id);
    if (object == nullptr) {
        return;
    }
    if (focused) {
        object->AddFlags(ObjectFlags::kHasFocus);
    } else {
        object->RemoveFlags(ObjectFlags::kHasFocus);
    }
}

std::int32_t ObjectModule::FindObjectIdByName(const char* name)
{
    BaseObject* object = FindObjectByName(name);
    return object != nullptr ? object->GetId() : 0;
}

RECT ObjectModule::GetViewRect()
{
    return view_;
}

bool ObjectModule::SubscribeObject(std::int32_t id, std::int32_t code, const EventRecord& record)
{
    BaseObject* object = GetObject(id);
    if (object == nullptr) {
        return false;
    }
    object->Subscribe(code, &record);
    return true;
}

void ObjectModule::UnsubscribeObject(std::int32_t id, std::int32_t code)
{
    if (BaseObject* object = GetObject(id)) {
        object->Unsubscribe(code);
    }
}

ObjectEntry* ObjectModule::FindEntry(int id) const
{
    const auto it = entries_.find(id);
    return it != entries_.end() ? it->second.get() : nullptr;
}

bool ObjectModule::IsVisible(const ObjectState& state) const
{
    if (state.shown != 1 || (state.flags & ObjectFlags::kNotDrawn) != 0) {
        return false;
    }
    RECT meet;
    // Judged after clipping: an object whose bounds reach into the view is still invisible if its
    // clip rectangle in force leaves nothing there.
    return IntersectRect(&meet, ClippedBounds(state), view_);
}

// Only the step from clean to dirty wakes the core, since WorkDueIn answers 0 from then on. A
// rectangle that misses the view leaves the list empty and wakes nothing. Callers hold lock_.
void ObjectModule::AddDirtyRect(const RECT& r)
{
    const bool wasClean = dirty_.IsEmpty();
    dirty_.Add(r, view_);
    if (wasClean && !dirty_.IsEmpty() && GetCore() != nullptr) {
        GetCore()->WakeUp();
    }
}

void ObjectModule::RebuildDrawList()
{
    std::lock_guard guard(lock_);
    drawOrder_.Clear();
    for (const auto& [id, entry] : entries_) {
        // Refreshed for objects that are not visible too, so that UpdateObject later measures the
        // next change from this state.
        entry->lastState = entry->object->StateRef();
        if (!IsVisible(entry->lastState)) {
            continue;
        }
        drawOrder_.Insert(*entry);
        RECT inView;
        IntersectRect(&inView, ClippedBounds(entry->lastState), view_);
        AddDirtyRect(inView);
    }
}

// Holds nest. While one exists, dirty areas only collect, and the end of the last one builds the
// frame for them together. With a null module a hold does nothing.
ObjectModule::FrameHold::FrameHold(ObjectModule* module) : module_(module)
{
    if (module_ != nullptr) {
        ++module_->frameHolds_;
    }
}

ObjectModule::FrameHold::~FrameHold()
{
    if (module_ != nullptr && --module_->frameHolds_ == 0) {
        module_->BuildDisplayList();
    }
}

void ObjectModule::BuildDisplayList()
{
    if (dirty_.IsEmpty() || frameHolds_ > 0) {
        return;
    }
    // While the window is minimised nothing is painted; the dirty areas wait for the restore.
    const HWND window = GetCore() != nullptr ? GetCore()->GetHostWindow() : 0;
    if (window != 0 && IsIconic(window)) {
        return;
    }
    // Objects are called while the frame is built, and the frame holds their images until the
    // painter is done with it: any object deleted meanwhile stays whole until then.
    DispatchScope dispatch(*this);
    {
        std::lock_guard guard(lock_);
        FillFrame();
        dirty_.Clear();
    }
    ++framesBuilt_;
    // The painter gets a pointer to frame_ itself, which the next build overwrites, so it must be
    // finished with it when this call returns. The lock is already released here, but the dispatch
    // scope is still open.
    SendModuleMessage(kPaintModuleId, kMsgPaintDisplayList, ToModuleParam(&frame_));
}

void ObjectModule::FillFrame()
{
    frame_.viewCentreX = viewCentreX_;
    frame_.viewCentreY = viewCentreY_;
    frame_.rects.clear();
    frame_.records.clear();
    if (fullRedraw_) {
        // The frame's rectangles are relative to the view, so the full view starts at (0, 0)
        // whatever its place in the world.
        frame_.rects.push_back(RECT{0, 0, RectWidth(view_), RectHeight(view_)});
    } else {
        for (const RECT& r : dirty_.Rects()) {
            frame_.rects.push_back(Relative(r, view_));
        }
    }
    // First the pure geometry pass over the draw list, then the objects' own calls, so that nothing
    // an object does in GetDrawImage can change the list under the walk.
    touching_.clear();
    // Nothing in this loop may change the draw order: the loop refers to the cached vector, and
    // the order's own pointer may be all that keeps it alive.
    for (const DrawnObject& drawn : *drawOrder_.Sequence()) {
        if (fullRedraw_ || TouchesDirtyArea(drawn.object->StateRef())) {
            touching_.push_back(drawn);
        }
    }
    const std::uint64_t deletionsBefore = deletions_;
    for (const DrawnObject& walked : touching_) {
        // One deleted by an earlier object's call is not drawn: its area is dirty for the next frame.
        if (deletions_ != deletionsBefore && !IsStillRegistered(walked)) {
            continue;
        }
        BaseObject* object = walked.object;
        ImageRef* image = object->GetDrawImage();
        if (image == nullptr) {
            continue;
        }
        // The state is copied after GetDrawImage, so a change the object makes to itself while
        // providing the image is in the record. The shift to view coordinates touches only this
        // copy.
        DrawRecord record{object->StateRef(), image};
        record.state.x -= view_.left;
        record.state.y -= view_.top;
        OffsetRect(&record.state.clip, -view_.left, -view_.top);
        frame_.records.push_back(record);
    }
}

void ObjectModule::DestroyEntry(std::unique_ptr<ObjectEntry> entry)
{
    // Tells a walk in progress in PickObject or FillFrame that it must check its remaining objects
    // against the registry.
    ++deletions_;
    BaseObject* object = entry->object.get();
    {
        std::lock_guard guard(lock_);
        const ObjectState& state = object->StateRef();
        if (state.shown != 0 && (state.flags & ObjectFlags::kNotDrawn) == 0) {
            // No visibility test against the view is needed, because the dirty list ignores an
            // area that misses it.
            AddDirtyRect(ClippedBounds(state));
        }
        // The draw key points at the entry, which dies when this function returns, so the key has
        // to go first in either case below.
        drawOrder_.Remove(*entry);
    }
    if (dispatchDepth_ > 0) {
        // Still running inside a handler of its own, maybe: freed when the dispatch is over.
        retired_.push_back(std::move(entry->object));
        return;
    }
    // Destroyed after the lock is released and the entry is out of the registry, since the
    // destructor may delete children and come back here.
    entry->object.reset();
}

bool ObjectModule::TouchesDirtyArea(const ObjectState& state) const
{
    RECT bounds;
    // The clip rectangle is left out. An object may thus be drawn when only a clipped part touches
    // a dirty area, which costs a needless record but misses nothing.
    GetStateBounds(&bounds, &state);
    if (state.angle == 0) {
        return dirty_.Overlaps(bounds);
    }
    // A turned object is rare: its shape is compared with every rectangle.
    const auto& rects = dirty_.Rects();
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) { return StateIntersectsRect(&r, &state) != 0; });
}

bool ObjectModule::IsStillRegistered(const DrawnObject& walked) const
{
    // Looked up by id, and the walked pointer is only compared, never followed, so the question
    // may be asked about a deleted object.
    const ObjectEntry* entry = FindEntry(walked.id);
    return entry != nullptr && entry->object.get() == walked.object;
}

void ObjectModule::FreeRetired()
{
    // A destructor may delete owned children, which may retire more objects: take one at a time.
    while (!retired_.empty()) {
        // Taken off the list before it is destroyed, because the destructor may add to the list
        // and move its storage.
        std::unique_ptr<BaseObject> object = std::move(retired_.back());
        retired_.pop_back();
        object.reset();
    }
}

int ObjectModule::HandleQueuedEvent(ModuleParam param)
{
    std::unique_ptr<EventRecord> copy(ModuleParamAs<EventRecord>(param));
    if (copy == nullptr) {
        return 1;
    }
    DeliverOrDrop(copy.get());
    return 1;
}

int ObjectModule::HandleSoundEnded(ModuleParam param, ModuleParam extra)
{
    EventRecord* record = ModuleParamAs<EventRecord>(param);
    if (record == nullptr) {
        return 0;
    }
    DeliverOrDrop(record);
    // A non-zero extra is the address of the function that releases the record. With 0 the record
    // must have come from new, as it is deleted here. Either way this happens only after delivery.
    if (extra != 0) {
        reinterpret_cast<SoundEndRelease>(extra)(0, record, 0);
    } else {
        std::unique_ptr<EventRecord> owned(record);
    }
    return 0;
}

int ObjectModule::HandleInputEvent(ModuleParam param)
{
    // The record and its input snapshot belong to the input module, which takes them back with 1044.
    DeliverEvent(ModuleParamAs<EventRecord>(param));
    // Sent back whether or not the target still exists. It has to follow the delivery, since the
    // handler reads the record.
    PostModuleMessage(kInputModuleId, kMsgFreeInputRecord, param);
    return 0;
}

int ObjectModule::HandleTaskMessage(std::int32_t message, ModuleParam param)
{
    switch (message) {
    case kMsgAddTask:
        // The scheduler takes over the record that PostTask released into the message.
        scheduler_.AddTask(std::unique_ptr<TaskRecord>(ModuleParamAs<TaskRecord>(param)));
        return 0;
    case kMsgBeginGroup:
        scheduler_.BeginGroup(static_cast<std::uint64_t>(param));
        return 0;
    case kMsgNextStage:
        scheduler_.NextStage(static_cast<std::uint64_t>(param));
        return 0;
    case kMsgEndGroup:
        scheduler_.EndGroup();
        return 0;
    // A param of 5 stays 5, while 0xFFFFFFFF becomes the 64-bit id with all bits set.
    case kMsgEndTask:
        // The id travels as its low 32 bits and is widened back by sign.
        scheduler_.EndTask(static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(param))));
        return 0;
    case kMsgEndGroupTasks:
        scheduler_.EndGroupTasks(static_cast<std::uint64_t>(param));
        return 0;
    case kMsgEndObjectTasks:
        scheduler_.EndObjectTasks(IdParam(param));
        return 0;
    default:
        return 0;
    }
}
