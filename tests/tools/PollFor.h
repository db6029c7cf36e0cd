// A wait of the real-window tests: polls done every 200 ms (each poll may start a program, such as
// a screen dump) for up to the seconds given. Test thread.
#pragma once

#include <chrono>
#include <thread>

template <class Done> bool PollFor(Done done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return done();
}
