// The engine's services, offered by every object the upper layers make: the modules, the screen
// and the view, the settings, resources and images, the background, object creation and deletion,
// sounds, task groups and timed tasks, cursors, focus and input. Almost every service looks a
// module up by id in the object's core and forwards one call or one module message; the few with
// logic of their own say so. A service on an object without a core (not registered), or whose
// module is not loaded, does nothing and answers 0, false or null.
//
// Posted services (task groups, task ends) act at the object module's next update, in posting
// order with the task additions; sent ones (deletion at once, resource messages, NotifyHost) act
// before the call returns. Objects are passed as pointers for the call only; anything kept is an id.
//
// No state of its own; objects are made as CompositeObject or RectObject. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/EventRecord.h"
#include "engine/core/InputHost.h"
#include "engine/core/InputState.h"
#include "engine/core/ModuleMessage.h"
#include "engine/scene/BaseObject.h"
#include "engine/scene/TaskKinds.h"
#include "platform/WinTypes.h"

class CanvasObject;
class InputModule;
class MusicModule;
class PaintModule;
class ResourceModule;
class SpriteObject;
struct ImageView;

class SceneObject : public BaseObject {
public:
    // Least interval of a timed task, in ms.
    static constexpr unsigned kMinTaskInterval = ::kMinTaskInterval;

    SceneObject() = default;
    ~SceneObject() override = default;

    virtual ObjectModule* GetObjectModule();
    virtual PaintModule* GetPaintModule();
    virtual ResourceModule* GetResourceModule();
    // Null when not loaded: the music module is left out when no audio library starts.
    virtual MusicModule* GetMusicModule();
    virtual InputModule* GetInputModule();
    // The engine's own message box for the text, in the middle of the screen and in front of
    // everything: OK and Cancel for the records given (each posted when its button is chosen;
    // null: no such button) and a countdown of seconds that chooses Cancel when it runs out (0 or
    // less: none). It fades in, can be dragged and does not hold up other input.
    virtual void ShowMessageBox(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds);
    // A window of the engine's statistics (objects, tasks, pool memory, frame rate) as they are now.
    virtual void ShowStatsWindow();
    // The engine's counter note (objects, tasks, frame rate) in the top-left corner, in front of
    // everything and refreshed once a second; off hides it.
    virtual void ToggleSystemNote(BOOL on);
    // The engine's notice board in the middle of the screen, fading in, with the text (null: the
    // last one) and hidden after seconds (0 or less: kept). A newer show or hide ends the delay.
    virtual void ShowSystemBoard(const char* text, int seconds);
    // Sends {setting 16, setting 17, p1, p2} at once; nothing when either setting is 0. A text or
    // data block in p1 that goes nowhere is freed.
    virtual void NotifyHost(EventParam p1, EventParam p2);
    virtual void HideSystemBoard();
    virtual BaseObject* FindSystemBoard();
    virtual int GetScreenWidth();
    virtual int GetScreenHeight();
    virtual RECT* GetViewRect(RECT* out);
    // The core's clock in ms; 0 without a core.
    virtual unsigned GetTime();
    virtual void SetIntSetting(int key, int value);
    // -1 for a key never set, -2 without a core.
    virtual int GetIntSetting(int key);
    virtual void SetStringSetting(int key, const char* text);
    // Null for a key never set or without a core.
    virtual const char* GetStringSetting(int key);
    // The first hash of the key the file was registered under; 0 when it cannot be read.
    virtual std::uint32_t RegisterResourceFile(const char* path, const char* name);
    // True when the folder or pack registered at least one entry.
    virtual BOOL AddResourceFolder(const char* folder);
    virtual BOOL LoadResourcePack(const char* path);
    virtual BOOL LoadResourcePackFromMemory(const void* block, std::size_t length);
    // The image's view (frame modulo its count); an empty view, and a run-log line, when no
    // resource has the name. Returns out.
    virtual ImageView* GetImage(ImageView* out, const char* name, int frame);
    // Frees the decoded image; with releaseResource also forgets its resource entry, so it cannot
    // be loaded again until its file or pack is registered again.
    virtual void UnloadImage(const char* name, BOOL releaseResource);
    // Writes the image's first frame as a ".pps" file; the write's own result.
    virtual BOOL SaveImageAsPps(const char* name, const char* path);
    // The resource's bytes (cached on first use); null for a name not registered.
    virtual const std::uint8_t* GetResourceData(const char* name);
    // A width or height below 1 means the screen's.
    virtual void DrawToBackground(const ImageView* view, int x, int y, int w, int h, double angle);
    virtual void ClearBackground(COLORREF colour);
    virtual void RedrawAll();
    // A subscription of the input module's listener object.
    virtual void SubscribeGlobal(int code, const EventRecord* record);
    virtual void UnsubscribeGlobal(int code);
    // The previous listener's id.
    virtual int SetInputListener(int id);
    // Only that object and its descendants get input; 0 ends it.
    virtual void SetModalObject(int id);
    // Replays the last pointer position, so that hover and enter/leave are recomputed.
    virtual void RefreshHover();
    virtual BaseObject* CreateObject();
    virtual SpriteObject* CreateSprite(const ImageView* view);
    // A background of the colour key starts transparent.
    virtual CanvasObject* CreateCanvas(int w, int h, COLORREF background);
    // A soft black copy of the sprite's shape just behind it, about two pixels right and down, that
    // moves, scales, fades and hides with the sprite; null when its picture is hidden.
    virtual CanvasObject* CreateShadow(SpriteObject* sprite);
    virtual BaseObject* FindObject(const char* name);
    virtual BaseObject* GetObject(int id);
    // At once, or (delayed) hidden now and deleted by a Delete task (so in the current task group's
    // order), after the current handler has returned.
    virtual void DeleteObject(BaseObject* object, BOOL delayed);
    // Plays the sound `loops` times (0 or less: until stopped); end, when given, is posted to its
    // target when the sound has ended or is stopped. The channel; 0 for a MIDI song (channel 0 is
    // the MIDI player) and 0 when nothing plays (no music module, muted, no such sound). The end
    // record is taken in every case: when nothing plays, the block it carries is freed.
    virtual std::uint32_t PlaySound(const char* name, int loops, const EventRecord* end);
    // Stops the first playing sound on the channel, posting its end record.
    virtual void StopSound(std::uint32_t channel);
    // Plays on where the channel was paused, or from the start with restart.
    virtual void ResumeSound(std::uint32_t channel, BOOL restart);
    virtual void PauseSound(std::uint32_t channel);
    virtual void UnloadSound(const char* name);
    // Every playing sound stopped, each end record posted.
    virtual void StopAllSounds();
    // While off, PlaySound plays nothing and UnloadSound does nothing.
    virtual void SetSoundOff(BOOL off);
    // A new task group; the tasks added afterwards belong to it. Its id.
    virtual std::uint64_t BeginTaskGroup();
    // The next stage of the current group, which starts when every task of the stage before has
    // ended. Its id.
    virtual std::uint64_t NextTaskStage();
    virtual void EndTaskGroup();
    // Ends every task of the group and of its stages.
    virtual void EndGroupTasks(std::uint64_t group);
    // Ends every task whose target object has that id.
    virtual void EndObjectTasks(int id);
    // Posts the low 32 bits of the id, which the object module widens back by sign.
    virtual void EndTask(std::uint64_t taskId);
    virtual void SetCursor(CursorHandle cursor);
    // The cursor of a cursor file (.cur or .ico); no cursor when the file cannot be loaded.
    virtual void SetCursorFromFile(const char* path);
    virtual void ShowCursor(BOOL show);
    virtual void SubscribeGlobalEvent(int code, const EventRecord* record) { SubscribeGlobal(code, record); }
    virtual void UnsubscribeGlobalEvent(int code) { UnsubscribeGlobal(code); }
    virtual void SetFocus(int id);
    virtual int SetEventListener(int id) { return SetInputListener(id); }
    // Copies the input state out (a default state without an input module). Returns out.
    virtual InputState* GetInputState(InputState* out);
    virtual unsigned GetMinTaskInterval() { return kMinTaskInterval; }

    // Timed tasks (TaskKinds.h). Each posts its task to the object module, where it joins the
    // current task group or stage at the next update, and answers the task's id; 0 when no task
    // was made. end, when given, is delivered when the task finishes.
    // Alpha between lower and upper by step, count arrivals at the upper bound (below 0: for ever).
    virtual std::uint64_t AddBlinkTask(BaseObject* target, double step, int count, unsigned interval, double upper,
                                       double lower, const EventRecord* end);
    virtual std::uint64_t AddRotateTask(BaseObject* target, double step, double targetAngle, unsigned interval,
                                        const EventRecord* end);
    // No task for a step of 0 or one that moves away from the target alpha.
    virtual std::uint64_t AddFadeTask(BaseObject* target, double step, double targetAlpha, unsigned interval,
                                      const EventRecord* end);
    virtual std::uint64_t AddShowTask(BaseObject* target, BOOL show, const EventRecord* end);
    // Whole pixels per 30 ms step, accelerating up to maxSpeed (0: no maximum).
    virtual std::uint64_t AddMoveTask(BaseObject* target, int x, int y, double speed, double acceleration,
                                      double maxSpeed, const EventRecord* end);
    // ms from the start of the task's stage.
    virtual std::uint64_t AddDelayTask(unsigned ms, const EventRecord* end);
    // ms from this call.
    virtual std::uint64_t AddTimeoutTask(unsigned ms, const EventRecord* end);
    // Delivers record to its target every interval, count times (0 or below: for ever).
    virtual std::uint64_t AddRepeatTask(unsigned interval, int count, const EventRecord* record);
    virtual std::uint64_t AddFrameTask(SpriteObject* sprite, int mode, int a, int startFrame, unsigned interval,
                                       const EventRecord* end);
    // Plays the sound once the task runs; end comes when it has played its loops. No task for a
    // name of 32 characters or more.
    virtual std::uint64_t AddSoundTask(const char* name, int loops, const EventRecord* end);
    virtual std::uint64_t AddDeleteTask(BaseObject* object, const EventRecord* end);
    virtual std::uint64_t AddSizeTask(BaseObject* target, int width0, int height0, int width1, int height1,
                                      unsigned widthStep, unsigned heightStep, const EventRecord* end);
    virtual std::uint64_t AddFlipTask(SpriteObject* target, int step, int endAngle, const ImageView* otherFace,
                                      unsigned interval, const EventRecord* end);
    // Calls function once with a copy of the data (no more than CallTaskParams::kDataBytes).
    virtual std::uint64_t AddCallTask(TaskFunction function, const void* data, unsigned length);

private:
    template <class M> M* FindModuleAs(ModuleId id);
    // Posts the task that make builds with the object module; 0 without one.
    template <class Make> std::uint64_t PostNewTask(const Make& make);
    void PostToObjects(std::int32_t message, ModuleParam param);
};
