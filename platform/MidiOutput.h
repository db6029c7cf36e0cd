// MidiOutput: the synthesiser end of a MIDI stream, in the place of a MIDI output device. The stream
// (MidiStream.h) hands it every channel message when it is due.
//
// Backends: platform/fluid/FluidSynthOutput (FluidSynth with a General MIDI sound font, rendered
// into an AudioOutput), platform/null/NullMidiOutput (discards everything); the tests record.
// Called on the stream's thread only, one call at a time; an output shared by several streams
// must lock for itself.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

class AudioOutput;

class MidiOutput {
public:
    virtual ~MidiOutput() = default;

    // One channel message packed as the stream carries it: status | data 1 << 8 | data 2 << 16.
    virtual void ShortMessage(DWORD message) = 0;
    // Silences every note on every channel at once; controllers and programs stay.
    virtual void AllNotesOff() = 0;
};

// The General MIDI synthesiser, rendering into audio: FluidSynth with the system's General MIDI
// sound font. When it cannot be made (no sound font, FluidSynth refuses), a silent output, with
// *error saying why; the streams still play their songs in time.
std::shared_ptr<MidiOutput> OpenSynthOutput(AudioOutput& audio, std::string* error = nullptr);

// An output that sounds nothing (platform/null/NullMidiOutput): streams on it keep their time, so a
// song plays out and ends as it would with a synthesiser.
std::shared_ptr<MidiOutput> OpenSilentMidiOutput();

} // namespace platform
