/*
 * Checks how a composite shares its state with its main element: a query goes to the main element
 * only if the link carries the bits it needs, otherwise the composite answers from its own state.
 * Flags, layer, children and subscriptions are kept by the main element while there is one. Simple
 * cases link bare objects on the stack. Cases about ownership, deletion and picking register
 * objects in a SceneHarness, whose object module then owns them. A last test covers RectObject,
 * which lays itself out on each SetRect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/scene/CompositeObject.h"
#include "engine/scene/RectObject.h"
#include "tests/support/SceneHarness.h"

namespace {

// A composite that records the events its own handler gets, and whether its main element was
// enabled at that moment.
class RecordingComposite : public CompositeObject {
public:
    int OnEvent(EventRecord* record) override
    {
        codes.push_back(record->code);
        mainEnabledThen.push_back(GetMainElement()->IsEnabled());
        // An arbitrary result that lets a test see that EnableAndNotify hands back what the
        // handler returned.
        return 7;
    }
    std::vector<int> codes;
    std::vector<bool> mainEnabledThen;
};

// Two states that differ in every field, so that each query tells whose state it read.
ObjectState CompositeState()
{
    // Positions are centres: with x 100 and width 10 the object spans 95 to 105 across.
    return ObjectState{.x = 100, .y = 100, .z = 1, .alpha = 0.5, .width = 10, .height = 10, .clip = RECT{1, 1, 2, 2}};
}

ObjectState MainState()
{
    return ObjectState{.x = 300,
                       .y = 200,
                       .z = 5,
                       .angle = 30,
                       .alpha = 0.25,
                       .width = 40,
                       .height = 20,
                       .shown = 1,
                       .clip = RECT{5, 6, 7, 8}};
}

// An unregistered composite with an unregistered main element linked with the given bits; both
// states set afterwards, so that nothing propagated.
struct Pair {
    explicit Pair(int linkFlags)
    {
        composite.SetMainElement(&main, linkFlags);
        composite.SetState(CompositeState());
        main.SetState(MainState());
    }
    // Declared before main, so main is destroyed first, while the composite it is linked to still
    // exists.
    CompositeObject composite;
    BaseObject main;
};

// A new object of type T registered with the scene's object module.
template <class T> T* Register(SceneHarness& scene)
{
    auto owned = std::make_unique<T>();
    // Taken before the move, which leaves owned empty. The module owns the object from then on, so
    // the pointer is good only until the object is deleted there.
    T* raw = owned.get();
    scene.Objects().AddObject(std::move(owned), nullptr);
    return raw;
}

struct Query {
    std::string name;
    int bits; // the link bits the query needs to be answered by the main element
    std::function<double(BaseObject&)> read;
};

TEST(CompositeObjectTest, EachQueryIsAnsweredByTheMainElementOnlyWithAllItsLinkBits)
{
    const auto clipLeft = [](BaseObject& o) {
        RECT r;
        return static_cast<double>(o.GetClipRect(&r)->left);
    };
    // The hit query asks at the main element's centre, (300, 200), far outside the composite,
    // whose right edge is at 105.
    const std::vector<Query> queries = {
        {"x", LinkFlags::kMovement, [](BaseObject& o) { return o.GetX(); }},
        {"y", LinkFlags::kMovement, [](BaseObject& o) { return o.GetY(); }},
        {"z", LinkFlags::kZ, [](BaseObject& o) { return o.GetZ(); }},
        {"z above", LinkFlags::kZ, [](BaseObject& o) { return o.GetZAbove(); }},
        {"width", LinkFlags::kRawSize, [](BaseObject& o) { return o.GetWidth(); }},
        {"height", LinkFlags::kRawSize, [](BaseObject& o) { return o.GetHeight(); }},
        {"alpha", LinkFlags::kAlpha, [](BaseObject& o) { return o.GetAlpha(); }},
        {"angle", LinkFlags::kRotation, [](BaseObject& o) { return o.GetAngle(); }},
        {"clip", LinkFlags::kClipRect, clipLeft},
        {"shown", LinkFlags::kShowWith | LinkFlags::kHideWith, [](BaseObject& o) { return o.IsShown() * 1.0; }},
        {"left", LinkFlags::kScale | LinkFlags::kMovement, [](BaseObject& o) { return o.GetLeft(); }},
        {"top", LinkFlags::kScale | LinkFlags::kMovement, [](BaseObject& o) { return o.GetTop(); }},
        {"right", LinkFlags::kRawSize | LinkFlags::kMovement, [](BaseObject& o) { return o.GetRight(); }},
        {"bottom", LinkFlags::kRawSize | LinkFlags::kMovement, [](BaseObject& o) { return o.GetBottom(); }},
        {"hit", LinkFlags::kRawSize | LinkFlags::kMovement, [](BaseObject& o) { return o.HitTest(300, 200) * 1.0; }},
    };
    for (const Query& q : queries) {
        {
            // Linked with the query's bits and no others, which shows that these bits are enough.
            Pair all(q.bits);
            EXPECT_EQ(q.read(all.composite), q.read(all.main)) << q.name << " with its bits";
        }
        // Each single bit missing: the composite answers from its own state.
        for (int bit = 1; bit != 0 && bit <= q.bits; bit <<= 1) {
            // Only bits the query needs are tried. For kRawSize | kMovement that makes two rounds,
            // one without each.
            if ((q.bits & bit) == 0) {
                continue;
            }
            // All other decoration bits stay set, so a changed answer can come only from the
            // missing bit.
            Pair some(LinkFlags::kDecoration & ~bit);
            // A plain object with the composite's state and no main element gives the expected
            // answer.
            BaseObject alone;
            alone.SetState(CompositeState());
            EXPECT_EQ(q.read(some.composite), q.read(alone)) << q.name << " without bit " << std::hex << bit;
        }
    }
    // Left takes scale and movement, right raw size and movement: one link, two answers.
    Pair mixed(LinkFlags::kScale | LinkFlags::kMovement);
    // Both bits for left are there, so the main element answers: x 300 less half its width of 40,
    // which is 280.
    EXPECT_EQ(mixed.composite.GetLeft(), 300 - 20);
    // The raw size bit is missing, so the composite answers: 100 plus half its width of 10. The
    // main element would have said 320.
    EXPECT_EQ(mixed.composite.GetRight(), 100 + 5);
}

TEST(CompositeObjectTest, FlagsEnablingLayerAndChildrenAreKeptByTheMainElement)
{
    // Unlike Pair, nothing sets the states after linking, so the flags read below are those that
    // construction and SetMainElement left.
    struct {
        CompositeObject composite;
        BaseObject main;
    } pair;
    pair.composite.SetMainElement(&pair.main, LinkFlags::kDecoration);
    const int ownFlags = pair.composite.StateRef().flags;
    EXPECT_NE(ownFlags & ObjectFlags::kMouseTransparent, 0);
    pair.composite.SetEnabled(true);
    EXPECT_TRUE(pair.main.IsEnabled());
    EXPECT_TRUE(pair.composite.IsEnabled());
    pair.composite.SetEnabled(false);
    EXPECT_FALSE(pair.main.IsEnabled());
    pair.composite.AddFlags(ObjectFlags::kFocusable);
    EXPECT_TRUE(pair.main.IsFocusable());
    EXPECT_EQ(pair.composite.GetFlags(), pair.main.GetFlags());
    pair.composite.SetLayer(12);
    EXPECT_EQ(pair.main.GetLayer(), 12u);
    EXPECT_EQ(pair.composite.GetLayer(), 12u);
    // StateRef reads the composite's own record, while the getters above ask the main element. The
    // record must be untouched by the setters: its layer is still 0 although GetLayer says 12.
    EXPECT_EQ(pair.composite.StateRef().flags, ownFlags);
    EXPECT_EQ(pair.composite.StateRef().layer, 0u);

    BaseObject child;
    pair.composite.AddChild(&child, LinkFlags::kMovement);
    EXPECT_EQ(child.GetParent(), &pair.main);
    EXPECT_EQ(pair.composite.GetChildLinks().size(), 1u); // only the main element
    // Index 0 means the main element's first child, not the composite's own first link, which is
    // the main element itself. The new flags replace kMovement instead of being added to it.
    pair.composite.SetLinkFlags(0, LinkFlags::kAlpha);
    EXPECT_EQ(pair.main.GetChildLinks()[0].flags, LinkFlags::kAlpha);
    pair.composite.RemoveChild(0);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(pair.main.GetChildLinks().size(), 0u);
}

TEST(CompositeObjectTest, EnableAndNotifyEnablesTheMainElementBeforeTheCompositesOwnHandler)
{
    RecordingComposite composite;
    BaseObject main;
    composite.SetMainElement(&main, LinkFlags::kDecoration);
    // The 7 comes from RecordingComposite::OnEvent, so the handler has run by the time the call
    // returns.
    EXPECT_EQ(composite.EnableAndNotify(true), 7);
    EXPECT_EQ(composite.EnableAndNotify(false), 7);
    EXPECT_EQ(composite.codes, (std::vector<int>{VELORIN_EVENT_ENABLED, VELORIN_EVENT_DISABLED}));
    EXPECT_EQ(composite.mainEnabledThen, (std::vector<bool>{true, false}));
}

TEST(CompositeObjectTest, AReplacedMainElementStaysRegisteredAndNoLongerFollows)
{
    SceneHarness scene;
    CompositeObject* composite = Register<CompositeObject>(scene);
    ProbeObject* first = scene.AddProbe(50, 50, 10, 10);
    ProbeObject* second = scene.AddProbe(50, 50, 10, 10);
    composite->SetMainElement(first, LinkFlags::kDecoration);
    // Linking the second probe unlinks the first, which loses its parent but stays in the object
    // module.
    composite->SetMainElement(second, LinkFlags::kDecoration);
    EXPECT_EQ(composite->GetMainElement(), second);
    EXPECT_EQ(first->GetParent(), nullptr);
    composite->MoveBy(10, 0);
    EXPECT_EQ(first->GetX(), 50);
    EXPECT_EQ(second->GetX(), 60);
    EXPECT_EQ(scene.Objects().GetObject(first->GetId()), first);

    // Deleting the composite deletes the main element it owns, and only that one.
    const int secondId = second->GetId();
    scene.Objects().DeleteObject(composite->GetId());
    EXPECT_EQ(scene.Objects().GetObject(secondId), nullptr);
    EXPECT_EQ(scene.Objects().GetObject(first->GetId()), first);
}

TEST(CompositeObjectTest, AMainElementThatDiesLeavesACompositeWithoutOne)
{
    SceneHarness scene;
    CompositeObject* composite = Register<CompositeObject>(scene);
    composite->SetSize(10, 10);
    composite->SetPos(20, 20);
    ProbeObject* main = scene.AddProbe(200, 200, 40, 40);
    // The raw size bit stays in the link, so the width reads 40 although the composite's own is
    // 10.
    composite->SetMainElement(main, LinkFlags::kDecoration & ~LinkFlags::kMovement & ~LinkFlags::kScale);
    EXPECT_EQ(composite->GetWidth(), 40);
    scene.Objects().DeleteObject(main->GetId());
    // Without a main element GetMainElement returns the composite itself, not null, and the width
    // falls back to the stored 10.
    EXPECT_EQ(composite->GetMainElement(), composite);
    EXPECT_EQ(composite->GetWidth(), 10);
    EXPECT_FALSE(composite->IsEnabled());
    composite->SetEnabled(true); // its own flag again
    EXPECT_NE(composite->StateRef().flags & ObjectFlags::kEnabled, 0);

    // Linking null is allowed and gives the same result as having lost the main element.
    CompositeObject none;
    none.SetMainElement(nullptr, LinkFlags::kDecoration);
    EXPECT_EQ(none.GetMainElement(), &none);
    EXPECT_TRUE(none.IsMouseTransparent());
}

TEST(CompositeObjectTest, ThePointerPicksTheMainElementAndItsInputReachesTheComposite)
{
    SceneHarness scene;
    RecordingComposite* composite = Register<RecordingComposite>(scene);
    ProbeObject* main = scene.AddProbe(0, 0, 20, 20);
    composite->SetPos(0, 0);
    // Both stand at (0, 0) when linked, so the later move to (100, 100) brings the main element to
    // the point that is picked.
    composite->SetMainElement(main, LinkFlags::kDecoration);
    composite->SetEnabled(true);
    composite->Show();
    composite->SetPos(100, 100); // the main element follows
    composite->SubscribeSelf(VELORIN_EVENT_CLICK);
    EXPECT_EQ(scene.Objects().PickObject(100, 100), main);
    // The subscription made through the composite is stored on the main element, where the pointer
    // lands, but its target is the composite's id.
    const EventRecord* subscription = main->FindSubscription(VELORIN_EVENT_CLICK);
    ASSERT_NE(subscription, nullptr);
    EXPECT_EQ(subscription->target, composite->GetId());
}

TEST(RectObjectTest, SetRectLaysOutEveryTimeEvenWithTheSameRectangle)
{
    // Counts layouts by overriding the virtual Layout that SetRect calls.
    struct Counting : RectObject {
        void Layout() override { ++layouts; }
        int layouts = 0;
    } view;
    const RECT r{10, 20, 300, 200};
    view.SetRect(r);
    view.SetRect(r);
    EXPECT_EQ(view.layouts, 2);
    RECT out;
    EXPECT_EQ(*view.GetRect(&out), r);
    EXPECT_EQ(view.GetType(), 1);
    // A RectObject that was never given a rectangle reports one with all four edges at zero.
    RectObject plain;
    EXPECT_EQ(*plain.GetRect(&out), RECT{});
}

} // namespace
