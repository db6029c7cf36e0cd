/*
 * Packs and unpacks the small message bodies as 32-bit little-endian integers. Each reader tests
 * the length first, decodes into a local value, checks the ranges and only then assigns to the
 * caller's object, so a refused body leaves that object as it was. Bytes beyond the expected
 * length are ignored. The writers do no range checks.
 */
#include "game/GameCodes.h"

#include "platform/ByteOrder.h"

namespace {

constexpr int kChairs = 5;
constexpr int kModes = 5;

// Returns false so that a reader can refuse in one statement; why may be null when the caller does
// not want the reason.
bool Refuse(std::string* why, const char* reason)
{
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

// Does not accept -1, so a body where "no chair" is allowed needs its own test, as the holder in
// ReadHandCheckBody has.
bool IsChair(std::int32_t chair)
{
    return chair >= 0 && chair < kChairs;
}

std::array<std::uint8_t, 4> OneInt(std::int32_t value)
{
    std::array<std::uint8_t, 4> bytes{};
    platform::StoreLe32(bytes.data(), value);
    return bytes;
}

} // namespace

// The chair is last in both orders; only the first three ints differ. For room 7, table 3, user
// 500 and chair 2, GM_SIGN_IN gives 7, 3, 500, 2 and GM_HAND_CHECK gives 500, 7, 3, 2. An empty
// string tells the caller that the code has no request body.
std::string GameRequestBody(int code, std::int32_t roomId, std::int32_t tableNumber, std::int32_t userId,
                            std::int32_t chair)
{
    std::int32_t values[4] = {};
    switch (code) {
    case GM_RESULT_SHOWN:
    case GM_SIGN_IN:
        values[0] = roomId;
        values[1] = tableNumber;
        values[2] = userId;
        break;
    case GM_DEAL_SHOWN:
    case GM_HAND_CHECK:
        values[0] = userId;
        values[1] = roomId;
        values[2] = tableNumber;
        break;
    default:
        return std::string();
    }
    values[3] = chair;
    std::string body(16, '\0');
    for (int i = 0; i < 4; ++i) {
        platform::StoreLe32(reinterpret_cast<std::uint8_t*>(body.data()) + 4 * i, values[i]);
    }
    return body;
}

bool ReadVoiceBody(const std::uint8_t* body, std::size_t length, VoiceBody& out, std::string* why)
{
    if (body == nullptr || length < VoiceBody::kBytes) {
        return Refuse(why, "voice body too short");
    }
    // The braces fill the members in their declared order, so reordering VoiceBody would swap
    // chair and phrase.
    const VoiceBody voice{platform::LoadLe32Signed(body), platform::LoadLe32Signed(body + 4)};
    if (!IsChair(voice.chair) || voice.phrase < 0 || voice.phrase >= kVoicePhraseCount) {
        return Refuse(why, "voice chair or phrase out of range");
    }
    out = voice;
    return true;
}

std::array<std::uint8_t, VoiceBody::kBytes> WriteVoiceBody(const VoiceBody& voice)
{
    std::array<std::uint8_t, VoiceBody::kBytes> bytes{};
    platform::StoreLe32(bytes.data(), voice.chair);
    platform::StoreLe32(bytes.data() + 4, voice.phrase);
    return bytes;
}

bool ReadHandCheckBody(const std::uint8_t* body, std::size_t length, HandCheckBody& out, std::string* why)
{
    if (body == nullptr || length < HandCheckBody::kBytes) {
        return Refuse(why, "hand check body too short");
    }
    // A local list, because an entry may be refused halfway through; out never holds a partly read
    // list.
    HandCheckBody list;
    for (int i = 0; i < HandCheckBody::kEntries; ++i) {
        // Each entry takes 12 bytes: entry 99 starts at 1188 and ends at 1200, exactly kBytes.
        const std::uint8_t* p = body + 12 * i;
        HandCheckEntry& e = list.entries[static_cast<std::size_t>(i)];
        e.id = platform::LoadLe32Signed(p);
        e.state = platform::LoadLe32Signed(p + 4);
        e.holder = platform::LoadLe32Signed(p + 8);
        // Here -1 passes for id and holder, the same value an unfilled entry has.
        if (e.id < -1 || e.id >= kGameCardIds) {
            return Refuse(why, "hand check card id out of range");
        }
        if (e.holder < -1 || e.holder >= kChairs) {
            return Refuse(why, "hand check holder out of range");
        }
    }
    out = list;
    return true;
}

bool ReadModeBody(const std::uint8_t* body, std::size_t length, std::int32_t& mode, std::string* why)
{
    if (body == nullptr || length < 4) {
        return Refuse(why, "mode body too short");
    }
    const std::int32_t value = platform::LoadLe32Signed(body);
    if (value < 0 || value >= kModes) {
        return Refuse(why, "mode out of range");
    }
    mode = value;
    return true;
}

bool ReadNewGuardBody(const std::uint8_t* body, std::size_t length, NewGuardBody& out, std::string* why)
{
    if (body == nullptr || length < NewGuardBody::kBytes) {
        return Refuse(why, "new guard body too short");
    }
    const NewGuardBody guard{platform::LoadLe32Signed(body), platform::LoadLe32Signed(body + 4)};
    // Unlike the hand check, both values must be real: -1 is refused for chair and card.
    if (!IsChair(guard.chair) || guard.cardId < 0 || guard.cardId >= kGameCardIds) {
        return Refuse(why, "new guard chair or card out of range");
    }
    out = guard;
    return true;
}

std::array<std::uint8_t, 4> WriteChoiceBody(std::int32_t choice)
{
    return OneInt(choice);
}

std::array<std::uint8_t, 4> WriteAskCardBody(std::int32_t cardId)
{
    return OneInt(cardId);
}
