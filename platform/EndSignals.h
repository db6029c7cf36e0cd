// The signals that ask the program to end (SIGINT from Ctrl+C, SIGTERM from a session or a
// supervisor): they are caught and turned into a call on the user-interface thread's message loop,
// so that the program ends the way it ends when its window is closed instead of dying in the
// middle of a step, or not ending at all because a library swallowed the signal.
#pragma once

#include <functional>
#include <string>

namespace platform {

// From now on SIGINT and SIGTERM call onSignal on the calling thread, from its message loop (the
// signal handler only wakes the loop). After the first of each, that signal takes its default
// action again, so that a second Ctrl+C ends a program whose orderly end is stuck. Once per
// process, on the user-interface thread; false, with *error set, when it cannot be set up.
[[nodiscard]] bool WatchEndSignals(std::function<void()> onSignal, std::string* error = nullptr);

} // namespace platform
