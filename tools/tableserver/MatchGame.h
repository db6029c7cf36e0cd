// MatchGame: the table server's match mode. One human signs up for a match of several tables of
// robots; the sign-up costs a fee, the match starts a set time after it, and each round the human
// plays at the server's one table (TableGame) while the other tables' rounds are drawn by the
// match's own generator. After every round the players are ranked by their total score and the
// lower half goes out; the human learns how many tables still play and how many go on. When the
// human goes out, or after the last round, the match ends for it with the match end and its
// result. It speaks the records the client reads:
//
//   201220 enter       -> 210521 not signed up, or 210500 signed up (the own match player's first
//                         260 bytes and the 68-byte match state: +8 phase, +12 signed up,
//                         +32 seconds to the start, +36 the rank-point goal)
//   201231 / 201232    -> 211203 signed up / 211204 gave up (the client asks 201220 again)
//   start time         -> 211199 the match begins
//   201221 ready       -> 211150 the match info with the table's five players, then the round
//   after a round      -> 211170 the rank list, 211220 tables still playing and players going on;
//                         then 211190 (40 bytes) and 211191 (224 bytes) when the match ends for
//                         the human, else the next round at its next 201221
//
// Server thread.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/SessionBodies.h"
#include "tools/tableserver/TableGame.h"

struct MatchSettings {
    int tables = 0;           // 0: no match mode
    int startSeconds = 20;    // from the first sign-up to the start
    int rounds = 2;           // the last round's survivors are ranked
    std::int32_t fee = 100;   // the sign-up fee
    std::int32_t feeKind = 1; // 1 silver, 2 coins
};

class MatchGame {
public:
    static constexpr int kHumanChair = 0;
    static constexpr std::int32_t kSignedUp = 210500;
    static constexpr std::int32_t kNotSignedUp = 210521;
    static constexpr std::int32_t kMatchEnded = 210534;
    static constexpr std::int32_t kMatchStarted = 210533;
    static constexpr std::size_t kPlayerPart = 260;
    static constexpr std::size_t kStateBytes = 68;
    static constexpr std::size_t kEndBytes = 40;
    static constexpr std::size_t kResultBytes = 224;
    static constexpr platform::Millis kOtherTablesMs = 2000; // the other tables end after the human's

    struct Reply {
        std::int32_t code = 0;
        Body body;
    };

    MatchGame(const MatchSettings& settings, TableGame& table, TableOutput& output, ServerLog& log);

    static bool Takes(std::int32_t requestId);

    // The human's requests. Enter names the user the match is for; another user is refused with
    // 210533 (the match has its player).
    Reply Enter(std::int32_t userId);
    void SignUp();
    void GiveUp();
    void Ready();
    // The human's connection ended.
    void Lost();

    void Tick();
    platform::Millis NextDue() const;

    // For the tests.
    int Round() const { return round_; }
    bool Over() const { return phase_ == Phase::kOver; }
    std::int32_t HumanRank() const { return humanRank_; }

private:
    enum class Phase { kSignUp, kBegun, kPlaying, kBetween, kOver };
    struct Entrant {
        std::int32_t userId = 0;
        std::string name; // GBK
        std::int64_t score = 0;
        bool out = false;
        int table = 0; // 0: the human's
        // The rounds played at the human's table, by what they gave.
        std::int32_t won = 0;
        std::int32_t lost = 0;
        std::int32_t drawn = 0;
    };

    void Send(std::int32_t id, std::span<const std::uint8_t> body);
    void Begin();
    void SeatRound();
    void AfterRound();
    void Eliminate();
    void EndForHuman();
    Body MatchInfoBody() const;
    Body RankListBody() const;
    Body ResultBody() const;
    std::vector<const Entrant*> Standings() const;
    int Survivors() const;

    MatchSettings settings_;
    TableGame& table_;
    TableOutput& output_;
    ServerLog& log_;
    std::mt19937 random_;
    std::vector<Entrant> entrants_; // the human first, then the table's robots, then the others
    Phase phase_ = Phase::kSignUp;
    std::int32_t humanId_ = 0;
    bool signedUp_ = false;
    bool seated_ = false;
    bool humanReady_ = false;
    platform::Millis startAt_ = 0;
    platform::Millis othersDoneAt_ = 0;
    int round_ = 0;
    int roundsSeen_ = 0;
    std::int32_t humanRank_ = 0;
};
