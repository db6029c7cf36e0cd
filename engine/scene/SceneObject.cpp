/*
 * Gives scene objects one set of calls for the engine's services: settings, resources, images,
 * sound, input, other objects and timed tasks. The calls look up their module through the core at
 * the moment of use and fall back to doing nothing, or to a result such as 0 or null, when it is
 * absent. An immediate deletion is sent and handled inside the call, while tasks and task groups
 * are posted to the object module's queue. Groups depend on the order of that queue, so begin one
 * before adding its tasks and end it after them.
 */
#include "engine/scene/SceneObject.h"

#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/ModuleIds.h"
#include "engine/core/MusicModule.h"
#include "engine/core/NameKey.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/ImageView.h"
#include "engine/render/PaintModule.h"
#include "engine/render/pps/PpsCodec.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SceneMessageBoxes.h"
#include "engine/scene/SpriteObject.h"
#include "engine/scene/SystemOverlays.h"
#include "platform/Cursor.h"

// A missing core, a null from FindModule and a module of another type all end as null here, so
// callers need just one check.
template <class M> M* SceneObject::FindModuleAs(ModuleId id)
{
    GameCore* core = GetCore();
    return core != nullptr ? dynamic_cast<M*>(core->FindModule(id)) : nullptr;
}

// Runs make before returning, so the lambdas below may capture their arguments by reference. The
// builder needs the object module for the new record; PostTask then takes the finished task over
// and returns its id. A result of 0 means that no task was posted.
template <class Make> std::uint64_t SceneObject::PostNewTask(const Make& make)
{
    ObjectModule* objects = GetObjectModule();
    return objects != nullptr ? objects->PostTask(make(*objects)) : 0;
}

// Posted, not sent: the message waits in the object module's queue, so nothing has changed yet
// when this returns and the caller gets no result.
void SceneObject::PostToObjects(std::int32_t message, ModuleParam param)
{
    if (GameCore* core = GetCore()) {
        core->PostModuleMessage(kObjectModuleId, message, param);
    }
}

ObjectModule* SceneObject::GetObjectModule()
{
    return FindModuleAs<ObjectModule>(kObjectModuleId);
}

PaintModule* SceneObject::GetPaintModule()
{
    return FindModuleAs<PaintModule>(kPaintModuleId);
}

ResourceModule* SceneObject::GetResourceModule()
{
    return FindModuleAs<ResourceModule>(kResourceModuleId);
}

MusicModule* SceneObject::GetMusicModule()
{
    return FindModuleAs<MusicModule>(kMusicModuleId);
}

InputModule* SceneObject::GetInputModule()
{
    return FindModuleAs<InputModule>(kInputModuleId);
}

// The box is registered through this object, so a call made before the object itself is
// registered, such as from a constructor, shows nothing.
void SceneObject::ShowMessageBox(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds)
{
    if (const auto make = GetSceneMessageBoxMakers().showMessageBox; make != nullptr && IsRegistered()) {
        make(*this, text, ok, cancel, seconds);
    }
}

void SceneObject::ShowStatsWindow()
{
    if (const auto make = GetSceneMessageBoxMakers().showStatsWindow; make != nullptr && IsRegistered()) {
        make(*this);
    }
}

void SceneObject::ToggleSystemNote(BOOL on)
{
    system_overlays::ToggleNote(*this, on != 0);
}

void SceneObject::ShowSystemBoard(const char* text, int seconds)
{
    system_overlays::ShowBoard(*this, text, seconds);
}

// Target and code are read from the settings on each call, so SetIntSetting can redirect later
// events. A 0 in either one means that nobody listens: target 12 with code 0 is dropped.
void SceneObject::NotifyHost(EventParam p1, EventParam p2)
{
    EventRecord record;
    InitEventRecord(&record, GetIntSetting(GameCore::kSettingNotifyTarget), GetIntSetting(GameCore::kSettingNotifyCode),
                    p1, p2);
    if (record.target == 0 || record.code == 0) {
        // Nobody to tell: a block handed over with the event still belongs to whoever drops it.
        ReleaseEventPayload(&record);
        return;
    }
    SendEvent(&record);
}

void SceneObject::HideSystemBoard()
{
    system_overlays::HideBoard(*this);
}

BaseObject* SceneObject::FindSystemBoard()
{
    return system_overlays::FindBoard(*this);
}

int SceneObject::GetScreenWidth()
{
    PaintModule* paint = GetPaintModule();
    return paint != nullptr ? paint->GetScreenWidth() : 0;
}

int SceneObject::GetScreenHeight()
{
    PaintModule* paint = GetPaintModule();
    return paint != nullptr ? paint->GetScreenHeight() : 0;
}

// Without an object module the rectangle keeps what the caller had in it, so initialise it before
// the call.
RECT* SceneObject::GetViewRect(RECT* out)
{
    if (ObjectModule* objects = GetObjectModule()) {
        objects->GetViewRect(out);
    }
    return out;
}

unsigned SceneObject::GetTime()
{
    GameCore* core = GetCore();
    return core != nullptr ? core->GetTime() : 0;
}

void SceneObject::SetIntSetting(int key, int value)
{
    if (GameCore* core = GetCore()) {
        core->SetIntValue(key, value);
    }
}

// Without a core the answer is -2, which a caller can tell apart from a setting of 0.
int SceneObject::GetIntSetting(int key)
{
    GameCore* core = GetCore();
    return core != nullptr ? core->GetIntValue(key) : -2;
}

void SceneObject::SetStringSetting(int key, const char* text)
{
    GameCore* core = GetCore();
    if (core != nullptr && text != nullptr) {
        core->SetStringValue(key, text);
    }
}

const char* SceneObject::GetStringSetting(int key)
{
    GameCore* core = GetCore();
    return core != nullptr ? core->GetStringValue(key) : nullptr;
}

std::uint32_t SceneObject::RegisterResourceFile(const char* path, const char* name)
{
    ResourceModule* resources = GetResourceModule();
    if (resources == nullptr || path == nullptr) {
        return 0;
    }
    return resources->RegisterFile(path, name).rsHash;
}

// A result of 0 from the module counts as failure, so a folder that registers nothing gives FALSE
// just as a null folder does.
BOOL SceneObject::AddResourceFolder(const char* folder)
{
    ResourceModule* resources = GetResourceModule();
    return resources != nullptr && folder != nullptr && resources->RegisterFolder(folder) > 0;
}

BOOL SceneObject::LoadResourcePack(const char* path)
{
    ResourceModule* resources = GetResourceModule();
    return resources != nullptr && path != nullptr && resources->LoadPackFile(path) > 0;
}

BOOL SceneObject::LoadResourcePackFromMemory(const void* block, std::size_t length)
{
    ResourceModule* resources = GetResourceModule();
    return resources != nullptr && block != nullptr &&
           resources->LoadPackMemory(static_cast<const std::uint8_t*>(block), length) > 0;
}

// A missing paint module is logged like a missing image. In both cases out is still overwritten,
// so test its record before use; out may be null.
ImageView* SceneObject::GetImage(ImageView* out, const char* name, int frame)
{
    ImageView view;
    if (PaintModule* paint = GetPaintModule()) {
        paint->GetImage(&view, name, frame);
    }
    if (view.record == nullptr) {
        WriteRunLog("res \"%s\" does not exists!", name != nullptr ? name : "");
    }
    if (out != nullptr) {
        *out = view;
    }
    return out;
}

void SceneObject::UnloadImage(const char* name, BOOL releaseResource)
{
    PaintModule* paint = GetPaintModule();
    if (paint == nullptr || name == nullptr) {
        return;
    }
    // The resource entry is found by the key in the image's view, so the view has to be fetched
    // before ReleaseImage drops the image. With releaseResource off, the resource entry stays.
    if (releaseResource) {
        ImageView view;
        paint->GetImage(&view, name, 0);
        if (ResourceModule* resources = GetResourceModule()) {
            resources->RemoveEntry(view.key);
        }
    }
    paint->ReleaseImage(name);
}

// Saves frame 0 only. An unknown name, a null path, an empty encoder result and a failed write all
// give FALSE; nothing is written to path in the first three cases.
BOOL SceneObject::SaveImageAsPps(const char* name, const char* path)
{
    ImageView view;
    GetImage(&view, name, 0);
    if (view.record == nullptr || path == nullptr) {
        return FALSE;
    }
    const std::uint8_t palette[kPaletteBlockBytes] = {};
    const std::vector<std::uint8_t> file = PpsEncode(*view.record, palette, 6);
    if (file.empty()) {
        return FALSE;
    }
    return SavePpsFile(file.data(), file.size(), path) != 0;
}

// Exists is asked first so that GetData runs only for a key the resource module knows; an unknown
// name gives null.
const std::uint8_t* SceneObject::GetResourceData(const char* name)
{
    ResourceModule* resources = GetResourceModule();
    if (resources == nullptr || name == nullptr) {
        return nullptr;
    }
    const NameKey key = MakeNameKey(name);
    return resources->Exists(key) ? resources->GetData(key) : nullptr;
}

// A width or height below 1 stands for the screen's own: on a screen 1024 wide, w = 0 and h = 200
// draw 1024 by 200. The callee takes a changeable view, so it gets a copy and the caller's stays
// as it was.
void SceneObject::DrawToBackground(const ImageView* view, int x, int y, int w, int h, double angle)
{
    PaintModule* paint = GetPaintModule();
    if (paint == nullptr || view == nullptr) {
        return;
    }
    ImageView copy = *view;
    paint->DrawToBackground(&copy, x, y, w < 1 ? GetScreenWidth() : w, h < 1 ? GetScreenHeight() : h, angle);
}

void SceneObject::ClearBackground(COLORREF colour)
{
    if (PaintModule* paint = GetPaintModule()) {
        paint->ClearBackground(colour);
    }
}

void SceneObject::RedrawAll()
{
    if (ObjectModule* objects = GetObjectModule()) {
        objects->RedrawAll();
    }
}

void SceneObject::SubscribeGlobal(int code, const EventRecord* record)
{
    InputModule* input = GetInputModule();
    if (input != nullptr && record != nullptr) {
        input->SubscribeListener(code, *record);
    }
}

void SceneObject::UnsubscribeGlobal(int code)
{
    if (InputModule* input = GetInputModule()) {
        input->UnsubscribeListener(code);
    }
}

int SceneObject::SetInputListener(int id)
{
    InputModule* input = GetInputModule();
    return input != nullptr ? input->SetListener(id) : 0;
}

void SceneObject::SetModalObject(int id)
{
    if (InputModule* input = GetInputModule()) {
        input->SetModalObject(id);
    }
}

void SceneObject::RefreshHover()
{
    if (InputModule* input = GetInputModule()) {
        input->Repoint();
    }
}

// The object module owns the new object, so the pointer is only borrowed and ends with the
// object's deletion. CreateSprite and CreateCanvas follow the same rule.
BaseObject* SceneObject::CreateObject()
{
    ObjectModule* objects = GetObjectModule();
    return objects != nullptr ? objects->CreateObject(this) : nullptr;
}

SpriteObject* SceneObject::CreateSprite(const ImageView* view)
{
    ObjectModule* objects = GetObjectModule();
    return objects != nullptr ? objects->CreateSprite(view, this) : nullptr;
}

CanvasObject* SceneObject::CreateCanvas(int w, int h, COLORREF background)
{
    ObjectModule* objects = GetObjectModule();
    return objects != nullptr ? objects->CreateCanvas(w, h, background, this) : nullptr;
}

CanvasObject* SceneObject::CreateShadow(SpriteObject* sprite)
{
    return system_overlays::MakeShadow(*this, sprite);
}

BaseObject* SceneObject::FindObject(const char* name)
{
    ObjectModule* objects = GetObjectModule();
    return objects != nullptr ? objects->FindObjectByName(name) : nullptr;
}

// Ids are never reused, so an id kept beyond its object's deletion gives null and not some newer
// object. Keep ids rather than pointers from one update to the next.
BaseObject* SceneObject::GetObject(int id)
{
    ObjectModule* objects = GetObjectModule();
    return objects != nullptr ? objects->GetObject(id) : nullptr;
}

// The immediate form deletes through a sent message, and the caller must not use the pointer
// afterwards. The delayed form hides the object now and leaves the deletion to a task, so it stays
// registered and can be found by id until that task runs.
void SceneObject::DeleteObject(BaseObject* object, BOOL delayed)
{
    GameCore* core = GetCore();
    if (object == nullptr || core == nullptr) {
        return;
    }
    const ModuleParam id = object->GetId();
    if (!delayed) {
        core->SendModuleMessage(kObjectModuleId, ObjectModule::kMsgDeleteObject, id);
        return;
    }
    object->Hide();
    object->Invalidate();
    AddDeleteTask(object, nullptr);
}

// The end event may carry a block that goes with it. Without a music module or a name no sound
// will ever end, so the block is released here and the caller must not use it again.
std::uint32_t SceneObject::PlaySound(const char* name, int loops, const EventRecord* end)
{
    MusicModule* music = GetMusicModule();
    if (music == nullptr || name == nullptr) {
        if (end != nullptr) {
            EventRecord dropped = *end; // never delivered: its block goes here
            ReleaseEventPayload(&dropped);
        }
        return 0;
    }
    return static_cast<std::uint32_t>(music->PlaySound(name, loops, end));
}

void SceneObject::StopSound(std::uint32_t channel)
{
    if (MusicModule* music = GetMusicModule()) {
        music->StopChannel(channel);
    }
}

void SceneObject::ResumeSound(std::uint32_t channel, BOOL restart)
{
    if (MusicModule* music = GetMusicModule()) {
        music->ResumeChannel(channel, restart);
    }
}

void SceneObject::PauseSound(std::uint32_t channel)
{
    if (MusicModule* music = GetMusicModule()) {
        music->PauseChannel(channel);
    }
}

void SceneObject::UnloadSound(const char* name)
{
    MusicModule* music = GetMusicModule();
    if (music != nullptr && name != nullptr) {
        music->UnloadSound(name);
    }
}

void SceneObject::StopAllSounds()
{
    if (MusicModule* music = GetMusicModule()) {
        music->StopAll();
    }
}

void SceneObject::SetSoundOff(BOOL off)
{
    if (MusicModule* music = GetMusicModule()) {
        music->SetMuted(off);
    }
}

// The id is reserved now, but the group begins only when the posted message is handled. The id can
// still be used straight away, for example in EndGroupTasks, because that message is queued behind
// this one.
std::uint64_t SceneObject::BeginTaskGroup()
{
    ObjectModule* objects = GetObjectModule();
    if (objects == nullptr) {
        return 0;
    }
    const std::uint64_t group = objects->NewTaskGroup();
    PostToObjects(ObjectModule::kMsgBeginGroup, static_cast<ModuleParam>(group));
    return group;
}

// The new stage has an id of its own. Call this between the tasks of one stage and those of the
// next, since their place in the queue decides where they belong.
std::uint64_t SceneObject::NextTaskStage()
{
    ObjectModule* objects = GetObjectModule();
    if (objects == nullptr) {
        return 0;
    }
    const std::uint64_t stage = objects->NewTaskGroup();
    PostToObjects(ObjectModule::kMsgNextStage, static_cast<ModuleParam>(stage));
    return stage;
}

// Carries no id: it closes the group that the messages queued before it left open.
void SceneObject::EndTaskGroup()
{
    PostToObjects(ObjectModule::kMsgEndGroup, 0);
}

void SceneObject::EndGroupTasks(std::uint64_t group)
{
    PostToObjects(ObjectModule::kMsgEndGroupTasks, static_cast<ModuleParam>(group));
}

// Tasks posted for the object just before this call are already ahead of the message in the queue,
// so they are ended too.
void SceneObject::EndObjectTasks(int id)
{
    PostToObjects(ObjectModule::kMsgEndObjectTasks, id);
}

// Only the low 32 bits of the id travel in the message: 4294967301, which is 2^32 + 5, is posted
// as 5.
void SceneObject::EndTask(std::uint64_t taskId)
{
    PostToObjects(ObjectModule::kMsgEndTask, static_cast<ModuleParam>(static_cast<std::uint32_t>(taskId)));
}

void SceneObject::SetCursor(CursorHandle cursor)
{
    if (InputModule* input = GetInputModule()) {
        input->SetCursor(cursor);
    }
}

// A null path passes on a cursor of 0 instead of skipping the call, so the input module is told
// either way.
void SceneObject::SetCursorFromFile(const char* path)
{
    SetCursor(path != nullptr ? LoadCursorFromFile(path) : 0);
}

void SceneObject::ShowCursor(BOOL show)
{
    if (InputModule* input = GetInputModule()) {
        input->ShowSystemCursor(show != 0);
    }
}

void SceneObject::SetFocus(int id)
{
    if (InputModule* input = GetInputModule()) {
        input->SetFocusObject(id);
    }
}

// When out is given it is always written; without an input module it receives a default
// InputState, not stale contents.
InputState* SceneObject::GetInputState(InputState* out)
{
    if (out == nullptr) {
        return out;
    }
    InputModule* input = GetInputModule();
    *out = input != nullptr ? input->GetInputState() : InputState{};
    return out;
}

// This and the task methods below build the record at once but only post it, so no step runs
// inside the call. The returned id is the one EndTask takes.
std::uint64_t SceneObject::AddBlinkTask(BaseObject* target, double step, int count, unsigned interval, double upper,
                                        double lower, const EventRecord* end)
{
    return PostNewTask(
        [&](ObjectModule& m) { return MakeBlinkTask(m, target, step, count, interval, upper, lower, end); });
}

std::uint64_t SceneObject::AddRotateTask(BaseObject* target, double step, double targetAngle, unsigned interval,
                                         const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeRotateTask(m, target, step, targetAngle, interval, end); });
}

std::uint64_t SceneObject::AddFadeTask(BaseObject* target, double step, double targetAlpha, unsigned interval,
                                       const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeFadeTask(m, target, step, targetAlpha, interval, end); });
}

std::uint64_t SceneObject::AddShowTask(BaseObject* target, BOOL show, const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeShowTask(m, target, show != 0, end); });
}

std::uint64_t SceneObject::AddMoveTask(BaseObject* target, int x, int y, double speed, double acceleration,
                                       double maxSpeed, const EventRecord* end)
{
    return PostNewTask(
        [&](ObjectModule& m) { return MakeMoveTask(m, target, x, y, speed, acceleration, maxSpeed, end); });
}

std::uint64_t SceneObject::AddDelayTask(unsigned ms, const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeDelayTask(m, ms, end); });
}

std::uint64_t SceneObject::AddTimeoutTask(unsigned ms, const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeTimeoutTask(m, ms, end); });
}

std::uint64_t SceneObject::AddRepeatTask(unsigned interval, int count, const EventRecord* record)
{
    return PostNewTask([&](ObjectModule& m) { return MakeRepeatTask(m, interval, count, record); });
}

std::uint64_t SceneObject::AddFrameTask(SpriteObject* sprite, int mode, int a, int startFrame, unsigned interval,
                                        const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeFrameTask(m, sprite, mode, a, startFrame, interval, end); });
}

std::uint64_t SceneObject::AddSoundTask(const char* name, int loops, const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeSoundTask(m, name, loops, end); });
}

// Does not hide the object, unlike the delayed DeleteObject that also ends here, so it stays as it
// is until the task runs.
std::uint64_t SceneObject::AddDeleteTask(BaseObject* object, const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) { return MakeDeleteTask(m, object, end); });
}

// The caller gives the starting size as well as the final one. The steps are unsigned, so the
// direction can come only from the sizes: width0 = 100 with width1 = 40 means shrinking.
std::uint64_t SceneObject::AddSizeTask(BaseObject* target, int width0, int height0, int width1, int height1,
                                       unsigned widthStep, unsigned heightStep, const EventRecord* end)
{
    return PostNewTask([&](ObjectModule& m) {
        return MakeSizeTask(m, target, width0, height0, width1, height1, widthStep, heightStep, end);
    });
}

std::uint64_t SceneObject::AddFlipTask(SpriteObject* target, int step, int endAngle, const ImageView* otherFace,
                                       unsigned interval, const EventRecord* end)
{
    return PostNewTask(
        [&](ObjectModule& m) { return MakeFlipTask(m, target, step, endAngle, otherFace, interval, end); });
}

// The length must fit the block behind data, as nothing here can check it.
std::uint64_t SceneObject::AddCallTask(TaskFunction function, const void* data, unsigned length)
{
    return PostNewTask([&](ObjectModule& m) { return MakeCallTask(m, function, data, length); });
}
