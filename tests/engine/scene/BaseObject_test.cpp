/*
 * Exercises a scene object on its own, without an engine: how a change to a parent travels to
 * linked children, how links are made, moved and dropped, and how subscriptions, base event
 * handling, hit tests, focus and names behave. Tests act on stack objects through direct calls and
 * then read the state of the object or its child. Children are linked by address, so tests that
 * link locals unlink them before leaving, except where the death of a child is itself the subject.
 * Positions are centres: a 10 x 10 object at (5, 5) covers 0 to 9 on both axes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageRef.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/BaseObject.h"

namespace {

// Used with one more bit cleared, to show that no other link bit carries a change. A restoring
// link can show a child when its parent is shown, as a later test has it, which would blur the
// show case.
constexpr int kAllLinkBits = 0x1FF0FF & ~LinkFlags::kOwned & ~LinkFlags::kRestoreShown & ~LinkFlags::kHiddenByParent;

// A parent with one child linked by the given flags; neither is registered.
struct Pair {
    explicit Pair(int linkFlags)
    {
        // Sizes and positions are set before the link exists, so none of this setup is passed on.
        // The child starts as 4 x 4 at (20, 0), and the expected numbers in the tests are worked
        // out from that.
        parent.SetSize(10, 10);
        child.SetSize(4, 4);
        parent.SetPos(0, 0);
        child.SetPos(20, 0);
        parent.AddChild(&child, linkFlags);
    }
    // Unlinks while both objects are still alive; the members are then destroyed child first, and
    // neither destructor meets a link between the two.
    ~Pair() { parent.RemoveAllChildren(); }
    BaseObject parent;
    BaseObject child;
};

// One row of the table: the change is made to the parent, and the predicate is then asked of the
// child, once with only this link bit and once with the others but not this one.
struct PropagationCase {
    std::string name;
    int link;
    std::function<void(BaseObject&)> change;
    std::function<bool(BaseObject&)> reached; // the child shows the change
};

TEST(BaseObjectTest, EachKindOfChangeReachesAChildOnlyThroughItsLinkBit)
{
    // Each change must take the child away from its starting state, or the run without the bit
    // would fail. For "size scales" the parent goes from 10 x 10 to 20 x 5, factors 2 and 0.5, so
    // the 4 x 4 child becomes 8 x 2; a raw size is handed over as it is, 7 x 9.
    const std::vector<PropagationCase> cases = {
        {"move", LinkFlags::kMovement, [](BaseObject& p) { p.MoveBy(3, 4); },
         [](BaseObject& c) { return c.GetX() == 23 && c.GetY() == 4; }},
        {"alpha", LinkFlags::kAlpha, [](BaseObject& p) { p.SetAlpha(0.25); },
         [](BaseObject& c) { return c.GetAlpha() == 0.25; }},
        {"enabling", LinkFlags::kEnabling, [](BaseObject& p) { p.SetEnabled(true); },
         [](BaseObject& c) { return c.IsEnabled(); }},
        {"scale", LinkFlags::kScale, [](BaseObject& p) { p.ScaleBy(2, 3); },
         [](BaseObject& c) { return c.GetWidth() == 8 && c.GetHeight() == 12; }},
        {"size scales", LinkFlags::kScale, [](BaseObject& p) { p.SetSize(20, 5); },
         [](BaseObject& c) { return c.GetWidth() == 8 && c.GetHeight() == 2; }},
        {"raw size", LinkFlags::kRawSize, [](BaseObject& p) { p.SetRawSize(7, 9); },
         [](BaseObject& c) { return c.GetWidth() == 7 && c.GetHeight() == 9; }},
        {"clip", LinkFlags::kClipRect, [](BaseObject& p) { p.SetClipRect(1, 2, 3, 4); },
         [](BaseObject& c) {
             // A clip passed on has two parts, the rectangle and the flag that switches clipping
             // on, so both are checked.
             RECT r;
             c.GetClipRect(&r);
             return r == RECT{1, 2, 3, 4} && (c.GetFlags() & ObjectFlags::kClip) != 0;
         }},
        {"z", LinkFlags::kZ, [](BaseObject& p) { p.MoveZ(5); }, [](BaseObject& c) { return c.GetZ() == 5; }},
        {"rotation", LinkFlags::kRotation, [](BaseObject& p) { p.RotateBy(90); },
         [](BaseObject& c) { return c.GetAngle() == 90; }},
        {"show", LinkFlags::kShowWith, [](BaseObject& p) { p.Show(); }, [](BaseObject& c) { return c.IsShown() == 1; }},
        {"events", LinkFlags::kEvents,
         [](BaseObject& p) {
             // A show request is used because the base handler turns it into a visible state,
             // which proves that the child handled the event.
             EventRecord r{0, VELORIN_EVENT_SHOW_REQUEST, 0, 0};
             p.ForwardEvent(&r);
         },
         [](BaseObject& c) { return c.IsShown() == 1; }},
    };
    for (const auto& c : cases) {
        Pair with(c.link);
        c.change(with.parent);
        EXPECT_TRUE(c.reached(with.child)) << c.name << ": not passed on through its own bit";

        // A fresh pair, since the first child already carries the change.
        Pair without(kAllLinkBits & ~c.link);
        c.change(without.parent);
        EXPECT_FALSE(c.reached(without.child)) << c.name << ": passed on without its bit";
    }
}

TEST(BaseObjectTest, RotationTurnsALinkedChildAboutTheParentsCentreCounterClockwise)
{
    Pair pair(LinkFlags::kRotation | LinkFlags::kMovement);
    pair.parent.RotateBy(90);
    // (20, 0) a quarter turn counter-clockwise about (0, 0) on a y-down screen is (0, -20).
    EXPECT_NEAR(pair.child.GetX(), 0.0, 1e-3);
    // The position comes out of sines and cosines, which are not exact at 90 degrees in floating
    // point, hence the tolerance. The angle is a plain sum and is compared exactly.
    EXPECT_NEAR(pair.child.GetY(), -20.0, 1e-3);
    EXPECT_EQ(pair.child.GetAngle(), 90.0);
}

TEST(BaseObjectTest, LayerIsCappedAndTopmostReachesEveryChildWhateverItsLink)
{
    BaseObject o;
    // One value below the cap, the cap itself, one above it, and the largest unsigned value, which
    // would turn negative if it were treated as a signed int.
    for (const unsigned layer : {5u, 1000000u, 1000001u, 0xFFFFFFFFu}) {
        o.SetLayer(layer);
        EXPECT_EQ(o.GetLayer(), std::min(layer, 1000000u)) << layer;
    }
    Pair pair(0);
    pair.parent.SetTopmost();
    for (BaseObject* x : {&pair.parent, &pair.child}) {
        EXPECT_EQ(x->GetLayer(), kTopmostLayer);
        EXPECT_NE(x->GetFlags() & ObjectFlags::kTopmost, 0);
    }
    // A child linked later to a topmost parent becomes topmost too.
    BaseObject late;
    pair.parent.AddChild(&late, 0);
    EXPECT_EQ(late.GetLayer(), kTopmostLayer);
    // The late child is declared after the pair and so dies before it; it has to be unlinked here,
    // not in the pair's destructor.
    pair.parent.RemoveAllChildren();
}

TEST(BaseObjectTest, DepthIsCappedWhileLinkedChildrenGetTheFullDelta)
{
    Pair pair(LinkFlags::kZ);
    pair.parent.SetZ(999980.0);
    pair.parent.MoveZ(100.0);
    EXPECT_EQ(pair.parent.GetZ(), kMaxZ);
    EXPECT_EQ(pair.child.GetZ(), 999989.0); // 999980 + 100, capped in its own MoveZ
    // Setting the child's depth leaves the parent alone, so the two now differ. The next move
    // passes on a difference, not a depth: 0 - 10 = -10.
    pair.child.SetZ(0);
    pair.parent.MoveZ(-10.0);
    EXPECT_EQ(pair.child.GetZ(), -10.0);
}

TEST(BaseObjectTest, SizeScalesChildrenOnlyFromANonZeroSize)
{
    Pair pair(LinkFlags::kScale);
    pair.parent.SetSize(0, 0); // from 10 x 10: children scale by 0
    EXPECT_EQ(pair.child.GetWidth(), 0);
    // The child needs a size again, because a width of 0 stays 0 under any factor and could not
    // tell scaling from taking the size over. From a parent of 0 x 0 there is no factor to
    // compute, as it would divide by zero.
    pair.child.SetSize(4, 4);
    pair.parent.SetSize(30, 40); // from 0 x 0: children get the size itself
    EXPECT_EQ(pair.child.GetWidth(), 30);
    EXPECT_EQ(pair.child.GetHeight(), 40);
    // A negative width is stored as 0.
    pair.parent.SetSize(-5, 8);
    EXPECT_EQ(pair.parent.GetWidth(), 0);
}

TEST(BaseObjectTest, ARestoringChildComesBackOnlyIfItWasShownWhenTheParentHid)
{
    BaseObject parent;
    BaseObject wasShown;
    BaseObject wasHidden;
    parent.AddChild(&wasShown, LinkFlags::kRestoreShown);
    parent.AddChild(&wasHidden, LinkFlags::kRestoreShown);
    parent.Show();
    // Shown by its own call: a restoring link does not show a child that the parent never hid, so
    // the parent's first Show left both children hidden.
    wasShown.Show();
    parent.Hide();
    EXPECT_EQ(wasShown.IsShown(), 0);
    // That the child was shown is remembered as a bit on the link, not on the child. The next Show
    // of the parent uses the bit and clears it.
    EXPECT_NE(parent.GetLinkFlags(0) & LinkFlags::kHiddenByParent, 0);
    parent.Show();
    EXPECT_EQ(wasShown.IsShown(), 1);
    EXPECT_EQ(wasHidden.IsShown(), 0);
    EXPECT_EQ(parent.GetChildLinks()[0].flags & LinkFlags::kHiddenByParent, 0);
    parent.RemoveAllChildren();
}

TEST(BaseObjectTest, LinksRefuseSelfCyclesAndDuplicatesAndMoveBetweenParents)
{
    BaseObject a;
    BaseObject b;
    BaseObject c;
    EXPECT_EQ(a.AddChild(nullptr, 0), 0);
    EXPECT_EQ(a.AddChild(&a, 0), 0);
    // The result is the number of links after the call, and 0 when no link was added. A repeated
    // child also gives 0, although its flags are replaced, so 0 does not mean that nothing
    // changed.
    EXPECT_EQ(a.AddChild(&b, LinkFlags::kAlpha), 1);
    EXPECT_EQ(a.AddChild(&c, 0), 2);
    EXPECT_EQ(a.AddChild(&b, LinkFlags::kZ), 0) << "a second link to the same child";
    EXPECT_EQ(a.GetChildLinks().size(), 2u);
    EXPECT_EQ(a.GetChildLinks()[0].flags, LinkFlags::kZ) << "only the flags are replaced";
    // Accepting this would close a ring a - b - a, and a walk down the subtree would never end.
    EXPECT_EQ(b.AddChild(&a, 0), 0) << "a parent linked under its own child";
    EXPECT_EQ(b.GetParent(), &a);

    c.AddChild(&b, 0); // b leaves a for c
    EXPECT_EQ(b.GetParent(), &c);
    ASSERT_EQ(a.GetChildLinks().size(), 1u);
    EXPECT_EQ(a.GetChildLinks()[0].child, &c);
    c.RemoveAllChildren();
    EXPECT_EQ(b.GetParent(), nullptr);
    a.RemoveAllChildren();
}

TEST(BaseObjectTest, DuplicateSubscriptionsAreIgnoredWhereverTheFirstOneSits)
{
    // The record to be repeated sits first, in the middle and last in turn, so a search that
    // misses either end of the list is caught. At position 1 the targets are 100, 7, 102, and the
    // repeat must leave three records, with param1 still 1 and not 55.
    for (int position = 0; position < 3; ++position) {
        BaseObject o;
        for (int i = 0; i < 3; ++i) {
            o.SubscribeTo(80000001, i == position ? 7 : 100 + i, i == position ? 9 : 200 + i, i, i);
        }
        o.SubscribeTo(80000001, 7, 9, 55, 66); // same code, target and event; other p1, p2
        int index = 0;
        int count = 0;
        while (EventRecord* r = o.NextSubscription(80000001, &index)) {
            ++count;
            if (r->target == 7) {
                EXPECT_EQ(r->param1, position) << "the first one stays";
            }
        }
        EXPECT_EQ(count, 3) << "duplicate at position " << position;
    }
}

TEST(BaseObjectTest, NextSubscriptionWalksOneCodeInOrderOverTheWholeList)
{
    BaseObject o;
    o.SubscribeTo(1, 10, 1, 0, 0);
    o.SubscribeTo(2, 20, 2, 0, 0);
    o.SubscribeTo(1, 30, 1, 0, 0);
    // The index is a cursor that the call moves just past the record it found. Code 1 sits at
    // places 0 and 2, so it reads 1 and then 3, and the third search starts at the end of the
    // list.
    int index = 0;
    EXPECT_EQ(o.NextSubscription(1, &index)->target, 10);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(o.NextSubscription(1, &index)->target, 30);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(o.NextSubscription(1, &index), nullptr);
    EXPECT_EQ(o.FindSubscription(2)->target, 20);
    o.Unsubscribe(1);
    // Without the reset the search would begin past the end and find nothing even if the records
    // were still there.
    index = 0;
    EXPECT_EQ(o.NextSubscription(1, &index), nullptr);
}

TEST(BaseObjectTest, InputSubscriptionEnablesAndReachesTheMainElement)
{
    BaseObject composite;
    BaseObject main;
    BaseObject decoration;
    composite.AddChild(&main, LinkFlags::kDecoration | LinkFlags::kMainElement);
    composite.AddChild(&decoration, LinkFlags::kDecoration);
    // The first code is the one listened for; the third argument is the code sent to target 42,
    // and that is what the stored record holds.
    composite.SubscribeTo(VELORIN_EVENT_CLICK, 42, 80000005, 1, 2);
    EXPECT_TRUE(composite.IsEnabled());
    EXPECT_TRUE(main.IsEnabled());
    const EventRecord* r = main.FindSubscription(VELORIN_EVENT_CLICK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->target, 42);
    EXPECT_EQ(r->code, 80000005);
    EXPECT_EQ(decoration.FindSubscription(VELORIN_EVENT_CLICK), nullptr);
    // A code outside the input range is kept by the composite alone.
    composite.SubscribeTo(80000009, 42, 80000009, 0, 0);
    EXPECT_EQ(main.FindSubscription(80000009), nullptr);
    composite.RemoveAllChildren();
}

TEST(BaseObjectTest, DraggableSubscribesItselfAndDragBecomesAMoveRequest)
{
    BaseObject o;
    o.SetDraggable(true);
    ASSERT_NE(o.FindSubscription(VELORIN_EVENT_LBUTTON_DOWN), nullptr);
    ASSERT_NE(o.FindSubscription(VELORIN_EVENT_LBUTTON_UP), nullptr);
    ASSERT_NE(o.FindSubscription(VELORIN_EVENT_DRAG), nullptr);
    EXPECT_EQ(o.FindSubscription(VELORIN_EVENT_DRAG)->code, VELORIN_EVENT_DRAG_MOVE);
    o.SetDraggable(false);
    EXPECT_EQ(o.FindSubscription(VELORIN_EVENT_DRAG), nullptr);
    // Switching dragging off takes away the drag subscription but leaves the button ones in place.
    EXPECT_NE(o.FindSubscription(VELORIN_EVENT_LBUTTON_DOWN), nullptr);

    o.SetPos(10, 10);
    InputState input;
    input.dx = 3;
    input.dy = -2;
    // The input state travels as a pointer packed into the second parameter, so it must outlive
    // the call. The offset is added to the position: 10 + 3 = 13 and 10 - 2 = 8.
    EventRecord move{0, VELORIN_EVENT_DRAG_MOVE, 0, ToEventParam(&input)};
    EXPECT_EQ(o.OnEvent(&move), 1);
    EXPECT_EQ(o.GetX(), 13);
    EXPECT_EQ(o.GetY(), 8);
    EventRecord noState{0, VELORIN_EVENT_DRAG, 0, 0};
    o.OnEvent(&noState);
    EXPECT_EQ(o.GetX(), 13);
}

TEST(BaseObjectTest, BaseHandlerShowsHidesAndFreesTextBlocks)
{
    BaseObject o;
    EventRecord show{0, VELORIN_EVENT_SHOW_REQUEST, 0, 0};
    o.OnEvent(&show);
    EXPECT_EQ(o.IsShown(), 1);
    EventRecord hide{0, VELORIN_EVENT_HIDE_REQUEST, 0, 0};
    o.OnEvent(&hide);
    EXPECT_EQ(o.IsShown(), 0);
    for (const int code : {VELORIN_EVENT_TEXT, VELORIN_EVENT_DATA}) {
        // The handler takes over the block and zeroes the parameter, so each pass needs a new
        // block and must not free it afterwards.
        EventRecord text{0, code, NewEventText("\xC4\xE3\xBA\xC3"), 0}; // 你好
        EXPECT_EQ(o.OnEvent(&text), 1);
        EXPECT_EQ(text.param1, 0) << "the block was released";
    }
}

TEST(BaseObjectTest, AnUnregisteredObjectSendsAndPostsNothing)
{
    BaseObject o;
    EventRecord r{5, 80000001, 0, 0};
    EXPECT_EQ(o.SendEvent(&r), 0);
    EXPECT_EQ(o.PostEvent(&r), 0);
    // A refused text event is dropped with its block (the sanitizer run sees a leak otherwise).
    EventRecord text{5, VELORIN_EVENT_TEXT, NewEventText("x"), 0};
    EXPECT_EQ(o.PostEvent(&text), 0);
}

struct HitCase {
    int x, y;
    bool inside;
};

TEST(BaseObjectTest, HitTestOfAnUnrotatedObjectExcludesTheRightAndBottomEdges)
{
    BaseObject o;
    o.SetSize(10, 10);
    o.SetPos(5, 5);
    const std::vector<HitCase> cases = {{0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {-1, 5, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(o.HitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    // The clip narrows the hit area and is half-open like the bounds: (4, 4) is in, (5, 4) is out,
    // and (9, 9) now misses though it lies within the object.
    o.SetClipRect(0, 0, 5, 5);
    const std::vector<HitCase> clipped = {{0, 0, true}, {4, 4, true}, {5, 4, false}, {9, 9, false}};
    for (const auto& c : clipped) {
        EXPECT_EQ(o.HitTest(c.x, c.y), c.inside) << "clipped " << c.x << "," << c.y;
    }
}

TEST(BaseObjectTest, HitTestOfARotatedObjectFollowsItsTurnedShape)
{
    BaseObject o;
    o.SetSize(40, 4);
    o.SetPos(100, 100);
    o.SetAngle(90); // now 4 wide, 40 tall
    // The turned shape spans 98 to 102 across and 80 to 120 down. (115, 100) would hit the
    // unturned 40 x 4 shape and (100, 85) would miss it, so the points tell the two apart.
    const std::vector<HitCase> cases = {
        {100, 100, true}, {100, 85, true}, {100, 115, true}, {115, 100, false}, {85, 100, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(o.HitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST(BaseObjectTest, PixelExactHitTestWithoutAnImageNeverHits)
{
    BaseObject o;
    o.SetSize(10, 10);
    o.SetPos(5, 5);
    o.AddFlags(ObjectFlags::kPixelHitTest);
    // The point is the object's centre, well within its bounds, so the miss can only come from the
    // pixel test.
    EXPECT_FALSE(o.HitTest(5, 5));
}

// An object drawn through a 4 x 4 image whose left two columns are opaque.
class ImageObject : public BaseObject {
public:
    ImageObject()
    {
        record_.width = 4;
        record_.height = 4;
        record_.frameCount = 1;
        record_.dataSize = 4 * 4 * 4;
        // The array starts zeroed, so pixels not written below have alpha 0 and are transparent.
        record_.pixels = std::make_unique<std::uint8_t[]>(record_.dataSize);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 2; ++x) {
                // Four bytes a pixel with alpha last: for x = 1, y = 2 the index is (2 * 4 + 1) *
                // 4 + 3 = 39.
                record_.pixels[(y * 4 + x) * 4 + 3] = 255;
            }
        }
        ImageView view;
        view.record = &record_;
        view.width = 4;
        view.height = 4;
        image_.SetView(&view);
        AddFlags(ObjectFlags::kPixelHitTest);
    }
    ImageRef* GetDrawImage() override { return &image_; }

private:
    // The view given to image_ points at this record, so it is declared first and destroyed last.
    ImageRecord record_;
    ImageRef image_;
};

TEST(BaseObjectTest, PixelExactHitTestAsksTheImageAtTheScaledPoint)
{
    ImageObject o;
    o.SetSize(8, 8); // the image drawn at twice its size
    o.SetPos(4, 4);  // bounds {0, 0, 8, 8}
    // Points are halved to reach the image: (3, 3) falls on the opaque pixel (1, 1) and (4, 3) on
    // the transparent (2, 1). (8, 0) is already outside the bounds.
    const std::vector<HitCase> cases = {{0, 0, true},  {3, 3, true},  {3, 7, true},
                                        {4, 3, false}, {7, 7, false}, {8, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(o.HitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    o.SetSize(0, 8);
    EXPECT_FALSE(o.HitTest(0, 0)) << "no width, no scale, no hit";
}

TEST(BaseObjectTest, FocusWithinLooksAtTheWholeSubtree)
{
    BaseObject a;
    BaseObject b;
    BaseObject c;
    a.AddChild(&b, 0);
    // The focus goes to a grandchild, so looking at direct children alone would not find it.
    b.AddChild(&c, 0);
    EXPECT_FALSE(a.HasFocusWithin());
    c.AddFlags(ObjectFlags::kHasFocus);
    EXPECT_TRUE(a.HasFocusWithin());
    b.RemoveAllChildren();
    a.RemoveAllChildren();
}

// A parent whose RemoveChild sends the call elsewhere, as a composite does to its main element.
TEST(BaseObjectTest, MovingOneOfTwoUnregisteredChildrenLeavesTheOtherWhereItWas)
{
    BaseObject parent;
    BaseObject first;
    BaseObject second;
    BaseObject other;
    parent.AddChild(&first, 0);
    parent.AddChild(&second, 0);
    // Taking the link out by id would match the first child as well; the checks below hold only if
    // it is found by the child itself.
    other.AddChild(&second, 0); // both children have id 0
    ASSERT_EQ(parent.GetChildLinks().size(), 1u);
    EXPECT_EQ(parent.GetChildLinks()[0].child, &first);
    EXPECT_EQ(first.GetParent(), &parent);
    EXPECT_EQ(second.GetParent(), &other);
    other.RemoveAllChildren();
    parent.RemoveAllChildren();
}

class Forwarding : public BaseObject {
public:
    // Does nothing, so a child that relied on this call to leave would stay in the parent's list.
    void RemoveChild(int) override {}
};

TEST(BaseObjectTest, ADyingChildLeavesAParentWhoseRemoveChildLooksElsewhere)
{
    Forwarding parent;
    {
        // The inner scope ends the child's life while the parent lives on; a link left behind
        // would point at a destroyed object.
        BaseObject child;
        parent.AddChild(&child, 0);
        ASSERT_EQ(parent.GetChildLinks().size(), 1u);
    }
    EXPECT_TRUE(parent.GetChildLinks().empty());

    BaseObject moved;
    BaseObject other;
    parent.AddChild(&moved, 0);
    other.AddChild(&moved, 0);
    EXPECT_TRUE(parent.GetChildLinks().empty()) << "the old parent's own link went with the move";
    other.RemoveAllChildren();
}

TEST(BaseObjectTest, NameIgnoresEmptyTexts)
{
    BaseObject o;
    EXPECT_EQ(o.GetName(), nullptr);
    o.SetName("object_cursor");
    // Neither an empty text nor null clears a name, so the earlier one stays.
    o.SetName("");
    o.SetName(nullptr);
    EXPECT_STREQ(o.GetName(), "object_cursor");
}

} // namespace
