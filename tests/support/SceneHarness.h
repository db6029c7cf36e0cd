// A headless scene for tests: the engine on the manual clock with an object module (view 800 x 600
// centred on (400, 300), so world and client coordinates agree), a paint-module stand-in that keeps
// every frame, and probes that record what reaches them.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/ObjectModule.h"
#include "tests/support/FrameRecorder.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ProbeObject.h"

class SceneHarness {
public:
    SceneHarness();

    HeadlessEngine& Engine() { return engine_; }
    GameCore& Core() { return engine_.Core(); }
    ObjectModule& Objects() { return *objects_; }
    FrameLog& Frames() { return *frames_; }
    ProbeLog& Log() { return *log_; }
    const std::shared_ptr<ProbeLog>& SharedLog() const { return log_; }

    // A registered probe, shown, w x h at (x, y), drawn through a stand-in image; already invalidated,
    // so the next update paints it.
    ProbeObject* AddProbe(double x, double y, double w, double h);
    // Moves the clock, ticking every 5 ms; the object module updates when its 10 ms have passed.
    void AdvanceMs(std::uint32_t ms) { engine_.AdvanceMs(ms); }
    // Enough time for exactly one more object-module update to run.
    void NextUpdate();

private:
    HeadlessEngine engine_;
    ObjectModule* objects_ = nullptr;
    std::shared_ptr<FrameLog> frames_;
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
};
