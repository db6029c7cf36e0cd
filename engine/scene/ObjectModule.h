// Engine module 1002: owns every engine object and runs the scene.
//
// Sections of the class:
//   registry      ids (from 1, never reused) in registration order, lookup by id and by name
//   draw order    objects in drawing order by (layer, z, id), kept through every change
//   dirty areas   every change turns into dirty rectangles (DirtyRectList's merge rule)
//   frame         once per update the dirty rectangles and the objects touching them become a
//                 DisplayList, sent to the paint module (1033)
//   input         picking, focus, event delivery at once (1017) or at the next update (1016/1018)
//   tasks         timed tasks and task groups (TaskScheduler), run on every update
//
// Lifetimes: objects are reached by id. Messages about an object carry its id. An object deleted
// while an event, a task end or a task step is being dispatched leaves the registry and the draw
// list at once, but its memory is freed only when the outermost dispatch has returned, so a handler
// that deletes its own object (or its owner) never runs on freed memory.
//
// User-interface thread, inside the engine tick or a window-message handler that holds the run
// lock. The module's own re-entrant lock guards the draw list and the dirty rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/InputObjectSource.h"
#include "engine/render/DisplayList.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/DirtyRectList.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/ObjectEntry.h"
#include "engine/scene/TaskScheduler.h"
#include "platform/CriticalSection.h"

class CanvasObject;
class SpriteObject;
struct ImageView;

class ObjectModule : public EngineModule, public InputObjectSource {
public:
    // Module messages. Params: ids for 1015, 1021, 1027 (low 32 bits, widened by sign) and 1029;
    // EventRecord* for 1016-1020; TaskRecord* for 1023 (adopted); stage ids for 1024, 1025, 1028.
    static constexpr std::int32_t kMsgDeleteObject = 1015;
    static constexpr std::int32_t kMsgQueuedEvent = 1016;
    static constexpr std::int32_t kMsgSendEvent = 1017;
    static constexpr std::int32_t kMsgPostEvent = 1018;
    static constexpr std::int32_t kMsgSoundEnded = 1019; // extra: SoundEndRelease or 0
    static constexpr std::int32_t kMsgInputEvent = 1020;
    static constexpr std::int32_t kMsgUpdateObject = 1021;
    static constexpr std::int32_t kMsgAddTask = 1023;
    static constexpr std::int32_t kMsgBeginGroup = 1024;
    static constexpr std::int32_t kMsgNextStage = 1025;
    static constexpr std::int32_t kMsgEndGroup = 1026;
    static constexpr std::int32_t kMsgEndTask = 1027;
    static constexpr std::int32_t kMsgEndGroupTasks = 1028;
    static constexpr std::int32_t kMsgEndObjectTasks = 1029;
    static constexpr std::int32_t kMsgRedrawAll = 1030;
    // Sent to the paint module with the frame; to the input module with a delivered input record.
    static constexpr std::int32_t kMsgPaintDisplayList = 1033;
    static constexpr std::int32_t kMsgFreeInputRecord = 1044;

    static constexpr double kDefaultPickFloor = -9999999.99999;

    // Takes back the heap record of message 1019: called as release(0, record, 0).
    using SoundEndRelease = void (*)(int, EventRecord*, int);

    ObjectModule();
    // Canvases draw their text with these glyph shapes instead of the installed fonts (tests give
    // a stub, so that drawn text is exact).
    explicit ObjectModule(std::shared_ptr<platform::GlyphSource> glyphs);
    // Objects are deleted by Release, which the core calls first; anything left goes here.
    ~ObjectModule() override;

    // EngineModule.
    [[nodiscard]] bool Init() override;
    // Drops every queued task and stage unreported, then deletes every object, oldest first.
    void Release() override;
    // Queued messages, then the due tasks, then the frame.
    void Update() override;
    // Work is due while an area is dirty or a task is due.
    std::uint32_t WorkDueIn(std::uint32_t now) const override;
    ModuleId GetId() const override { return kObjectModuleId; }
    const char* GetName() const override { return "ObjectModule"; }
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;
    std::uint32_t GetQueueCapacity() const override { return 1048576; }

    // Registers obj (the module owns it from now on): id, z = id - 10000, dirty area and draw
    // order, the creator's owner; returns obj's OnCreate.
    virtual int AddObject(std::unique_ptr<BaseObject> obj, BaseObject* creator);
    // A new plain object, registered.
    virtual BaseObject* CreateObject(BaseObject* creator);
    // A new sprite showing the view at the view's size, registered.
    virtual SpriteObject* CreateSprite(const ImageView* image, BaseObject* creator);
    // A new canvas of its own pixels, sharing this module's text renderer, registered.
    virtual CanvasObject* CreateCanvas(int width, int height, COLORREF background, BaseObject* creator);
    // Cancels the object's tasks, takes it out of the registry and the draw list, dirties its area
    // and deletes it (with the children it owns). Nothing for an unknown id.
    virtual void DeleteObject(int id);
    // The object under a point relative to the view, or null.
    virtual BaseObject* PickObject(int x, int y);
    virtual int FindFocusable(int id) override;
    // The first object in registration order with exactly that name (looked up by name: controls
    // ask for their cursor object by name on every pointer move).
    virtual BaseObject* FindObjectByName(const char* name);
    // A registered object's name changed from before (empty: it had none); BaseObject::SetName
    // tells the module.
    void NoteObjectName(int id, const std::string& before, const std::string& after);
    virtual BaseObject* GetObject(int id);
    virtual void SetViewSize(int width, int height);
    virtual void SetViewCentre(int x, int y);
    // Takes every object's present state, dirties the whole view and builds a frame at once (under
    // a FrameHold, when it ends): an object a layout moved into the view without telling the module
    // is drawn too.
    virtual void RedrawAll();
    // While one is alive no frame is built: the dirty areas gather, and the last hold to end builds
    // one frame of them all. A window's first layout redraws the scene at every step it takes;
    // held, the scene is drawn once. A null module holds nothing.
    class FrameHold {
    public:
        explicit FrameHold(ObjectModule* module);
        ~FrameHold();
        FrameHold(const FrameHold&) = delete;
        FrameHold& operator=(const FrameHold&) = delete;

    private:
        ObjectModule* module_;
    };
    // The greatest z of the objects of a layer, never below 0.
    virtual double GetTopZ(unsigned layer);
    virtual int GetDrawIndex(int id);
    virtual void SetFullRedraw(bool on) { fullRedraw_ = on; }
    virtual void SetPickFloor(double z) { pickFloor_ = z; }
    // Along the draw list layers never decrease, nor z within a layer (as last seen).
    virtual bool IsDrawOrderValid();
    // A zeroed task record with the next id, or null before Init. The caller fills it and posts it
    // with PostTask (or message 1023 with release = FreePostedTask).
    [[nodiscard]] virtual std::unique_ptr<TaskRecord> NewTaskRecord();
    // Reserves the id of a stage; post it with 1024 (begin a group) or 1025 (next stage).
    [[nodiscard]] virtual std::uint64_t NewTaskGroup();
    // The object changed: dirties its old and new areas and puts it back in draw order.
    virtual void UpdateObject(BaseObject* obj);
    // The target's OnEvent result; 0 when no object has the target id.
    virtual int DeliverEvent(EventRecord* record) override;
    // Copies the record and delivers the copy at the next update; 1.
    virtual int QueueEvent(const EventRecord* record);
    // The target's OnTaskEnded result; 0 when no object has the target id.
    virtual int DeliverTaskEnd(EventRecord* record);

    // Delivers at once; a text or data event that finds no target has its block freed.
    int DeliverOrDrop(EventRecord* record);
    // Posts the filled task with message 1023; returns its id (0 for a null task).
    std::uint64_t PostTask(std::unique_ptr<TaskRecord> task);
    // Release function of a posted 1023 that is dropped undelivered.
    static void FreePostedTask(ModuleParam param, ModuleParam extra);
    void GetViewRect(RECT* out) const;
    std::size_t GetEntryCount() const { return entries_.size(); }
    std::size_t GetTaskCount() const { return scheduler_.GetTaskCount(); }
    TaskScheduler& GetScheduler() { return scheduler_; }
    // The renderer every canvas of this module draws its text with.
    TextRenderer& GetTextRenderer() { return textRenderer_; }

    // InputObjectSource.
    std::int32_t PickObjectId(int x, int y) override;
    InputObjectStatus GetInputStatus(std::int32_t id) override;
    bool HitTestObject(std::int32_t id, int x, int y) override;
    bool IsSelfOrDescendant(std::int32_t ancestor, std::int32_t id) override;
    void GetSubscriptions(std::int32_t id, std::int32_t code, std::vector<EventRecord>& out) override;
    void SetFocusMark(std::int32_t id, bool focused) override;
    std::int32_t FindObjectIdByName(const char* name) override;
    RECT GetViewRect() override;
    bool SubscribeObject(std::int32_t id, std::int32_t code, const EventRecord& record) override;
    void UnsubscribeObject(std::int32_t id, std::int32_t code) override;
    std::uint64_t FramesBuilt() override { return framesBuilt_; }

private:
    // Counts nested dispatches; the outermost one frees the objects deleted meanwhile.
    class DispatchScope {
    public:
        explicit DispatchScope(ObjectModule& module) : module_(module) { ++module_.dispatchDepth_; }
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        ObjectModule& module_;
    };

    // The handler's result on the record's target, inside a dispatch; 0 when there is no target.
    int DispatchTo(EventRecord* record, int (BaseObject::*handler)(EventRecord*));
    ObjectEntry* FindEntry(int id) const;
    bool IsVisible(const ObjectState& state) const;
    void AddDirtyRect(const RECT& r);
    void RebuildDrawList();
    void BuildDisplayList();
    void FillFrame();
    // Whether the state, turned by its angle, touches a dirty rectangle.
    bool TouchesDirtyArea(const ObjectState& state) const;
    void DestroyEntry(std::unique_ptr<ObjectEntry> entry);
    // Whether the object of a walk is still the registered object of its id.
    bool IsStillRegistered(const DrawnObject& walked) const;
    void FreeRetired();
    int HandleQueuedEvent(ModuleParam param);
    int HandleSoundEnded(ModuleParam param, ModuleParam extra);
    int HandleInputEvent(ModuleParam param);
    int HandleTaskMessage(std::int32_t message, ModuleParam param);

    std::map<int, std::unique_ptr<ObjectEntry>> entries_; // by id, which is registration order
    // The ids of the registered objects of each name, oldest first.
    std::map<std::string, std::set<int>, std::less<>> namedIds_;
    int idCounter_ = 0;
    DrawOrder drawOrder_;
    platform::CriticalSection lock_;
    int viewCentreX_ = 0;
    int viewCentreY_ = 0;
    RECT view_{};
    DirtyRectList dirty_;
    bool fullRedraw_ = false;
    TaskScheduler scheduler_{*this};
    double pickFloor_ = kDefaultPickFloor;
    bool initialised_ = false;
    DisplayList frame_;                 // reused from frame to frame
    std::vector<DrawnObject> touching_; // the objects of the frame being built, in draw order
    std::vector<std::unique_ptr<BaseObject>> retired_;
    int dispatchDepth_ = 0;
    int frameHolds_ = 0;
    std::uint64_t deletions_ = 0; // counts deletions, so that a walk knows when to look again
    std::uint64_t framesBuilt_ = 0;
    TextRenderer textRenderer_;
};
