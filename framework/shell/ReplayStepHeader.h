// ReplayStepHeader: the 12 bytes before each recorded message in a replay's body: when it came,
// its notification id and the length of the message body that follows.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReplayStepHeader {
    static constexpr std::size_t kBytes = 12;

    std::uint32_t timeMs = 0; // since recording began
    std::int32_t id = 0;      // the server notification id
    std::int32_t length = 0;  // of the body that follows

    static ReplayStepHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
