// Published windows: windows that other processes of the same user can find by class name and
// post or send messages to, as the lobby and the client do with FindWindow, PostMessage and
// SendMessageTimeout (WM_COPYDATA among them). Internal to platform/; the rest of the program uses
// Window::CreatePublished and the calls of MessageLoop.h, which route a published handle here when
// the window is not one of this process.
//
// Each published window listens on a Unix domain socket in the user's runtime folder (0700, see
// UserRuntimeFolder) named "w<handle, 8 hex digits>.<class name>". Its handle is drawn at random
// from a range no local window uses, so it is unique among the processes that share the folder and
// fits the 32-bit fields and the command line that carry it. A peer on either end must be the same
// user (SO_PEERCRED), every record is checked against its length before it is read, and only the
// messages the window declared reach it. A socket listens from the moment it has its name, so one
// under a window's name that refuses a connect was left by a process that was killed before it
// could remove it: each Publish removes those of this user in the folder.
//
// Wire records (little-endian):
//   request  {+0 u32 'MRVQ', +4 u32 record length, +8 u32 kind (1 post, 2 send), +12 u32 message,
//             +16 u64 target, +24 u64 wParam, +32 u64 lParam, +40 u64 call serial,
//             +48 u64 dwData, +56 u32 cbData, +60 u32 0, +64 the WM_COPYDATA bytes}
//   reply    {+0 u32 'MRVA', +4 u32 32, +8 u64 call serial, +16 u32 1 when the window ran the call,
//             +20 u32 0, +24 i64 result}
// A WM_COPYDATA request carries its bytes (at most kMaxCopyDataBytes) and is only sent, never
// posted; every other message carries its two parameters as numbers.
//
// Threads: Publish, Unpublish and UnpublishThread run on the window's owner thread, whose message
// loop accepts the connections and runs the calls (WatchDescriptor); the other calls run on any.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WinMessages.h"

namespace platform {

class Window;

namespace published {

constexpr HWND kFirstHandle = 0x40000000;
constexpr HWND kLastHandle = 0x7FFFFFFF;
constexpr std::size_t kMaxClassChars = 48;
constexpr std::size_t kMaxCopyDataBytes = 1024 * 1024;
constexpr std::size_t kRequestHeaderBytes = 64;
constexpr std::size_t kReplyBytes = 32;

constexpr bool IsPublishedHandle(HWND hwnd)
{
    return hwnd >= kFirstHandle && hwnd <= kLastHandle;
}

// Registers the window on the calling thread under a new published handle and starts listening for
// it. fromOutside: the messages it takes through its socket; any other message that arrives there
// is refused with a log line (a post dropped, a send answered as not run), since its parameters
// may be numbers the window would take for its own pointers. 0, with *error set, when the runtime
// folder is unusable, the class name is not 1-48 letters, digits, '_' or '-', or no socket could
// be made. The sockets that ended processes left in the folder go first.
HWND Publish(Window* window, const std::string& className, std::vector<UINT> fromOutside, std::string* error);
// Stops listening, closes the connections the window accepted and removes its socket.
void Unpublish(HWND hwnd);
// Unpublish for every published window of the thread (its queue is closing).
void UnpublishThread(DWORD threadId);
bool IsPublishedHere(HWND hwnd);

// The calls on a window of another process (or, for tests, of any thread: see
// SetAlwaysRemoteForTesting). Results as the MessageLoop.h calls give them; timeoutMs < 0 waits for
// ever. While a send waits for its answer the calling thread runs the calls sent to it.
BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Millis timeoutMs, LRESULT* result);
// True when a window of that handle listens in the runtime folder.
bool IsAlive(HWND hwnd);
// A live published window of the class (this process's own first), or 0.
HWND Find(const std::string& className);

// With on, messages to published windows of this process go through their sockets too, so that a
// test of one process sees what another process would.
void SetAlwaysRemoteForTesting(bool on);
bool AlwaysRemote();

} // namespace published
} // namespace platform
