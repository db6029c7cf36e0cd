/*
 * Runs timed effects as pairs of a builder and a step function. A builder checks its arguments,
 * gets a record through NewTask and writes its kind's parameter struct into the record's raw byte
 * area; the step reads the same struct back through ParamsOf and keeps its progress there between
 * calls. Both must therefore agree on the struct type. A step answers non-zero to finish. Timeouts
 * and timed frame tasks also carry a due function, which must not name a time later than the
 * step's next change, since the engine may sleep until then. A sound task's end record can own a
 * heap block, freed by a release callback unless the music module took it.
 */
#include "engine/scene/TaskKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/core/MusicModule.h"
#include "engine/scene/BaseObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SpriteObject.h"

namespace {

// Unchecked cast: nothing in the area tells which struct it holds. It is right only because each
// builder sets the step that reads the struct it wrote, so a change to one side must be made on
// the other too.
template <class P> P& ParamsOf(void* params)
{
    return *static_cast<P*>(params);
}

template <class P> const P& ParamsOf(const void* params)
{
    return *static_cast<const P*>(params);
}

// A record for a kind whose target must be registered (it is looked up by id before every step).
std::unique_ptr<TaskRecord> NewTask(ObjectModule& module, BaseObject* target, std::uint32_t interval, TaskCallback step,
                                    const EventRecord* end)
{
    // The record keeps only an id, looked up later in this module, so a target that is
    // unregistered or belongs to another module could not be found again. A null target passes and
    // is stored as id 0, for kinds that work on no object.
    if (target != nullptr && (!target->IsRegistered() || target->GetModule() != &module)) {
        return nullptr;
    }
    std::unique_ptr<TaskRecord> task = module.NewTaskRecord();
    if (task == nullptr) {
        return nullptr;
    }
    task->target = target != nullptr ? target->GetId() : 0;
    task->interval = interval;
    task->step = step;
    // The end record is copied, so the caller's own need not outlive this call. Without one,
    // endRecord keeps its default and the task ends without a report.
    if (end != nullptr) {
        task->endRecord = *end;
    }
    return task;
}

// For kinds that cannot work without an object: NewTask alone would take a null target as "no
// target" and make the task anyway.
std::unique_ptr<TaskRecord> NewTargetTask(ObjectModule& module, BaseObject* target, std::uint32_t interval,
                                          TaskCallback step, const EventRecord* end)
{
    return target != nullptr ? NewTask(module, target, interval, step, end) : nullptr;
}

// Raises short intervals to the minimum and leaves longer ones alone: 0 and 10 become 30, 50 stays
// 50.
std::uint32_t AtLeastMinimum(std::uint32_t interval)
{
    return std::max(interval, kMinTaskInterval);
}

// The image reference a sprite draws.
ImageRef* SpriteImage(SpriteObject* sprite)
{
    return sprite->GetDrawImage();
}

// The integer part of a speed, without its sign.
double WholeMagnitude(double v)
{
    return std::fabs(std::trunc(v));
}

// One step of a coordinate toward its target (the Size kind's rule), in 64 bits so that a step
// larger than the distance lands on the target.
int StepToward(int current, int target, std::uint32_t step)
{
    const std::int64_t c = current;
    if (current > target) {
        return static_cast<int>(std::max<std::int64_t>(c - step, target));
    }
    return static_cast<int>(std::min<std::int64_t>(c + step, target));
}

} // namespace

// Moves the alpha between two bounds by flipping the sign of the stored step. With bounds 0 and 1,
// step 0.3 and alpha 0.9, the sum 1.2 is cut to 1, the step becomes -0.3 and the count drops by
// one.
int BlinkTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    if (target == nullptr) {
        return 1;
    }
    auto& p = ParamsOf<BlinkTaskParams>(params);
    double a = target->GetAlpha() + p.step;
    if (a <= p.lower) {
        a = p.lower;
        // The sign is tested before it is flipped, so an object that starts beyond a bound is put
        // on it without being turned away from the range.
        if (p.step < 0) {
            p.step = -p.step;
        }
    } else if (a > p.upper) {
        a = p.upper;
        if (p.step > 0) {
            p.step = -p.step;
            // Only turns at the top are counted, so one count stands for a full swing down and up
            // again once the blink is running.
            --p.count;
        }
    }
    target->SetAlpha(a);
    target->Invalidate();
    // A negative count moves further from 0 with every turn, which is how a blink without end
    // passes this test.
    return p.count == 0 ? 1 : 0;
}

// Turns first, then compares the whole degrees left with the whole degrees of a step, and snaps to
// the exact angle once less than a step remains. With step 10 and target 90, an angle of 80 after
// the turn leaves 10 and goes on; 81 leaves 9, so the angle is set to 90 and the task ends.
int RotateTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    if (target == nullptr) {
        return 1;
    }
    auto& p = ParamsOf<RotateTaskParams>(params);
    target->RotateBy(p.step);
    target->Invalidate();
    const double d = std::trunc(target->GetAngle() - p.targetAngle);
    if (std::fabs(d) >= std::fabs(std::trunc(p.step))) {
        return 0;
    }
    target->SetAngle(p.targetAngle);
    target->Invalidate();
    return 1;
}

int FadeTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    if (target == nullptr) {
        return 1;
    }
    auto& p = ParamsOf<FadeTaskParams>(params);
    const double alpha = target->GetAlpha();
    // Tested before the alpha moves, so the task finishes on the call after the goal is reached or
    // passed. From 0.5 to 1 by 0.25, two calls give 0.75 and 1, and the third ends the fade.
    // Setting the goal itself removes any overshoot or rounding left by the additions.
    if ((p.step < 0 && alpha <= p.target) || (p.step > 0 && alpha >= p.target)) {
        target->SetAlpha(p.target);
        target->Invalidate();
        return 1;
    }
    target->SetAlpha(std::clamp(alpha + p.step, 0.0, 1.0));
    target->Invalidate();
    return 0;
}

int ShowTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    if (target == nullptr) {
        return 1;
    }
    // One call does the work and finishes the task, so the end record follows directly.
    if (ParamsOf<ShowTaskParams>(params).show == 1) {
        target->Show();
    } else {
        target->Hide();
    }
    target->Invalidate();
    return 1;
}

// Moves in a straight line by the current speed and lands exactly on the target once the distance
// left is no more than one step. Movement along one axis is handled apart, so the other coordinate
// is left untouched by rounding.
int MoveTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    if (target == nullptr) {
        return 1;
    }
    auto& p = ParamsOf<MoveTaskParams>(params);
    // The speed grows before the move, so the first step already includes the acceleration. The
    // maximum is applied only when there is acceleration; a constant speed above it is kept.
    p.speed += p.acceleration;
    if (p.acceleration > 0 && p.speed > p.maxSpeed) {
        p.speed = p.maxSpeed;
    }
    const double x = target->GetX();
    const double y = target->GetY();
    const double tx = p.targetX;
    const double ty = p.targetY;
    double nx = x;
    double ny = y;
    if (x == tx && y == ty) {
        // already there
    } else if (x == tx) {
        if (std::fabs(std::trunc(y - ty)) <= p.speed) {
            ny = ty;
        } else {
            ny = y > ty ? y - p.speed : y + p.speed;
        }
    } else if (y == ty) {
        if (std::fabs(std::trunc(x - tx)) <= p.speed) {
            nx = tx;
        } else {
            nx = x > tx ? x - p.speed : x + p.speed;
        }
    } else {
        const double dist = std::trunc(std::sqrt((x - tx) * (x - tx) + (y - ty) * (y - ty)));
        // This test also guards the division below: the builder makes speeds non-negative, so a
        // distance truncated to 0 lands here and the else branch has a distance above 0.
        if (dist <= p.speed) {
            nx = tx;
            ny = ty;
        } else {
            // The speed is split in proportion to the two distances: from (0, 0) to (30, 40) at
            // speed 10 the distance is 50, so the step is 6 across and 8 down.
            nx = x + p.speed * (tx - x) / dist;
            ny = y + p.speed * (ty - y) / dist;
        }
    }
    target->SetPos(nx, ny);
    target->Invalidate();
    // Exact comparison of doubles works here because arrival assigns the target values themselves
    // instead of computing them.
    return nx == tx && ny == ty ? 1 : 0;
}

int DelayTaskStep(BaseObject*, void* params, GameCore*, std::uint32_t elapsed)
{
    return elapsed >= ParamsOf<DelayTaskParams>(params).delay ? 1 : 0;
}

int TimeoutTaskStep(BaseObject*, void* params, GameCore* core, std::uint32_t)
{
    if (core == nullptr) {
        return 1;
    }
    const auto& p = ParamsOf<TimeoutTaskParams>(params);
    // The unsigned difference stays right when the clock wraps past its 32-bit end. The comparison
    // is strict: a timeout of 100 is still running at 100 ms and ends at 101.
    return core->GetTime() - p.start > p.timeout ? 1 : 0;
}

std::uint32_t TimeoutTaskDueIn(BaseObject*, const void* params, GameCore* core, std::uint32_t)
{
    if (core == nullptr) {
        return 0;
    }
    const auto& p = ParamsOf<TimeoutTaskParams>(params);
    const std::uint32_t since = core->GetTime() - p.start;
    // The 1 added matches the strict comparison in TimeoutTaskStep. With a timeout of 100 and 40
    // ms gone the answer is 61, which leads to 101 ms, the first moment the step finishes; without
    // it the step would be called one millisecond early.
    return since > p.timeout ? 0 : p.timeout + 1 - since;
}

// Works out how many deliveries the elapsed time calls for and makes up the difference. With an
// interval of 100, 350 ms elapsed and one delivery made, three are due, so two follow now. A
// positive count caps the total.
int RepeatTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t elapsed)
{
    auto& p = ParamsOf<RepeatTaskParams>(params);
    // The module is fetched once, before any delivery, because a handler may delete the target;
    // after that the loop must go through the module and the id, not through the target pointer.
    ObjectModule* module = target != nullptr ? target->GetModule() : nullptr;
    if (module != nullptr && p.interval != 0) {
        const std::uint32_t due = elapsed / p.interval;
        // A late pass catches up: every interval that has passed gets its delivery.
        while (static_cast<std::int64_t>(p.delivered) < due && (p.delivered < p.count || p.count <= 0)) {
            if (module->GetObject(p.record.target) == nullptr) {
                break; // the target went in an earlier delivery
            }
            // Each delivery gets the record as it was given, whatever a handler does to its copy.
            EventRecord record = p.record;
            module->DeliverEvent(&record);
            ++p.delivered;
        }
    }
    return p.count > 0 && p.delivered >= p.count ? 1 : 0;
}

// Modes 0 to 2 derive the picture from elapsed time, so late calls skip frames instead of slowing
// the animation. Mode 3 sets one frame and finishes; mode 4 advances one frame per call, counting
// down in the parameters. A target that is no sprite, or has no valid image or frames, ends the
// task.
int FrameTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t elapsed)
{
    auto* sprite = dynamic_cast<SpriteObject*>(target);
    if (sprite == nullptr || SpriteImage(sprite)->IsValid() == 0 || sprite->GetFrameCount() <= 0) {
        return 1;
    }
    auto& p = ParamsOf<FrameTaskParams>(params);
    const int count = sprite->GetFrameCount();
    switch (p.mode) {
    case 0:
    case 1:
    case 2: {
        const int before = sprite->GetFrame();
        sprite->FrameForTime(p.startFrame, elapsed);
        // Redraws only when the frame really changed, since these modes are called more often than
        // the picture changes.
        if (sprite->GetFrame() != before) {
            sprite->Invalidate();
        }
        // An end of 0 means no end, so the task plays on until it is ended from outside or its
        // target goes.
        if (p.end == 0 || elapsed < p.end) {
            return 0;
        }
        if (p.mode == 0) {
            // A full cycle ends on the frame before the one it started from.
            const int start = ((p.startFrame % count) + count) % count;
            sprite->SetFrame((start + count - 1) % count);
            sprite->Invalidate();
        } else if (p.mode == 2) {
            // In mode 2 the end is both the playing time and the frame number, taken from its low
            // 16 bits and wrapped into the range: 500 with 8 frames gives frame 4.
            sprite->SetFrame(static_cast<std::uint16_t>(p.end) % count);
            sprite->Invalidate();
        }
        return 1;
    }
    case 3:
        sprite->SetFrame(p.a);
        sprite->Invalidate();
        return 1;
    case 4:
        // No frames to step is done at once; counting down from 0 would step for ever.
        if (p.end == 0) {
            return 1;
        }
        sprite->NextFrame();
        sprite->Invalidate();
        --p.end;
        return p.end == 0 ? 1 : 0;
    default:
        return 0;
    }
}

// A timed frame task only changes the picture where one frame's time is up, and ends at its end.
std::uint32_t FrameTaskDueIn(BaseObject* target, const void* params, GameCore*, std::uint32_t elapsed)
{
    const auto& p = ParamsOf<FrameTaskParams>(params);
    auto* sprite = dynamic_cast<SpriteObject*>(target);
    if (p.mode > 2 || sprite == nullptr || SpriteImage(sprite)->IsValid() == 0 || sprite->GetFrameCount() <= 0) {
        // Answering 0 asks for the step at once, so the kinds without a time of their own run at
        // their interval and an unusable sprite gets its task ended.
        return 0;
    }
    std::uint32_t in = SpriteImage(sprite)->NextFrameChangeIn(elapsed, p.startFrame);
    // The end counts as a change too. At 950 ms, with the next frame due in 80 and an end at 1000,
    // the answer is 50; past the end it is 0, since the unsigned difference would otherwise wrap
    // to a huge wait.
    if (p.end != 0) {
        in = std::min(in, p.end > elapsed ? p.end - elapsed : 0u);
    }
    // Idle is left only for a picture that stays as it is and has no end to wait for.
    return in == ImageRef::kNeverChanges ? kTaskIdle : in;
}

int SoundTaskStep(BaseObject*, void* params, GameCore* core, std::uint32_t)
{
    auto& p = ParamsOf<SoundTaskParams>(params);
    auto* music = core != nullptr ? dynamic_cast<MusicModule*>(core->FindModule(kMusicModuleId)) : nullptr;
    if (music == nullptr) {
        // No music module, so no sound will ever end: the task's release frees a block the record
        // carries.
        return 1;
    }
    // A code of 0 means there is nothing to report, so the music module gets no record.
    if (p.record.code == 0) {
        music->PlaySound(p.name, p.loops, nullptr);
        return 1;
    }
    // The music module takes the record, its block with it, whether the sound plays or not.
    music->PlaySound(p.name, p.loops, &p.record);
    // Ownership has passed on. Without this reset the release callback, run when the task record
    // is destroyed, would free the block a second time.
    p.record = EventRecord{};
    return 1;
}

// Called from the TaskRecord destructor, so it covers a task that never ran as well as one that
// found no music module.
void ReleaseSoundTaskParams(void* params)
{
    ReleaseEventPayload(&ParamsOf<SoundTaskParams>(params).record);
}

int DeleteTaskStep(BaseObject* target, void*, GameCore* core, std::uint32_t)
{
    if (target != nullptr && core != nullptr) {
        // The request names the object by id in a posted message; this step does not delete the
        // object itself.
        core->PostModuleMessage(kObjectModuleId, ObjectModule::kMsgDeleteObject, target->GetId(), 0);
    }
    return 1;
}

// Keeps the intended size in the parameters and compares the object with it on every call. If they
// differ, the call is spent on putting that size back, so a resize from elsewhere does not last.
// From 100 to 130 by 20, an object of another width shows 100, 120, then 130. Both dimensions must
// arrive before the task ends.
int SizeTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    if (target == nullptr) {
        return 1;
    }
    auto& p = ParamsOf<SizeTaskParams>(params);
    if (target->GetWidth() != p.currentWidth || target->GetHeight() != p.currentHeight) {
        // The object is not at the size the task left it (normally: the first step): it gets that
        // size first.
        target->SetSize(p.currentWidth, p.currentHeight);
    } else {
        p.currentWidth = StepToward(p.currentWidth, p.targetWidth, p.widthStep);
        p.currentHeight = StepToward(p.currentHeight, p.targetHeight, p.heightStep);
        target->SetSize(p.currentWidth, p.currentHeight);
    }
    target->Invalidate();
    return p.currentWidth == p.targetWidth && p.currentHeight == p.targetHeight ? 1 : 0;
}

// Narrows the sprite by the cosine of the angle and trades its image for the other face when the
// cosine changes sign. A width of 200 is about 100 at 60 degrees and about 100 again at 120, now
// with the other face.
int FlipTaskStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    auto* sprite = dynamic_cast<SpriteObject*>(target);
    if (sprite == nullptr) {
        return 1;
    }
    auto& p = ParamsOf<FlipTaskParams>(params);
    if (p.angle == 0) {
        sprite->SetSize(p.startWidth, sprite->GetHeight());
        sprite->Invalidate();
    } else {
        // pi as a float, the product and quotient in extended precision: at 90 degrees the cosine
        // comes out just below 0, so the faces change there.
        const long double pi = 3.14159274f;
        const long double c = std::cos(static_cast<long double>(p.angle) * pi / 180.0L);
        // The swap goes both ways: past 270 degrees the cosine is no longer negative and the first
        // face returns. The flag keeps the exchange to one per sign change instead of one per
        // call.
        if ((c >= 0 && p.swapped == 1) || (c < 0 && p.swapped == 0)) {
            ImageView shown;
            // The current view must be saved before SetImage replaces it. Afterwards otherFace
            // holds whichever face is hidden, ready for the next exchange.
            SpriteImage(sprite)->GetView(&shown);
            sprite->SetImage(&p.otherFace, true);
            p.otherFace = shown;
            p.swapped = p.swapped == 0 ? 1 : 0;
        }
        // Scaled from the width stored at the start, not from the current one, so the narrowing
        // does not build up from call to call.
        sprite->SetSize(static_cast<double>(p.startWidth * std::fabs(c)), sprite->GetHeight());
        sprite->Invalidate();
    }
    p.angle += p.step;
    return p.angle >= p.endAngle ? 1 : 0;
}

int CallTaskStep(BaseObject*, void* params, GameCore*, std::uint32_t)
{
    auto& p = ParamsOf<CallTaskParams>(params);
    if (p.function != nullptr) {
        // The pointer leads into the task's own parameter area, which goes when the task does, so
        // the function must not keep it.
        p.function(p.data);
    }
    return 1;
}

// The struct takes the upper bound, the lower bound and then the count, an order unlike that of
// the arguments.
std::unique_ptr<TaskRecord> MakeBlinkTask(ObjectModule& module, BaseObject* target, double step, int count,
                                          std::uint32_t interval, double upper, double lower, const EventRecord* end)
{
    auto task = NewTargetTask(module, target, AtLeastMinimum(interval), BlinkTaskStep, end);
    if (task != nullptr) {
        *task->Params<BlinkTaskParams>() = BlinkTaskParams{step, upper, lower, count};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeRotateTask(ObjectModule& module, BaseObject* target, double step, double targetAngle,
                                           std::uint32_t interval, const EventRecord* end)
{
    auto task = NewTargetTask(module, target, AtLeastMinimum(interval), RotateTaskStep, end);
    if (task != nullptr) {
        *task->Params<RotateTaskParams>() = RotateTaskParams{step, targetAngle};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeFadeTask(ObjectModule& module, BaseObject* target, double step, double targetAlpha,
                                         std::uint32_t interval, const EventRecord* end)
{
    if (target == nullptr || step == 0) {
        return nullptr;
    }
    // An alpha beyond [0, 1] is never reached, since every step clamps the alpha into it: such a
    // fade would never end.
    const double goal = std::clamp(targetAlpha, 0.0, 1.0);
    const double alpha = target->GetAlpha();
    // Either direction is accepted when the alpha already equals the goal: the first call then
    // ends the task. A fade from 0.5 to 0.2 needs a negative step.
    if ((alpha < goal && step < 0) || (alpha > goal && step > 0)) {
        return nullptr;
    }
    auto task = NewTask(module, target, AtLeastMinimum(interval), FadeTaskStep, end);
    if (task != nullptr) {
        *task->Params<FadeTaskParams>() = FadeTaskParams{step, goal};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeShowTask(ObjectModule& module, BaseObject* target, bool show, const EventRecord* end)
{
    auto task = NewTargetTask(module, target, kMinTaskInterval, ShowTaskStep, end);
    if (task != nullptr) {
        task->Params<ShowTaskParams>()->show = show ? 1 : 0;
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeMoveTask(ObjectModule& module, BaseObject* target, int x, int y, double speed,
                                         double acceleration, double maxSpeed, const EventRecord* end)
{
    auto task = NewTargetTask(module, target, kMinTaskInterval, MoveTaskStep, end);
    if (task != nullptr) {
        const double limit = WholeMagnitude(maxSpeed);
        *task->Params<MoveTaskParams>() =
            MoveTaskParams{WholeMagnitude(speed), WholeMagnitude(acceleration), limit == 0 ? 99999999.0 : limit,
                           static_cast<double>(x), static_cast<double>(y)};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeDelayTask(ObjectModule& module, std::uint32_t ms, const EventRecord* end)
{
    // The delay doubles as the interval, so after the first call the next comes no sooner than the
    // moment the delay is over. Elapsed time counts from that first call, and a delay of 0 ends
    // there.
    auto task = NewTask(module, nullptr, ms, DelayTaskStep, end);
    if (task != nullptr) {
        task->Params<DelayTaskParams>()->delay = ms;
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeTimeoutTask(ObjectModule& module, std::uint32_t ms, const EventRecord* end)
{
    auto task = NewTask(module, nullptr, 0, TimeoutTaskStep, end);
    if (task != nullptr) {
        task->dueIn = TimeoutTaskDueIn;
        // The start is taken when the task is built, unlike a delay's, so time spent waiting for
        // the first call counts toward the timeout.
        GameCore* core = module.GetCore();
        *task->Params<TimeoutTaskParams>() = TimeoutTaskParams{core != nullptr ? core->GetTime() : 0u, ms};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeRepeatTask(ObjectModule& module, std::uint32_t interval, int count,
                                           const EventRecord* record)
{
    if (interval == 0 || record == nullptr) {
        return nullptr;
    }
    if (CarriesEventPayload(*record)) {
        // Every delivery would hand the receiver the same block to free. The caller handed it over
        // with the record, so it is freed here.
        WriteRunLog("a repeat task cannot deliver event %d, which carries a heap block; refused", record->code);
        // The copy is needed because the caller's record is const. That record still names the
        // freed block after this, so the caller must not release or send it.
        EventRecord dropped = *record;
        ReleaseEventPayload(&dropped);
        return nullptr;
    }
    // The receiver of the event is also the task's target, so the repetition ends with the object
    // that would receive it. The interval is used as given, not raised to the minimum.
    BaseObject* target = module.GetObject(record->target);
    if (target == nullptr) {
        return nullptr;
    }
    auto task = NewTask(module, target, interval, RepeatTaskStep, nullptr);
    if (task != nullptr) {
        *task->Params<RepeatTaskParams>() = RepeatTaskParams{interval, count, 0, *record};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeFrameTask(ObjectModule& module, SpriteObject* sprite, int mode, int a, int startFrame,
                                          std::uint32_t interval, const EventRecord* end)
{
    // Timed modes ignore the interval argument: the clock chooses their frame, and the interval
    // only limits how often it is checked. The others use it unchanged, as it sets the pace of
    // mode 4.
    const bool timed = mode == 0 || mode == 1 || mode == 2;
    auto task = NewTargetTask(module, sprite, timed ? kMinTaskInterval : interval, FrameTaskStep, end);
    if (task == nullptr) {
        return nullptr;
    }
    // Converts the argument to what the step expects: mode 0 turns cycles into time, so 3 cycles
    // of 800 ms give 2400 and -1 gives 0 for no end; mode 1 adds up frame durations. The other
    // modes keep the number itself.
    std::uint32_t frameEnd = static_cast<std::uint32_t>(a);
    if (mode == 0) {
        frameEnd =
            a == -1 ? 0u : static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(sprite->GetTotalDuration());
    } else if (mode == 1) {
        const int current = sprite->GetFrame();
        frameEnd = static_cast<std::uint32_t>(sprite->SumFrameDurations(current, current + a));
    }
    *task->Params<FrameTaskParams>() = FrameTaskParams{startFrame, mode, a, frameEnd};
    if (timed) {
        task->dueIn = FrameTaskDueIn;
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeSoundTask(ObjectModule& module, const char* name, int loops, const EventRecord* end)
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::strlen(name);
    if (length >= SoundTaskParams::kNameBytes) {
        return nullptr;
    }
    // The end record rides in the parameters, for the music module; the task itself reports nothing.
    auto task = NewTask(module, nullptr, 0, SoundTaskStep, nullptr);
    if (task != nullptr) {
        auto* p = task->Params<SoundTaskParams>();
        // The terminator is not copied: the parameter area starts zeroed and the length is at most
        // 31, so a zero byte always follows the name.
        std::memcpy(p->name, name, length);
        p->loops = loops;
        if (end != nullptr) {
            p->record = *end;
        }
        // Set once the record is in place, which makes the task the owner of any block the record
        // carries.
        task->releaseParams = ReleaseSoundTaskParams;
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeDeleteTask(ObjectModule& module, BaseObject* object, const EventRecord* end)
{
    return NewTargetTask(module, object, kMinTaskInterval, DeleteTaskStep, end);
}

std::unique_ptr<TaskRecord> MakeSizeTask(ObjectModule& module, BaseObject* target, int width0, int height0, int width1,
                                         int height1, std::uint32_t widthStep, std::uint32_t heightStep,
                                         const EventRecord* end)
{
    auto task = NewTargetTask(module, target, kMinTaskInterval, SizeTaskStep, end);
    if (task != nullptr) {
        *task->Params<SizeTaskParams>() = SizeTaskParams{width0, height0, width1, height1, widthStep, heightStep};
    }
    return task;
}

std::unique_ptr<TaskRecord> MakeFlipTask(ObjectModule& module, SpriteObject* target, int step, int endAngle,
                                         const ImageView* otherFace, std::uint32_t interval, const EventRecord* end)
{
    auto task = NewTargetTask(module, target, AtLeastMinimum(interval), FlipTaskStep, end);
    if (task == nullptr) {
        return nullptr;
    }
    auto* p = task->Params<FlipTaskParams>();
    *p = FlipTaskParams{};
    p->step = step;
    p->endAngle = endAngle;
    // Without another face the default view stays, and that is what the swap would put on the
    // sprite.
    if (otherFace != nullptr) {
        p->otherFace = *otherFace;
    }
    p->startWidth = static_cast<int>(target->GetWidth());
    return task;
}

std::unique_ptr<TaskRecord> MakeCallTask(ObjectModule& module, TaskFunction function, const void* data,
                                         std::uint32_t length)
{
    // Data that does not fit the area is refused rather than cut: the function would read past it.
    if (function == nullptr || length > CallTaskParams::kDataBytes || (data == nullptr && length != 0)) {
        return nullptr;
    }
    auto task = NewTask(module, nullptr, kMinTaskInterval, CallTaskStep, nullptr);
    if (task != nullptr) {
        auto* p = task->Params<CallTaskParams>();
        // Skipped for empty data, where the pointer may be null. The function is not told the
        // length, so it must know the layout itself; bytes after the data stay zero.
        if (length != 0) {
            std::memcpy(p->data, data, length);
        }
        p->function = function;
    }
    return task;
}
