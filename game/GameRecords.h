// The game's fixed records, little-endian, in the layouts in which the server sends them: the start
// record that opens a game (one per chair), the table record that restores a running game after a
// reconnect (the start record's common part followed by the play state), and the result record that
// closes it. Chairs are 0-4, ids are card ids with -1 for no card.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cardgame/CardEntry.h"
#include "cardgame/UniteRecord.h"
#include "framework/core/GameResultRecord.h"

constexpr int kMrVtChairs = 5;
constexpr int kMrVtCards = 100;
constexpr int kBonusGroups = 20;
constexpr int kBonusGroupIds = 8;
constexpr int kHistoryRows = 8;
constexpr int kHistoryBouts = 30;

// A group of five or more equal cards, or of three or four jokers, that earns a bonus.
struct BonusGroup {
    static constexpr std::size_t kBytes = 36;

    std::int32_t nChairNO = -1;
    std::int32_t nCardIDs[kBonusGroupIds] = {-1, -1, -1, -1, -1, -1, -1, -1};

    bool operator==(const BonusGroup&) const = default;
};
static_assert(sizeof(BonusGroup) == BonusGroup::kBytes);

// One chair's clock in the play state.
struct SeatClock {
    static constexpr std::size_t kBytes = 36;

    std::int32_t nShown = 0; // the card view keeps the seconds it shows here
    std::int32_t nSecondsPerThrow = 0;
    std::int32_t nSecondsUsed = 0;
    std::int32_t nHandCount = 0;
    std::int32_t nAutoThrows = 0;
    std::int32_t reserved[4] = {};

    bool operator==(const SeatClock&) const = default;
};
static_assert(sizeof(SeatClock) == SeatClock::kBytes);

struct StartRecord {
    static constexpr std::size_t kBytes = 1420;

    char szGameID[32] = {};
    std::int32_t nBout = 0;
    std::int32_t nBaseSilver = 0;
    std::int32_t nBaseScore = 0;
    std::int32_t nAllFlag4 = 0;
    std::int32_t nAllFlag4000 = 0;
    std::int32_t nBanker = 0;
    std::int32_t nCurrentChair = 0;
    std::int32_t dwStatus = 0;
    std::int32_t nThrowWait = 0;
    std::int32_t n90 = 0;
    std::int32_t n3 = 0;
    std::int32_t n20 = 0;
    std::int32_t nHand[64] = {};
    std::int32_t nPartnerHand[64] = {};
    std::int32_t reserved592[5] = {};
    std::int32_t nEmperorChair = 0;
    std::int32_t nGuardChair = 0;
    std::int32_t nGuardCardID = 0;
    std::int32_t nRoles[kMrVtChairs] = {};
    std::int32_t nMode = 0;
    std::int32_t nMingAnWait = 0;
    std::int32_t nEmperorCardPosition = 0;
    std::int32_t nEmperorCardID = 0;
    BonusGroup bonusGroups[kBonusGroups] = {};
    std::int32_t nBonus[kMrVtChairs] = {};
    std::int32_t nSolo = 0;
    std::int32_t nClockSeconds = 0; // table record: seconds since the turn clock was stamped
    std::int32_t reserved1408 = 0;
    std::int32_t nDealSeconds = 0; // table record: seconds since the deal
    std::int32_t reserved1416 = 0;

    static StartRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    bool operator==(const StartRecord&) const = default;
};
static_assert(sizeof(StartRecord) == StartRecord::kBytes);
static_assert(offsetof(StartRecord, nBout) == 32);
static_assert(offsetof(StartRecord, dwStatus) == 60);
static_assert(offsetof(StartRecord, n20) == 76);
static_assert(offsetof(StartRecord, nHand) == 80);
static_assert(offsetof(StartRecord, nPartnerHand) == 336);
static_assert(offsetof(StartRecord, nEmperorChair) == 612);
static_assert(offsetof(StartRecord, nRoles) == 624);
static_assert(offsetof(StartRecord, nMode) == 644);
static_assert(offsetof(StartRecord, nEmperorCardID) == 656);
static_assert(offsetof(StartRecord, bonusGroups) == 660);
static_assert(offsetof(StartRecord, nBonus) == 1380);
static_assert(offsetof(StartRecord, nSolo) == 1400);
static_assert(offsetof(StartRecord, nClockSeconds) == 1404);
static_assert(offsetof(StartRecord, nDealSeconds) == 1412);

// The play state of a running game, which follows the start record's common part in the table record.
struct PlayState {
    static constexpr std::size_t kBytes = 6068;

    std::int32_t nLastThrowChair = -1; // -1: the next throw is a free lead
    UniteRecord lastThrow;
    std::int32_t nCardsDealt = 0;
    std::int32_t nLevel = 0;
    std::int32_t dwSeatStates[8] = {};
    CardEntry entries[kMrVtCards] = {};
    std::int32_t nFinished[kMrVtChairs] = {};
    std::int32_t nPlaces[kMrVtChairs] = {};
    std::int32_t nScoreHistory[kHistoryRows][kHistoryBouts] = {};
    std::int32_t nScoreTotals[kHistoryRows] = {};
    std::int32_t nTableCards[kMrVtChairs][64] = {};
    std::int32_t nPassCounts[kMrVtChairs] = {};
    std::int32_t nNewTrick = 0;
    std::int32_t nGuardRevealed = 0;
    std::int32_t reserved5856[4] = {};
    SeatClock clocks[kMrVtChairs] = {};
    std::int32_t reserved6052[4] = {};

    static PlayState Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    bool operator==(const PlayState&) const = default;
};
static_assert(sizeof(PlayState) == PlayState::kBytes);
static_assert(offsetof(PlayState, nCardsDealt) == 276);
static_assert(offsetof(PlayState, dwSeatStates) == 284);
static_assert(offsetof(PlayState, entries) == 316);
static_assert(offsetof(PlayState, nFinished) == 3516);
static_assert(offsetof(PlayState, nPlaces) == 3536);
static_assert(offsetof(PlayState, nScoreHistory) == 3556);
static_assert(offsetof(PlayState, nScoreTotals) == 4516);
static_assert(offsetof(PlayState, nTableCards) == 4548);
static_assert(offsetof(PlayState, nPassCounts) == 5828);
static_assert(offsetof(PlayState, nNewTrick) == 5848);
static_assert(offsetof(PlayState, nGuardRevealed) == 5852);
static_assert(offsetof(PlayState, clocks) == 5872);
static_assert(offsetof(PlayState, reserved6052) == 6052);

struct TableRecord {
    static constexpr std::size_t kBytes = StartRecord::kBytes + PlayState::kBytes; // 7488

    StartRecord start;
    PlayState play;

    static TableRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    bool operator==(const TableRecord&) const = default;
};
static_assert(sizeof(TableRecord) == TableRecord::kBytes);

struct ResultRecord {
    static constexpr std::size_t kBytes = 3144;

    GameResultRecord result; // the framework's settlement; its points are the game's scores
    std::int32_t nPlaces[kMrVtChairs] = {};
    std::int32_t nEndHands[kMrVtChairs][64] = {};
    std::int32_t nEndCounts[kMrVtChairs] = {};
    std::int32_t nPlayers = 0;
    std::int32_t nBaseScore = 0;
    std::int32_t nEndFlag = 0;
    std::int32_t nRoleKinds[kMrVtChairs] = {}; // 5 the emperor, the mode for the guard or a solo emperor
    std::int32_t nWinFlags[kMrVtChairs] = {};  // 1 won, 2 lost, 0 even, before the bonus
    std::int32_t nLeastBoutReached = 0;
    std::int32_t nDealtHands[kMrVtChairs][64] = {};
    std::int32_t reserved3088[5] = {};
    std::int32_t nBonus[kMrVtChairs] = {};
    std::int32_t reserved3128[4] = {};

    static ResultRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(ResultRecord) == ResultRecord::kBytes);
static_assert(offsetof(ResultRecord, nPlaces) == 432);
static_assert(offsetof(ResultRecord, nEndHands) == 452);
static_assert(offsetof(ResultRecord, nEndCounts) == 1732);
static_assert(offsetof(ResultRecord, nPlayers) == 1752);
static_assert(offsetof(ResultRecord, nBaseScore) == 1756);
static_assert(offsetof(ResultRecord, nEndFlag) == 1760);
static_assert(offsetof(ResultRecord, nRoleKinds) == 1764);
static_assert(offsetof(ResultRecord, nWinFlags) == 1784);
static_assert(offsetof(ResultRecord, nLeastBoutReached) == 1804);
static_assert(offsetof(ResultRecord, nDealtHands) == 1808);
static_assert(offsetof(ResultRecord, nBonus) == 3108);

// The table record before any game: all zero, then no standing throw (last-throw chair -1), level
// 1, the own hand all -1, 20 seconds per throw on every chair clock, the table cards all -1 and the
// new-trick flag set.
TableRecord InitialTableRecord();
// A result record of zero bytes.
ResultRecord ZeroResultRecord();
