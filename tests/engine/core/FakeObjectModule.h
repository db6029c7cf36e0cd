// A stand-in object module for the input module's tests: a few rectangles with ids, a parent
// chain, subscriptions and flags; it picks the last-added live object under a point, delivers
// the 1020 records it collects into a log (with a copy of the snapshot) and posts 1044 back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "engine/core/InputObjectSource.h"
#include "engine/core/InputState.h"
#include "platform/Rect.h"

// Input events arrive by two routes. Posted records wait in the module queue until Update drains
// it into OnMessage, so a test sees them in delivered only after an Update; DeliverEvent calls are
// logged in direct at once. The InputObjectSource methods answer from the object map. Id 0 means
// no object throughout.
class FakeObjectModule : public EngineModule, public InputObjectSource {
public:
    struct Object {
        RECT rect{}; // world coordinates
        bool shown = true;
        bool drawn = true;
        bool enabled = true;
        bool focusable = false;
        bool focusMark = false;
        // 0 ends the parent chain. Chains must not form a loop, because the walks up the parents
        // have no other guard.
        std::int32_t parent = 0;
        std::string name;
        // Keyed by event code; one code can hold several records.
        std::map<std::int32_t, std::vector<EventRecord>> subscriptions;
    };
    struct Delivered {
        EventRecord record;
        bool hasSnapshot = false;
        // Meaningful only when hasSnapshot is true. It is a copy, so a test can read it after the
        // record has gone back.
        InputState snapshot;
    };

    // Adds an object subscribed to every code in codes with its own id and a snapshot.
    std::int32_t Add(RECT rect, std::initializer_list<std::int32_t> codes = {}, std::int32_t parent = 0)
    {
        const std::int32_t id = nextId_++;
        Object object;
        object.rect = rect;
        object.parent = parent;
        objects_[id] = object;
        order_.push_back(id);
        for (const std::int32_t code : codes) {
            Subscribe(id, code);
        }
        return id;
    }
    // A record without a target is replaced by the default one for id and code. A record with a
    // target is stored as given, so its own target and code may differ from the keys it is stored
    // under.
    void Subscribe(std::int32_t id, std::int32_t code, EventRecord record = {})
    {
        if (record.target == 0) {
            record = EventRecord{id, code, 0, 0};
        }
        // The index operator creates a missing object, so SubscribeObject checks the id before it
        // calls this.
        objects_[id].subscriptions[code].push_back(record);
    }
    // Throws for an unknown id. The reference stays valid while other objects are added, until
    // this one is removed.
    Object& Get(std::int32_t id) { return objects_.at(id); }
    // The id stays in order_, where PickObjectId skips it. Ids are not reused, so it cannot come
    // to mean another object.
    void Remove(std::int32_t id) { objects_.erase(id); }
    void SetView(RECT view) { view_ = view; }

    // Codes delivered to id, in order.
    std::vector<std::int32_t> CodesFor(std::int32_t id) const
    {
        std::vector<std::int32_t> codes;
        for (const Delivered& d : delivered) {
            if (d.record.target == id) {
                codes.push_back(d.record.code);
            }
        }
        return codes;
    }
    // Searches from the back for the newest match. The pointer leads into delivered and is invalid
    // once another record is added there.
    const Delivered* Last(std::int32_t id, std::int32_t code) const
    {
        for (auto it = delivered.rbegin(); it != delivered.rend(); ++it) {
            if (it->record.target == id && it->record.code == code) {
                return &*it;
            }
        }
        return nullptr;
    }

    std::vector<Delivered> delivered;
    std::vector<EventRecord> direct; // DeliverEvent calls

    // EngineModule
    bool Init() override { return true; }
    void Release() override {}
    void Update() override { DrainMessages(); }
    ModuleId GetId() const override { return kObjectModuleId; }
    const char* GetName() const override { return "ObjectModule"; }
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam) override
    {
        if (message != InputModule::kDeliverInputMessage) {
            return kModuleOk;
        }
        auto* record = ModuleParamAs<EventRecord>(param);
        Delivered d;
        d.record = *record;
        const EventRecord& subscribed = FindSubscription(*record);
        // A subscription with param2 0 leaves that field free for a pointer to an InputState. Any
        // other value belongs to the subscriber and must not be read as a pointer.
        d.hasSnapshot = subscribed.param2 == 0 && record->param2 != 0;
        if (d.hasSnapshot) {
            d.snapshot = *EventParamAs<InputState>(record->param2);
        }
        delivered.push_back(d);
        // Hands the record back to the input module, so whatever is needed from it has to be
        // copied before this.
        PostModuleMessage(kInputModuleId, InputModule::kFreeRecordMessage, param);
        return kModuleOk;
    }
    std::uint32_t GetQueueCapacity() const override { return 1048576; }

    // InputObjectSource
    std::int32_t PickObjectId(int x, int y) override
    {
        // The view's corner turns screen into world coordinates: with view_.left at 100, x = 5
        // becomes 105.
        const POINT world{x + view_.left, y + view_.top};
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            auto found = objects_.find(*it);
            if (found == objects_.end()) {
                continue;
            }
            const Object& o = found->second;
            if (o.shown && o.drawn && o.enabled && PtInRect(o.rect, world)) {
                return *it;
            }
        }
        return 0;
    }
    // The leading true marks an id that is still in the map.
    InputObjectStatus GetInputStatus(std::int32_t id) override
    {
        auto found = objects_.find(id);
        if (found == objects_.end()) {
            return {};
        }
        return {true, found->second.shown, found->second.drawn, found->second.enabled};
    }
    // Tests the rectangle alone; unlike PickObjectId it ignores the shown, drawn and enabled
    // flags.
    bool HitTestObject(std::int32_t id, int x, int y) override
    {
        auto found = objects_.find(id);
        return found != objects_.end() && PtInRect(found->second.rect, POINT{x + view_.left, y + view_.top});
    }
    // Walks up from id, which counts as its own descendant. With 3 under 2 under 1, asking for
    // ancestor 1 and id 3 visits 3, 2 and 1. The comparison comes before the lookup, so a removed
    // ancestor is still recognised.
    bool IsSelfOrDescendant(std::int32_t ancestor, std::int32_t id) override
    {
        for (std::int32_t at = id; at != 0;) {
            if (at == ancestor) {
                return true;
            }
            auto found = objects_.find(at);
            at = found == objects_.end() ? 0 : found->second.parent;
        }
        return false;
    }
    // Appends copies and leaves what out already holds; an unknown id or code adds nothing.
    void GetSubscriptions(std::int32_t id, std::int32_t code, std::vector<EventRecord>& out) override
    {
        auto found = objects_.find(id);
        if (found == objects_.end()) {
            return;
        }
        auto subs = found->second.subscriptions.find(code);
        if (subs != found->second.subscriptions.end()) {
            out.insert(out.end(), subs->second.begin(), subs->second.end());
        }
    }
    // Returns the nearest focusable object, beginning with id itself, or 0 when the chain ends or
    // reaches a removed object.
    std::int32_t FindFocusable(std::int32_t id) override
    {
        for (std::int32_t at = id; at != 0;) {
            auto found = objects_.find(at);
            if (found == objects_.end()) {
                return 0;
            }
            if (found->second.focusable) {
                return at;
            }
            at = found->second.parent;
        }
        return 0;
    }
    void SetFocusMark(std::int32_t id, bool focused) override
    {
        if (auto found = objects_.find(id); found != objects_.end()) {
            found->second.focusMark = focused;
        }
    }
    // The map is ordered by id, so of several objects with one name the lowest id wins.
    std::int32_t FindObjectIdByName(const char* name) override
    {
        for (const auto& [id, object] : objects_) {
            if (object.name == name) {
                return id;
            }
        }
        return 0;
    }
    // Logs the record even if its target is unknown; only the result tells the two apart. The
    // record is copied and not posted back, so it stays with the caller.
    int DeliverEvent(EventRecord* record) override
    {
        direct.push_back(*record);
        return objects_.count(record->target) != 0 ? 1 : 0;
    }
    RECT GetViewRect() override { return view_; }
    bool SubscribeObject(std::int32_t id, std::int32_t code, const EventRecord& record) override
    {
        if (objects_.count(id) == 0) {
            return false;
        }
        Subscribe(id, code, record);
        return true;
    }
    // Drops all records the object holds for this code, not just one.
    void UnsubscribeObject(std::int32_t id, std::int32_t code) override
    {
        if (auto found = objects_.find(id); found != objects_.end()) {
            found->second.subscriptions.erase(code);
        }
    }

private:
    // Finds the subscription a delivered record came from. A stored param2 of 0 matches any value,
    // because delivery may have put a snapshot pointer there.
    const EventRecord& FindSubscription(const EventRecord& record)
    {
        // Static because a reference to it is returned. Its param2 is 0, so a record whose
        // subscription has since been removed still gets its snapshot logged.
        static const EventRecord none{};
        for (const auto& [id, object] : objects_) {
            for (const auto& [code, subs] : object.subscriptions) {
                for (const EventRecord& s : subs) {
                    if (s.target == record.target && s.code == record.code && s.param1 == record.param1 &&
                        (s.param2 == 0 || s.param2 == record.param2)) {
                        return s;
                    }
                }
            }
        }
        return none;
    }

    std::map<std::int32_t, Object> objects_;
    // Ids in the order they were added; the last one is on top when picking.
    std::vector<std::int32_t> order_;
    std::int32_t nextId_ = 1;
    RECT view_{};
};
