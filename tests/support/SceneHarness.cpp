/*
 * Loads the object module and then the frame recorder into one engine, and sets a view whose
 * top-left corner falls at (400 - 800 / 2, 300 - 600 / 2) = (0, 0).
 */
#include "tests/support/SceneHarness.h"

SceneHarness::SceneHarness()
{
    objects_ = engine_.Load(std::make_unique<ObjectModule>());
    frames_ = LoadFrameRecorder(engine_);
    objects_->SetViewCentre(400, 300);
    objects_->SetViewSize(800, 600);
}

ProbeObject* SceneHarness::AddProbe(double x, double y, double w, double h)
{
    return AddShownProbe(*objects_, log_, ProbeObject::FakeImage(), x, y, w, h);
}

void SceneHarness::NextUpdate()
{
    engine_.AdvanceToNextUpdate(*objects_);
}
