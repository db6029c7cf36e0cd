/*
 * Converts the relay header to and from its bytes, and joins it to its payload or splits the two.
 * Read and Write share one field table, so both directions use the same offsets. FromBody checks
 * lengths only, not the code or the payload's content, and the span it hands back points into the
 * caller's body, which must therefore outlive its use.
 */
#include "cardgame/GameDataHeader.h"

#include <algorithm>

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields =
    std::make_tuple(At(&GameDataHeader::nRoomID, 0), At(&GameDataHeader::nUserID, 4), At(&GameDataHeader::nCode, 8),
                    At(&GameDataHeader::nReserved, 12), At(&GameDataHeader::nLength, 16));
static_assert(FieldBytes<GameDataHeader>(kFields) == GameDataHeader::kBytes);

} // namespace

GameDataHeader GameDataHeader::Read(const std::uint8_t* p)
{
    GameDataHeader h;
    ReadFields(h, p, kFields);
    return h;
}

void GameDataHeader::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::vector<std::uint8_t> GameDataHeader::ToBody(std::span<const std::uint8_t> payload) const
{
    std::vector<std::uint8_t> body(kBytes + payload.size());
    GameDataHeader head = *this;
    // Set on a copy, so an outdated nLength in this const header does not reach the body.
    head.nLength = static_cast<std::int32_t>(payload.size());
    head.Write(body.data());
    std::copy(payload.begin(), payload.end(), body.begin() + kBytes);
    return body;
}

bool GameDataHeader::FromBody(const std::uint8_t* body, std::size_t length, GameDataHeader& out,
                              std::span<const std::uint8_t>& payload, std::string* why)
{
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    if (body == nullptr || length < kBytes) {
        return refuse("game data shorter than its header");
    }
    const GameDataHeader head = Read(body);
    if (head.nLength < 0) {
        return refuse("game data length negative");
    }
    // The subtraction cannot wrap, since length is at least kBytes by now, and a negative nLength
    // had to go before the unsigned cast. For a 30-byte body, 10 passes and 11 is refused.
    if (static_cast<std::uint64_t>(head.nLength) > length - kBytes) {
        return refuse("game data shorter than its payload");
    }
    out = head;
    payload = std::span<const std::uint8_t>(body + kBytes, static_cast<std::size_t>(head.nLength));
    return true;
}
