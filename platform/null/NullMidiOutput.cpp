/*
 * Supplies the silent output to callers that know only the MidiOutput interface.
 */
#include "platform/null/NullMidiOutput.h"

namespace platform {

std::shared_ptr<MidiOutput> OpenSilentMidiOutput()
{
    return std::make_shared<NullMidiOutput>();
}

} // namespace platform
