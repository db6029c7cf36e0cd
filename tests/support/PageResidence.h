// Page residence: what a test of the page populator looks at, from the system's own records of
// this process (the pages of a block that are in memory, the threads that run under a name).
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// How many of the whole pages inside [data, data + bytes) are resident, and how many there are.
struct Residence {
    std::size_t resident = 0;
    std::size_t pages = 0;
};
Residence ResidentPages(const void* data, std::size_t bytes);

// How many threads of this process carry the name (as the system's tools show it).
int ThreadsNamed(const std::string& name);
// How many threads of this process carry a name that begins with the prefix (SDL names its
// audio device's threads "SDLAudioP2" and the like).
int ThreadsNamedFrom(const std::string& prefix);

} // namespace testsupport
