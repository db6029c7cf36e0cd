// Builds Standard MIDI Files in memory for tests: a header chunk and track chunks of events, each
// event given with its delta time. The raw forms (Bytes, RawChunk) make files that break the rules.
// Test thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace testsupport {

class SmfBuilder {
public:
    explicit SmfBuilder(std::uint16_t division = 96, std::uint16_t format = 1);

    // Starts the next track; the events below go into it.
    SmfBuilder& Track();
    SmfBuilder& NoteOn(std::uint32_t delta, int channel, int key, int velocity = 100);
    SmfBuilder& NoteOff(std::uint32_t delta, int channel, int key);
    SmfBuilder& Control(std::uint32_t delta, int channel, int controller, int value);
    SmfBuilder& Program(std::uint32_t delta, int channel, int program);
    SmfBuilder& Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter);
    SmfBuilder& Meta(std::uint32_t delta, int type, std::vector<std::uint8_t> data);
    SmfBuilder& SysEx(std::uint32_t delta, std::vector<std::uint8_t> data);
    SmfBuilder& EndOfTrack(std::uint32_t delta = 0);
    // A delta time and then the bytes as they stand (running status, broken events).
    SmfBuilder& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
    // Bytes as they stand, without a delta time.
    SmfBuilder& Bytes(std::initializer_list<std::uint8_t> bytes);
    // The header's track count instead of the number of tracks built.
    SmfBuilder& DeclareTracks(std::uint16_t count);

    std::vector<std::uint8_t> Build() const;

    static void AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value);
    // A heap copy of the bytes, as a player takes a song over.
    static std::unique_ptr<std::uint8_t[]> Copy(const std::vector<std::uint8_t>& bytes);

private:
    std::vector<std::uint8_t>& Current();

    std::uint16_t division_;
    std::uint16_t format_;
    int declaredTracks_ = -1;
    std::vector<std::vector<std::uint8_t>> tracks_;
};

} // namespace testsupport
