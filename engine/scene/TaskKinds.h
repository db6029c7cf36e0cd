// The kinds of timed task that the scene services offer: objects blink, turn, fade, show or hide,
// move, resize, flip, play frame animations and sounds, are deleted later, and delays, timeouts,
// repeated events and calls run on the scheduler's clock. For each kind: its parameter record
// (the task's only state), its step function, and the builder that fills a task record for the
// scene service that adds it. A builder answers null when no task is made; the caller posts
// what it answers to the object module (ObjectModule::PostTask).
//
// Tasks name their target by id (the scheduler looks it up before every step and ends the task
// once the target is gone), so a builder makes no task for a target that is not registered.
// User-interface thread, inside the object module's update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/EventRecord.h"
#include "engine/render/ImageView.h"
#include "engine/scene/TaskRecord.h"

class BaseObject;
class GameCore;
class ObjectModule;
class SpriteObject;

// The shortest interval of the kinds that take one as an argument.
constexpr std::uint32_t kMinTaskInterval = 30;

struct BlinkTaskParams {
    double step = 0;  // alpha change per step; its sign is the direction
    double upper = 0; // the step turns down above it
    double lower = 0; // and up at or below it
    int count = 0;    // arrivals at the upper bound still to make; below 0 for ever
};

struct RotateTaskParams {
    double step = 0; // degrees per step
    double targetAngle = 0;
};

struct FadeTaskParams {
    double step = 0;
    double target = 0; // in [0, 1]
};

struct ShowTaskParams {
    std::uint8_t show = 0; // 1 show, 0 hide
};

struct MoveTaskParams {
    double speed = 0; // whole pixels per step
    double acceleration = 0;
    double maxSpeed = 0;
    double targetX = 0;
    double targetY = 0;
};

struct DelayTaskParams {
    std::uint32_t delay = 0; // ms from the task's start
};

struct TimeoutTaskParams {
    std::uint32_t start = 0; // engine time when the task was added
    std::uint32_t timeout = 0;
};

struct RepeatTaskParams {
    std::uint32_t interval = 0;
    int count = 0; // 0 or below: for ever
    int delivered = 0;
    EventRecord record;
};

struct FrameTaskParams {
    int startFrame = 0;
    int mode = 0;
    int a = 0;             // the mode's argument
    std::uint32_t end = 0; // modes 0-2: ms (0: never); mode 4: frames still to step
};

struct SoundTaskParams {
    static constexpr std::size_t kNameBytes = 32;
    char name[kNameBytes] = {}; // at most 31 characters and a NUL
    int loops = 0;
    EventRecord record; // delivered when the sound has played; all zero for none
};

struct SizeTaskParams {
    int currentWidth = 0;
    int currentHeight = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    std::uint32_t widthStep = 0;
    std::uint32_t heightStep = 0;
};

struct FlipTaskParams {
    int step = 0;     // degrees
    int endAngle = 0; // degrees
    int swapped = 0;  // 1 once the faces changed places
    ImageView otherFace;
    int startWidth = 0;
    int angle = 0; // degrees drawn so far; 0 before the first step
};

using TaskFunction = void (*)(void* data);

struct CallTaskParams {
    static constexpr std::size_t kDataBytes = TaskRecord::kParamBytes - 16;
    // The caller's data first, at the area's own alignment.
    alignas(std::max_align_t) unsigned char data[kDataBytes] = {};
    TaskFunction function = nullptr;
};

// The step functions (TaskCallback): non-zero when the task is finished.
int BlinkTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int RotateTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int FadeTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int ShowTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int MoveTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int DelayTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int TimeoutTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int RepeatTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int FrameTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int SoundTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
// The sound task's release: frees the block of an end record no music module has taken.
void ReleaseSoundTaskParams(void* params);
int DeleteTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int SizeTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int FlipTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
int CallTaskStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);

// Builders, in the order of the scene services. end (may be null) is copied as the task's end record.
std::unique_ptr<TaskRecord> MakeBlinkTask(ObjectModule& module, BaseObject* target, double step, int count,
                                          std::uint32_t interval, double upper, double lower, const EventRecord* end);
std::unique_ptr<TaskRecord> MakeRotateTask(ObjectModule& module, BaseObject* target, double step, double targetAngle,
                                           std::uint32_t interval, const EventRecord* end);
// Null for a step of 0 and for a step that moves away from the target; a target outside [0, 1]
// counts as the nearer end of it.
std::unique_ptr<TaskRecord> MakeFadeTask(ObjectModule& module, BaseObject* target, double step, double targetAlpha,
                                         std::uint32_t interval, const EventRecord* end);
std::unique_ptr<TaskRecord> MakeShowTask(ObjectModule& module, BaseObject* target, bool show, const EventRecord* end);
// Only the integer parts of the speeds count, without their signs; a maximum of 0 is no maximum.
std::unique_ptr<TaskRecord> MakeMoveTask(ObjectModule& module, BaseObject* target, int x, int y, double speed,
                                         double acceleration, double maxSpeed, const EventRecord* end);
std::unique_ptr<TaskRecord> MakeDelayTask(ObjectModule& module, std::uint32_t ms, const EventRecord* end);
std::unique_ptr<TaskRecord> MakeTimeoutTask(ObjectModule& module, std::uint32_t ms, const EventRecord* end);
// Null for an interval of 0, no record, a record whose target id names no object, or a record that
// carries a heap block (a text or data event; the block is freed): each delivery would hand over
// the same block.
std::unique_ptr<TaskRecord> MakeRepeatTask(ObjectModule& module, std::uint32_t interval, int count,
                                           const EventRecord* record);
// Modes: 0 play from startFrame (a = -1 for ever, else a cycles) and stop on the frame before it;
// 1 play a frames' worth of time and stay; 2 play a ms and show frame a; 3 show frame a; 4 step a
// frames, one per interval (a = 0: none). Other modes do nothing.
std::unique_ptr<TaskRecord> MakeFrameTask(ObjectModule& module, SpriteObject* sprite, int mode, int a, int startFrame,
                                          std::uint32_t interval, const EventRecord* end);
// Plays the sound (the music module's PlaySound) at the task's first pass; the music module
// delivers end once the sound has played its loops. Null for a name of 32 characters or more.
std::unique_ptr<TaskRecord> MakeSoundTask(ObjectModule& module, const char* name, int loops, const EventRecord* end);
std::unique_ptr<TaskRecord> MakeDeleteTask(ObjectModule& module, BaseObject* object, const EventRecord* end);
std::unique_ptr<TaskRecord> MakeSizeTask(ObjectModule& module, BaseObject* target, int width0, int height0, int width1,
                                         int height1, std::uint32_t widthStep, std::uint32_t heightStep,
                                         const EventRecord* end);
// Turns a card-like sprite about its vertical axis by step degrees per interval up to endAngle,
// showing otherFace once it is past 90 degrees.
std::unique_ptr<TaskRecord> MakeFlipTask(ObjectModule& module, SpriteObject* target, int step, int endAngle,
                                         const ImageView* otherFace, std::uint32_t interval, const EventRecord* end);
// The data is copied; null for no function, or data that does not fit CallTaskParams::kDataBytes.
std::unique_ptr<TaskRecord> MakeCallTask(ObjectModule& module, TaskFunction function, const void* data,
                                         std::uint32_t length);
