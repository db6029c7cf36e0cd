// The card layer's relayed messages: small messages that travel inside the game-data relay
// (request 229510, notification 229500) behind a GameDataHeader, each named by its code. The codes
// 19840324-19840332 and 19840335-19840337 form the family; the game's own codes follow them. The
// payload readers check the length and the chair before anything is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum CardRelayCode : int {
    CR_CHAIR_BACK = 19840324, // from the server: {chair} is back in the game
    CR_PRESENT = 19840325,    // to the server: this client is here (after a reconnect or an offline report)
    CR_RESERVED_26 = 19840326,
    CR_CLOCK_OUT = 19840327, // to the server: the own clock ran out
    CR_RESERVED_28 = 19840328,
    CR_AUTO_ON = 19840329,  // both: {chair} plays automatically
    CR_AUTO_OFF = 19840330, // both: {chair} plays itself again
    CR_GAME_WIN = 19840331, // to the server, without payload (a chat command sends it)
    CR_RESERVED_32 = 19840332,
    CR_RESERVED_35 = 19840335,
    CR_RESERVED_36 = 19840336,
    CR_CARDS_SHOWN = 19840337, // from the server: {not read, chair, count, ids[count]}
};

// The codes of the family, dispatched to the card view.
bool IsCardRelayCode(int code);

// The payload {chair} of 19840324, 19840329 and 19840330: at least four bytes, a chair below
// seatCount. False, with the reason in *why, otherwise.
bool ReadRelayChair(const std::uint8_t* payload, std::size_t length, int seatCount, std::int32_t& chair,
                    std::string* why = nullptr);
