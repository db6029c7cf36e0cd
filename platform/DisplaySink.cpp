/*
 * Holds the one installed display sink and, on installing it, replays the pointer's look, capture
 * and confinement to it.
 */
#include "platform/DisplaySink.h"

#include <atomic>

#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"

namespace platform {

namespace {
std::atomic<DisplaySink*> g_sink{nullptr};
} // namespace

void SetDisplaySink(DisplaySink* sink)
{
    g_sink.store(sink);
    if (sink == nullptr) {
        return;
    }
    sink->ShowPointer(VisibleCursor());
    sink->CapturePointer(GetCapture() != 0);
    RECT clip{};
    GetClipCursor(&clip);
    // A clip equal to the whole virtual screen means no confinement.
    sink->ConfinePointer(clip == kVirtualScreen ? nullptr : &clip);
}

DisplaySink* GetDisplaySink()
{
    return g_sink.load();
}

} // namespace platform
