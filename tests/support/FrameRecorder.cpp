/*
 * Loads a RecordingModule under the paint module's id and copies the display list out of each
 * message 1033 into the shared FrameLog.
 */
#include "tests/support/FrameRecorder.h"

#include <algorithm>

#include "engine/core/ModuleIds.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/RecordingModule.h"

bool FrameLog::LastDrawsAt(double x, double y) const
{
    if (frames.empty()) {
        return false;
    }
    const auto& records = frames.back().records;
    // The coordinates are compared exactly, so an object at 10.5 is not found by asking for 10.
    return std::any_of(records.begin(), records.end(),
                       [&](const DrawRecord& r) { return r.state.x == x && r.state.y == y; });
}

std::shared_ptr<FrameLog> LoadFrameRecorder(HeadlessEngine& engine)
{
    auto log = std::make_shared<FrameLog>();
    auto paint = std::make_unique<RecordingModule>(kPaintModuleId, "PaintModule");
    paint->OnEachMessage([log](RecordingModule&, const RecordingModule::Message& m) {
        if (m.message == 1033 && m.param != 0) {
            // The message carries only a pointer to the list, so the log takes a copy to keep.
            log->frames.push_back(*ModuleParamAs<const DisplayList>(m.param));
        }
    });
    engine.Load(std::move(paint));
    return log;
}
