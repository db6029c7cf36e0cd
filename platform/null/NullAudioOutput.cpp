/*
 * Hands out stream numbers that stand for no stored sound, and answers the calls on a stream by
 * looking its number up in one set.
 */
#include "platform/null/NullAudioOutput.h"

#include <algorithm>

namespace platform {

void NullAudioOutput::SetVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

AudioOutput::StreamHandle NullAudioOutput::CreateStream(const void* data, std::size_t length)
{
    if (data == nullptr || length == 0) {
        return 0;
    }
    const StreamHandle stream = next_++;
    // Zero is the failure answer, so a counter that reaches it moves on to 1.
    if (next_ == 0) {
        next_ = 1;
    }
    streams_.insert(stream);
    return stream;
}

} // namespace platform
