/*
 * Checks the registry of objects and the frames built from it: ids, names, owners, draw order,
 * dirty areas, view changes, deletion, and finally the pixels on the screen. A test changes
 * objects through their setters and reports the change with Invalidate; the next update turns the
 * collected areas into a display list, while RedrawAll builds one at once. The first fixture reads
 * recorded display lists, the second runs the real paint module and reads its output buffer.
 * Deletion tests use the probes' log to see when and in what order objects are destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "engine/core/ModuleIds.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/ImageRef.h"
#include "engine/render/pps/ImageFlags.h"
#include "engine/scene/ObjectModule.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/RecordingModule.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Needs a rectangle with exactly these four edges; use Covers where areas may have been merged
// into larger ones.
bool Contains(const std::vector<RECT>& rects, const RECT& r)
{
    return std::find(rects.begin(), rects.end(), r) != rects.end();
}

// True when one single rectangle holds the whole of r, seen from the union with r leaving it
// unchanged. {0, 0, 800, 600} covers {45, 45, 55, 55}; two rectangles that hold only half of r
// each do not.
bool Covers(const std::vector<RECT>& rects, const RECT& r)
{
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& d) {
        RECT u;
        UnionRect(&u, d, r);
        return EqualRect(u, d);
    });
}

// The module reference is drawn from the scene and relies on the scene being constructed first.
class ObjectModuleTest : public ::testing::Test {
protected:
    SceneHarness scene;
    ObjectModule& objects = scene.Objects();
};

TEST_F(ObjectModuleTest, IdsCountFromOneAndStartEachObjectInFrontOfTheOlderOnes)
{
    std::vector<BaseObject*> made;
    for (int i = 0; i < 10; ++i) {
        made.push_back(objects.CreateObject(nullptr));
    }
    EXPECT_EQ(made[0]->GetId(), 1);
    // The starting depth is the id minus 10000: id 1 gets -9999 and id 10 gets -9990, so a newer
    // object starts in front of an older one.
    EXPECT_EQ(made[0]->GetZ(), -9999.0);
    EXPECT_EQ(made[9]->GetId(), 10);
    EXPECT_EQ(made[9]->GetZ(), -9990.0);
    objects.DeleteObject(10);
    EXPECT_EQ(objects.GetObject(10), nullptr);
    EXPECT_EQ(objects.CreateObject(nullptr)->GetId(), 11) << "ids are never reused";
    // Ten made, one deleted and one made again leave ten entries, even though the highest id is
    // 11.
    EXPECT_EQ(objects.GetEntryCount(), 10u);
}

TEST_F(ObjectModuleTest, NamesAreFoundExactlyAndOldestFirst)
{
    BaseObject* a = objects.CreateObject(nullptr);
    BaseObject* b = objects.CreateObject(nullptr);
    BaseObject* c = objects.CreateObject(nullptr);
    a->SetName("Panel");
    b->SetName("panel");
    c->SetName("panel");
    // Two objects share this name and the older one answers. The spelling with a capital letter is
    // a different name, and a mere beginning such as "pane" finds nothing.
    EXPECT_EQ(objects.FindObjectByName("panel"), b);
    EXPECT_EQ(objects.FindObjectByName("Panel"), a);
    EXPECT_EQ(objects.FindObjectByName("pane"), nullptr);
    EXPECT_EQ(objects.FindObjectIdByName("panel"), b->GetId());
}

TEST_F(ObjectModuleTest, ANameFollowsRenamesAndDeletions)
{
    BaseObject* a = objects.CreateObject(nullptr);
    BaseObject* b = objects.CreateObject(nullptr);
    a->SetName("cursor");
    b->SetName("cursor");
    EXPECT_EQ(objects.FindObjectByName("cursor"), a);
    // A rename has to withdraw the old name as well as enter the new one; otherwise the lookup
    // would still stop at this object instead of going on to the next holder.
    a->SetName("other");
    EXPECT_EQ(objects.FindObjectByName("cursor"), b) << "the renamed one no longer answers";
    EXPECT_EQ(objects.FindObjectByName("other"), a);
    objects.DeleteObject(b->GetId());
    EXPECT_EQ(objects.FindObjectByName("cursor"), nullptr);
    // Named before it is registered, found once it is.
    auto named = std::make_unique<BaseObject>();
    // The object belongs to no module yet, so AddObject has to pick up a name that was set
    // earlier.
    named->SetName("cursor");
    BaseObject* c = named.get();
    objects.AddObject(std::move(named), nullptr);
    EXPECT_EQ(objects.FindObjectByName("cursor"), c);
}

TEST_F(ObjectModuleTest, AnObjectCreatedThroughAnotherInheritsItsOwner)
{
    BaseObject* owner = objects.CreateObject(nullptr);
    BaseObject* creator = objects.CreateObject(nullptr);
    creator->SetOwner(owner);
    // The new object takes over the creator's owner; the creator itself does not become the owner.
    BaseObject* made = objects.CreateObject(creator);
    EXPECT_EQ(made->GetOwner(), owner);
    objects.DeleteObject(owner->GetId());
    EXPECT_EQ(made->GetOwner(), nullptr) << "a deleted owner is not reached through the link";
}

TEST_F(ObjectModuleTest, DrawOrderIsLayerThenDepthThenIdThroughRandomChanges)
{
    std::vector<ProbeObject*> probes;
    for (int i = 0; i < 40; ++i) {
        probes.push_back(scene.AddProbe(100 + i, 100, 10, 10));
    }
    // A fixed seed repeats the same sequence of changes on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        ProbeObject* p = probes[random() % probes.size()];
        switch (random() % 3) {
        case 0:
            // Three layers and four depths for forty objects force many equal pairs, which is
            // where the comparison by id has to decide.
            p->SetLayer(random() % 3);
            break;
        case 1:
            p->SetZ(static_cast<double>(random() % 4)); // many ties
            break;
        default:
            p->BringToFront();
            break;
        }
        // Reported after every single change, so the list is reordered step by step 300 times and
        // not sorted once at the end.
        p->Invalidate();
    }
    ASSERT_TRUE(objects.IsDrawOrderValid());
    std::vector<ProbeObject*> expected = probes;
    // Works out the order afresh from the objects' current values. Tuples compare from left to
    // right, so z matters only within a layer and the id only at equal z.
    std::sort(expected.begin(), expected.end(), [](ProbeObject* a, ProbeObject* b) {
        return std::make_tuple(a->GetLayer(), a->GetZ(), a->GetId()) <
               std::make_tuple(b->GetLayer(), b->GetZ(), b->GetId());
    });
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The draw index counts from 0 and only the probes are in the list, so position and index
        // must match exactly.
        EXPECT_EQ(objects.GetDrawIndex(expected[i]->GetId()), static_cast<int>(i));
    }
}

TEST_F(ObjectModuleTest, AHigherLayerDrawsAfterEveryLowerOneWhateverItsDepth)
{
    ProbeObject* low = scene.AddProbe(50, 50, 10, 10);
    ProbeObject* high = scene.AddProbe(50, 50, 10, 10);
    low->SetZ(500);
    low->Invalidate();
    high->SetLayer(5);
    high->SetZ(-500);
    high->Invalidate();
    scene.NextUpdate();
    const auto& records = scene.Frames().Last().records;
    ASSERT_EQ(records.size(), 2u);
    // Records run from back to front: the object at depth 500 comes first because the other one,
    // at -500, is in a higher layer.
    EXPECT_EQ(records[0].state.z, 500);
    EXPECT_EQ(records[1].state.layer, 5u);
}

TEST_F(ObjectModuleTest, TopZIgnoresNegativeDepthsSoBringToFrontStartsAtOne)
{
    BaseObject* a = objects.CreateObject(nullptr);
    objects.CreateObject(nullptr);
    // Both objects have depths near -9999, yet the top counts as 0, the value also given for a
    // layer without objects.
    EXPECT_EQ(objects.GetTopZ(0), 0.0);
    a->BringToFront();
    EXPECT_EQ(a->GetZ(), 1.0);
    // The object is already on top and still moves from 1 to 2, since its own depth counts towards
    // the top it has to pass.
    a->BringToFront();
    EXPECT_EQ(a->GetZ(), 2.0);
    EXPECT_EQ(objects.GetTopZ(7), 0.0);
}

TEST_F(ObjectModuleTest, AMoveDirtiesBothAreasWhileAlphaOrDepthDirtyOnlyTheCurrentOne)
{
    ProbeObject* p = scene.AddProbe(50, 50, 10, 10); // bounds {45,45,55,55}
    // Paints the first appearance, so the frames checked below contain only the areas of the later
    // changes.
    scene.NextUpdate();
    p->SetPos(300, 50); // {295,45,305,55}: same row, so the two merge into one
    p->Invalidate();
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{45, 45, 305, 55}}));

    // This time old and new place lie in different rows, so the two areas stay separate
    // rectangles.
    p->SetPos(400, 300);
    p->Invalidate();
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{295, 45, 305, 55}, {395, 295, 405, 305}}));

    // The plus sign turns each lambda into a plain function pointer; without it the two would have
    // different types and could not share one list.
    for (auto change : {+[](BaseObject* o) { o->SetAlpha(0.5); }, +[](BaseObject* o) { o->MoveZ(3); }}) {
        change(p);
        p->Invalidate();
        scene.NextUpdate();
        EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{395, 295, 405, 305}}));
    }
}

TEST_F(ObjectModuleTest, OnlyWhatIsOrWasOnTheScreenIsPainted)
{
    ProbeObject* p = scene.AddProbe(50, 50, 10, 10); // bounds {45,45,55,55}
    scene.NextUpdate();
    // A hidden object is no longer drawn, but the place it occupied in the last frame still has to
    // be painted over once.
    p->Hide();
    p->Invalidate();
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{45, 45, 55, 55}})) << "hiding clears its area";

    // Hidden, it moves and changes as it likes (an animation stepping on): no frame is painted.
    const std::size_t frames = scene.Frames().frames.size();
    p->SetPos(300, 50);
    p->Invalidate();
    p->SetAlpha(0.5);
    p->Invalidate();
    scene.NextUpdate();
    // Neither the old nor the new place shows anything of a hidden object, so no area is dirty and
    // the frame count stays the same.
    EXPECT_EQ(scene.Frames().frames.size(), frames);

    p->Show();
    p->Invalidate();
    scene.NextUpdate();
    // Only the new place is dirty. The old one was already cleared when the object was hidden.
    EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{295, 45, 305, 55}})) << "shown again where it is";
}

TEST_F(ObjectModuleTest, AFrameDrawsOnlyObjectsTouchingItsDirtyAreasInDrawOrder)
{
    ProbeObject* left = scene.AddProbe(50, 50, 10, 10);
    ProbeObject* overlapping = scene.AddProbe(55, 55, 10, 10);
    ProbeObject* far = scene.AddProbe(500, 500, 10, 10);
    BaseObject* invisible = objects.CreateObject(nullptr); // no image: never drawn
    invisible->SetSize(100, 100);
    invisible->SetPos(50, 50);
    invisible->Show();
    invisible->Invalidate();
    scene.NextUpdate();
    // Three and not four: the object without an image is shown and overlaps others, but yields no
    // record.
    EXPECT_EQ(scene.Frames().Last().records.size(), 3u);

    left->SetAlpha(0.5);
    left->Invalidate();
    scene.NextUpdate();
    const auto& records = scene.Frames().Last().records;
    // The left object covers 45 to 55 and its neighbour 50 to 60 on both axes. They share a
    // corner, so redrawing one requires drawing the other again on top.
    ASSERT_EQ(records.size(), 2u) << "the far object is not redrawn";
    EXPECT_EQ(records[0].state.alpha, 0.5);
    EXPECT_EQ(records[1].state.x, overlapping->GetX());
    EXPECT_NE(records[0].image, nullptr);
    (void)far;

    const std::size_t frames = scene.Frames().frames.size();
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().frames.size(), frames) << "no dirty area, no frame";
}

TEST_F(ObjectModuleTest, ARotatedObjectIsDrawnWhenItsTurnedShapeTouchesADirtyArea)
{
    ProbeObject* bar = scene.AddProbe(200, 200, 100, 4);
    bar->SetAngle(45);
    bar->Invalidate();
    scene.NextUpdate();
    // Lies (+21, -21) from the bar's centre, about 30 pixels along its turned length.
    ProbeObject* onBar = scene.AddProbe(221, 179, 4, 4); // on the turned bar's line
    // Inside the square bounds, but outside the turned square that the intersection test uses.
    ProbeObject* offBar = scene.AddProbe(155, 155, 4, 4);
    scene.NextUpdate();
    ASSERT_EQ(scene.Frames().Last().records.size(), 3u);
    onBar->SetAlpha(0.5);
    onBar->Invalidate();
    scene.NextUpdate();
    // The small probe and the bar beneath it are both drawn again.
    EXPECT_EQ(scene.Frames().Last().records.size(), 2u);
    offBar->SetAlpha(0.5);
    offBar->Invalidate();
    scene.NextUpdate();
    // This probe lies (-45, -45) from the centre, about 64 pixels off across the bar's line, so
    // changing it draws nothing but itself.
    EXPECT_EQ(scene.Frames().Last().records.size(), 1u);
}

TEST_F(ObjectModuleTest, FullRedrawDrawsEveryObjectIntoOneWholeViewRectangle)
{
    ProbeObject* a = scene.AddProbe(50, 50, 10, 10);
    scene.AddProbe(500, 500, 10, 10);
    scene.NextUpdate();
    // From here on a change to one object dirties the whole 800 x 600 view, so the distant object
    // is drawn as well.
    objects.SetFullRedraw(true);
    a->SetAlpha(0.3);
    a->Invalidate();
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{0, 0, 800, 600}}));
    EXPECT_EQ(scene.Frames().Last().records.size(), 2u);
}

TEST_F(ObjectModuleTest, RedrawAllPaintsTheWholeViewAtOnceAndAResizeRedrawsWhatIsVisible)
{
    scene.AddProbe(50, 50, 10, 10);
    scene.AddProbe(700, 500, 10, 10);
    scene.NextUpdate();
    const std::size_t frames = scene.Frames().frames.size();
    // The message is handed straight to the module, and the frame must exist when the call
    // returns.
    EXPECT_EQ(objects.OnMessage(ObjectModule::kMsgRedrawAll, 0, 0), 0);
    ASSERT_EQ(scene.Frames().frames.size(), frames + 1) << "built at once, not at the next update";
    EXPECT_TRUE(Covers(scene.Frames().Last().rects, RECT{0, 0, 800, 600}));
    EXPECT_EQ(scene.Frames().Last().records.size(), 2u);

    // The centre stays at (400, 300), so the left edge is 400 - 200 = 200 and the top 300 - 150 =
    // 150.
    objects.SetViewSize(400, 300); // view {200, 150, 600, 450}: neither object is in it
    RECT view;
    objects.GetViewRect(&view);
    EXPECT_EQ(view, (RECT{200, 150, 600, 450}));
    ProbeObject* inside = scene.AddProbe(300, 200, 10, 10);
    scene.NextUpdate();
    ASSERT_EQ(scene.Frames().Last().records.size(), 1u);
    // Records are relative to the view: world x 300 minus the left edge 200 gives 100.
    EXPECT_EQ(scene.Frames().Last().records[0].state.x, inside->GetX() - 200);
    objects.SetViewSize(800, 600);
    scene.NextUpdate();
    // The two outer probes come back without being invalidated themselves, next to the one added
    // in between.
    EXPECT_EQ(scene.Frames().Last().records.size(), 3u) << "everything visible again is repainted";
}

// A layout after a resize places objects without invalidating each one, and then redraws all: an
// object that lay outside the new view when it was set, and that the layout moved into it, is drawn
// there.
TEST_F(ObjectModuleTest, RedrawAllDrawsWhatALayoutMovedIntoTheViewWithoutTellingTheModule)
{
    ProbeObject* below = scene.AddProbe(400, 550, 10, 10);
    scene.NextUpdate();
    objects.SetViewCentre(300, 200);
    objects.SetViewSize(600, 400); // view {0, 0, 600, 400}: the object lies below it
    // Deliberately without Invalidate: the module last knew the object at y 550, below the view's
    // bottom edge at 400. RedrawAll therefore has to look at positions again and cannot rely on
    // what was visible before.
    below->SetPos(400, 350);
    objects.RedrawAll();
    EXPECT_TRUE(scene.Frames().LastDrawsAt(400, 350)) << "the object moved into the view is not drawn";
}

TEST_F(ObjectModuleTest, RecordsAndRectanglesAreViewRelativeAfterTheViewMoves)
{
    ProbeObject* p = scene.AddProbe(1000, 800, 10, 10);
    p->SetClipRect(990, 790, 1010, 1010);
    p->Invalidate();
    scene.NextUpdate();
    // Testing for an empty list first keeps LastDrawsAt from being asked when there is no frame at
    // all.
    EXPECT_TRUE(scene.Frames().frames.empty() || !scene.Frames().LastDrawsAt(1000, 800)) << "outside the view";

    objects.SetViewCentre(1000, 800); // view {600, 500, 1400, 1100}
    RECT view;
    objects.GetViewRect(&view);
    EXPECT_EQ(view, (RECT{600, 500, 1400, 1100}));
    scene.NextUpdate();
    const DisplayList& frame = scene.Frames().Last();
    EXPECT_EQ(frame.viewCentreX, 1000);
    EXPECT_EQ(frame.viewCentreY, 800);
    ASSERT_EQ(frame.records.size(), 1u);
    // The view starts at (600, 500), so the world position (1000, 800) becomes (400, 300).
    EXPECT_EQ(frame.records[0].state.x, 400);
    EXPECT_EQ(frame.records[0].state.y, 300);
    // The clip is shifted by the same (600, 500) as the position: 990 - 600 = 390, 790 - 500 =
    // 290, 1010 - 600 = 410 and 1010 - 500 = 510.
    EXPECT_EQ(frame.records[0].state.clip, (RECT{390, 290, 410, 510}));
    EXPECT_TRUE(Contains(frame.rects, RECT{395, 295, 405, 305}));
    EXPECT_EQ(p->GetX(), 1000) << "the object itself keeps world coordinates";
}

TEST_F(ObjectModuleTest, AHiddenObjectLeavesTheDrawListAndItsAreaIsRepaintedOnce)
{
    ProbeObject* p = scene.AddProbe(50, 50, 10, 10);
    scene.NextUpdate();
    EXPECT_EQ(objects.GetDrawIndex(p->GetId()), 0);
    p->Hide();
    p->Invalidate();
    // The object leaves the list during Invalidate itself, before any update has run.
    EXPECT_EQ(objects.GetDrawIndex(p->GetId()), -1);
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().Last().rects, (std::vector<RECT>{{45, 45, 55, 55}}));
    EXPECT_TRUE(scene.Frames().Last().records.empty());
    const std::size_t frames = scene.Frames().frames.size();
    p->Invalidate();
    scene.NextUpdate();
    // Invalidating an object that is already hidden may lead to no frame or to an empty one; both
    // are accepted, as long as nothing is drawn.
    EXPECT_TRUE(scene.Frames().frames.size() == frames || scene.Frames().Last().records.empty());

    // Two further ways out of the list besides Hide: being marked as not drawn, and lying wholly
    // outside the view, here around x -500.
    for (auto hide : {+[](BaseObject* o) { o->SetDrawn(false); }, +[](BaseObject* o) { o->SetPos(-500, 50); }}) {
        ProbeObject* q = scene.AddProbe(200, 200, 10, 10);
        q->SetPos(200, 200);
        q->Invalidate();
        ASSERT_EQ(objects.GetDrawIndex(q->GetId()) >= 0, true);
        hide(q);
        q->Invalidate();
        EXPECT_EQ(objects.GetDrawIndex(q->GetId()), -1);
    }
}

TEST_F(ObjectModuleTest, NoFrameWhileMinimisedAndTheFirstAfterRestorePaintsEverythingDirtiedMeanwhile)
{
    TempProgramFolder folder;
    platform::Window window;
    ASSERT_TRUE(window.Create());
    // Gives the core the window whose minimised state decides whether frames are built.
    scene.Core().Init(window.GetSafeHwnd());
    ProbeObject* a = scene.AddProbe(50, 50, 10, 10);
    scene.NextUpdate();
    const std::size_t frames = scene.Frames().frames.size();

    platform::SetWindowMinimised(window.GetSafeHwnd(), true);
    // Changes made while minimised must be remembered: the old place, the new place and a probe
    // that did not exist before.
    a->SetPos(100, 50);
    a->Invalidate();
    ProbeObject* b = scene.AddProbe(400, 400, 10, 10);
    scene.AdvanceMs(100);
    EXPECT_EQ(scene.Frames().frames.size(), frames);

    platform::SetWindowMinimised(window.GetSafeHwnd(), false);
    scene.NextUpdate();
    // Exactly one frame makes up for everything that happened while the window was minimised.
    ASSERT_EQ(scene.Frames().frames.size(), frames + 1);
    const auto& rects = scene.Frames().Last().rects;
    // Covers is used because neighbouring areas may be merged; the old and the new place of this
    // probe lie in the same row.
    EXPECT_TRUE(Covers(rects, RECT{45, 45, 55, 55}));
    EXPECT_TRUE(Covers(rects, RECT{95, 45, 105, 55}));
    EXPECT_TRUE(Covers(rects, RECT{395, 395, 405, 405}));
    EXPECT_EQ(scene.Frames().Last().records.size(), 2u);
    (void)b;
}

TEST_F(ObjectModuleTest, DeletingAParentDeletesTheChildrenItOwnsFirstAndFreesTheRest)
{
    ProbeObject* parent = scene.AddProbe(100, 100, 10, 10);
    ProbeObject* owned = scene.AddProbe(300, 100, 10, 10);
    ProbeObject* ownedDeeper = scene.AddProbe(500, 100, 10, 10);
    ProbeObject* linked = scene.AddProbe(700, 100, 10, 10);
    parent->AddChild(owned, LinkFlags::kDecoration);
    owned->AddChild(ownedDeeper, LinkFlags::kOwned);
    // A movement link only ties positions together. It carries no ownership, so this child
    // outlives the parent and merely loses its link to it.
    parent->AddChild(linked, LinkFlags::kMovement);
    scene.NextUpdate();
    const int parentId = parent->GetId();
    const int ownedId = owned->GetId();
    const int deeperId = ownedDeeper->GetId();

    // Ownership is followed through both kinds of owning link and over two levels: from the parent
    // to its decoration, and from there to the deeper child.
    objects.DeleteObject(parentId);
    for (const int id : {parentId, ownedId, deeperId}) {
        EXPECT_EQ(objects.GetObject(id), nullptr) << id;
    }
    EXPECT_EQ(objects.GetObject(linked->GetId()), linked);
    EXPECT_EQ(linked->GetParent(), nullptr);
    // Destruction begins at the parent and goes down the owned links before the parent is gone.
    const auto destroyed = scene.Log().Of(ProbeLog::Kind::Destroyed);
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].receiver, parentId);
    EXPECT_EQ(destroyed[1].receiver, ownedId);
    EXPECT_EQ(destroyed[2].receiver, deeperId);

    scene.NextUpdate();
    const auto& rects = scene.Frames().Last().rects;
    for (const RECT& area : {RECT{95, 95, 105, 105}, RECT{295, 95, 305, 105}, RECT{495, 95, 505, 105}}) {
        // Each deleted object leaves a picture behind from the last frame, so each of the three
        // places has to be painted again.
        EXPECT_TRUE(Covers(rects, area)) << area.left;
    }
    objects.DeleteObject(9999); // nothing
}

TEST_F(ObjectModuleTest, ObjectsDeletedWhileTheFrameIsBuiltStayWholeUntilThePainterIsDone)
{
    ProbeObject* deleter = scene.AddProbe(100, 100, 10, 10);
    ProbeObject* later = scene.AddProbe(104, 100, 10, 10);
    for (ProbeObject* p : {deleter, later}) {
        // The image belongs to the probe itself, so freeing the probe too early would leave the
        // record in the display list pointing at a dead image.
        p->SetDrawImage(p->OwnImage());
    }
    const int deleterId = deleter->GetId();
    const int laterId = later->GetId();
    // Asked for its image, the first object deletes itself and the one drawn after it.
    deleter->SetDrawStep([&](ProbeObject& self) {
        // The later object is removed before its turn in the draw order, the running one while it
        // is being asked for its image.
        objects.DeleteObject(laterId);
        objects.DeleteObject(self.GetId());
    });
    auto* painter = dynamic_cast<RecordingModule*>(scene.Core().FindModule(kPaintModuleId));
    ASSERT_NE(painter, nullptr);
    std::vector<int> widths;
    std::size_t destroyedWhilePainting = 0;
    painter->OnEachMessage([&](RecordingModule&, const RecordingModule::Message& m) {
        if (m.message != ObjectModule::kMsgPaintDisplayList) {
            return;
        }
        // Counted inside the paint message, the moment at which the painter still needs every
        // image in the list.
        destroyedWhilePainting = scene.Log().Count(ProbeLog::Kind::Destroyed);
        for (const DrawRecord& record : ModuleParamAs<const DisplayList>(m.param)->records) {
            widths.push_back(record.image->GetWidth()); // the painter reads every image
        }
    });
    scene.NextUpdate();
    EXPECT_EQ(destroyedWhilePainting, 0u) << "an object was freed before the painter had its frame";
    // The deleter is older and therefore drawn first. Its record stays in the frame although it
    // has deleted itself, while the other object never gets a record.
    EXPECT_EQ(widths.size(), 1u) << "only the deleter gave its image; the other was gone before its turn";
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Destroyed, deleterId), 1u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Destroyed, laterId), 1u);
    // Once the update is over, nothing of the two objects is held back any longer.
    EXPECT_EQ(objects.GetEntryCount(), 0u);
}

// A part whose teardown deletes another part of the same parent.
class SiblingCloser : public ProbeObject {
public:
    using ProbeObject::ProbeObject;
    // Runs before the destructor of ProbeObject, so the link to the module can still be read. It
    // is tested because an object that was never added to a module has none.
    ~SiblingCloser() override
    {
        if (GetModule() != nullptr) {
            GetModule()->DeleteObject(sibling);
        }
    }
    // Ids count from one, so the default 0 names no object until the test fills in the real one.
    int sibling = 0;
};

TEST_F(ObjectModuleTest, AChildWhoseTeardownDeletesItsSiblingLeavesTheParentsTeardownWhole)
{
    ProbeObject* parent = scene.AddProbe(100, 100, 10, 10);
    auto closer = std::make_unique<SiblingCloser>(scene.SharedLog());
    SiblingCloser* raw = closer.get();
    // Registered by hand, as AddProbe creates plain probes; the raw pointer remains usable because
    // the module now keeps the object.
    objects.AddObject(std::move(closer), nullptr);
    ProbeObject* sibling = scene.AddProbe(120, 100, 10, 10);
    raw->sibling = sibling->GetId();
    parent->AddChild(raw, LinkFlags::kOwned);
    // Both are owned children of the same parent, so the sibling is due for deletion twice:
    // through the parent and through the closer's destructor.
    parent->AddChild(sibling, LinkFlags::kOwned);
    objects.DeleteObject(parent->GetId());
    EXPECT_EQ(objects.GetEntryCount(), 0u);
    // Three destructions for three objects: the sibling is freed once, whichever of the two ways
    // reaches it first.
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Destroyed), 3u);
}

TEST_F(ObjectModuleTest, ReleaseDeletesEveryObjectAndTheirTasks)
{
    ProbeObject* a = scene.AddProbe(100, 100, 10, 10);
    ProbeObject* b = scene.AddProbe(200, 100, 10, 10);
    a->AddChild(b, LinkFlags::kOwned);
    auto task = objects.NewTaskRecord();
    task->target = a->GetId();
    // Returning 0 keeps the task going, so it is still counted after the update below.
    task->step = [](BaseObject*, void*, GameCore*, std::uint32_t) { return 0; };
    // This end record would reach the second object if the task ended normally; release must drop
    // the task without sending it.
    task->endRecord = EventRecord{b->GetId(), 80000001, 0, 0};
    objects.PostTask(std::move(task));
    scene.NextUpdate();
    ASSERT_EQ(objects.GetTaskCount(), 1u);

    objects.Release();
    EXPECT_EQ(objects.GetEntryCount(), 0u);
    EXPECT_EQ(objects.GetTaskCount(), 0u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Destroyed), 2u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::TaskEnd), 0u) << "release reports no task";
}

// The object module and the GDI paint module together: where a display list's objects land on the
// screen when the view is not centred on half the client area, and what a redraw of the dirty areas
// shows.
constexpr std::uint32_t kRed = 0xFFFF0000u;

// Objects here are drawn by the real paint module into a 200 x 100 buffer. The image references
// and the presenter are declared before the harness, and since members are destroyed in reverse
// order they are still there while the engine is torn down.
class PaintedScene : public ::testing::Test {
protected:
    PaintedScene()
    {
        objects_ = harness_.Engine().Load(std::make_unique<ObjectModule>(), true, true);
        harness_.Paint().Resize(200, 100);
        Bind(image_, "red", SolidImage(10, 10, kRed));
    }

    ProbeObject* AddRed(double x, double y) { return AddSprite(&image_, x, y, 10, 10); }

    // Columns of row y that are red, as [first, last].
    std::pair<int, int> RedColumns(int y)
    {
        // Both stay at -1 when the row has no red pixel. Otherwise only the outer ends are
        // reported, so a gap between them would go unnoticed.
        int first = -1;
        int last = -1;
        for (int x = 0; x < 200; ++x) {
            if (presenter_.PixelAt(x, y) == kRed) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return {first, last};
    }

    // A shown object drawing the reference at w x h centred on (x, y).
    ProbeObject* AddSprite(ImageRef* image, double x, double y, double w, double h)
    {
        return AddShownProbe(*objects_, log_, image, x, y, w, h);
    }

    // Caches the image under the name and binds the reference to it.
    void Bind(ImageRef& ref, const char* name, ImageRecord record)
    {
        // The record is stored under a key with the ending .imge, whereas GetImage is asked for
        // the bare name.
        harness_.Paint().AddImageRecord(MakeNameKey(std::string(name) + ".imge"), &record);
        ImageView view;
        harness_.Paint().GetImage(&view, name, 0);
        ref.SetView(&view);
    }

    std::vector<std::uint32_t> Output()
    {
        const std::uint32_t* pixels = harness_.Paint().OutputBuffer();
        // Copies the pixels, because the next frame draws into the same buffer and the two states
        // are to be compared afterwards.
        return std::vector<std::uint32_t>(pixels, pixels + 200 * 100);
    }

    void Frame() { objects_->RedrawAll(); }

    // The image and the presenter outlive the engine, whose objects point at them.
    platform::NullPresenter presenter_;
    ImageRef image_;
    ImageRef table_, keyed_, glass_, card_;
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    PaintHarness harness_{&presenter_, 200, 100};
    ObjectModule* objects_ = nullptr;
};

TEST_F(PaintedScene, ObjectsLandWhereTheViewShowsThemWhateverItsCentre)
{
    struct Case {
        int centreX, centreY;
        double objectX, objectY;
        int first, last, row; // expected red columns on the row through the object's centre
    };
    // View 200 x 100: its left is centreX - 100, its top centreY - 50.
    const Case cases[] = {
        {100, 50, 50, 50, 45, 54, 50},      // centred on half the client area
        {300, 50, 250, 50, 45, 54, 50},     // moved right by 200
        {100, 250, 120, 220, 115, 124, 20}, // moved down by 200
        {-50, 0, -110, -40, 35, 44, 10},    // moved up and left
    };
    for (const Case& c : cases) {
        objects_->SetViewCentre(c.centreX, c.centreY);
        objects_->SetViewSize(200, 100);
        ProbeObject* red = AddRed(c.objectX, c.objectY);
        Frame();
        // In the last case the view starts at (-150, -50), so the object at (-110, -40) has its
        // centre at client (40, 10), and its 10 pixels fill columns 35 to 44.
        EXPECT_EQ(RedColumns(c.row), (std::pair{c.first, c.last}))
            << "view centre (" << c.centreX << ", " << c.centreY << "), object at (" << c.objectX << ", " << c.objectY
            << ")";
        // Removes the square and redraws, so the next case does not find red pixels left over from
        // this one.
        objects_->DeleteObject(red->GetId());
        Frame();
    }
}

TEST_F(PaintedScene, TheClipRectangleStaysInWorldPixelsWhenTheViewMoves)
{
    objects_->SetViewCentre(300, 50); // view left 200
    objects_->SetViewSize(200, 100);
    ProbeObject* red = AddRed(250, 50); // world x 245..254, client x 45..54
    // Less the view's left edge of 200 the clip runs from 48 to 52. The right edge is exclusive,
    // which leaves columns 48 to 51 of the ten that the object covers.
    red->SetClipRect(248, 0, 252, 100); // world x 248..251
    red->Invalidate();
    Frame();
    EXPECT_EQ(RedColumns(50), (std::pair{48, 51}));
}

// Changes a scene of overlapping pictures step by step. After each step the partly redrawn buffer
// must equal, pixel for pixel, a full redraw of the same state.
TEST_F(PaintedScene, EachRedrawOfTheDirtyAreasShowsWhatAWholeRedrawShows)
{
    objects_->SetViewCentre(100, 50);
    objects_->SetViewSize(200, 100);
    // Opaque, colour-keyed (alpha 0 is the key), translucent and clear-cornered pictures, each with a
    // pattern, so that a pixel taken from the wrong place shows.
    Bind(table_, "table", PatternImage(200, 100, 0, [](int x, int y) {
             return 0xFF000000u |
                    ((static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u)) %
                        0xFFFFFFu;
         }));
    Bind(keyed_, "keyed", PatternImage(30, 24, kImageColourKey, [](int x, int y) {
             // Every fifth diagonal has alpha 0 and counts as the key, so what lies beneath shows
             // through in stripes.
             return (x + y) % 5 == 0 ? 0x00FF00FFu : 0xFF20A040u + static_cast<std::uint32_t>(x * 3 + y);
         }));
    Bind(glass_, "glass", PatternImage(50, 40, kImageAlpha, [](int x, int y) {
             // Alpha grows by 5 per column, from 0 at x 0 to 245 at x 49, which still fits into
             // the top byte.
             return (static_cast<std::uint32_t>(x * 5) << 24) | 0x3060C0u | static_cast<std::uint32_t>(y);
         }));
    Bind(card_, "card", PatternImage(20, 28, kImageAlpha, [](int x, int y) {
             // On the 20 x 28 card this marks a square of 2 x 2 pixels in each corner.
             const bool corner = (x < 2 || x > 17) && (y < 2 || y > 25);
             return corner ? 0u : 0xFFE0E0E0u - static_cast<std::uint32_t>(x * 0x10101 + y);
         }));
    // Opaque and as large as the view, so every pixel has a defined background.
    AddSprite(&table_, 100, 50, 200, 100);
    ProbeObject* glass = AddSprite(&glass_, 80, 40, 50, 40);
    ProbeObject* keyed = AddSprite(&keyed_, 100, 50, 30, 24);
    ProbeObject* turned = AddSprite(&card_, 140, 60, 20, 28);
    turned->SetAngle(30);
    turned->Invalidate();
    // The 30 x 24 picture is stretched to 45 x 36, one and a half times, so scaled sampling is
    // compared as well.
    ProbeObject* scaled = AddSprite(&keyed_, 40, 70, 45, 36);
    Frame();

    struct Case {
        const char* what;
        std::function<void()> change; // invalidates what it changes
    };
    // The order matters: each change starts from the state the one before it left. The translucent
    // picture is hidden last, as earlier steps need it for their overlaps.
    const Case cases[] = {
        {"the keyed sprite moves across the translucent one",
         [&] {
             keyed->SetPos(70, 35);
             keyed->Invalidate();
         }},
        {"the translucent one fades",
         [&] {
             glass->SetAlpha(0.4);
             glass->Invalidate();
         }},
        {"the turned card turns further over the others",
         [&] {
             turned->SetAngle(75);
             turned->SetPos(95, 45);
             turned->Invalidate();
         }},
        {"the scaled sprite grows under the translucent one",
         [&] {
             scaled->SetSize(60, 50);
             scaled->SetPos(70, 50);
             scaled->Invalidate();
         }},
        {"two changes far apart",
         [&] {
             keyed->SetPos(20, 15);
             keyed->Invalidate();
             turned->SetPos(180, 80);
             turned->Invalidate();
         }},
        {"the translucent one is hidden",
         [&] {
             glass->Hide();
             glass->Invalidate();
         }},
    };
    for (const Case& c : cases) {
        c.change();
        // Runs the ordinary update, which paints just the areas the change made dirty.
        harness_.Engine().AdvanceToNextUpdate(*objects_);
        long long dirtyPixels = 0;
        for (const RECT& r : harness_.Paint().LastRectangles()) {
            dirtyPixels += static_cast<long long>(RectWidth(r)) * RectHeight(r);
        }
        ASSERT_GT(dirtyPixels, 0) << c.what << ": nothing was redrawn";
        // If the update had painted all 20000 pixels, the comparison below would set one full
        // redraw against another and prove nothing.
        ASSERT_LT(dirtyPixels, 200 * 100) << c.what << ": the frame redrew the whole view";
        const std::vector<std::uint32_t> redrawn = Output();
        // Redraws everything without changing the scene. It also gives the next case a complete
        // picture to start from, so a difference cannot carry over.
        Frame();
        const std::vector<std::uint32_t> whole = Output();
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // Turns the index back into a position: with 200 pixels to a row, index 450 is pixel
            // (50, 2).
            ASSERT_EQ(redrawn[i], whole[i]) << c.what << ": pixel (" << i % 200 << ", " << i / 200 << ")";
        }
    }
}

} // namespace
