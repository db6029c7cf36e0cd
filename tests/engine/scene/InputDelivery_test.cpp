// The whole way of an input: the input module picks through the object module, posts one record
// per subscription, the object module delivers it at its next update and hands it back.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "platform/WinMessages.h"
#include "tests/support/SceneHarness.h"

namespace {

// Each test gets a fresh scene with a real input module loaded beside the object module, so
// records travel between the two as engine messages.
class InputDeliveryTest : public ::testing::Test {
protected:
    // The nullptr initialiser of the member has already run when this body assigns it, so the
    // pointer stays set.
    InputDeliveryTest() { input = scene.Engine().Load(std::make_unique<InputModule>()); }

    // Moves the pointer to the spot before pressing; the release passes 0 because the left button
    // is no longer held by then.
    void Click(int x, int y)
    {
        input->OnMouseMove(x, y, 0);
        input->OnLButtonDown(x, y, MK_LBUTTON);
        input->OnLButtonUp(x, y, 0);
    }

    SceneHarness scene;
    // Initialised from the scene, so it has to stay declared after it.
    ObjectModule& objects = scene.Objects();
    InputModule* input = nullptr;
};

TEST_F(InputDeliveryTest, AClickReachesTheSubscribedObjectAtTheNextUpdateAndItsRecordComesBack)
{
    ProbeObject* button = scene.AddProbe(100, 100, 40, 20);
    ProbeObject* other = scene.AddProbe(300, 100, 40, 20);
    button->SubscribeSelf(VELORIN_EVENT_CLICK);
    other->SubscribeSelf(VELORIN_EVENT_CLICK);
    Click(100, 100);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, button->GetId(), VELORIN_EVENT_CLICK), 0u)
        << "nothing is delivered before the object module's update";
    EXPECT_GT(input->RecordsInFlight(), 0u);
    scene.AdvanceMs(250);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, button->GetId(), VELORIN_EVENT_CLICK), 1u);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, other->GetId()), 0u);
    EXPECT_EQ(input->RecordsInFlight(), 0u) << "every record went back to the input module";

    // Enabled like a normal target but without a subscription, so the missing subscription alone
    // explains the silence.
    ProbeObject* silent = scene.AddProbe(500, 100, 40, 20);
    silent->SetEnabled(true);
    silent->Invalidate();
    Click(500, 100);
    scene.AdvanceMs(250);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, silent->GetId()), 0u)
        << "an object sees only the input it subscribed to";
}

TEST_F(InputDeliveryTest, AClickOnAMainElementReachesItsComposite)
{
    ProbeObject* composite = scene.AddProbe(200, 200, 60, 30);
    ProbeObject* face = scene.AddProbe(200, 200, 60, 30);
    composite->SetDrawImage(nullptr);
    composite->AddChild(face, LinkFlags::kDecoration | LinkFlags::kMainElement);
    // The composite has no image and lets the mouse through, so the pick lands on the face; the
    // main-element link carries the click up.
    composite->AddFlags(ObjectFlags::kMouseTransparent);
    // The subscriber chooses the record it gets: code 80000001 with param1 5 arrives in place of
    // the click code.
    composite->SubscribeTo(VELORIN_EVENT_CLICK, composite->GetId(), 80000001, 5, 0);
    Click(200, 200);
    scene.AdvanceMs(250);
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, composite->GetId(), 80000001);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].record.param1, 5);
    EXPECT_NE(got[0].record.param2, 0) << "the input state rides along";
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, face->GetId()), 0u);
}

TEST_F(InputDeliveryTest, DraggingADraggableObjectMovesItByThePointersMovement)
{
    ProbeObject* card = scene.AddProbe(100, 100, 40, 60);
    card->SetDraggable(true);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100, MK_LBUTTON);
    input->OnMouseMove(110, 105, MK_LBUTTON);
    // The held moves add (+10, +5) and (+20, -10), together (+30, -5), which takes the card from
    // (100, 100) to (130, 95).
    input->OnMouseMove(130, 95, MK_LBUTTON);
    input->OnLButtonUp(130, 95, 0);
    scene.AdvanceMs(250);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, card->GetId(), VELORIN_EVENT_DRAG_MOVE), 2u);
    EXPECT_EQ(card->GetX(), 130);
    EXPECT_EQ(card->GetY(), 95);
    EXPECT_TRUE(scene.Frames().LastDrawsAt(130, 95));
}

} // namespace
