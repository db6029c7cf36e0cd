/*
 * Checks and deciphers what the lobby sends by WM_COPYDATA. ReadLobbyCopyData asks ExpectedLength
 * about the type, compares the size, and deciphers last. *record is replaced only on success, so a
 * refused message leaves the caller's buffer alone.
 */
#include "framework/core/LobbyMessages.h"

#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyCipher.h"
#include "framework/core/LobbyPlayerLeft.h"
#include "framework/core/LobbySignReply.h"

namespace {

// The exact length of a type's record, 0 for a type of any non-zero length, or -1 for a type the
// lobby does not send.
std::int64_t ExpectedLength(std::uintptr_t type)
{
    switch (type) {
    case kLobbyLookOnEntered:
    case kLobbyPlayerDetail:
        return GamePlayerRecord::kBytes;
    case kLobbyPlayerLeft:
        return LobbyPlayerLeft::kBytes;
    case kLobbySignReply:
        return LobbySignReply::kBytes;
    // These two have no fixed size here; whoever parses the start-up record checks its length.
    case kLobbyStartup:
    case kLobbyDropped:
        return 0;
    default:
        return -1;
    }
}

} // namespace

bool ReadLobbyCopyData(const std::uint8_t* key, const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record,
                       std::string* error)
{
    const std::int64_t expected = ExpectedLength(data.dwData);
    if (expected < 0) {
        *error = "a lobby record of type " + std::to_string(data.dwData) + " is not one the lobby sends";
        return false;
    }
    // The exact comparison is skipped when expected is 0. A type 6 record of 20 bytes fails it,
    // with "has 20 bytes, not 16" in the error.
    if (data.cbData == 0 || data.lpData == nullptr ||
        (expected > 0 && static_cast<std::int64_t>(data.cbData) != expected)) {
        *error = "a lobby record of type " + std::to_string(data.dwData) + " has " + std::to_string(data.cbData) +
                 " bytes" + (expected > 0 ? ", not " + std::to_string(expected) : std::string());
        return false;
    }
    // Deciphering writes whole blocks, so the buffer is rounded up first and cut back to the sent
    // length afterwards.
    std::vector<std::uint8_t> plain(LobbyCipherLength(data.cbData));
    if (!DecryptLobbyData(key, data.cbData, plain.data(), static_cast<const std::uint8_t*>(data.lpData))) {
        *error = "no lobby key to read the lobby's records with";
        return false;
    }
    plain.resize(data.cbData);
    *record = std::move(plain);
    return true;
}
