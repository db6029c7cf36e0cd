/*
 * Recognises the relay codes of the card layer and reads the chair at the start of a relay
 * payload, giving a reason on refusal if the caller wants one.
 */
#include "cardgame/CardRelayCode.h"

#include "platform/ByteOrder.h"

bool IsCardRelayCode(int code)
{
    return (code >= CR_CHAIR_BACK && code <= CR_RESERVED_32) || (code >= CR_RESERVED_35 && code <= CR_CARDS_SHOWN);
}

bool ReadRelayChair(const std::uint8_t* payload, std::size_t length, int seatCount, std::int32_t& chair,
                    std::string* why)
{
    if (payload == nullptr || length < 4) {
        if (why != nullptr) {
            *why = "relay payload shorter than its chair";
        }
        return false;
    }
    // Loaded as signed so that a negative chair fails the range check.
    const std::int32_t value = platform::LoadLe32Signed(payload);
    if (value < 0 || value >= seatCount) {
        if (why != nullptr) {
            *why = "relay chair out of range";
        }
        return false;
    }
    // Written only after both checks; on refusal the caller's chair keeps its old value.
    chair = value;
    return true;
}
