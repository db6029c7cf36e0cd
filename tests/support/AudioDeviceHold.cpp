#include "tests/support/AudioDeviceHold.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// SDL numbers its open devices from 1 and keeps at most this many.
constexpr SDL_AudioDeviceID kLastDevice = 16;

SDL_AudioDeviceID OpenDevice()
{
    for (SDL_AudioDeviceID id = 1; id <= kLastDevice; ++id) {
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) {
            return id;
        }
    }
    return 0;
}

} // namespace

AudioDeviceHold::AudioDeviceHold() : device_(OpenDevice())
{
    if (device_ == 0) {
        ADD_FAILURE() << "no open audio device to hold";
        return;
    }
    SDL_LockAudioDevice(device_);
}

AudioDeviceHold::~AudioDeviceHold()
{
    if (device_ != 0) {
        SDL_UnlockAudioDevice(device_);
    }
}

} // namespace testsupport
