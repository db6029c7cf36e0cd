#include "tests/support/WaitUntil.h"

#include <thread>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Short enough not to slow a test down, long enough to leave the other threads the processor.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

} // namespace testsupport
