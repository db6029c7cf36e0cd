// FreedMemoryWatch: looks into every block the program gives back through operator delete while it
// is armed, and counts those that still hold the marker bytes: a secret's copy that was never
// wiped. Linking it replaces the global operator new and delete of the test program (plain
// malloc and free underneath); unarmed they only look at one flag. Any thread; one watch at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace testsupport {

class FreedMemoryWatch {
public:
    // Arms the watch for the marker (at most 64 bytes).
    explicit FreedMemoryWatch(std::string_view marker);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // The blocks freed so far that held the marker.
    std::size_t Found() const;
};

} // namespace testsupport
