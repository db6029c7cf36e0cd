// The records of the card view's requests and of cards shown: a looker-on's request to see a
// player's cards (229550), the player's answer (229570) and the cards shown (229580 and relay
// 19840337). Each reader checks the length, the chair and the ids before a field is used and says
// why it refused a body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardgame/ThrowRecord.h"

// 229550: {+0 asker's user id, +4 room, +8 table, +12 the chair it watches, 16 bytes 0}.
struct CardViewAsk {
    static constexpr std::size_t kBytes = 32;
    static constexpr std::size_t kReadBytes = 16; // the fields the client reads

    std::int32_t nUserID = 0;
    std::int32_t nRoomID = 0;
    std::int32_t nTableNO = 0;
    std::int32_t nChairNO = 0;

    static bool FromBody(const std::uint8_t* body, std::size_t length, int seatCount, CardViewAsk& out,
                         std::string* why = nullptr);
};

// 229570: {+0 answering user, +4 room, +8 table, +12 answering chair, +16 asker's user id, +20 allow}.
struct CardViewReply {
    static constexpr std::size_t kBytes = 24;

    std::int32_t nUserID = 0;
    std::int32_t nRoomID = 0;
    std::int32_t nTableNO = 0;
    std::int32_t nChairNO = 0;
    std::int32_t nAskerID = 0;
    std::int32_t nAllow = 0;

    static bool FromBody(const std::uint8_t* body, std::size_t length, int seatCount, CardViewReply& out,
                         std::string* why = nullptr);
};

// 229580 and relay 19840337: {+0 not read, +4 chair, +8 count, +12 ids[count]}; the ids after count
// are -1.
struct CardsShown {
    static constexpr std::size_t kFixedBytes = 12;

    std::int32_t nChairNO = 0;
    std::int32_t nCount = 0;
    std::int32_t nCardIDs[kIdListSize];

    CardsShown();
    static bool FromBody(const std::uint8_t* body, std::size_t length, const CardBodyLimits& limits, CardsShown& out,
                         std::string* why = nullptr);
};
