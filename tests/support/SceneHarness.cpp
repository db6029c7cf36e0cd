#include "tests/support/SceneHarness.h"

#include <gtest/gtest.h>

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
    // A module that never updates (disabled, unloaded) fails the test instead of hanging it.
    constexpr int kMostTicks = 1000;
    const std::uint32_t before = objects_->GetLastTickTime();
    for (int tick = 0; objects_->GetLastTickTime() == before; ++tick) {
        if (tick == kMostTicks) {
            ADD_FAILURE() << "the object module did not update in " << kMostTicks << " ticks";
            return;
        }
        engine_.AdvanceMs(HeadlessEngine::kTickMs);
    }
}
