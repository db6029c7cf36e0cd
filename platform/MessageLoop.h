// Message queues, one per thread, and the Windows calls on them.
//
// Each thread has a queue, made on first use. A queue holds messages sent from other threads,
// posted messages, a quit request and the timers of its windows. GetMessage and PeekMessage
// first run the messages sent to the thread (they are never returned), then hand out posted
// messages in order, then WM_QUIT once all posted ones are out, then WM_PAINT for a window with an update
// region (WindowDisplay.h), then WM_TIMER for a due timer
// (earliest due first; a timer fires again elapse ms after it fired). Time is the platform clock.
//
// SendMessage to a window of the calling thread calls its procedure at once; to a window of
// another thread it queues the call and waits, running messages sent to its own thread
// meanwhile, so that two threads sending to each other do not deadlock.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "platform/WinMessages.h"

// The calling thread's id: a small number, never 0, fixed for the thread's life.
DWORD GetCurrentThreadId();

// Blocks until a message is available. Returns FALSE for WM_QUIT (msg holds it), TRUE otherwise.
BOOL GetMessage(MSG* msg);
// Like GetMessage without blocking: FALSE when nothing is there. PM_REMOVE takes the message out.
BOOL PeekMessage(MSG* msg, UINT removeFlags);
// Calls the window procedure of msg.hwnd; a message for no live window answers 0.
//
// A published window (Window::CreatePublished) may belong to another process of the user: its handle
// then reaches it through its socket. PostMessage, SendMessage, SendMessageTimeout and IsWindow work
// on such a handle as on a local one, with two differences: WM_COPYDATA is only sent, never posted,
// its bytes copied across; and a send gives up at its time-out whether or not the other side has
// begun the call. Other messages carry their parameters as plain numbers.
LRESULT DispatchMessage(const MSG& msg);

// The most posted messages a thread's queue holds (as many as Windows allows by default): a thread
// that stops reading its queue cannot make its posters fill the memory.
constexpr std::size_t kPostedMessageLimit = 10000;

// Queues a message for the window's thread. FALSE when the window does not exist or was destroyed,
// or its thread's queue holds kPostedMessageLimit posted messages (the poster then still owns what
// the message would carry); WM_QUIT is always taken.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message with hwnd 0 for a thread. FALSE when the thread has no live queue, or a full one.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// True when the thread has a live message queue (whether or not it is full).
bool HasLiveQueue(DWORD threadId);
// Calls the window procedure (directly, or on its thread and waits) and returns its result;
// 0 for a window that does not exist or is destroyed before it runs the call.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessage that gives up after timeoutMs, but only on a call the window's thread has not begun:
// once its procedure runs the call, the caller waits for its end however long it takes (running
// calls sent to its own thread meanwhile) and gets TRUE with the answer. FALSE on time-out or a
// missing window; *result is set only on success.
[[nodiscard]] BOOL SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                                      LRESULT* result);
// Asks the calling thread's loop to end: GetMessage returns WM_QUIT with exitCode once the posted
// messages already queued are out.
void PostQuitMessage(int exitCode);

// Starts or restarts the window's timer id; it arrives as WM_TIMER (wParam = id) on the window's
// thread every elapse ms. With hwnd 0 the timer belongs to the calling thread, a new id is chosen
// and returned. Returns the id, or 0 when the window does not exist.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT id);

BOOL IsWindow(HWND hwnd);
// A published window of that class (any process of the user, this one's first), or 0. The window
// name is not used.
HWND FindWindow(const char* className, const char* windowName = nullptr);
BOOL DestroyWindow(HWND hwnd);
// The thread that owns the window, or 0.
DWORD GetWindowThreadId(HWND hwnd);

namespace platform {

// Runs everything that is ready on the calling thread's queue (sent, posted, due timers) until
// nothing is left. Returns how many messages were dispatched. A WM_QUIT met on the way is kept
// for the next GetMessage and ends the pump.
std::size_t PumpUntilIdle();

// For tests on a ManualClock: moves the clock forward by ms in steps to each timer due time on
// the calling thread, pumping at every step, so timers fire in order and at their times.
std::size_t AdvanceAndPump(ManualClock& clock, Millis ms);

// The earliest due time of the calling thread's timers, or -1 when it has none.
Millis NextTimerDue();

// Installs a source of outside events on the calling thread's loop (a display's input queue, which
// is read on the thread that owns the window). GetMessage, PeekMessage and the pumps call it at each
// fetch and between the slices of a blocking wait, without any lock held, so that it can post what
// arrived; while one is installed a wait lasts at most kEventPumpSliceMs, unless the source
// announces its events on readyFd (a display connection): the loop then watches that descriptor,
// runs the pump when it becomes readable and waits without slices. An empty function removes it
// (and its watch). The pump is never re-entered.
void SetThreadEventPump(std::function<void()> pump, int readyFd = -1);
constexpr Millis kEventPumpSliceMs = 4;
// Runs the calling thread's event pump once (when it has one and is not inside it): what arrived is
// posted and waits in the queue. A thread blocked in a wait keeps its display answering this way.
void PumpThreadEvents();
// True while the calling thread's event pump runs: a loop run from inside it gets none of the
// pump's events.
bool InThreadEventPump();

// Ends the calling thread's queue: pending sends answer 0, later posts to it and its windows are
// refused, posted messages for its live windows go to their OnDroppedMessage, and the posted thread
// messages (hwnd 0) still queued are returned for the caller to free. Threads made by MessageThread do
// this on exit; any other thread's queue closes when the thread ends.
std::vector<MSG> CloseThreadQueue();

} // namespace platform
