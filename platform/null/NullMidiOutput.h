// NullMidiOutput: a MIDI output that sounds nothing. Streams on it still keep their time, so songs
// play out and end as they would. Checklist: every message is taken and dropped.
// Any thread.
#pragma once

#include "platform/MidiOutput.h"

namespace platform {

class NullMidiOutput final : public MidiOutput {
public:
    void ShortMessage(DWORD) override {}
    void AllNotesOff() override {}
};

} // namespace platform
