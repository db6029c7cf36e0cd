/*
 * Runs one card table by the clock: chairs without a human are played by robots, and a round goes
 * from waiting through dealing, an optional bonus display, the choice of a mode and the play of
 * cards back to waiting. Game requests are checked against phase and chair, while Tick repeats
 * Step until nothing is due, and NextDue gives the time of the next step. The rules object holds
 * the cards and works on players_, seats say who sits where, and accounts_ keeps a user's silver
 * after it leaves. Enter is to be followed by Welcome. No lock is taken here, so calls must not
 * overlap.
 */
#include "tools/tableserver/TableGame.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cardgame/CardRelayCode.h"
#include "cardgame/GameDataHeader.h"
#include "game/GameCodes.h"
#include "platform/Gbk.h"
#include "tools/tableserver/RobotPlayer.h"

namespace {

constexpr std::int32_t kStartRecordId = 211040;
constexpr std::int32_t kResultId = 211080;
constexpr std::int32_t kReadyId = 201160;
constexpr std::int32_t kJoinId = 211011;
constexpr std::int32_t kLeftId = 211010;
constexpr std::int32_t kOfflineId = 211240;
constexpr std::int32_t kThrowId = 221170;
constexpr std::int32_t kPassId = 223100;
constexpr std::int32_t kRelayId = 229500;
constexpr std::int32_t kQuitAskId = 201212;
constexpr std::int32_t kQuitAnswerId = 201213;
constexpr std::int32_t kGameEndedId = 211000;
constexpr std::int32_t kSilverNoticeId = 211600;
constexpr std::int32_t kSilverTaken = 1;  // from the safe box to the table
constexpr std::int32_t kSilverStored = 2; // from the table into the safe box
// A player's flag that it plays for silver, which every player of a silver table has.
constexpr DWORD kPlaysForSilver = 0x4;
// A due time that no clock reaches. It is for comparing and for std::min; adding a delay to it
// would overflow.
constexpr platform::Millis kNever = LLONG_MAX;
// The client waits this long after the mode before its clock starts (longer for 明独).
constexpr platform::Millis kPlayStartMs = 500;
constexpr platform::Millis kOpenSoloStartMs = 1500;
// With a robot delay of 0 and no humans needed to start, every step makes the next one due at
// once, so without this bound one Tick could go on for ever.
constexpr int kMostStepsPerTick = 2000;

} // namespace

// The rules get the address of each element of players_, so a settlement shows there directly; the
// elements must stay where they are for as long as rules_ uses them.
TableGame::TableGame(const TableSettings& settings, TableOutput& output, ServerLog& log)
    : settings_(settings), output_(output), log_(log), rules_(settings.roomId, settings.tableNumber, settings.seed)
{
    rules_.ResetTable(true);
    startSettings_.baseScoreValue = 1;
    // The widest limits the type holds, so that no score or count of rounds falls outside them.
    startSettings_.minScore = INT_MIN;
    startSettings_.maxScore = INT_MAX;
    startSettings_.playerBoutLimit = INT_MAX;
    startSettings_.tableBoutLimit = INT_MAX;
    startSettings_.minReadyPlayers = kChairs;
    startSettings_.baseSilverValue = settings_.silverTable ? 1 : 0;
    const platform::Millis now = platform::NowMs();
    for (int c = 0; c < kChairs; ++c) {
        CTablePlayer& p = players_[static_cast<std::size_t>(c)];
        p.userId = kRobotUserBase + c;
        p.seat = c;
        p.connected = true;
        p.silver = kRobotSilver;
        p.flagsA = settings_.silverTable ? kPlaysForSilver : 0;
        rules_.AddPlayer(&p);
        TableSeat& seat = SeatAt(c);
        seat.player = RobotPlayerRecord(c);
        seat.readyDue = now + settings_.robotDelayMs;
    }
    // Zero stands for no limit on rounds (see the end of EndRound), and a negative setting is
    // treated the same.
    if (settings_.rounds < 0) {
        settings_.rounds = 0;
    }
}

bool TableGame::IsRobotUserId(std::int32_t userId)
{
    return TableRobotChair(userId) >= 0;
}

GameWiveRavudu TableGame::RobotPlayerRecord(int chair) const
{
    GameWiveRavudu p;
    p.userId = kRobotUserBase + chair;
    p.table = settings_.tableNumber;
    p.seat = chair;
    p.character = TableRobotCharacter(chair);
    p.score = players_[static_cast<std::size_t>(chair)].score;
    p.silver = players_[static_cast<std::size_t>(chair)].silver;
    const std::string name = TableRobotName(chair);
    std::strncpy(p.name, name.c_str(), sizeof p.name - 1);
    return p;
}

SeatHead TableGame::HeadOf(int chair) const
{
    return {Seat(chair).player.userId, settings_.roomId, settings_.tableNumber, chair};
}

// Bit c stands for chair c: humans on chairs 0 and 3 give 1 + 8 = 9. An away seat has no bit, as
// nobody is there to receive a notice.
unsigned TableGame::HumanMask() const
{
    unsigned mask = 0;
    for (int c = 0; c < kChairs; ++c) {
        mask |= Seat(c).kind == SeatKind::kHuman ? 1u << c : 0u;
    }
    return mask;
}

int TableGame::HumanCount() const
{
    int n = 0;
    for (int c = 0; c < kChairs; ++c) {
        n += Seat(c).kind == SeatKind::kHuman ? 1 : 0;
    }
    return n;
}

// The mask is cut to the table's chairs, so callers may pass one made with ~ without clearing the
// high bits.
void TableGame::Send(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body)
{
    output_.Notify(chairs & kAllChairs, id, body);
}

// The sender's user id is taken from its seat, not from the payload, so a relayed message bears
// the id of the player who sits there.
Body TableGame::RelayFrom(int chair, std::int32_t code, std::span<const std::uint8_t> payload) const
{
    GameDataHeader head;
    head.nRoomID = settings_.roomId;
    head.nUserID = Seat(chair).player.userId;
    head.nCode = code;
    return head.ToBody(payload);
}

// A human gets ready by its own request. Robots and away seats get ready by themselves after the
// robot delay, so an absent player does not hold up the next round.
platform::Millis TableGame::ReadyDue(int chair, platform::Millis now) const
{
    return IsHuman(chair) ? kNever : now + settings_.robotDelayMs;
}

// --- Seats -----------------------------------------------------------------------------------

TableGame::EnterResult TableGame::Enter(int chair, const GameWiveRavudu& player)
{
    // The result is returned unchanged for a chair that does not exist or is kept for someone
    // else; the other paths set a code, and an accepted player also gets the table's state as the
    // body.
    EnterResult result;
    if (!IsChair(chair)) {
        return result;
    }
    TableSeat& seat = SeatAt(chair);
    if (seat.kind == SeatKind::kHuman) {
        result.code = kResultExists;
        return result;
    }
    // An away seat is kept for the user who lost its connection, and nobody else can take it.
    if (seat.kind == SeatKind::kAway && seat.player.userId != player.userId) {
        return result;
    }
    // Must be read before the kind is overwritten below: it decides whether the figures in the
    // rules are already this player's.
    const bool back = seat.kind == SeatKind::kAway;
    seat.kind = SeatKind::kHuman;
    seat.player = player;
    seat.player.table = settings_.tableNumber;
    seat.player.seat = chair;
    // A human back in its seat finds its score and silver in the rules still.
    if (!back) {
        SeatHumanInRules(chair);
    }
    // The rules' figures win over those the player came with, since its account may hold another
    // amount of silver than its record does.
    seat.player.score = players_[static_cast<std::size_t>(chair)].score;
    seat.player.silver = players_[static_cast<std::size_t>(chair)].silver;
    KeepFigures(nullptr);
    rules_.SetSeatBits(chair, CGameTable::kSeatAway, false);
    backMidRound_ = -1;
    if (RoundRunning()) {
        // A chair that comes into the round is not waited for in the steps it missed.
        shown_[static_cast<std::size_t>(chair)] = true;
        // Left for Welcome, which tells the others that the chair is back. A new player who takes
        // over a robot's chair in mid-round is not announced that way.
        backMidRound_ = back ? chair : -1;
        AfterSeatChange(chair);
        result.code = kEnterPlaying;
        result.body.assign(TableRecord::kBytes, 0);
        rules_.BuildTableRecord(chair, false).Write(result.body.data());
        return result;
    }
    // The chair's readiness may have been the robot's, so a human who sits down between rounds has
    // to ask for the start itself.
    seat.ready = false;
    seat.readyDue = ReadyDue(chair, platform::NowMs());
    rules_.SetSeatBits(chair, CGameTable::kSeatReady, false);
    result.code = kEnterWaiting;
    // The body must hold at least 60 bytes, as bytes 56 to 59 are cleared below.
    result.body.assign(rules_.GetTableInfoSize(), 0);
    rules_.FillTableInfo(result.body);
    // No idle kick: a player who does not start keeps the seat and the table waits for it.
    std::fill(result.body.begin() + 56, result.body.begin() + 60, 0);
    return result;
}

// Sends the newcomer the players and ready chairs it finds, then shows the newcomer to the others.
// It belongs right after Enter, because another Enter would overwrite backMidRound_.
void TableGame::Welcome(int chair)
{
    if (!IsChair(chair) || !IsHuman(chair)) {
        return;
    }
    const unsigned self = 1u << chair;
    const unsigned others = HumanMask() & ~self;
    for (int c = 0; c < kChairs; ++c) {
        if (c != chair) {
            Send(self, kJoinId, WireBody(Seat(c).player));
        }
    }
    for (int c = 0; c < kChairs; ++c) {
        if (!RoundRunning() && Seat(c).ready) {
            Send(self, kReadyId, SeatHeadBody(HeadOf(c)));
        }
    }
    Send(others, kJoinId, WireBody(Seat(chair).player));
    if (backMidRound_ == chair) {
        Send(others, kRelayId, RelayFrom(chair, CR_CHAIR_BACK, IntBody(chair)));
    }
    // Cleared whether or not it was used, so that the return is announced once.
    backMidRound_ = -1;
}

// Turns a human or away seat into a robot's. A running round goes on with the same cards, and
// AfterSeatChange puts the chair on the robot's clock. If the chair still owed a quit answer,
// StepQuitAnswers now gives it as a robot's.
void TableGame::Leave(int chair)
{
    if (!IsChair(chair) || Seat(chair).kind == SeatKind::kRobot) {
        return;
    }
    // A request ends with its asker; otherwise the answers could force a quit on the robot that
    // takes the chair.
    if (quit_.chair == chair) {
        quit_ = {};
    }
    TableSeat& seat = SeatAt(chair);
    const std::int32_t userId = seat.player.userId;
    // Has to come before the seat's record is replaced, because the silver is booked to the user
    // id found there.
    SeatRobotInRules(chair);
    seat.kind = SeatKind::kRobot;
    seat.player = RobotPlayerRecord(chair);
    rules_.SetSeatBits(chair, CGameTable::kSeatAway, false);
    // Taken after the kind has changed, so the player who leaves is not among the receivers.
    const unsigned others = HumanMask();
    Send(others, kLeftId, LeftBody(userId, chair, settings_.tableNumber));
    Send(others, kJoinId, WireBody(seat.player));
    AfterSeatChange(chair);
}

// Unlike Leave, this keeps the seat, its user and the figures in the rules. The table moves for
// the chair until the same user enters again or Leave gives the seat up.
void TableGame::Lost(int chair)
{
    if (!IsChair(chair) || !IsHuman(chair)) {
        return;
    }
    if (quit_.chair == chair) {
        quit_ = {}; // its answers would reach nobody
    }
    TableSeat& seat = SeatAt(chair);
    seat.kind = SeatKind::kAway;
    rules_.SetSeatBits(chair, CGameTable::kSeatAway, true);
    Send(HumanMask(), kOfflineId, OfflineBody(seat.player.userId, settings_.roomId, settings_.tableNumber, chair));
    AfterSeatChange(chair);
}

// Due times depend on whether a human sits on the chair, so each change of a seat's kind in
// mid-phase must come through here, or the chair would keep the clock of its former occupant.
void TableGame::AfterSeatChange(int chair)
{
    TableSeat& seat = SeatAt(chair);
    if (!seat.ready) {
        seat.readyDue = ReadyDue(chair, platform::NowMs());
    }
    // The turn keeps its start time. If a human is lost 10 seconds into its turn and the robot
    // delay is 1 second, the new due time is 9 seconds past and the next step moves; one who comes
    // back gets only what is left of its clock.
    if (phase_ == Phase::kPlaying && turnChair_ == chair) {
        RefreshTurnDue();
    }
    // Only the robot's due time starts anew here. A human decider goes by phaseDue_, which still
    // counts from the opening of the choice.
    if (phase_ == Phase::kChoice && decider_ == chair) {
        deciderDue_ = platform::NowMs() + settings_.robotDelayMs;
    }
}

// The silver passed in counts only when the account is made, with a negative amount taken as 0.
// For a known user it is ignored, and the caller must assign the balance itself if it has changed.
TableGame::Account& TableGame::AccountOf(std::int32_t userId, std::int32_t silver)
{
    const auto [it, made] = accounts_.try_emplace(userId);
    if (made) {
        it->second.silver = std::max(silver, 0);
    }
    return it->second;
}

// Puts the robot's player aside and gives the chair the human's score and silver. The seat's
// record must be set already. A user who left with 9500 silver and returns with a record that says
// 10000 sits down with 9500, as the account decides; the score does come from the record.
void TableGame::SeatHumanInRules(int chair)
{
    CTablePlayer& p = players_[static_cast<std::size_t>(chair)];
    const GameWiveRavudu& player = Seat(chair).player;
    robots_[static_cast<std::size_t>(chair)] = p;
    p.score = player.score;
    p.silver = AccountOf(player.userId, player.silver).silver;
}

// Books the human's silver to its account and restores the robot's figures. It fits only a chair
// that went through SeatHumanInRules, as robots_ is filled there, and the seat must still hold the
// human's record.
void TableGame::SeatRobotInRules(int chair)
{
    CTablePlayer& p = players_[static_cast<std::size_t>(chair)];
    AccountOf(Seat(chair).player.userId, p.silver).silver = p.silver;
    const CTablePlayer& robot = robots_[static_cast<std::size_t>(chair)];
    p.score = robot.score;
    p.silver = robot.silver;
}

// Carries settled figures from the rules' players to the seats and accounts. Away users are
// included, since their seats are still theirs; robots have no account.
void TableGame::SyncPlayers()
{
    for (int c = 0; c < kChairs; ++c) {
        const CTablePlayer& p = players_[static_cast<std::size_t>(c)];
        TableSeat& seat = SeatAt(c);
        seat.player.score = p.score;
        seat.player.silver = p.silver;
        if (seat.kind != SeatKind::kRobot) {
            AccountOf(seat.player.userId, p.silver).silver = p.silver;
        }
    }
}

// Brings the figures of those seated up to date and writes the whole table, including users who
// have left. Without a result only silver, score and level change; with one, each chair that took
// part also gets a game counted.
void TableGame::KeepFigures(const GameResultRecord* result)
{
    for (int c = 0; c < kChairs; ++c) {
        const CTablePlayer& p = players_[static_cast<std::size_t>(c)];
        StandInFigures& f = figures_[Seat(c).player.userId];
        f.userId = Seat(c).player.userId;
        f.silver = p.silver;
        f.score = p.score;
        f.level = p.level;
        if (result == nullptr || (result->notPlayingMask & (1 << c)) != 0) {
            continue;
        }
        // The table's kind decides what counts as winning: silver at a silver table, score
        // elsewhere. A change of 120 adds a game won, -30 one lost and 0 one drawn.
        const std::int32_t change = settings_.silverTable ? result->silverChange[c] : result->scoreChange[c];
        ++(change > 0 ? f.won : change < 0 ? f.lost : f.drawn);
    }
    std::string error;
    // An empty path turns the file off. A failed write is logged and the game goes on; the figures
    // stay in memory and go out with the next change.
    if (!settings_.figuresFile.empty() && !WriteStandInFigures(settings_.figuresFile, figures_, &error)) {
        log_.Line("figures not written: %s", error.c_str());
    }
}

// --- Safe box --------------------------------------------------------------------------------

std::int32_t TableGame::SafeBoxBalance(std::int32_t userId)
{
    return AccountOf(userId, 0).box;
}

// Moves silver between the table and the player's safe box. It works only between rounds and
// before the chair is ready, so the silver at stake cannot change under a round. Nothing is
// altered until every check has passed.
std::int32_t TableGame::MoveSilver(int chair, std::int32_t amount, bool toBox)
{
    if (!IsChair(chair) || !IsHuman(chair) || amount <= 0) {
        log_.Line("refused chair=%d silver transfer of %d", chair, amount);
        return kResultRefused;
    }
    if (RoundRunning()) {
        return kRoundRunningNoTransfer;
    }
    if (Seat(chair).ready) {
        return kSeatReadyNoTransfer;
    }
    CTablePlayer& p = players_[static_cast<std::size_t>(chair)];
    TableSeat& seat = SeatAt(chair);
    Account& account = AccountOf(seat.player.userId, p.silver);
    // Both sides are held in 64 bits so that the sum below cannot overflow: 2000000000 + 200000000
    // is 2200000000, which is more than INT32_MAX and is refused.
    const std::int64_t from = toBox ? p.silver : account.box;
    const std::int64_t to = toBox ? account.box : p.silver;
    if (amount > from) {
        return kNotEnoughSilver;
    }
    if (to + amount > INT32_MAX) {
        log_.Line("refused chair=%d silver transfer of %d: more than the other side holds", chair, amount);
        return kResultRefused;
    }
    // from and to follow the direction, so each side must pick the right one. Storing 3000 of
    // 10000 with an empty box gives from = 10000 and to = 0, thus 7000 at the table and 3000 in
    // the box.
    p.silver = static_cast<std::int32_t>(toBox ? from - amount : to + amount);
    account.box = static_cast<std::int32_t>(toBox ? to + amount : from - amount);
    // The table silver is held by the rules' player, the account and the seat's record; all three
    // have to agree before the figures are written and the notice is sent.
    account.silver = p.silver;
    seat.player.silver = p.silver;
    log_.Line("silver chair=%d %s %d: %d at the table, %d in the safe box", chair, toBox ? "stored" : "taken", amount,
              p.silver, account.box);
    KeepFigures(nullptr);
    Send(HumanMask(), kSilverNoticeId,
         SilverNoticeBody(HeadOf(chair), toBox ? kSilverStored : kSilverTaken, amount, p.silver));
    return kResultDone;
}

// --- Requests --------------------------------------------------------------------------------

std::int32_t TableGame::Ready(int chair)
{
    // Asking twice is harmless: the second request is answered as done but sends no second notice.
    // The round itself starts in Step, not here.
    if (phase_ != Phase::kWaiting || !IsChair(chair)) {
        log_.Line("refused chair=%d ready: no round to get ready for", chair);
        return kResultRefused;
    }
    if (!Seat(chair).ready) {
        MakeReady(chair);
    }
    return kResultDone;
}

// The seat's flag drives Step and the rules keep their own bit, so the two are set together.
void TableGame::MakeReady(int chair)
{
    SeatAt(chair).ready = true;
    rules_.SetSeatBits(chair, CGameTable::kSeatReady, true);
    Send(HumanMask(), kReadyId, SeatHeadBody(HeadOf(chair)));
}

// The phase is checked because shown_ serves both the deal and the bonus display. A late report of
// the deal must not count as the bonus having been seen.
void TableGame::DealShown(int chair)
{
    if (phase_ == Phase::kDealing && IsChair(chair)) {
        shown_[static_cast<std::size_t>(chair)] = true;
    }
}

void TableGame::BonusShown(int chair)
{
    if (phase_ == Phase::kBonus && IsChair(chair)) {
        shown_[static_cast<std::size_t>(chair)] = true;
    }
}

// The decider is the guard. When emperor and guard are the same chair it plays alone and may
// choose only the solo modes; otherwise only the guard modes are open to it.
std::int32_t TableGame::Choose(int chair, int mode)
{
    if (phase_ != Phase::kChoice || chair != decider_) {
        log_.Line("refused chair=%d choice %d: not this chair's choice", chair, mode);
        return kResultRefused;
    }
    const bool solo = rules_.GetEmperorChair() == rules_.GetGuardChair();
    const bool allowed =
        solo ? mode == kModeOpenSolo || mode == kModeHiddenSolo : mode == kModeOpenGuard || mode == kModeHiddenGuard;
    if (!allowed) {
        log_.Line("refused chair=%d choice %d: not a mode this chair may choose", chair, mode);
        return kResultRefused;
    }
    ApplyChoice(mode);
    return kResultDone;
}

// Only an emperor who is its own guard may ask for a card. A granted request does not end the
// choice: it makes another guard, who then decides the mode.
std::int32_t TableGame::AskCard(int chair, int cardId)
{
    const bool solo = rules_.GetEmperorChair() == rules_.GetGuardChair();
    if (phase_ != Phase::kChoice || chair != decider_ || !solo) {
        log_.Line("refused chair=%d card request %d: not this chair's choice", chair, cardId);
        return kResultRefused;
    }
    if (!RobotPlayer::MayAskFor(rules_, chair, cardId)) {
        log_.Line("refused chair=%d card request %d: not a card that may be asked for", chair, cardId);
        return kResultRefused;
    }
    ApplyCardRequest(cardId);
    return kResultDone;
}

std::int32_t TableGame::Throw(int chair, const ThrowRecord& record)
{
    if (phase_ != Phase::kPlaying) {
        log_.Line("refused chair=%d throw: no cards are being played", chair);
        return kResultRefused;
    }
    // The chair in the record is the sender's own claim and has to match the chair the request
    // came from, so that nobody throws for another.
    if (record.nChairNO != chair) {
        log_.Line("refused chair=%d throw for chair %d", chair, record.nChairNO);
        return kResultRefused;
    }
    return PlayThrow(chair, record, false);
}

std::int32_t TableGame::Pass(int chair, const PassRecord& record)
{
    if (phase_ != Phase::kPlaying) {
        log_.Line("refused chair=%d pass: no cards are being played", chair);
        return kResultRefused;
    }
    if (record.nChairNO != chair) {
        log_.Line("refused chair=%d pass for chair %d", chair, record.nChairNO);
        return kResultRefused;
    }
    return PlayPass(chair, false);
}

void TableGame::SendHolderList(int chair)
{
    if (!RoundRunning() || !IsChair(chair)) {
        return;
    }
    Send(1u << chair, GM_HAND_CHECK, HolderListBody(rules_.GetTableRecord().play, chair));
}

// The speaker is among the receivers, unlike in RelayToOthers.
void TableGame::Voice(int chair, int phrase)
{
    Send(HumanMask(), GM_VOICE, TwoIntBody(chair, phrase));
}

void TableGame::RelayToOthers(int chair, std::int32_t code, std::span<const std::uint8_t> payload)
{
    Send(HumanMask() & ~(1u << chair), kRelayId, RelayFrom(chair, code, payload));
}

// --- Forced quit -----------------------------------------------------------------------------

void TableGame::AskToQuit(int chair, std::span<const std::uint8_t> request, bool reasonGiven)
{
    if (!RoundRunning() || !IsChair(chair) || !IsHuman(chair)) {
        log_.Line("refused chair=%d quit request: no round is running", chair);
        return;
    }
    // One request at a time, since quit_ has room for a single asker and one set of missing
    // answers.
    if (quit_.chair >= 0) {
        log_.Line("refused chair=%d quit request: chair %d's waits for its answers", chair, quit_.chair);
        return;
    }
    const platform::Millis now = platform::NowMs();
    quit_.chair = chair;
    // Robots and away seats are asked too; StepQuitAnswers answers for them.
    quit_.waiting = kAllChairs & ~(1u << chair);
    quit_.reasonGiven = reasonGiven;
    quit_.robotsDue = now + settings_.robotDelayMs;
    quit_.humansDue = now + kQuitAnswerWaitMs;
    log_.Line("quit asked by chair=%d %s", chair, reasonGiven ? "with a reason" : "without a reason");
    Send(HumanMask() & ~(1u << chair), kQuitAskId, request);
}

void TableGame::AnswerQuit(int chair, std::int32_t askingUserId, bool agreed)
{
    // The order of the tests matters: quit_.chair is known to be a chair before a seat is looked
    // up with it, and so is chair before it is used as a shift. The user id keeps out an answer
    // meant for another player's request.
    if (quit_.chair < 0 || Seat(quit_.chair).player.userId != askingUserId || !IsChair(chair) || !IsHuman(chair) ||
        (quit_.waiting & (1u << chair)) == 0) {
        log_.Line("ignored chair=%d quit answer: no request of user %d waits for it", chair, askingUserId);
        return;
    }
    TakeQuitAnswer(chair, agreed);
}

// Takes at most one answer a call, because TakeQuitAnswer may clear the request or end the round,
// after which the loop's state no longer holds. A human who stays silent until humansDue counts as
// refusing.
bool TableGame::StepQuitAnswers(platform::Millis now)
{
    if (quit_.chair < 0) {
        return false;
    }
    for (int c = 0; c < kChairs; ++c) {
        if ((quit_.waiting & (1u << c)) == 0) {
            continue;
        }
        // A robot, also one in an away human's stead, lets a player go who says why.
        if (!IsHuman(c) && now >= quit_.robotsDue) {
            TakeQuitAnswer(c, quit_.reasonGiven);
            return true;
        }
        if (IsHuman(c) && now >= quit_.humansDue) {
            log_.Line("timeout chair=%d quit answer", c);
            TakeQuitAnswer(c, false);
            return true;
        }
    }
    return false;
}

void TableGame::TakeQuitAnswer(int chair, bool agreed)
{
    // Saved first, as quit_ is cleared below while the asker is still needed.
    const int asker = quit_.chair;
    quit_.waiting &= ~(1u << chair);
    log_.Line("quit answer chair=%d to chair=%d: %s", chair, asker, agreed ? "agreed" : "refused");
    Send(HumanMask(), kQuitAnswerId, QuitAnswerBody(HeadOf(chair), Seat(asker).player.userId, agreed));
    // Everyone must agree: a single refusal drops the request, whatever the others would have
    // said.
    if (!agreed) {
        quit_ = {};
        return;
    }
    if (quit_.waiting == 0) {
        // Cleared here because ForcedQuit does not do it; a request left standing would make
        // AskToQuit refuse all later ones.
        quit_ = {};
        ForcedQuit(asker);
    }
}

// Ends the round at the cost of the asker alone and empties the table of humans. No game is
// counted as won, lost or drawn, and rounds_ does not go up.
void TableGame::ForcedQuit(int chair)
{
    const OneSeatResult cost = rules_.SettleOneSeat(chair, false, {});
    // The new figures must reach seats, accounts and file while the seats still name the humans;
    // the loop below puts robots in their place.
    SyncPlayers();
    KeepFigures(nullptr);
    log_.Line("forced quit chair=%d user=%d score=%d silver=%d: the round ends", chair, Seat(chair).player.userId,
              cost.scoreChange, cost.silverChange);
    Send(HumanMask(), kGameEndedId, GameEndedBody(HeadOf(chair), true, cost.scoreChange, cost.silverChange));
    // Comes after the last notice and before the seats change, as HumanMask would be empty
    // afterwards.
    output_.Dismiss(HumanMask());
    const platform::Millis now = platform::NowMs();
    for (int c = 0; c < kChairs; ++c) {
        TableSeat& seat = SeatAt(c);
        if (seat.kind != SeatKind::kRobot) {
            SeatRobotInRules(c);
            seat.kind = SeatKind::kRobot;
            seat.player = RobotPlayerRecord(c);
            rules_.SetSeatBits(c, CGameTable::kSeatAway, false);
        }
        seat.ready = false;
        seat.readyDue = now + settings_.robotDelayMs;
    }
    rules_.SetStatus(0);
    turnChair_ = -1;
    decider_ = -1;
    phase_ = Phase::kWaiting;
}

// --- The round -------------------------------------------------------------------------------

void TableGame::Tick()
{
    for (int steps = 0; steps < kMostStepsPerTick && Step(); ++steps) {
    }
}

// The earlier of the next quit answer and the phase's own due time; kNever means that only a
// request can move the table on.
platform::Millis TableGame::NextDue() const
{
    platform::Millis quitDue = kNever;
    for (int c = 0; c < kChairs && quit_.chair >= 0; ++c) {
        if ((quit_.waiting & (1u << c)) != 0) {
            quitDue = std::min(quitDue, IsHuman(c) ? quit_.humansDue : quit_.robotsDue);
        }
    }
    return std::min(quitDue, PhaseDue());
}

// Must match the conditions in Step: a time given too late would delay a step, and one already
// past that Step does not act on would wake the caller for nothing.
platform::Millis TableGame::PhaseDue() const
{
    switch (phase_) {
    case Phase::kWaiting: {
        platform::Millis due = kNever;
        for (int c = 0; c < kChairs; ++c) {
            if (!Seat(c).ready) {
                due = std::min(due, Seat(c).readyDue);
            }
        }
        return due;
    }
    case Phase::kDealing:
    // This is the latest time. When the humans have all reported, the next Tick goes on without
    // waiting for it.
    case Phase::kBonus:
        return phaseDue_;
    case Phase::kChoice:
        return IsHuman(decider_) ? phaseDue_ : deciderDue_;
    case Phase::kPlaying:
        return turnDue_;
    case Phase::kOver:
        return kNever;
    }
    return kNever;
}

// Makes at most one change of phase or one move, and returns whether anything happened, so that
// Tick knows to look again. Quit answers go first, as one of them may end the round.
bool TableGame::Step()
{
    const platform::Millis now = platform::NowMs();
    if (StepQuitAnswers(now)) {
        return true;
    }
    // Only humans are waited for, so a table of robots passes at once and a human lost during the
    // display no longer holds it up.
    const auto allShown = [&] {
        for (int c = 0; c < kChairs; ++c) {
            if (IsHuman(c) && !shown_[static_cast<std::size_t>(c)]) {
                return false;
            }
        }
        return true;
    };
    switch (phase_) {
    case Phase::kWaiting: {
        bool did = false;
        bool allReady = true;
        for (int c = 0; c < kChairs; ++c) {
            if (!Seat(c).ready && Seat(c).readyDue <= now) {
                MakeReady(c);
                did = true;
            }
            allReady = allReady && Seat(c).ready;
        }
        // Away seats do not count towards humansToStart, though they do get ready. With too few
        // humans the ready seats simply wait, and the step returns false so that Tick stops.
        if (allReady && HumanCount() >= settings_.humansToStart) {
            StartRound();
            return true;
        }
        return did;
    }
    case Phase::kDealing:
        if (allShown() || now >= phaseDue_) {
            Enthrone();
            return true;
        }
        return false;
    case Phase::kBonus:
        if (allShown() || now >= phaseDue_) {
            OpenChoice(true);
            return true;
        }
        return false;
    case Phase::kChoice:
        if (IsHuman(decider_)) {
            if (now < phaseDue_) {
                return false;
            }
            // The client's own default when its countdown runs out.
            const bool solo = rules_.GetEmperorChair() == rules_.GetGuardChair();
            log_.Line("timeout chair=%d choice", decider_);
            ApplyChoice(solo ? kModeHiddenSolo : kModeHiddenGuard);
            return true;
        }
        if (now < deciderDue_) {
            return false;
        }
        RobotChoice();
        return true;
    case Phase::kPlaying:
        if (now < turnDue_) {
            return false;
        }
        if (IsHuman(turnChair_)) {
            log_.Line("timeout chair=%d turn", turnChair_);
        }
        // The robot's judgement also moves for a human whose time has run out and for an away
        // seat.
        AutoMove();
        return true;
    case Phase::kOver:
        return false;
    }
    return false;
}

void TableGame::StartRound()
{
    rules_.RememberFirstPlace();
    rules_.ResetTable(false);
    rules_.SetMode(kModeNone);
    for (int c = 0; c < kChairs; ++c) {
        // The away marks are set again after the reset from the seats, which are the record of who
        // is absent.
        rules_.SetSeatBits(c, CGameTable::kSeatAway, Seat(c).kind == SeatKind::kAway);
    }
    int failing = -1;
    const int code = rules_.CheckStart(failing, startSettings_);
    if (code != kStartOk) {
        log_.Line("round refused code=%d seat=%d", code, failing);
        // All readiness is dropped: humans must ask again and the others wait for their delay. If
        // the flags stayed, Step would try the same start over and over within one Tick.
        for (int c = 0; c < kChairs; ++c) {
            SeatAt(c).ready = false;
            SeatAt(c).readyDue = ReadyDue(c, platform::NowMs());
        }
        return;
    }
    log_.Line("round %d starts banker=%d emperor=%d guard=%d", rules_.GetBout(), rules_.GetBanker(),
              rules_.GetEmperorChair(), rules_.GetGuardChair());
    for (int c = 0; c < kChairs; ++c) {
        SeatAt(c).ready = false;
        rules_.SetSeatBits(c, CGameTable::kSeatReady, false);
        shown_[static_cast<std::size_t>(c)] = !IsHuman(c);
        if (IsHuman(c)) {
            // The record is built for each human's chair separately and sent to that chair alone.
            Body record(StartRecord::kBytes, 0);
            rules_.BuildStartRecord(c, false).Write(record.data());
            Send(1u << c, kStartRecordId, record);
        }
    }
    phase_ = Phase::kDealing;
    phaseDue_ = platform::NowMs() + kDealWaitMs;
}

void TableGame::Enthrone()
{
    rules_.SetStatus(TS_PLAYING | TS_CHOICE_OPEN);
    Send(HumanMask(), GM_ENTHRONE, {});
    int named = 0;
    for (int c = 0; c < kChairs; ++c) {
        bool inGroup = false;
        for (int g = 0; g < kBonusGroups; ++g) {
            // A chair counts once however many groups it holds, so named is the number of chairs
            // with a bonus, not of groups.
            inGroup = inGroup || rules_.GetBonusGroup(g).nChairNO == c;
        }
        named += inGroup ? 1 : 0;
    }
    if (named == 0) {
        OpenChoice(false);
        return;
    }
    for (int c = 0; c < kChairs; ++c) {
        shown_[static_cast<std::size_t>(c)] = !IsHuman(c);
    }
    phase_ = Phase::kBonus;
    // One second for each named chair and one more: two chairs give 1000 * 3 = 3000 ms, and the
    // grace is added to that.
    phaseDue_ = platform::NowMs() + 1000 * (named + 1) + kBonusGraceMs;
}

// Starts the guard's choice, or starts it anew after a card request. The announcement is sent only
// after a bonus display; in the other cases GM_ENTHRONE or GM_NEW_GUARD has just gone out.
void TableGame::OpenChoice(bool announce)
{
    if (announce) {
        Send(HumanMask(), GM_CHOICE_OPEN, {});
    }
    // The choice's clock: a record built for a reconnect tells how much of it is gone.
    rules_.StampTurnTick();
    phase_ = Phase::kChoice;
    decider_ = rules_.GetGuardChair();
    const platform::Millis now = platform::NowMs();
    // Both clocks are set, as the decider may be lost or come back during the choice; PhaseDue and
    // Step pick the one that fits.
    phaseDue_ = now + 1000LL * rules_.GetMingAnWait() + kChoiceGraceMs;
    deciderDue_ = now + settings_.robotDelayMs;
}

void TableGame::RobotChoice()
{
    // The decider is the guard, so being the emperor as well means playing alone. A card request
    // then hands the choice to the new guard, and the mode is chosen in a later step; with no card
    // to ask for, the mode is chosen now.
    if (decider_ == rules_.GetEmperorChair()) {
        const int card = RobotPlayer::ChooseAskedCard(rules_, decider_);
        if (card >= 0) {
            ApplyCardRequest(card);
            return;
        }
    }
    ApplyChoice(RobotPlayer::ChooseMode(rules_, decider_));
}

// The one way from the choice into play, for humans, robots and timeouts alike. The mode is set
// before the throw state and the turn, and the emperor leads the first trick.
void TableGame::ApplyChoice(int mode)
{
    log_.Line("mode %d chosen by chair=%d", mode, decider_);
    rules_.SetMode(mode);
    rules_.EnterThrowState();
    const int emperor = rules_.GetEmperorChair();
    rules_.SetTurn(emperor, rules_.GetThrowWait());
    Send(HumanMask(), GM_MODE, IntBody(mode));
    phase_ = Phase::kPlaying;
    // The clients start the emperor's clock a little after the mode's announcement.
    BeginTurn(emperor, mode == kModeOpenSolo ? kOpenSoloStartMs : kPlayStartMs);
}

// The player who holds the card's twin becomes the guard. OpenChoice reads the guard from the
// rules, so GiveGuard has to come first.
void TableGame::ApplyCardRequest(int cardId)
{
    const int twin = ServerRules::TwinCard(cardId);
    const int holder = rules_.HolderInHand(twin);
    log_.Line("card %d asked for by chair=%d: the guard is chair=%d", cardId, decider_, holder);
    rules_.GiveGuard(holder, twin);
    Send(HumanMask(), GM_NEW_GUARD, TwoIntBody(holder, twin));
    // The clients start the choice's countdown again themselves.
    OpenChoice(false);
}

void TableGame::BeginTurn(int chair, platform::Millis extraMs)
{
    turnChair_ = chair;
    turnStart_ = platform::NowMs();
    turnExtra_ = extraMs;
    RefreshTurnDue();
}

// Computed from the stored start, so it can be repeated in mid-turn without giving more time. With
// a throw wait of 20 seconds and 500 ms extra, a human has 20500 ms plus the grace; a robot has
// its delay alone, without the extra.
void TableGame::RefreshTurnDue()
{
    turnDue_ = IsHuman(turnChair_) ? turnStart_ + turnExtra_ + 1000LL * rules_.GetThrowWait() + kTurnGraceMs
                                   : turnStart_ + settings_.robotDelayMs;
}

void TableGame::AutoMove()
{
    const int chair = turnChair_;
    const RobotPlayer::Move move = RobotPlayer::ChooseMove(rules_, chair);
    std::int32_t code = kResultRefused;
    if (!move.pass) {
        ThrowRecord record;
        record.nChairNO = chair;
        record.unite = move.unite;
        // A throw the rules refuse falls through to a pass, so a poor proposal does not stop the
        // game.
        code = PlayThrow(chair, record, true);
    }
    if (code != kResultDone) {
        code = PlayPass(chair, true);
    }
    if (code != kResultDone) {
        // Nothing the rules take: the turn stays, and the table does not spin on it.
        log_.Line("stuck chair=%d: no move the rules take", chair);
        turnDue_ = platform::NowMs() + 1000LL * rules_.GetThrowWait();
    }
}

std::int32_t TableGame::PlayThrow(int chair, ThrowRecord record, bool automatic)
{
    // The combination is rebuilt from the ids with the rules' grouping, so that a type, mask or key
    // sent with them cannot make a throw beat what its cards do not.
    std::int32_t ids[kIdListSize];
    // The count comes with the record, so the bounded value, not the raw one, decides how many ids
    // are copied.
    const int n = CCardTable::BoundIds(record.unite.nCardCount);
    std::copy(record.unite.nCardIDs, record.unite.nCardIDs + n, ids);
    UniteDetails details;
    details.Clear();
    if (!rules_.GetUniteDetails(chair, ids, n, details, UT_PAIR)) {
        log_.Line("refused chair=%d throw: the cards are no group of one order", chair);
        return kResultRefused;
    }
    record.unite = details.records[0];
    // The identity is written from the table's own state, since the record goes out to the other
    // players.
    record.nUserID = Seat(chair).player.userId;
    record.nRoomID = settings_.roomId;
    record.nTableNO = settings_.tableNumber;
    record.nChairNO = chair;
    const int check = rules_.CheckThrow(record);
    if (check != 0) {
        log_.Line("refused chair=%d throw: rules check %d failed", chair, check);
        return kResultRefused;
    }
    // Marks a throw made for a human whose time ran out; robots and away seats are not marked. The
    // bit is up only while the throw is applied, so it tells of this one throw.
    const bool marked = automatic && IsHuman(chair);
    if (marked) {
        rules_.SetSeatBits(chair, CGameTable::kSeatAuto, true);
    }
    rules_.ApplyThrow(record);
    if (marked) {
        rules_.SetSeatBits(chair, CGameTable::kSeatAuto, false);
    }
    const bool ended = rules_.AfterThrow(record) == 1;
    record.nSeconds = rules_.GetThrowWait();
    // Sent before the round is ended, so that clients see the last cards before the result.
    Send(HumanMask(), kThrowId, record.ToBody());
    if (ended) {
        EndRound();
        return kResultDone;
    }
    rules_.SetTurn(record.nNextChair, rules_.GetThrowWait());
    BeginTurn(record.nNextChair, 0);
    return kResultDone;
}

// Used for requests and automatic moves alike. Whose turn it is gets checked by ValidatePass, and
// a refusal leaves the turn and its clock as they were.
std::int32_t TableGame::PlayPass(int chair, bool automatic)
{
    (void)automatic;
    // The leader of a trick throws: a pass there would only move the turn round the table.
    if (rules_.GetLastThrowChair() == -1) {
        log_.Line("refused chair=%d pass: the chair leads", chair);
        return kResultRefused;
    }
    PassRecord record;
    record.nUserID = Seat(chair).player.userId;
    record.nRoomID = settings_.roomId;
    record.nTableNO = settings_.tableNumber;
    record.nChairNO = chair;
    if (!rules_.ValidatePass(record)) {
        log_.Line("refused chair=%d pass: not this chair's turn", chair);
        return kResultRefused;
    }
    rules_.ApplyPass(record);
    record.nSeconds = rules_.GetThrowWait();
    Body body(PassRecord::kBytes, 0);
    record.Write(body.data());
    Send(HumanMask(), kPassId, body);
    BeginTurn(record.nNextChair, 0);
    return kResultDone;
}

void TableGame::EndRound()
{
    quit_ = {}; // the round is over: nobody needs the others' leave to go
    Body result(ResultRecord::kBytes, 0);
    // Settles the players' figures and fills the result body, which is then sent and read back
    // below, so that the log and the figures rest on the same numbers the clients get.
    rules_.Settle(result, 0, false, settings_.levelTitles);
    rules_.SetStatus(0);
    Send(HumanMask(), kResultId, result);
    ++rounds_;
    const ResultRecord r = ResultRecord::Read(result.data());
    log_.Line("round %d ends mode=%d places=%d,%d,%d,%d,%d scores=%d,%d,%d,%d,%d", rules_.GetBout(), rules_.GetMode(),
              r.nPlaces[0], r.nPlaces[1], r.nPlaces[2], r.nPlaces[3], r.nPlaces[4], r.result.points[0],
              r.result.points[1], r.result.points[2], r.result.points[3], r.result.points[4]);
    for (int c = 0; c < kChairs; ++c) {
        lastPoints_[static_cast<std::size_t>(c)] = r.result.points[c];
    }
    // Seats and accounts are brought up to date, then the games are counted. This is the one call
    // of KeepFigures with a result, so each finished round counts once.
    SyncPlayers();
    KeepFigures(&r.result);
    const platform::Millis now = platform::NowMs();
    for (int c = 0; c < kChairs; ++c) {
        TableSeat& seat = SeatAt(c);
        seat.ready = false;
        seat.readyDue = ReadyDue(c, now);
    }
    turnChair_ = -1;
    // With a limit of 3, the third finished round makes 3 >= 3 and the table stays over; with 0
    // the first test fails and it waits for another round.
    phase_ = settings_.rounds > 0 && rounds_ >= settings_.rounds ? Phase::kOver : Phase::kWaiting;
}
