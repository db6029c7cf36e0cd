/*
 * Moves a match between three forms: the block in memory, its 252 bytes in the replay, and the
 * application's GameMatchInfo. Read and Write share one field list, while the two match info
 * conversions go through the info's own byte form and address its spans by offset. FromMatchInfo
 * serves recording and ToMatchInfo is its counterpart, which overwrites only the spans the block
 * carries.
 */
#include "framework/shell/ReplayTableBlock2.h"

#include <array>
#include <cstring>
#include <string_view>

#include "framework/core/GameMatchInfo.h"
#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(At(&ReplayTableBlock2::roomId, 0), At(&ReplayTableBlock2::matchValue, 4),
                                         At(&ReplayTableBlock2::tableNumber, 8),
                                         At(&ReplayTableBlock2::playerCount, 12), At(&ReplayTableBlock2::values, 16),
                                         At(&ReplayTableBlock2::text1, 44), At(&ReplayTableBlock2::text2, 60));
// The last field starts at 60 and is 192 bytes wide, which ends exactly at 252.
static_assert(FieldBytes<ReplayTableBlock2>(kFields) == ReplayTableBlock2::kBytes);

using InfoBytes = std::array<std::uint8_t, GameMatchInfo::kBytes>;
// The second text must end where the match info ends, 160 + 84 = 244; a resized match info stops
// the build here instead of shifting the spans.
static_assert(ReplayTableBlock2::kText2At + ReplayTableBlock2::kText2Bytes == GameMatchInfo::kBytes);

// The text of width bytes at p: up to its first zero.
std::string TextAt(const std::uint8_t* p, std::size_t width)
{
    return FieldText(reinterpret_cast<const char*>(p), width);
}

// Stores text into width bytes at p, cut with a terminator, the rest zero.
void PutTextAt(std::uint8_t* p, std::size_t width, std::string_view text)
{
    // Cutting at width - 1 leaves room for at least one zero: a 16-byte field keeps at most 15
    // bytes of text.
    const std::size_t n = GbkCutLength(text, width - 1);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, width - n);
}

} // namespace

ReplayTableBlock2 ReplayTableBlock2::Read(const std::uint8_t* p)
{
    ReplayTableBlock2 r;
    ReadFields(r, p, kFields);
    return r;
}

void ReplayTableBlock2::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

ReplayTableBlock2 ReplayTableBlock2::FromMatchInfo(const GameMatchInfo& info)
{
    // The info is written out to bytes first because the values and texts are found by offset, not
    // by member.
    InfoBytes bytes{};
    info.Write(bytes.data());
    ReplayTableBlock2 b;
    b.roomId = info.roomId;
    b.matchValue = info.matchValue;
    b.tableNumber = info.tableNumber;
    b.playerCount = info.playerCount;
    for (std::size_t i = 0; i < kValueCount; ++i) {
        // The seventh word, i = 6, is read at 116 + 24 = 140 and ends at 144, where the first text
        // begins.
        b.values[i] = GetInt(bytes.data(), kValuesAt + 4 * i);
    }
    SetFieldText(b.text1, TextAt(bytes.data() + kText1At, kText1Bytes));
    SetFieldText(b.text2, TextAt(bytes.data() + kText2At, kText2Bytes));
    return b;
}

void ReplayTableBlock2::ToMatchInfo(GameMatchInfo* info) const
{
    InfoBytes bytes{};
    // Starting from the info's present bytes keeps whatever the block does not carry; from a
    // zeroed buffer those fields would come back as 0.
    info->Write(bytes.data());
    PutInt(bytes.data(), 0, roomId);
    PutInt(bytes.data(), 4, matchValue);
    PutInt(bytes.data(), 8, tableNumber);
    PutInt(bytes.data(), 12, playerCount);
    for (std::size_t i = 0; i < kValueCount; ++i) {
        PutInt(bytes.data(), kValuesAt + 4 * i, values[i]);
    }
    PutTextAt(bytes.data() + kText1At, kText1Bytes, FieldText(text1));
    // The block has room for 192 bytes of this text, but the match info takes back at most 83 and
    // a terminator.
    PutTextAt(bytes.data() + kText2At, kText2Bytes, FieldText(text2));
    *info = GameMatchInfo::Read(bytes.data());
}
