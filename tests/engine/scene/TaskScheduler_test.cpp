/*
 * Drives the scene's task scheduler through its object module and checks when task steps run, in
 * what order, and how tasks and groups end. The fixture posts tasks and group messages, and the
 * step function logs its calls into one shared list that the assertions read. Posted work is
 * carried out as the scene advances, so a test queues a definition first and then counts updates.
 * A group is a chain of stages: begin opens the first, next closes it and opens another, end
 * closes the definition, and tasks posted in between belong to the open stage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/TaskScheduler.h"
#include "tests/support/RecordingModule.h"
#include "tests/support/SceneHarness.h"

namespace {

// One logged step call. The target is kept as an object id, with 0 for a task without an object,
// so the log stays readable after the object is deleted.
struct Call {
    int tag = 0;
    std::uint32_t time = 0;
    std::uint32_t elapsed = 0;
    int target = 0;
};

// The parameter area of the test's task kind: calls are logged; finishes after a number of calls
// (0: never).
struct CountingParams {
    // Points at the fixture's list, so different tasks write to one log and their relative order
    // can be checked.
    std::vector<Call>* log;
    int tag;
    int finishAfter;
    int calls;
};

int CountingStep(BaseObject* target, void* params, GameCore* core, std::uint32_t elapsed)
{
    auto* p = static_cast<CountingParams*>(params);
    p->log->push_back(Call{p->tag, core->GetTime(), elapsed, target != nullptr ? target->GetId() : 0});
    // A return of 1 tells the scheduler that the task is finished. The count goes up before the
    // comparison: with finishAfter 2 the first call compares 1 and returns 0, the second compares
    // 2 and returns 1. With finishAfter 0 the first compared value is already 1, so the task runs
    // until it is ended from outside.
    return ++p->calls == p->finishAfter ? 1 : 0;
}

class TaskTest : public ::testing::Test {
public:
    // Posts a counting task and returns the id that EndTask takes. With the default interval of 0
    // the task is called at each pass once its stage has started.
    std::uint64_t AddTask(int tag, int finishAfter, std::uint32_t interval = 0, int target = 0, EventRecord end = {})
    {
        auto task = objects.NewTaskRecord();
        *task->Params<CountingParams>() = CountingParams{&calls, tag, finishAfter, 0};
        task->step = CountingStep;
        task->interval = interval;
        task->target = target;
        task->endRecord = end;
        // The record is handed over here, so nothing may be set on it afterwards.
        return objects.PostTask(std::move(task));
    }
    std::uint64_t Begin() { return Post(ObjectModule::kMsgBeginGroup); }
    std::uint64_t BeginForRandom() { return Begin(); }
    std::uint64_t NextForRandom() { return Next(); }
    std::uint64_t Next() { return Post(ObjectModule::kMsgNextStage); }
    void End() { scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgEndGroup, 0); }
    void EndTask(std::uint64_t id)
    {
        // The id is cut to its low 32 bits and widened again by sign: one ending in 0x80000001
        // travels as -2147483647. EndGroupTasks passes its id without this cut.
        scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgEndTask,
                                       static_cast<ModuleParam>(static_cast<std::int32_t>(id)));
    }
    void EndGroupTasks(std::uint64_t stage)
    {
        scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgEndGroupTasks,
                                       static_cast<ModuleParam>(stage));
    }
    // Tags in call order.
    std::vector<int> Tags() const
    {
        std::vector<int> out;
        for (const Call& c : calls) {
            out.push_back(c.tag);
        }
        return out;
    }
    std::vector<Call> CallsOf(int tag) const
    {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.tag == tag) {
                out.push_back(c);
            }
        }
        return out;
    }

    // Has to be declared before objects: members are built in declaration order, and that
    // reference is bound through scene.
    SceneHarness scene;
    ObjectModule& objects = scene.Objects();
    std::vector<Call> calls;

private:
    std::uint64_t Post(std::int32_t message)
    {
        // The id is drawn first and travels in the message, so the caller can name the stage
        // without waiting for the module to handle the message.
        const std::uint64_t id = objects.NewTaskGroup();
        scene.Core().PostModuleMessage(kObjectModuleId, message, static_cast<ModuleParam>(id));
        return id;
    }
};

TEST_F(TaskTest, AnIntervalTaskIsCalledAtOnceThenAtTheFirstUpdateAnIntervalLater)
{
    scene.NextUpdate();
    AddTask(1, 3, 100);
    scene.NextUpdate();
    const std::uint32_t first = objects.GetLastTickTime();
    // The two remaining calls come less than 115 ms apart, so the third falls within 230 ms. The
    // rest of the 400 ms shows that a finished task is not called again.
    scene.AdvanceMs(400);
    const auto got = CallsOf(1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].time, first);
    EXPECT_EQ(got[0].elapsed, 0u);
    for (std::size_t i = 1; i < got.size(); ++i) {
        const std::uint32_t gap = got[i].time - got[i - 1].time;
        EXPECT_GE(gap, 100u);
        EXPECT_LT(gap, 100u + 15u) << "called at the first update after the interval";
        // The elapsed time counts from the task's first call, not from the previous one: with
        // calls 105 ms apart the third gets 210.
        EXPECT_EQ(got[i].elapsed, got[i].time - first);
    }
    EXPECT_EQ(objects.GetTaskCount(), 0u);
}

TEST_F(TaskTest, AFinishedTaskReportsItsEndTwiceACancelledOneOnlyToOnTaskEnded)
{
    ProbeObject* probe = scene.AddProbe(100, 100, 10, 10);
    const int id = probe->GetId();
    AddTask(1, 1, 0, 0, EventRecord{id, 80000001, 0, 0});
    const std::uint64_t lasting = AddTask(2, 0, 0, 0, EventRecord{id, 80000002, 0, 0});
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, id, 80000001), 1u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::TaskEnd, id, 80000001), 1u);
    // The lasting task has reported nothing yet, so the finished task's two entries are the
    // newest. Reading from the back keeps any earlier entries out of the check.
    const auto& entries = scene.Log().entries;
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].kind, ProbeLog::Kind::Event) << "the event comes first";
    EXPECT_EQ(entries.back().kind, ProbeLog::Kind::TaskEnd);

    EndTask(lasting);
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, id, 80000002), 0u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::TaskEnd, id, 80000002), 1u);
    EndTask(lasting); // ended already: nothing
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::TaskEnd), 2u);
    EXPECT_EQ(objects.GetTaskCount(), 0u);
}

TEST_F(TaskTest, ALaterStageWaitsForEveryTaskOfTheStageBeforeCancelledOnesIncluded)
{
    Begin();
    AddTask(1, 2);
    const std::uint64_t cancelled = AddTask(2, 0);
    Next();
    AddTask(3, 1);
    End();
    // Tasks of one pass run in the order they were added, which gives 1, 2 twice. Task 1 is then
    // finished and task 2 alone holds the stage.
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 1, 2})) << "stage two waits while task 2 runs";
    EndTask(cancelled);
    scene.NextUpdate(); // task 2 leaves; the stage is released
    EXPECT_TRUE(CallsOf(3).empty()) << "the released stage starts at the next pass";
    scene.NextUpdate();
    EXPECT_EQ(CallsOf(3).size(), 1u);
}

TEST_F(TaskTest, AGroupNestedInALaterStageStartsOnlyWhenThatStageDoes)
{
    Begin();
    AddTask(1, 2);
    Next();
    AddTask(2, 1);
    Begin(); // nested, inside stage two
    AddTask(3, 1);
    Next();
    AddTask(4, 1);
    End();
    End();
    AddTask(5, 1); // outside every group: runs at once
    // Pass one calls 1 and 5, pass two calls 1 for the last time, pass three calls 2 and the
    // nested 3, pass four calls 4.
    scene.NextUpdate();
    EXPECT_EQ(Tags(), (std::vector<int>{1, 5}));
    scene.NextUpdate(); // task 1 finishes; stage two and the nested first stage start next pass
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(Tags(), (std::vector<int>{1, 5, 1, 2, 3, 4}));
}

TEST_F(TaskTest, GroupMessagesWithoutABegunGroupAreReportedAndChangeNothing)
{
    // Takes the module id that error notices go to, and is loaded before the messages are posted
    // so that it is there to collect them.
    auto sink = std::make_unique<RecordingModule>(ErrorSinkId, "Sink");
    std::vector<std::string> notices;
    sink->OnEachMessage([&](RecordingModule&, const RecordingModule::Message& m) {
        // The text is copied into a string before the next line frees it; the other way round
        // would read released memory.
        notices.push_back(ModuleParamAs<const char>(m.param));
        FreeModuleText(m.param, 0); // the receiver owns a posted notice's text
    });
    scene.Engine().Load(std::move(sink));
    Next();
    End();
    AddTask(1, 1);
    scene.AdvanceMs(50);
    EXPECT_EQ(notices,
              (std::vector<std::string>{"can't NextGroup without BeginGroup!", "can't EndGroup without BeginGroup!"}));
    EXPECT_EQ(CallsOf(1).size(), 1u) << "the next task runs at once";
}

TEST_F(TaskTest, DeletingAnObjectCancelsItsTasksAndTellsTheEndRecordsTargets)
{
    ProbeObject* moving = scene.AddProbe(100, 100, 10, 10);
    ProbeObject* watcher = scene.AddProbe(300, 100, 10, 10);
    // The task acts on one object and reports to another, so the report still has a receiver when
    // the first object is deleted.
    AddTask(1, 0, 0, moving->GetId(), EventRecord{watcher->GetId(), 80000007, 0, 0});
    AddTask(2, 0, 0, watcher->GetId());
    scene.NextUpdate();
    EXPECT_EQ(CallsOf(1).size(), 1u);
    EXPECT_EQ(CallsOf(1)[0].target, moving->GetId());
    objects.DeleteObject(moving->GetId());
    // The count drops within DeleteObject itself, before an update has run.
    EXPECT_EQ(objects.GetTaskCount(), 1u);
    scene.NextUpdate();
    EXPECT_EQ(CallsOf(1).size(), 1u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::TaskEnd, watcher->GetId(), 80000007), 1u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, watcher->GetId(), 80000007), 0u);
    EXPECT_EQ(CallsOf(2).size(), 2u);
}

TEST_F(TaskTest, EndingAGroupEndsItsStagesAndTheGroupsNestedInThem)
{
    const std::uint64_t group = Begin();
    AddTask(1, 0);
    Next();
    AddTask(2, 0);
    Begin();
    AddTask(3, 0);
    End();
    End();
    AddTask(9, 0); // not in the group
    scene.NextUpdate();
    // The id from Begin names the first stage, yet ending it must also reach the later stage and
    // the group nested there, neither of which has started. Otherwise task 2 would start once task
    // 1 was gone, and the five updates leave time for that to show.
    EndGroupTasks(group);
    for (int i = 0; i < 5; ++i) {
        scene.NextUpdate();
    }
    EXPECT_TRUE(CallsOf(2).empty());
    EXPECT_TRUE(CallsOf(3).empty());
    EXPECT_EQ(objects.GetTaskCount(), 1u) << "only the task outside the group is left";
    EXPECT_FALSE(objects.GetScheduler().HasStage(group));
    EndGroupTasks(group); // a stale id names nothing
    scene.NextUpdate();
    EXPECT_EQ(objects.GetTaskCount(), 1u);
}

TEST_F(TaskTest, AStageWhoseTasksEndBeforeItsDefinitionIsClosedIsKeptUntilThen)
{
    // The group's definition arrives in two parts, with an update between them.
    const std::uint64_t group = Begin();
    AddTask(1, 1);
    scene.NextUpdate(); // task 1 finishes while its stage is still the current one
    EXPECT_TRUE(objects.GetScheduler().HasStage(group));
    // Had the emptied stage been dropped at the update above, this message would find no group to
    // continue and would only be reported as an error.
    Next();
    AddTask(2, 1);
    Next();
    AddTask(3, 1);
    End();
    scene.NextUpdate();
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(objects.GetScheduler().HasStage(group));
    EXPECT_EQ(objects.GetScheduler().CurrentStage(), 0u);

    // A nested group in the same situation: its parent stage keeps counting it until it is closed.
    calls.clear();
    Begin();
    // Task 4 holds the outer stage for three calls, the nested task 5 needs one. The first pass
    // gives 4, 5, then 4 runs alone twice, and only then may 6 start.
    AddTask(4, 3);
    Begin();
    AddTask(5, 1);
    scene.NextUpdate();
    End();
    Next();
    AddTask(6, 1);
    End();
    for (int i = 0; i < 5; ++i) {
        scene.NextUpdate();
    }
    EXPECT_EQ(Tags(), (std::vector<int>{4, 5, 4, 4, 6}));
}

// Random nested group definitions, posted in pieces with updates between them and with tasks ended
// from outside meanwhile: every task ends and no stage outlives its group.
class RandomGroups {
public:
    RandomGroups(TaskTest& test, unsigned seed) : test_(test), random_(seed) {}

    // Posts one group of one to three stages with zero to two items each, so empty stages occur
    // too. About a quarter of the items are nested groups, at most two levels below the outermost,
    // which bounds the recursion.
    void Define(int depth)
    {
        stages_.push_back(test_.BeginForRandom());
        const int stageCount = 1 + Pick(3);
        for (int s = 0; s < stageCount; ++s) {
            if (s > 0) {
                stages_.push_back(test_.NextForRandom());
            }
            const int items = Pick(3);
            for (int i = 0; i < items; ++i) {
                if (depth < 2 && Pick(4) == 0) {
                    Define(depth + 1);
                } else {
                    // The tag is computed before the push, so tags count from 1. finishAfter is 1
                    // to 3, never 0, so a task ends without outside help and the test's loop can
                    // reach zero tasks.
                    tasks_.push_back(test_.AddTask(static_cast<int>(tasks_.size()) + 1, 1 + Pick(3)));
                }
                MaybeInterrupt();
            }
        }
        test_.End();
    }
    const std::vector<std::uint64_t>& Stages() const { return stages_; }
    const std::vector<std::uint64_t>& Tasks() const { return tasks_; }

private:
    // The generator gives the same numbers for a seed on every standard library, and a plain
    // remainder keeps that true, so a reported seed can be run again. n must be above 0.
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    void MaybeInterrupt()
    {
        switch (Pick(6)) {
        case 0:
            test_.scene.NextUpdate();
            break;
        case 1:
            if (!tasks_.empty()) {
                // The pick may be a task that has already ended or one whose stage has not
                // started; both are wanted here.
                test_.EndTask(tasks_[static_cast<std::size_t>(Pick(static_cast<int>(tasks_.size())))]);
            }
            break;
        default:
            break;
        }
    }

    TaskTest& test_;
    std::mt19937 random_;
    std::vector<std::uint64_t> stages_;
    std::vector<std::uint64_t> tasks_;
};

TEST_F(TaskTest, RandomGroupDefinitionsEndEveryTaskAndLeaveNoStageBehind)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        calls.clear();
        RandomGroups groups(*this, seed);
        groups.Define(0);
        scene.NextUpdate(); // the last posted messages arrive
        // The limit turns a task that never ends into a failed expectation instead of an endless
        // loop. The scene is kept across seeds, so leftovers of one would disturb the next.
        for (int i = 0; i < 300 && objects.GetTaskCount() > 0; ++i) {
            scene.NextUpdate();
        }
        EXPECT_EQ(objects.GetTaskCount(), 0u) << "seed " << seed;
        EXPECT_EQ(objects.GetScheduler().CurrentStage(), 0u) << "seed " << seed;
        for (const std::uint64_t stage : groups.Stages()) {
            EXPECT_FALSE(objects.GetScheduler().HasStage(stage)) << "seed " << seed << " stage " << stage;
        }
    }
}

TEST_F(TaskTest, ATaskEndIdTravelsAsItsLowWordWidenedBySign)
{
    scene.NextUpdate();
    const std::uint64_t id = AddTask(1, 0);
    // The task never finishes by itself, so the count of 0 below can only come from this message,
    // which must still name the task after the narrowing.
    EndTask(id);
    scene.NextUpdate();
    EXPECT_TRUE(CallsOf(1).empty()) << "ended in the same update in which it was added";
    EXPECT_EQ(objects.GetTaskCount(), 0u);
}

} // namespace
