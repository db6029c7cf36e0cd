/*
 * Checks which object is picked under a point and how events reach objects: sent at once, posted
 * or queued until the next update, or brought in as module messages whose records go back to their
 * giver. Probes write what they receive, and their own destruction, into a shared log; a test
 * picks, sends or advances to an update and then compares that log. Several tests delete objects
 * from inside a hit test or a handler, where the object must vanish from lookups at once but be
 * freed only after the walk or dispatch has ended.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/scene/ObjectModule.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "tests/support/RecordingModule.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// The object reference is taken from the scene, so the scene must stay the first of the two
// members.
class ObjectEventsTest : public ::testing::Test {
protected:
    // An enabled probe, w x h at (x, y).
    ProbeObject* Pickable(double x, double y, double w = 20, double h = 20)
    {
        ProbeObject* p = scene.AddProbe(x, y, w, h);
        p->SetEnabled(true);
        p->Invalidate();
        return p;
    }

    SceneHarness scene;
    ObjectModule& objects = scene.Objects();
};

struct PickCase {
    std::string name;
    // Arranges the front and the back object (both enabled, overlapping at (100, 100)) and says
    // which one is expected: 0 none, 1 back, 2 front.
    std::function<void(ProbeObject& back, ProbeObject& front, ObjectModule&)> arrange;
    int expected;
};

// Every case runs in its own scene with two 20 x 20 probes at x 100 and 105. They span 90 to 110
// and 95 to 115, so the point (100, 100) lies in both and only the arranged property decides.
TEST(ObjectPickingTest, PickingTakesTheFrontMostEnabledPickableObject)
{
    const std::vector<PickCase> cases = {
        {"later object is in front", [](ProbeObject&, ProbeObject&, ObjectModule&) {}, 2},
        {"greater z wins", [](ProbeObject& b, ProbeObject&, ObjectModule&) { b.SetZ(100); }, 1},
        {"equal z: the older wins",
         [](ProbeObject& b, ProbeObject& f, ObjectModule&) {
             // With both depths at 5 the pick keeps the smaller id. The draw order breaks the same
             // tie by putting the larger id later, so the two rules must not be swapped for one
             // another.
             b.SetZ(5);
             f.SetZ(5);
         },
         1},
        {"a higher layer wins whatever z",
         [](ProbeObject& b, ProbeObject& f, ObjectModule&) {
             // The depths are set against the layer on purpose: -1000 in layer 5 still beats 1000
             // in the lower layer, because the layer is compared before z.
             b.SetLayer(5);
             b.SetZ(-1000);
             f.SetZ(1000);
         },
         1},
        {"disabled is passed over", [](ProbeObject&, ProbeObject& f, ObjectModule&) { f.SetEnabled(false); }, 1},
        {"transparent is passed over",
         [](ProbeObject&, ProbeObject& f, ObjectModule&) { f.AddFlags(ObjectFlags::kMouseTransparent); }, 1},
        {"not drawn is passed over", [](ProbeObject&, ProbeObject& f, ObjectModule&) { f.SetDrawn(false); }, 1},
        {"hidden is passed over", [](ProbeObject&, ProbeObject& f, ObjectModule&) { f.Hide(); }, 1},
        {"below the pick floor", [](ProbeObject&, ProbeObject&, ObjectModule& m) { m.SetPickFloor(0.0); }, 0},
        {"above the pick floor",
         [](ProbeObject&, ProbeObject& f, ObjectModule& m) {
             // Objects start at negative depths, so a floor of 0.0 shuts out both. Raising the
             // front one to 0.5 brings back that one alone.
             m.SetPickFloor(0.0);
             f.SetZ(0.5);
         },
         2},
    };
    for (const auto& c : cases) {
        SceneHarness local;
        // Leaves out Invalidate, since the case still has to arrange the pair; both are
        // invalidated once that is done.
        auto make = [&](double x) {
            ProbeObject* p = local.AddProbe(x, 100, 20, 20);
            p->SetEnabled(true);
            return p;
        };
        ProbeObject* back = make(100);
        ProbeObject* front = make(105);
        c.arrange(*back, *front, local.Objects());
        back->Invalidate();
        front->Invalidate();
        BaseObject* picked = local.Objects().PickObject(100, 100);
        BaseObject* expected = c.expected == 0 ? nullptr : (c.expected == 1 ? back : front);
        EXPECT_EQ(picked, expected) << c.name;
        // The id form of the pick must agree with the pointer form and answers 0 when nothing is
        // hit.
        EXPECT_EQ(local.Objects().PickObjectId(100, 100), expected != nullptr ? expected->GetId() : 0) << c.name;
    }
}

// A hit test may run code that deletes objects while PickObject is still walking over them. The
// walk must neither return a deleted object nor stop early, and memory is released only when the
// walk has finished.
TEST(ObjectPickingTest, AnObjectDeletedDuringThePickIsNeverPickedAndTheWalkGoesOn)
{
    struct Case {
        const char* name;
        // Which probe's hit test deletes which: 0 the back one, 1 the front one.
        int deleter;
        // Index into the probes array, like the deleter and the expected result.
        int victim;
        int expected; // 0 back, 1 front
    };
    // The back probe is tested first. In the first case it is already the best when the front one
    // deletes itself, so it stays the answer; in the last case the best so far disappears and the
    // front one takes its place.
    const std::vector<Case> cases = {
        {"the front one deletes itself", 1, 1, 0},
        {"the back one deletes the front one before its turn", 0, 1, 0},
        {"the front one deletes the back one, the best so far", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SceneHarness local;
        ProbeObject* probes[2] = {local.AddProbe(100, 100, 20, 20), local.AddProbe(105, 100, 20, 20)};
        for (ProbeObject* p : probes) {
            p->SetEnabled(true);
            p->Invalidate();
        }
        const int victimId = probes[c.victim]->GetId();
        ObjectModule& objects = local.Objects();
        // Captures the victim's id rather than its pointer, so the step stays valid if the hit
        // test runs again after the victim is gone.
        probes[c.deleter]->SetHitStep([&objects, victimId](ProbeObject&) { objects.DeleteObject(victimId); });
        ProbeObject* expected = probes[c.expected];
        BaseObject* picked = objects.PickObject(100, 100);
        EXPECT_EQ(picked, expected) << c.name;
        EXPECT_EQ(objects.GetObject(victimId), nullptr) << c.name;
        EXPECT_EQ(local.Log().Count(ProbeLog::Kind::Destroyed, victimId), 1u)
            << c.name << ": freed once the pick is over";
    }
}

TEST_F(ObjectEventsTest, PickingUsesClientCoordinatesAndNeverTakesWhatIsOutsideTheView)
{
    ProbeObject* far = Pickable(1000, 100);
    EXPECT_EQ(objects.PickObject(1000, 100), nullptr) << "shown, but outside the view";
    objects.SetViewCentre(1000, 300); // view {600, 0, 1400, 600}
    // Client x 400 plus the view's left edge 600 gives world x 1000, the centre of the probe.
    EXPECT_EQ(objects.PickObject(400, 100), far);
    EXPECT_TRUE(objects.HitTestObject(far->GetId(), 400, 100));
    // Client x 1000 now means world x 1600, far right of the probe, which spans 990 to 1010.
    EXPECT_FALSE(objects.HitTestObject(far->GetId(), 1000, 100));
}

TEST_F(ObjectEventsTest, FocusGoesToTheNearestFocusableAncestor)
{
    BaseObject* root = objects.CreateObject(nullptr);
    BaseObject* panel = objects.CreateObject(nullptr);
    BaseObject* button = objects.CreateObject(nullptr);
    root->AddChild(panel, 0);
    panel->AddChild(button, 0);
    // With nothing focusable on the way from the button to the root the answer is 0, the same as
    // for an id without an object.
    EXPECT_EQ(objects.FindFocusable(button->GetId()), 0);
    root->SetFocusable(true);
    EXPECT_EQ(objects.FindFocusable(button->GetId()), root->GetId());
    button->SetFocusable(true);
    EXPECT_EQ(objects.FindFocusable(button->GetId()), button->GetId());
    EXPECT_EQ(objects.FindFocusable(9999), 0);
    // The mark is set on the panel but read on the root, so it has to travel up the parent links,
    // and clearing it has to travel the same way.
    objects.SetFocusMark(panel->GetId(), true);
    EXPECT_TRUE(root->HasFocusWithin());
    objects.SetFocusMark(panel->GetId(), false);
    EXPECT_FALSE(root->HasFocusWithin());
}

TEST_F(ObjectEventsTest, SentEventsArriveAtOncePostedOnesAtTheNextUpdate)
{
    ProbeObject* sender = Pickable(100, 100);
    ProbeObject* target = Pickable(300, 100);
    // The value 7 is returned by SendEvent below, which shows that the handler ran before the call
    // came back.
    target->SetHook([](ProbeObject&, EventRecord&) { return 7; });
    const EventRecord r{target->GetId(), 80000001, 11, 22};

    EXPECT_EQ(sender->SendEvent(&r), 7);
    ASSERT_EQ(scene.Log().Count(ProbeLog::Kind::Event, target->GetId()), 1u);

    // A post cannot give the handler's result, which does not exist yet; 1 only says that the
    // record was accepted.
    EXPECT_EQ(sender->PostEvent(&r), 1);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, target->GetId()), 1u) << "not before the update";
    scene.NextUpdate();
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, target->GetId());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].record.param1, 11);
    EXPECT_EQ(got[1].record.param2, 22);

    // A record needs both a target and a code. Either one at 0 is refused by both calls with 0,
    // and the later update confirms that nothing was queued.
    for (const EventRecord& refused : {EventRecord{0, 80000001, 0, 0}, EventRecord{target->GetId(), 0, 0, 0}}) {
        EXPECT_EQ(sender->SendEvent(&refused), 0);
        EXPECT_EQ(sender->PostEvent(&refused), 0);
    }
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, target->GetId()), 2u);
}

TEST_F(ObjectEventsTest, EventsForAGoneTargetAreDroppedWithTheirBlocks)
{
    ProbeObject* sender = Pickable(100, 100);
    ProbeObject* target = Pickable(300, 100);
    const int targetId = target->GetId();
    const EventRecord posted{targetId, 80000001, 0, 0};
    sender->PostEvent(&posted);
    // The text travels as a block passed in param1, so dropping this record also means disposing
    // of what it carries.
    const EventRecord text{targetId, VELORIN_EVENT_TEXT, NewEventText("queued"), 0};
    sender->PostEvent(&text);
    // Deleted after posting and before the update, so the target existed when the records were
    // accepted and is missing when they fall due.
    objects.DeleteObject(targetId);
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, targetId), 0u);

    // Sent straight to an id nobody holds (as a host notice to id -1 is): the block goes too.
    const EventRecord notice{-1, VELORIN_EVENT_TEXT, NewEventText("notice"), 0};
    // No handler runs for this id, so there is no value to return and the result is 0.
    EXPECT_EQ(sender->SendEvent(&notice), 0);
}

TEST_F(ObjectEventsTest, InputRecordsAreDeliveredAtTheNextUpdateAndHandedBack)
{
    // A recording module takes the input module's id, so whatever the object module sends back to
    // the input module ends up in its log.
    auto input = std::make_unique<RecordingModule>(kInputModuleId, "InputModule");
    // Taken before the module is moved into the engine, after which the local pointer is empty.
    auto inputLog = input->GetLog();
    scene.Engine().Load(std::move(input));
    ProbeObject* target = Pickable(100, 100);
    // Both records live on this stack frame: they must outlast the update, and handing them back
    // must not involve freeing them.
    EventRecord click{target->GetId(), VELORIN_EVENT_CLICK, 0, 0};
    // No object has this id. The record cannot be delivered, yet its owner still needs it back.
    EventRecord lost{9999, VELORIN_EVENT_CLICK, 0, 0};
    scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgInputEvent, ToModuleParam(&click));
    scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgInputEvent, ToModuleParam(&lost));
    scene.AdvanceMs(250);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, target->GetId(), VELORIN_EVENT_CLICK), 1u);
    std::vector<ModuleParam> handedBack;
    for (const auto& m : inputLog->messages) {
        if (m.message == ObjectModule::kMsgFreeInputRecord) {
            handedBack.push_back(m.param);
        }
    }
    // The same two addresses must return, in the order they were posted, whether or not delivery
    // succeeded.
    EXPECT_EQ(handedBack, (std::vector<ModuleParam>{ToModuleParam(&click), ToModuleParam(&lost)}));
}

TEST_F(ObjectEventsTest, SoundEndRecordsAreDeliveredAndGivenBackToTheirRelease)
{
    // Static because the release is a plain function pointer, so its lambda can capture nothing.
    // It is cleared first, as it would keep its contents if the test were repeated in one process.
    static std::vector<EventRecord*> released;
    released.clear();
    ProbeObject* target = Pickable(100, 100);
    auto withRelease = std::make_unique<EventRecord>(EventRecord{target->GetId(), 80000002, 0, 0});
    auto plain = std::make_unique<EventRecord>(EventRecord{target->GetId(), 80000003, 0, 0});
    EventRecord* raw = withRelease.release();
    ObjectModule::SoundEndRelease release = [](int, EventRecord* r, int) {
        // Only the address is kept, as the record is deleted on the next line; the final
        // comparison with raw never reads through it.
        released.push_back(r);
        delete r;
    };
    // The function pointer goes along as the second message parameter. The other record is posted
    // without one and therefore must not appear in the released list.
    scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgSoundEnded, ToModuleParam(raw),
                                   reinterpret_cast<ModuleParam>(release));
    scene.Core().PostModuleMessage(kObjectModuleId, ObjectModule::kMsgSoundEnded, ToModuleParam(plain.release()));
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, target->GetId(), 80000002), 1u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, target->GetId(), 80000003), 1u);
    EXPECT_EQ(released, (std::vector<EventRecord*>{raw}));
}

TEST_F(ObjectEventsTest, AnObjectDeletedInItsOwnHandlerLeavesAtOnceAndIsFreedAfterTheDispatch)
{
    ProbeObject* self = Pickable(100, 100);
    const int id = self->GetId();
    bool goneInside = false;
    self->SetHook([&](ProbeObject& me, EventRecord&) {
        me.GetModule()->DeleteObject(me.GetId());
        goneInside = me.GetModule()->GetObject(id) == nullptr;
        me.Invalidate(); // the object is still whole: this reaches nothing
        // Reads the object once more after its deletion; the sender gets this id back, so the
        // value survived the dispatch.
        return me.GetId();
    });
    const EventRecord r{id, 80000001, 0, 0};
    BaseObject* other = Pickable(300, 100);
    EXPECT_EQ(other->SendEvent(&r), id);
    EXPECT_TRUE(goneInside);
    const auto& entries = scene.Log().entries;
    ASSERT_FALSE(entries.empty());
    // Destruction is the last entry, after the event itself, although DeleteObject was called
    // inside the handler.
    EXPECT_EQ(entries.back().kind, ProbeLog::Kind::Destroyed) << "freed once the dispatch was over";
    EXPECT_EQ(entries.back().receiver, id);
}

TEST_F(ObjectEventsTest, AButtonThatClosesItsDialogIsFreedOnlyAfterItsHandler)
{
    ProbeObject* dialog = Pickable(200, 200, 100, 100);
    ProbeObject* button = Pickable(200, 200, 20, 20);
    // A decoration link also makes the dialog own the button, so deleting the dialog takes down
    // the object whose handler is running.
    dialog->AddChild(button, LinkFlags::kDecoration);
    const int dialogId = dialog->GetId();
    const int buttonId = button->GetId();
    // No object has the id -1, so the comparison below also fails if the handler never ran.
    int seenAfterClose = -1;
    button->SetHook([&](ProbeObject& me, EventRecord&) {
        me.GetModule()->DeleteObject(dialogId);
        seenAfterClose = me.GetId(); // freed memory here would be a use after free
        return 1;
    });
    EventRecord click{buttonId, VELORIN_EVENT_CLICK, 0, 0};
    objects.QueueEvent(&click);
    scene.NextUpdate();
    EXPECT_EQ(seenAfterClose, buttonId);
    EXPECT_EQ(objects.GetObject(dialogId), nullptr);
    EXPECT_EQ(objects.GetObject(buttonId), nullptr);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Destroyed), 2u);
    const auto frame = scene.Frames().Last();
    EXPECT_TRUE(frame.records.empty()) << "both are gone from the frame built in the same update";
}

TEST_F(ObjectEventsTest, AConfiningObjectHoldsThePointerInItsClipWhileTheLeftButtonIsDown)
{
    TempProgramFolder folder;
    platform::Window window;
    ASSERT_TRUE(window.Create());
    // The core needs the window before the first press, because confining the pointer takes the
    // window's place on the screen.
    scene.Core().Init(window.GetSafeHwnd());
    platform::SetWindowScreenOrigin(window.GetSafeHwnd(), POINT{1000, 500});
    ProbeObject* slider = Pickable(100, 100, 200, 20);
    slider->SetClipRect(0, 90, 200, 110);
    EventRecord down{slider->GetId(), VELORIN_EVENT_LBUTTON_DOWN, 0, 0};
    EventRecord up{slider->GetId(), VELORIN_EVENT_LBUTTON_UP, 0, 0};
    RECT clip;

    slider->SendEvent(&down);
    GetClipCursor(&clip);
    EXPECT_EQ(clip, platform::kVirtualScreen) << "not without the confining flag";

    slider->AddFlags(ObjectFlags::kConfineCursor);
    slider->SendEvent(&down);
    GetClipCursor(&clip);
    // The clip {0, 90, 200, 110} shifted by the window origin (1000, 500) gives {1000, 590, 1200,
    // 610}.
    EXPECT_EQ(clip, (RECT{1000, 590, 1200, 610}));
    slider->SendEvent(&up);
    GetClipCursor(&clip);
    EXPECT_EQ(clip, platform::kVirtualScreen) << "the earlier confinement is back";
}

TEST_F(ObjectEventsTest, SubscriptionsAreReadAndMadeThroughTheInputInterface)
{
    ProbeObject* p = Pickable(100, 100);
    // The calls go through the interface that the input module works with, not through the object
    // module's own type.
    InputObjectSource& source = objects;
    EXPECT_TRUE(source.SubscribeObject(p->GetId(), VELORIN_EVENT_CLICK, EventRecord{p->GetId(), 80000001, 1, 0}));
    // A second subscription to the same event is added to the first instead of replacing it, and
    // its target need not be the subscriber.
    EXPECT_TRUE(source.SubscribeObject(p->GetId(), VELORIN_EVENT_CLICK, EventRecord{77, 80000002, 2, 0}));
    // Only the subscribing object has to exist: the same record that was accepted above is refused
    // for id 9999.
    EXPECT_FALSE(source.SubscribeObject(9999, VELORIN_EVENT_CLICK, EventRecord{77, 80000002, 2, 0}));
    std::vector<EventRecord> out;
    source.GetSubscriptions(p->GetId(), VELORIN_EVENT_CLICK, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].code, 80000001);
    EXPECT_EQ(out[1].target, 77);
    const InputObjectStatus status = source.GetInputStatus(p->GetId());
    EXPECT_TRUE(status.exists && status.shown && status.drawn && status.enabled);
    EXPECT_FALSE(source.GetInputStatus(9999).exists);
    // Names the event and no record, so both subscriptions made above go together.
    source.UnsubscribeObject(p->GetId(), VELORIN_EVENT_CLICK);
    // Emptied first, so that the final check speaks only of what this second query returns.
    out.clear();
    source.GetSubscriptions(p->GetId(), VELORIN_EVENT_CLICK, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
