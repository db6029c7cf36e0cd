/*
 * Gathers program changes and notes as events at absolute ticks, then turns them into the bytes of
 * a MIDI file. Calls may come in any order, since Build sorts the events and writes the gaps
 * between them. It works on a copy, so a song can be built, extended and built again.
 */
#include "MidiSong.h"

#include <algorithm>
#include <cmath>

#include "platform/ByteOrder.h"

namespace {

// Seven-bit groups are taken lowest first and written highest first, the top bit set on all but
// the last: 200 becomes 0x81 0x48. Zero still gives one byte.
void AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t bytes[4];
    int count = 0;
    do {
        bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 0) {
        --count;
        out.push_back(static_cast<std::uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
    }
}

void AppendBe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    platform::StoreBe32(out.data() + at, value);
}

} // namespace

void MidiSong::Program(int channel, int program)
{
    events_.push_back({0, 0, static_cast<std::uint8_t>(0xC0 | (channel & 0x0F)),
                       static_cast<std::uint8_t>(program & 0x7F), 0, false});
}

void MidiSong::Note(int channel, double beat, double beats, int key, int velocity)
{
    const auto tick = [](double b) { return static_cast<std::int64_t>(std::lround(b * kTicksPerBeat)); };
    const auto ch = static_cast<std::uint8_t>(channel & 0x0F);
    events_.push_back({tick(beat), 2, static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key & 0x7F),
                       static_cast<std::uint8_t>(velocity & 0x7F), true});
    // The end is rounded from the summed beat: 1.5 for 0.5 runs from tick 144 to 192. Order 1
    // releases a key before it is struck again at the same tick.
    events_.push_back(
        {tick(beat + beats), 1, static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key & 0x7F), 0, true});
}

std::vector<std::uint8_t> MidiSong::Build() const
{
    std::vector<Event> events = events_;
    // Stable, so events equal in tick and order keep their call order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> track;
    // The tempo: microseconds a quarter note.
    const std::uint32_t micros = 60000000u / static_cast<std::uint32_t>(beatsPerMinute_);
    track.insert(track.end(),
                 {0x00, 0xFF, 0x51, 0x03, std::uint8_t(micros >> 16), std::uint8_t(micros >> 8), std::uint8_t(micros)});
    std::int64_t now = 0;
    for (const Event& e : events) {
        AppendVarLen(track, static_cast<std::uint32_t>(e.tick - now));
        now = e.tick;
        track.push_back(e.status);
        track.push_back(e.data1);
        if (e.twoBytes) {
            track.push_back(e.data2);
        }
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    AppendBe32(file, 6);
    file.insert(file.end(), {0, 0, 0, 1, std::uint8_t(kTicksPerBeat >> 8), std::uint8_t(kTicksPerBeat & 0xFF)});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The length precedes the data, so the track is completed first.
    AppendBe32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}
