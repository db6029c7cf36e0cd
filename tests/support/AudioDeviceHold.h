// Holds the process's open SDL audio device still: while a hold lives, the device's thread mixes
// nothing, so a sound that plays neither advances nor ends however long the test is kept from the
// processor. Mixer calls from the holding thread go on as usual (SDL's device lock is recursive).
// The thread that made the hold; one device open in the process.
#pragma once

namespace testsupport {

class AudioDeviceHold {
public:
    // Fails the test when no audio device is open.
    AudioDeviceHold();
    ~AudioDeviceHold();
    AudioDeviceHold(const AudioDeviceHold&) = delete;
    AudioDeviceHold& operator=(const AudioDeviceHold&) = delete;

    bool Holds() const { return device_ != 0; }

private:
    unsigned device_ = 0;
};

} // namespace testsupport
