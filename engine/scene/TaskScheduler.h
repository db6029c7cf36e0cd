// The object module's timed tasks and task groups.
//
// Tasks run in insertion order, each at most once per pass, when their interval has passed. A
// group is a chain of stages; a stage's tasks wait until the stage before has been released, which
// happens when its last task or nested group ends. Group definitions arrive as posted messages in
// one sequence (begin, tasks, next stage, tasks, end); a stage that is still being defined is
// never released under its definition: if its items all end early it is kept until the definition
// moves past it. Stages and tasks are named by id everywhere outside this class.
//
// User-interface thread; runs inside the object module's update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/TaskGroup.h"
#include "engine/scene/TaskRecord.h"

class ObjectModule;

class TaskScheduler {
public:
    explicit TaskScheduler(ObjectModule& module) : module_(module) {}
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // A zeroed record with the next id; the caller fills it and hands it to AddTask.
    std::unique_ptr<TaskRecord> NewTaskRecord();
    // Reserves the next id for a stage begun later by BeginGroup or NextStage.
    std::uint64_t NewTaskGroup() { return ++nextId_; }

    // Appends the task to the list, in the current stage; it waits when that stage may not run yet.
    void AddTask(std::unique_ptr<TaskRecord> task);
    // Begins a group (its first stage has id groupId) inside the current stage, if any.
    void BeginGroup(std::uint64_t groupId);
    // Starts the next stage of the current group; tasks added from now on wait for the stages before.
    void NextStage(std::uint64_t stageId);
    // Ends the definition of the current group.
    void EndGroup();
    // Marks for ending: the first task with that id; every task of a stage, its later stages and the
    // groups nested in them; every task working on an object.
    void EndTask(std::uint64_t taskId);
    void EndGroupTasks(std::uint64_t stageId);
    void EndObjectTasks(int objectId);

    // One pass over the list at engine time now: calls the due tasks, ends the finished and the
    // cancelled ones and reports their ends.
    void RunDue(std::uint32_t now);
    // Drops every task and stage without reporting them (module release).
    void Clear();

    // Milliseconds from now until a pass has a task to call or to end, or EngineModule::kNoWork
    // when every task waits for a stage that another task's end releases.
    std::uint32_t NextDueIn(std::uint32_t now) const;

    // Tasks in the list not marked cancelled.
    std::size_t GetTaskCount() const;
    bool HasStage(std::uint64_t stageId) const { return FindStage(stageId) != nullptr; }
    std::uint64_t CurrentStage() const { return current_; }

private:
    TaskGroup* FindStage(std::uint64_t id) const;
    bool IsReady(const TaskGroup* stage) const;
    bool IsOpen(std::uint64_t stageId) const;
    void EndTaskRecord(std::unique_ptr<TaskRecord> task, bool finished);
    void ItemEnded(std::uint64_t stageId);
    void ReleaseStage(std::uint64_t stageId);
    void EraseStage(std::uint64_t stageId);
    void CollectFirstStages(std::uint64_t stageId, std::unordered_set<std::uint64_t>& out) const;
    void CollectWholeGroup(std::uint64_t stageId, std::unordered_set<std::uint64_t>& out) const;
    void Notice(const char* text);

    ObjectModule& module_;
    std::uint64_t nextId_ = 0; // shared by tasks and stages; the first id is 1
    std::uint64_t current_ = 0;
    std::list<std::unique_ptr<TaskRecord>> tasks_;
    std::unordered_map<std::uint64_t, std::unique_ptr<TaskGroup>> stages_;
    std::unordered_map<std::uint64_t, std::uint64_t> aliases_; // folded stage id -> stage id
    std::uint64_t pass_ = 0;
};
