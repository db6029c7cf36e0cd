// TableGame: the server's one table: five seats, each played by a human client, by a robot, or,
// while its human is away, by the robot in the human's stead; and the rounds of 抛星 played at it
// with the rules class. A round goes through these phases, each waiting for the humans' answers
// only until its deadline, so that a silent client cannot hold the table:
//
//   waiting  every seat ready: robots (and a seat whose human is away) after their delay, a human
//            only by its own ready request, however long it waits; then the deal and a start record
//            per human
//   dealing  each human's deal-done (19840341), then 登基 (19840342) to all
//   bonus    only when the deal made bonus groups: each human's bonus-shown (19840349), then the
//            choice opens (19840350); without groups the clients open it themselves after 登基
//   choice   the guard holder chooses (19840351) within "MingAnWait" seconds, or, holding both
//            role cards, asks for a card (19840353), which hands the guard on (19840354) and opens
//            the choice again; the mode goes to all (19840352) and the emperor leads
//   playing  throws and passes checked by the rules go to all with the next chair, the place and
//            the clock; a turn whose time runs out is moved for its chair; the last throw ends the
//            round with the result record (211080) and the table waits again
//
// While a round runs a human may ask to quit it (a forced quit): the others' humans are shown the
// request, the robots answer it (agreeing when it gives a reason) and every answer goes to all
// humans. The first refusal ends the request; when all agree, the leaver pays the forced quit's
// penalty, the round ends for everyone at the table (211000 with the leaver and its cost), and the
// humans' seats go back to the robots, as their clients leave the table on that notice.
//
// Each user has an account for the server's life: the silver it has at the table and its safe box.
// A human brings its account's silver to its seat (the lobby's at its first entry) and takes it
// back when it leaves; before a round it may move silver between the seat and the safe box, which
// the table's humans are told (211600). At a silver table the rounds move silver too: every player
// plays for silver, the base silver following the lowest silver at the table.
//
// Robot moves come after the robot delay. The table tells the humans through TableOutput; it never
// sees a connection. Server thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"
#include "framework/core/CGameTable.h"
#include "framework/core/GameWiveRavudu.h"
#include "framework/core/TableHelpers.h"
#include "platform/Clock.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/ServerRules.h"
#include "tools/tableserver/SessionBodies.h"
#include "tools/tableserver/StandInFigures.h"
#include "tools/tableserver/TableRobots.h"

// Where the table's notifications go.
class TableOutput {
public:
    virtual ~TableOutput() = default;
    // One notification to the humans at the chairs of the mask (bit c for chair c); logged once,
    // also when no human is there to get it.
    virtual void Notify(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body) = 0;
    // The humans at the chairs of the mask are no longer at the table: their connections end once
    // what was sent to them has gone.
    virtual void Dismiss(unsigned chairs) = 0;
};

struct TableSettings {
    std::int32_t roomId = 1;
    std::int32_t tableNumber = 0;
    int robotDelayMs = 1000;
    std::uint32_t seed = 0;
    int rounds = 0;        // the table ends after this many rounds; 0: never
    int humansToStart = 1; // a round begins only while this many humans are seated
    // The room's title of each level (GBK), which a round's result gives each seat; none: no titles.
    std::vector<LevelTitleEntry> levelTitles;
    bool silverTable = false;
    // Where the figures of the table's players go after each change (StandInFigures.h); none: nowhere.
    std::string figuresFile;
};

enum class SeatKind {
    kRobot,
    kHuman,
    kAway, // its human lost the connection; the robot plays until it comes back
};

struct TableSeat {
    SeatKind kind = SeatKind::kRobot;
    GameWiveRavudu player; // who sits there, as the others are told
    bool ready = false;
    platform::Millis readyDue = 0; // when the table readies a robot's seat; never a human's
};

class TableGame {
public:
    enum class Phase { kWaiting, kDealing, kBonus, kChoice, kPlaying, kOver };

    static constexpr std::int32_t kResultDone = 10;
    static constexpr std::int32_t kResultRefused = 1010;
    static constexpr std::int32_t kResultExists = 1001;
    static constexpr std::int32_t kEnterWaiting = 210200;
    static constexpr std::int32_t kEnterPlaying = 210210;
    static constexpr std::int32_t kEnterFailed = 210060;
    static constexpr std::int32_t kRobotUserBase = kTableRobotUserBase; // robot user ids: this plus the chair
    static constexpr platform::Millis kDealWaitMs = 10000;
    static constexpr platform::Millis kBonusGraceMs = 5000;
    static constexpr platform::Millis kChoiceGraceMs = 3000;
    static constexpr platform::Millis kTurnGraceMs = 3000;
    // A human's answer to a request to quit is due within its box's countdown and a grace.
    static constexpr platform::Millis kQuitAnswerWaitMs = 30000 + 3000;
    // What a new user's safe box holds, and each robot's silver.
    static constexpr std::int32_t kSafeBoxStart = 100000;
    static constexpr std::int32_t kRobotSilver = kTableRobotSilver;
    // The results of a silver transfer the rules refuse (the client has texts for them).
    static constexpr std::int32_t kNotEnoughSilver = 60005;
    static constexpr std::int32_t kSeatReadyNoTransfer = 229600;
    static constexpr std::int32_t kRoundRunningNoTransfer = 229601;

    TableGame(const TableSettings& settings, TableOutput& output, ServerLog& log);
    TableGame(const TableGame&) = delete;
    TableGame& operator=(const TableGame&) = delete;

    static bool IsRobotUserId(std::int32_t userId);

    // --- Seats ---
    struct EnterResult {
        std::int32_t code = kEnterFailed;
        Body body;
    };
    // A human takes the chair: a robot's seat, or the seat its own user left away. 210200 with the
    // table information, or during a round 210210 with the chair's table record; 1001 when a human
    // sits there, 210060 when another user's away seat is kept for it.
    EnterResult Enter(int chair, const GameWiveRavudu& player);
    // After the enter reply: the newcomer learns who sits where and who is ready, the others learn
    // of the newcomer, or that the chair is back in the round.
    void Welcome(int chair);
    // The human left: the seat is a robot's again.
    void Leave(int chair);
    // The human's connection ended: the robot plays the seat until the human comes back.
    void Lost(int chair);

    // --- Requests of a seated human; each returns a result code for a reply ---
    std::int32_t Ready(int chair);
    void DealShown(int chair);
    void BonusShown(int chair);
    std::int32_t Choose(int chair, int mode);
    std::int32_t AskCard(int chair, int cardId);
    std::int32_t Throw(int chair, const ThrowRecord& record);
    std::int32_t Pass(int chair, const PassRecord& record);
    void SendHolderList(int chair);
    void Voice(int chair, int phrase);
    // A relayed card-layer message of the chair to the other humans.
    void RelayToOthers(int chair, std::int32_t code, std::span<const std::uint8_t> payload);

    // --- Forced quit ---
    // The chair asks to quit the running round: request is its body as the others are shown it
    // (201212). Refused (logged) outside a round and while another request waits for its answers.
    void AskToQuit(int chair, std::span<const std::uint8_t> request, bool reasonGiven);
    // A human's answer to the request of the asking user; one that answers nothing waiting is logged.
    void AnswerQuit(int chair, std::int32_t askingUserId, bool agreed);

    // --- Safe box ---
    // The user's safe-box balance (an account is made on first use).
    std::int32_t SafeBoxBalance(std::int32_t userId);
    // Moves amount of the chair's silver at the table into its safe box (toBox) or out of it to the
    // table: the reply's result, 10 when done, after which the humans get the silver notice.
    std::int32_t MoveSilver(int chair, std::int32_t amount, bool toBox);
    // --- Time ---
    // Does what is due by the platform clock (robot moves, deadlines, the next round).
    void Tick();
    // When Tick has something to do next.
    platform::Millis NextDue() const;

    // --- State ---
    Phase GetPhase() const { return phase_; }
    bool RoundRunning() const { return phase_ != Phase::kWaiting && phase_ != Phase::kOver; }
    int RoundsPlayed() const { return rounds_; }
    bool Finished() const { return phase_ == Phase::kOver; }
    const TableSeat& Seat(int chair) const { return seats_[static_cast<std::size_t>(chair)]; }
    // The chairs whose humans are connected.
    unsigned HumanMask() const;
    int HumanCount() const;
    // The points of each chair in the last round that ended (all 0 before the first).
    const std::array<std::int32_t, kMrVtChairs>& LastPoints() const { return lastPoints_; }
    const ServerRules& Rules() const { return rules_; }
    const TableSettings& Settings() const { return settings_; }

private:
    static constexpr int kChairs = kMrVtChairs;
    static_assert(kTableRobotChairs == kChairs, "a robot for each chair");
    static constexpr unsigned kAllChairs = (1u << kChairs) - 1;

    bool IsChair(int chair) const { return chair >= 0 && chair < kChairs; }
    bool IsHuman(int chair) const { return seats_[static_cast<std::size_t>(chair)].kind == SeatKind::kHuman; }
    TableSeat& SeatAt(int chair) { return seats_[static_cast<std::size_t>(chair)]; }
    struct Account {
        std::int32_t silver = 0; // at the table
        std::int32_t box = kSafeBoxStart;
    };

    GameWiveRavudu RobotPlayerRecord(int chair) const;
    // The user's account; a new one starts with the silver given.
    Account& AccountOf(std::int32_t userId, std::int32_t silver);
    // The rules' player of the chair takes the human's score and silver, or gives them back to its
    // account and plays for the robot again.
    void SeatHumanInRules(int chair);
    void SeatRobotInRules(int chair);
    // The seats' records and the humans' accounts take the scores and silver the rules hold.
    void SyncPlayers();
    // Each seated player's figures take the silver, score and level the rules hold; with a result,
    // each playing seat counts one game more, won, lost or drawn by the change the room counts.
    // Then the figures file is written.
    void KeepFigures(const GameResultRecord* result);
    SeatHead HeadOf(int chair) const;
    void Send(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body);
    // The game-data relay of a message in the chair's name.
    Body RelayFrom(int chair, std::int32_t code, std::span<const std::uint8_t> payload) const;
    // When the table readies the chair itself, from now: after the robot delay, or never for a
    // seated human (its client's start button readies it, and its room's idle rules are the
    // client's and the lobby's, not the table's).
    platform::Millis ReadyDue(int chair, platform::Millis now) const;

    // When the phase has something to do next.
    platform::Millis PhaseDue() const;
    // One due step; false when nothing was due.
    bool Step();
    void MakeReady(int chair);
    void StartRound();
    void Enthrone();
    void OpenChoice(bool announce);
    void RobotChoice();
    void ApplyChoice(int mode);
    void ApplyCardRequest(int cardId);
    void BeginTurn(int chair, platform::Millis extraMs);
    // The chair's turn due: a robot's delay, or a human's clock and its grace.
    void RefreshTurnDue();
    void AutoMove();
    // Checks the throw with the rules and plays it; the refusal code when the rules refuse it.
    std::int32_t PlayThrow(int chair, ThrowRecord record, bool automatic);
    std::int32_t PlayPass(int chair, bool automatic);
    void EndRound();
    void AfterSeatChange(int chair);
    // The answers that are due: the robots' after their delay, a silent human's as a refusal.
    bool StepQuitAnswers(platform::Millis now);
    void TakeQuitAnswer(int chair, bool agreed);
    // Every other chair agreed: the leaver pays, the round ends and the humans leave the table.
    void ForcedQuit(int chair);

    TableSettings settings_;
    TableOutput& output_;
    ServerLog& log_;
    ServerRules rules_;
    std::array<CTablePlayer, kChairs> players_{};
    std::array<CTablePlayer, kChairs> robots_{}; // a robot's score and silver while a human plays its chair
    std::map<std::int32_t, Account> accounts_;
    StandInFigureTable figures_; // every user who sat at the table, robots included
    std::array<TableSeat, kChairs> seats_{};
    TableStartSettings startSettings_;
    Phase phase_ = Phase::kWaiting;
    int rounds_ = 0;
    platform::Millis phaseDue_ = 0;
    std::array<bool, kChairs> shown_{}; // deal-done or bonus-shown per chair in those phases
    int decider_ = -1;                  // the chair that chooses the mode
    platform::Millis deciderDue_ = 0;
    int turnChair_ = -1;
    platform::Millis turnStart_ = 0;
    platform::Millis turnExtra_ = 0;
    platform::Millis turnDue_ = 0;
    int backMidRound_ = -1; // the chair that came back into the running round, for Welcome
    struct QuitRequest {
        int chair = -1;       // the asking chair; -1: no request waits
        unsigned waiting = 0; // the chairs whose answers are still due
        bool reasonGiven = false;
        platform::Millis robotsDue = 0;
        platform::Millis humansDue = 0;
    };
    QuitRequest quit_;
    std::array<std::int32_t, kChairs> lastPoints_{};
};
