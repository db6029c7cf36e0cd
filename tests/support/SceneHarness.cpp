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
    auto probe = std::make_unique<ProbeObject>(log_);
    ProbeObject* raw = probe.get();
    raw->SetDrawImage(ProbeObject::FakeImage());
    objects_->AddObject(std::move(probe), nullptr);
    raw->SetSize(w, h);
    raw->SetPos(x, y);
    raw->Show();
    raw->Invalidate();
    return raw;
}

void SceneHarness::NextUpdate()
{
    engine_.AdvanceToNextUpdate(*objects_);
}
