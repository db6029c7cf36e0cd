/*
 * Collects each track's events as raw bytes and adds the MThd and MTrk chunk headers only in
 * Build, which leaves the builder unchanged and can be called again. The event methods append to
 * the newest track and return the builder for chaining. Header fields are big-endian, while delta
 * times and data lengths are variable-length numbers. No end-of-track event is added by itself: a
 * track has one only if the test calls EndOfTrack or writes its bytes.
 */
#include "tests/support/SmfBuilder.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace testsupport {

namespace {

// High byte first: 480 (0x01E0) is written as 01 E0.
void AppendBe16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void AppendText(std::vector<std::uint8_t>& out, const char* four)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(four[i]));
    }
}

} // namespace

SmfBuilder::SmfBuilder(std::uint16_t division, std::uint16_t format) : division_(division), format_(format) {}

SmfBuilder& SmfBuilder::Track()
{
    tracks_.emplace_back();
    return *this;
}

// Opens the first track on demand, so a file with one track needs no call of Track. The reference
// may dangle once another track is added, because tracks_ can then move its elements.
std::vector<std::uint8_t>& SmfBuilder::Current()
{
    if (tracks_.empty()) {
        tracks_.emplace_back();
    }
    return tracks_.back();
}

// Channels count from 0, so channel 9 gives the status byte 0x99. The channel is not masked: a
// value above 15 would change the upper half of the status byte.
SmfBuilder& SmfBuilder::NoteOn(std::uint32_t delta, int channel, int key, int velocity)
{
    return Event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                         static_cast<std::uint8_t>(velocity)});
}

SmfBuilder& SmfBuilder::NoteOff(std::uint32_t delta, int channel, int key)
{
    return Event(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
}

SmfBuilder& SmfBuilder::Control(std::uint32_t delta, int channel, int controller, int value)
{
    return Event(delta, {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(controller),
                         static_cast<std::uint8_t>(value)});
}

// A program change has one data byte, unlike the note and control events.
SmfBuilder& SmfBuilder::Program(std::uint32_t delta, int channel, int program)
{
    return Event(delta, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
}

// The tempo takes three bytes, high first: 500000 (0x07A120, 120 quarter notes a minute) becomes
// 07 A1 20.
SmfBuilder& SmfBuilder::Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
{
    return Meta(delta, 0x51,
                {static_cast<std::uint8_t>(microsPerQuarter >> 16), static_cast<std::uint8_t>(microsPerQuarter >> 8),
                 static_cast<std::uint8_t>(microsPerQuarter)});
}

SmfBuilder& SmfBuilder::Meta(std::uint32_t delta, int type, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t>& out = Current();
    AppendVarLen(out, delta);
    out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(type));
    AppendVarLen(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return *this;
}

// The length counts data alone, without the F0; a closing F7 has to be part of data.
SmfBuilder& SmfBuilder::SysEx(std::uint32_t delta, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t>& out = Current();
    AppendVarLen(out, delta);
    out.push_back(0xF0);
    AppendVarLen(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return *this;
}

SmfBuilder& SmfBuilder::EndOfTrack(std::uint32_t delta)
{
    return Meta(delta, 0x2F, {});
}

SmfBuilder& SmfBuilder::Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes)
{
    AppendVarLen(Current(), delta);
    return Bytes(bytes);
}

SmfBuilder& SmfBuilder::Bytes(std::initializer_list<std::uint8_t> bytes)
{
    std::vector<std::uint8_t>& out = Current();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfBuilder& SmfBuilder::DeclareTracks(std::uint16_t count)
{
    declaredTracks_ = count;
    return *this;
}

std::vector<std::uint8_t> SmfBuilder::Build() const
{
    std::vector<std::uint8_t> file;
    AppendText(file, "MThd");
    // The header's length: three fields of two bytes.
    platform::AppendBe32(file, 6);
    AppendBe16(file, format_);
    // -1 stands for no declared count, so a declared 0 is still written as 0.
    AppendBe16(file, static_cast<std::uint16_t>(declaredTracks_ >= 0 ? declaredTracks_ : tracks_.size()));
    AppendBe16(file, division_);
    for (const std::vector<std::uint8_t>& track : tracks_) {
        AppendText(file, "MTrk");
        platform::AppendBe32(file, static_cast<std::uint32_t>(track.size()));
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

// Splits the value into groups of 7 bits, lowest first, then writes them highest first with bit 7
// set on all but the last. 200 gives the groups 48 and 01 (hex) and is written as 81 48. The do
// loop makes 0 one byte, 00, and five groups are enough for 32 bits.
void SmfBuilder::AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 5);
    for (int i = count - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
}

std::unique_ptr<std::uint8_t[]> SmfBuilder::Copy(const std::vector<std::uint8_t>& bytes)
{
    // Empty input still gets one byte of storage. The pointer carries no length, so the caller
    // must keep bytes.size().
    auto copy = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(bytes.size(), 1));
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

} // namespace testsupport
