// CMrVtReadyCountdown: the wait for the next round after a round that the server ends with its own
// flag: two seconds after the round's end a box below the table's middle counts 30 seconds down,
// one a second, and when it has shown 1 the view tells the server that the result display is over.
// A new round stops it: its next tick hides the box and nothing is sent.
//
// The ticks are delay tasks to the view ({view, 80000169}, then {view, 80000170} at the end), which
// hands them back here. The box is registered through the view and reached by id.
// User-interface thread.
#pragma once

#include <cstdint>
#include <functional>

struct EventRecord;
class RectObject;
class CanvasObject;

class CMrVtReadyCountdown {
public:
    static constexpr std::int32_t kEventTick = 80000169;
    static constexpr std::int32_t kEventEnd = 80000170;
    static constexpr int kSeconds = 30;
    static constexpr unsigned kFirstTickMs = 2000;

    // Tells the server the result display is over (request 19840340).
    using SendReady = std::function<void()>;

    CMrVtReadyCountdown(RectObject& view, SendReady sendReady);

    // Runs from 30, the first tick 2 s from now.
    void Start();
    // The next tick hides the box and ends the countdown without a request.
    void Stop() { stopped_ = true; }
    // The tick and the end; false for any other event.
    bool OnEvent(const EventRecord& record);
    void OnReadyCountdownTick();
    // Draws the seconds and shows the box.
    void DrawReadyCountdown();

    int GetSeconds() const { return seconds_; }
    bool IsStopped() const { return stopped_; }
    CanvasObject* GetBox();

private:
    void Post(unsigned ms, std::int32_t code);
    void HideBox();

    RectObject& view_;
    SendReady sendReady_;
    bool stopped_ = true;
    int seconds_ = 0;
    int boxId_ = 0;
    int digitsId_ = 0;
};
