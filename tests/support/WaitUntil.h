// A deadline for every wait of a test: polls a condition on the real clock, so that a fault shows as
// a failed check with its message instead of a test that hangs. Any thread.
#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// The longest a test waits for something that must happen soon (a thread, a server, a socket).
constexpr std::chrono::milliseconds kWaitLimit{60000};

// True once condition() holds; false when it still does not after limit.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit);

} // namespace testsupport
