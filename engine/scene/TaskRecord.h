// One timed task: a step function called on the object module's update until it reports that it
// is finished, or until it is ended from outside. The task names its target and its stage by id,
// so a deleted target or a released stage leaves nothing dangling: a task whose target is gone
// ends as cancelled before its step can run again.
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/EventRecord.h"

class BaseObject;
class GameCore;

// (target, the task's parameter area, core, elapsed ms since the first call) -> non-zero when finished.
using TaskCallback = int (*)(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed);
// Frees what the parameter area still owns (a heap block riding in a record there).
using TaskParamsRelease = void (*)(void* params);
// (target, the task's parameter area, core, elapsed ms since the first call) -> ms from then until a
// call of the step can change anything, or kTaskIdle: what lets the engine sleep between a waiting
// task's calls. A kind without one is taken to have work at every interval.
using TaskDueCallback = std::uint32_t (*)(BaseObject* target, const void* params, GameCore* core,
                                          std::uint32_t elapsed);
constexpr std::uint32_t kTaskIdle = 0xFFFFFFFFu;

struct TaskRecord {
    // Parameter areas hold pointers and whole records on 64-bit, so the area is wider than 64 bytes.
    static constexpr std::size_t kParamBytes = 128;

    TaskRecord() = default;
    // However the task leaves (finished, ended before it ran, dropped with the scheduler or with a
    // refused post), what its parameters still own is freed with it.
    ~TaskRecord()
    {
        if (releaseParams != nullptr) {
            releaseParams(params);
        }
    }
    TaskRecord(const TaskRecord&) = delete;
    TaskRecord& operator=(const TaskRecord&) = delete;

    std::uint64_t id = 0;
    std::uint64_t group = 0; // id of the stage the task belongs to; 0 = none
    int target = 0;          // id of the object the task works on; 0 = none
    int waiting = 0;         // 1 while the task's stage may not run yet
    int cancelled = 0;       // 1 once ended from outside; it leaves at the next pass
    bool started = false;
    std::uint32_t startTime = 0;
    std::uint32_t lastTime = 0;
    std::uint32_t interval = 0; // least ms between two calls; 0 = every update
    alignas(std::max_align_t) unsigned char params[kParamBytes] = {};
    TaskCallback step = nullptr;
    TaskParamsRelease releaseParams = nullptr; // null: the parameters own nothing
    TaskDueCallback dueIn = nullptr;           // null: work at every interval
    EventRecord endRecord;                     // reported when the task ends; none when its code is 0
    std::uint64_t heldUntilPass = 0;           // a stage released in a pass starts its tasks at the next one

    // The parameter area seen as the task kind's own record.
    template <class T> T* Params()
    {
        static_assert(sizeof(T) <= kParamBytes, "task parameters do not fit");
        static_assert(alignof(T) <= alignof(std::max_align_t));
        static_assert(std::is_trivially_copyable_v<T>);
        return reinterpret_cast<T*>(params);
    }
};
