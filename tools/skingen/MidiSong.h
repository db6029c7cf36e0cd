// MidiSong: a Standard MIDI File of one track written from notes given in beats: the tempo, a
// program for each channel, and notes on and off in time order. One thread.
#pragma once

#include <cstdint>
#include <vector>

class MidiSong {
public:
    static constexpr int kTicksPerBeat = 96;

    explicit MidiSong(int beatsPerMinute) : beatsPerMinute_(beatsPerMinute) {}

    void Program(int channel, int program);
    // A note of the key (60 = middle C) from `beat` for `beats`, at the velocity.
    void Note(int channel, double beat, double beats, int key, int velocity = 90);
    // The file: format 0, one track, ending after the last note.
    std::vector<std::uint8_t> Build() const;

private:
    struct Event {
        std::int64_t tick;
        int order; // program changes first, offs before ons at one tick
        std::uint8_t status;
        std::uint8_t data1;
        std::uint8_t data2;
        bool twoBytes;
    };
    int beatsPerMinute_;
    std::vector<Event> events_;
};
