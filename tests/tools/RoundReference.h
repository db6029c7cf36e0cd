// The rules class fed a round the table server played: the deal as the result record shows it, the
// mode, the guard after a card request and the moves in their order. What the rules score for it
// is what the server must have sent. Test thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameRecords.h"

struct RoundMove {
    int chair = -1;
    bool pass = false;
    std::vector<std::int32_t> ids;
};

struct PlayedRound {
    StartRecord start;   // the banker and the emperor
    ResultRecord result; // the hands as dealt
    int mode = 0;
    int guard = -1;     // the guard after a card request
    int askedCard = -1; // the card asked for, or -1
    std::vector<RoundMove> moves;
};

// The result record the rules build for the round, the base score 1; false with *why when the deal
// does not give the same emperor, a move is one the rules refuse, or the moves do not end the game.
bool ReplayRound(const PlayedRound& round, ResultRecord* expected, std::string* why);
