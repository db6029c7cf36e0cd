// A MIDI output for tests: records every channel message with the platform clock's time when the
// stream played it, and every silencing. The stream's thread writes, the test thread reads.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/MidiOutput.h"

namespace testsupport {

class RecordingMidiOutput final : public platform::MidiOutput {
public:
    struct Entry {
        platform::Millis time = 0;
        DWORD message = 0; // 0 for a silencing
        bool notesOff = false;
    };

    void ShortMessage(DWORD message) override;
    void AllNotesOff() override;

    std::vector<Entry> Entries() const;
    // The channel messages alone, in order.
    std::vector<DWORD> Messages() const;
    // The times of the channel messages, in order, relative to origin.
    std::vector<platform::Millis> Times(platform::Millis origin) const;
    std::size_t NotesOffCount() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace testsupport
