/*
 * Runs timed tasks from one list and holds back those whose stage may not start yet. AddTask files
 * a task under the stage being defined, and RunDue calls its step until it finishes, is marked
 * cancelled or loses its target. The end then goes through EndTaskRecord to ItemEnded, which
 * lowers the stage's live count; at zero ReleaseStage frees the next stage or, after the last one,
 * takes the group off its parent's count. BeginGroup, NextStage and EndGroup move current_, and a
 * stage on the path from current_ up through its parents is not released.
 */
#include "engine/scene/TaskScheduler.h"

#include <algorithm>
#include <utility>

#include "engine/core/ModuleIds.h"
#include "engine/core/ModuleMessage.h"
#include "engine/scene/ObjectModule.h"

std::unique_ptr<TaskRecord> TaskScheduler::NewTaskRecord()
{
    auto task = std::make_unique<TaskRecord>();
    task->id = ++nextId_;
    return task;
}

void TaskScheduler::AddTask(std::unique_ptr<TaskRecord> task)
{
    if (task == nullptr) {
        return;
    }
    task->group = current_;
    // live counts the tasks and nested groups that have not ended. Outside a group current_ is 0,
    // FindStage gives null and the task waits for no stage.
    if (TaskGroup* stage = FindStage(current_)) {
        ++stage->live;
        if (!IsReady(stage)) {
            task->waiting = 1;
        }
    }
    tasks_.push_back(std::move(task));
}

void TaskScheduler::BeginGroup(std::uint64_t groupId)
{
    if (groupId == 0 || FindStage(groupId) != nullptr) {
        return;
    }
    auto group = std::make_unique<TaskGroup>();
    group->id = groupId;
    if (TaskGroup* stage = FindStage(current_)) {
        group->parent = stage->id;
        // A nested group is one item of its parent however many stages it gets; NextStage
        // therefore leaves this count alone.
        ++stage->live;
        stage->childGroups.push_back(groupId);
    }
    stages_.emplace(groupId, std::move(group));
    current_ = groupId;
}

void TaskScheduler::NextStage(std::uint64_t stageId)
{
    TaskGroup* current = FindStage(current_);
    if (current == nullptr) {
        Notice("can't NextGroup without BeginGroup!");
        return;
    }
    if (stageId == 0 || FindStage(stageId) != nullptr) {
        return;
    }
    if (current->live == 0) {
        // An empty stage is not chained: the new one takes its place (and its id), so nothing
        // waits for a stage that holds nothing.
        current->aliases.push_back(stageId);
        // With stage 5 empty, NextStage(6) stores 6 -> 5: tasks added next carry group 5, and a
        // later lookup of 6 finds stage 5.
        aliases_[stageId] = current->id;
        return;
    }
    auto next = std::make_unique<TaskGroup>();
    next->id = stageId;
    next->previous = current->id;
    next->parent = current->parent;
    current->nextStage = stageId;
    stages_.emplace(stageId, std::move(next));
    current_ = stageId;
}

void TaskScheduler::EndGroup()
{
    TaskGroup* current = FindStage(current_);
    if (current == nullptr) {
        Notice("can't EndGroup without BeginGroup!");
        return;
    }
    const std::uint64_t parentId = current->parent;
    if (current->live > 0) {
        current_ = parentId;
        return;
    }
    // The stage is empty, or everything in it has ended already: it goes without being waited for.
    if (TaskGroup* previous = FindStage(current->previous)) {
        // The stage before becomes the last one, so its release will end the group. The parent's
        // count stays, because the group itself goes on.
        previous->nextStage = 0;
    } else if (TaskGroup* parent = FindStage(parentId)) {
        std::erase(parent->childGroups, current->id);
        // No release is tried even if this reaches 0: the parent becomes current_ below, and its
        // own NextStage or EndGroup deals with an empty stage.
        --parent->live;
    }
    current_ = parentId;
    EraseStage(current->id);
}

// Only sets a mark, so a call from inside a step cannot erase the entry RunDue stands on. RunDue
// removes the record when it next reaches it, for a waiting task not before its stage is released.
void TaskScheduler::EndTask(std::uint64_t taskId)
{
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t->id == taskId; });
    if (it != tasks_.end()) {
        (*it)->cancelled = 1;
    }
}

void TaskScheduler::EndGroupTasks(std::uint64_t stageId)
{
    const TaskGroup* stage = FindStage(stageId);
    if (stage == nullptr) {
        return;
    }
    std::unordered_set<std::uint64_t> stages;
    CollectWholeGroup(stage->id, stages);
    for (const auto& task : tasks_) {
        if (stages.count(task->group) != 0) {
            task->cancelled = 1;
        }
    }
}

void TaskScheduler::EndObjectTasks(int objectId)
{
    // Target 0 means no object; without this check the call would cancel the tasks that have no
    // target.
    if (objectId == 0) {
        return;
    }
    for (const auto& task : tasks_) {
        if (task->cancelled == 0 && task->target == objectId) {
            task->cancelled = 1;
        }
    }
}

void TaskScheduler::RunDue(std::uint32_t now)
{
    ++pass_;
    GameCore* core = module_.GetCore();
    // Tasks appended during the pass leave the iterator valid, as this is a std::list, and are
    // reached before the pass ends.
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        TaskRecord& task = **it;
        // Waiting is tested before cancelled, so a cancelled task in a stage that has not started
        // keeps its place, and its share of the live count, until the release.
        if (task.waiting != 0 || task.heldUntilPass > pass_) {
            ++it;
            continue;
        }
        // Looked up by id on each visit, so a task whose object has gone ends as unfinished
        // instead of having its step called.
        BaseObject* target = task.target != 0 ? module_.GetObject(task.target) : nullptr;
        if (task.cancelled != 0 || (task.target != 0 && target == nullptr)) {
            std::unique_ptr<TaskRecord> owned = std::move(*it);
            it = tasks_.erase(it);
            EndTaskRecord(std::move(owned), false);
            continue;
        }
        // The first call comes at once, with elapsed time 0. With interval 100 and a start at
        // 1000, a pass at 1060 skips the task and one at 1130 calls it with 130; the next call is
        // then due at 1230, so missed time is not made up.
        if (!task.started) {
            task.started = true;
            task.startTime = now;
            task.lastTime = now;
        } else if (now < task.lastTime + task.interval) {
            ++it;
            continue;
        } else {
            task.lastTime = now;
        }
        // A task without a step finishes on its first call, which leaves just its end event.
        const bool finished =
            task.step == nullptr || task.step(target, task.params, core, task.lastTime - task.startTime) != 0;
        if (!finished) {
            ++it;
            continue;
        }
        // Taken out of the list before its end is reported, so code reached by the report no
        // longer finds the task there.
        std::unique_ptr<TaskRecord> owned = std::move(*it);
        it = tasks_.erase(it);
        EndTaskRecord(std::move(owned), true);
    }
}

std::uint32_t TaskScheduler::NextDueIn(std::uint32_t now) const
{
    std::uint32_t next = EngineModule::kNoWork;
    for (const auto& owned : tasks_) {
        const TaskRecord& task = *owned;
        if (task.waiting != 0) {
            continue;
        }
        // Not yet started, ended from outside, or held by its stage's release: the next pass.
        if (!task.started || task.cancelled != 0 || task.heldUntilPass > pass_) {
            return 0;
        }
        const std::uint32_t due = task.lastTime + task.interval;
        std::uint32_t in = now < due ? due - now : 0;
        if (task.dueIn != nullptr) {
            BaseObject* target = task.target != 0 ? module_.GetObject(task.target) : nullptr;
            if (task.target != 0 && target == nullptr) {
                return 0; // it ends at the next pass
            }
            // The interval stays the lower bound, because RunDue does not call the step before it
            // has passed: with 40 ms left, a dueIn of 15 gives 40 and one of 200 gives 200.
            const std::uint32_t work = task.dueIn(target, task.params, module_.GetCore(), now - task.startTime);
            in = work == kTaskIdle ? EngineModule::kNoWork : std::max(in, work);
        }
        next = std::min(next, in);
    }
    return next;
}

void TaskScheduler::Clear()
{
    // Payloads of ends that were never reported are released here, before their records go.
    // nextId_ and pass_ run on, so ids given out earlier do not come back.
    for (const auto& task : tasks_) {
        ReleaseEventPayload(&task->endRecord);
    }
    tasks_.clear();
    stages_.clear();
    aliases_.clear();
    current_ = 0;
}

std::size_t TaskScheduler::GetTaskCount() const
{
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->cancelled == 0; }));
}

TaskGroup* TaskScheduler::FindStage(std::uint64_t id) const
{
    if (id == 0) {
        return nullptr;
    }
    auto it = stages_.find(id);
    if (it == stages_.end()) {
        const auto alias = aliases_.find(id);
        if (alias == aliases_.end()) {
            return nullptr;
        }
        it = stages_.find(alias->second);
        if (it == stages_.end()) {
            return nullptr;
        }
    }
    return it->second.get();
}

bool TaskScheduler::IsReady(const TaskGroup* stage) const
{
    // One earlier stage at any level holds the task back: the stage and every stage around it must
    // stand first in their chains.
    for (; stage != nullptr; stage = FindStage(stage->parent)) {
        if (stage->previous != 0) {
            return false;
        }
    }
    return true;
}

bool TaskScheduler::IsOpen(std::uint64_t stageId) const
{
    for (const TaskGroup* s = FindStage(current_); s != nullptr; s = FindStage(s->parent)) {
        if (s->id == stageId) {
            return true;
        }
    }
    return false;
}

void TaskScheduler::EndTaskRecord(std::unique_ptr<TaskRecord> task, bool finished)
{
    // Code 0 means that no end is reported. The stage's count falls only after the report, so the
    // next stage is released once the receivers have been told.
    if (task->endRecord.code != 0) {
        EventRecord& record = task->endRecord;
        if (finished) {
            module_.DeliverOrDrop(&record);
        }
        module_.DeliverTaskEnd(&record);
        // Only a delivered end event hands its block to a receiver; otherwise it is dropped here.
        if (!finished) {
            ReleaseEventPayload(&record);
        }
    }
    ItemEnded(task->group);
}

void TaskScheduler::ItemEnded(std::uint64_t stageId)
{
    TaskGroup* stage = FindStage(stageId);
    if (stage == nullptr) {
        return;
    }
    if (--stage->live <= 0 && !IsOpen(stage->id)) {
        ReleaseStage(stage->id);
    }
}

void TaskScheduler::ReleaseStage(std::uint64_t stageId)
{
    TaskGroup* stage = FindStage(stageId);
    if (stage == nullptr) {
        return;
    }
    // The caller may pass a folded id, while EraseStage, childGroups and task->group work with the
    // stage's own id.
    stageId = stage->id;
    const std::uint64_t parentId = stage->parent;
    TaskGroup* parent = FindStage(parentId);
    if (TaskGroup* next = FindStage(stage->nextStage)) {
        // The next stage now stands first in its group, in its parent's list too.
        next->previous = 0;
        if (parent != nullptr) {
            std::replace(parent->childGroups.begin(), parent->childGroups.end(), stageId, next->id);
        }
        std::unordered_set<std::uint64_t> starting;
        CollectFirstStages(next->id, starting);
        for (const auto& task : tasks_) {
            if (task->waiting != 0 && starting.count(task->group) != 0) {
                task->waiting = 0;
                // A task released in pass 7 gets 8 and is skipped for the rest of pass 7, even if
                // it stands further down the list, so the tasks of the new stage start together in
                // pass 8.
                task->heldUntilPass = pass_ + 1;
            }
        }
        EraseStage(stageId);
        return;
    }
    EraseStage(stageId);
    if (parent == nullptr) {
        return;
    }
    std::erase(parent->childGroups, stageId);
    // With no next stage the whole group has ended and the parent loses one item; this can climb
    // through several levels.
    if (--parent->live <= 0 && !IsOpen(parentId)) {
        ReleaseStage(parentId);
    }
}

void TaskScheduler::EraseStage(std::uint64_t stageId)
{
    const auto it = stages_.find(stageId);
    if (it == stages_.end()) {
        return;
    }
    for (const std::uint64_t alias : it->second->aliases) {
        aliases_.erase(alias);
    }
    stages_.erase(it);
}

void TaskScheduler::CollectFirstStages(std::uint64_t stageId, std::unordered_set<std::uint64_t>& out) const
{
    const TaskGroup* stage = FindStage(stageId);
    if (stage == nullptr || !out.insert(stage->id).second) {
        return;
    }
    // childGroups names the first unreleased stage of each nested group; the later stages there go
    // on waiting for their own predecessors.
    for (const std::uint64_t child : stage->childGroups) {
        CollectFirstStages(child, out);
    }
}

void TaskScheduler::CollectWholeGroup(std::uint64_t stageId, std::unordered_set<std::uint64_t>& out) const
{
    for (const TaskGroup* stage = FindStage(stageId); stage != nullptr; stage = FindStage(stage->nextStage)) {
        if (!out.insert(stage->id).second) {
            return;
        }
        // Unlike CollectFirstStages, this walk takes in the later stages of nested groups too,
        // since the recursive call follows nextStage again.
        for (const std::uint64_t child : stage->childGroups) {
            CollectWholeGroup(child, out);
        }
    }
}

void TaskScheduler::Notice(const char* text)
{
    module_.PostModuleMessage(ErrorSinkId, kNoticeModuleFault, NewModuleText(text), 0, FreeModuleText);
}
