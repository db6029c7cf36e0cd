/*
 * Keeps one list of timed entries behind a mutex, shared by the playing and the reading thread.
 * Readers get copies, so playback can go on while a test looks at them.
 */
#include "tests/support/RecordingMidiOutput.h"

namespace testsupport {

void RecordingMidiOutput::ShortMessage(DWORD message)
{
    std::lock_guard lock(mutex_);
    // The clock is read under the lock, so entries stand in the order of their times.
    entries_.push_back({platform::NowMs(), message, false});
}

void RecordingMidiOutput::AllNotesOff()
{
    std::lock_guard lock(mutex_);
    entries_.push_back({platform::NowMs(), 0, true});
}

std::vector<RecordingMidiOutput::Entry> RecordingMidiOutput::Entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<DWORD> RecordingMidiOutput::Messages() const
{
    std::lock_guard lock(mutex_);
    std::vector<DWORD> messages;
    for (const Entry& entry : entries_) {
        // Tested by the flag, not by a zero message. Times uses the same filter, so its index i
        // matches index i here if nothing is recorded or cleared in between.
        if (!entry.notesOff) {
            messages.push_back(entry.message);
        }
    }
    return messages;
}

std::vector<platform::Millis> RecordingMidiOutput::Times(platform::Millis origin) const
{
    std::lock_guard lock(mutex_);
    std::vector<platform::Millis> times;
    for (const Entry& entry : entries_) {
        if (!entry.notesOff) {
            // With origin 1000, a message played at 1250 gives 250.
            times.push_back(entry.time - origin);
        }
    }
    return times;
}

std::size_t RecordingMidiOutput::NotesOffCount() const
{
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const Entry& entry : entries_) {
        count += entry.notesOff ? 1 : 0;
    }
    return count;
}

void RecordingMidiOutput::Clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace testsupport
