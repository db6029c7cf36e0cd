// The game's codes (19840340-19840354) and the bodies they carry. A code travels as a request of
// its own (a 16-byte body of four ints in an order fixed per code), inside the card layer's game
// data relay, or back from the server as a notification whose id is the code. Every reader checks
// the body's length and the ranges of its chairs, ids and values before anything is used, and says
// why it refused one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum GameMessageCode : int {
    GM_RESULT_SHOWN = 19840340,  // to server: the result display's countdown has ended
    GM_DEAL_SHOWN = 19840341,    // to server: the deal animation has ended
    GM_ENTHRONE = 19840342,      // from server: the emperor card is shown
    GM_VOICE = 19840343,         // both: a voice phrase {chair, phrase}
    GM_HAND_CHECK = 19840344,    // both: ask for / receive every card's holder
    GM_SHARE = 19840345,         // from server: the share record
    GM_SHARED = 19840346,        // to server: a screenshot was shared
    GM_SIGN_IN = 19840347,       // both: ask for the daily reward / the sign-in record
    GM_SIGN_IN_STATE = 19840348, // from server: the sign-in record
    GM_BONUS_SHOWN = 19840349,   // to server: the bonus groups were shown
    GM_CHOICE_OPEN = 19840350,   // from server: the role choice opens
    GM_CHOICE = 19840351,        // to server: the emperor's choice {mode}
    GM_MODE = 19840352,          // from server: the chosen mode
    GM_ASK_CARD = 19840353,      // to server: the emperor asks for a card {id}
    GM_NEW_GUARD = 19840354,     // from server: the new guard {chair, id}
};

constexpr int kFirstGameCode = GM_RESULT_SHOWN;
constexpr int kLastGameCode = GM_NEW_GUARD;
constexpr std::size_t kSignInRecordBytes = 52;
constexpr std::size_t kShareRecordBytes = 260;
constexpr int kVoicePhraseCount = 11; // the phrases themselves are the skin's kVoicePhrases
constexpr int kGameCardIds = 108;     // ids of the two decks

// The 16-byte request body of a code that travels as a request, its four ints in the code's order
// ({room, table, user, chair} or {user, room, table, chair}). Empty for any other code.
std::string GameRequestBody(int code, std::int32_t roomId, std::int32_t tableNumber, std::int32_t userId,
                            std::int32_t chair);

struct VoiceBody {
    static constexpr std::size_t kBytes = 8;
    std::int32_t chair = 0;
    std::int32_t phrase = 0; // 0-10
};
bool ReadVoiceBody(const std::uint8_t* body, std::size_t length, VoiceBody& out, std::string* why = nullptr);
std::array<std::uint8_t, VoiceBody::kBytes> WriteVoiceBody(const VoiceBody& voice);

// The holder list: 100 x {id, state, holder chair}.
struct HandCheckEntry {
    std::int32_t id = -1;
    std::int32_t state = 0;
    std::int32_t holder = -1;
};
struct HandCheckBody {
    static constexpr int kEntries = 100;
    static constexpr std::size_t kBytes = 1200;
    std::array<HandCheckEntry, kEntries> entries;
};
bool ReadHandCheckBody(const std::uint8_t* body, std::size_t length, HandCheckBody& out, std::string* why = nullptr);

// The chosen mode (0-4).
bool ReadModeBody(const std::uint8_t* body, std::size_t length, std::int32_t& mode, std::string* why = nullptr);

struct NewGuardBody {
    static constexpr std::size_t kBytes = 8;
    std::int32_t chair = 0;
    std::int32_t cardId = 0;
};
bool ReadNewGuardBody(const std::uint8_t* body, std::size_t length, NewGuardBody& out, std::string* why = nullptr);

// The emperor's choice (1 明保, 2 暗保, 3 明独, 4 暗独) and the card it asks for, as relay payloads.
std::array<std::uint8_t, 4> WriteChoiceBody(std::int32_t choice);
std::array<std::uint8_t, 4> WriteAskCardBody(std::int32_t cardId);
