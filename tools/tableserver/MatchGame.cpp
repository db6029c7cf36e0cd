/*
 * Plays a knockout match for one human: his table's rounds are really played by TableGame, while
 * the other tables' results are drawn at random. Requests record what the human wants, in flags
 * such as signedUp_ and humanReady_, and Tick moves the phase on, from sign-up through begun to
 * playing and between, which alternate until the match is over. After each round AfterRound books
 * the real points, and Eliminate later adds the drawn ones, puts out the lower half and ends the
 * match when the human is out or the last round is done. All standings come from entrants_, where
 * entry 0 is the human and the first kChairs entries are the real table's chairs.
 */
#include "tools/tableserver/MatchGame.h"

#include <algorithm>
#include <cstring>

#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameMatchEnterBlock.h"
#include "framework/core/GameMatchInfo.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/GameRankEntry.h"
#include "framework/core/RecordFields.h"
#include "platform/Gbk.h"
#include "tools/tableserver/StandInPlayers.h"

namespace {

// Request ids that Takes claims for the match.
constexpr std::int32_t kEnterRequest = 201220;
constexpr std::int32_t kReadyRequest = 201221;
constexpr std::int32_t kSignUpRequest = 201231;
constexpr std::int32_t kGiveUpRequest = 201232;
constexpr std::int32_t kEliminationDone = 201161;

// Ids of the notices that Send passes to the human.
constexpr std::int32_t kSignUpOk = 211203;
constexpr std::int32_t kGiveUpOk = 211204;
constexpr std::int32_t kBegins = 211199;
constexpr std::int32_t kMatchInfo = 211150;
constexpr std::int32_t kRankList = 211170;
constexpr std::int32_t kTablesLeft = 211220;
constexpr std::int32_t kEnds = 211190;
constexpr std::int32_t kResult = 211191;
// The tables-left notice: a flag (the text names a picture for the table), the tables still
// playing, the players going on, then the text.
constexpr std::size_t kTablesLeftFlagAt = 16;
constexpr std::size_t kTablesLeftTablesAt = 20;
constexpr std::size_t kTablesLeftKeepAt = 24;
constexpr std::size_t kTablesLeftHead = 28;
// 很遗憾，您在第%d轮被淘汰了。
constexpr char kTextWashedOut[] =
    "\xBA\xDC\xD2\xC5\xBA\xB6\xA3\xAC\xC4\xFA\xD4\xDA\xB5\xDA%d\xC2\xD6\xB1\xBB\xCC\xD4\xCC\xAD\xC1\xCB\xA1\xA3";

constexpr int kChairs = kMrVtChairs;
constexpr std::int32_t kOtherRobotBase = 9100;
constexpr std::int32_t kRankGoal = 1500;
constexpr std::int32_t kRankLevel = 3;
constexpr std::int32_t kRankPoints = 1200;
constexpr std::int32_t kMatchValue = 1;
// The rank list's fields the match list reads besides the head's count.
constexpr std::size_t kRankHeadBytes = 24;
// Left is an offset into the list's head and place one into an entry, so both can be 12.
constexpr std::size_t kRankLeftAt = 12;
constexpr std::size_t kRankPlaceAt = 12;
constexpr std::size_t kRankOutAt = 20;
constexpr std::size_t kRankNameAt = 32;
constexpr std::size_t kRankNameBytes = 32;
// Rank points for a place: the winner's, less a step for each place below, never under the least.
constexpr std::int32_t kWinnerPoints = 50;
constexpr std::int32_t kPointsStep = 5;
constexpr std::int32_t kLeastPoints = 5;
// A drawn round at another table: each player's points within this.
constexpr int kOtherPointsSpread = 60;

using recordfields::PutInt;

std::string RobotName(std::int32_t userId)
{
    // Names are kept in GBK, as the message fields need them; the digits are the same bytes in GBK
    // and UTF-8.
    return platform::Utf8ToGbk("机器人") + std::to_string(userId);
}

} // namespace

// Fills entrants_ to its full size, tables times kChairs, which later code does not change. The
// random source starts from the table's seed, so the other tables' points follow from that seed.
MatchGame::MatchGame(const MatchSettings& settings, TableGame& table, TableOutput& output, ServerLog& log)
    : settings_(settings), table_(table), output_(output), log_(log), random_(table.Settings().seed ^ 0x6D61u)
{
    // The human's place is filled at its enter; the table's robots keep the table's user ids.
    entrants_.push_back(Entrant{});
    // The index in entrants_ must equal the chair for this table, because MatchInfoBody and
    // AfterRound look players up by chair.
    for (int c = 1; c < kChairs; ++c) {
        const std::int32_t id = TableGame::kRobotUserBase + c;
        entrants_.push_back(Entrant{id, RobotName(id), 0, false, 0});
    }
    for (int t = 1; t < settings_.tables; ++t) {
        for (int c = 0; c < kChairs; ++c) {
            // Table and chair together make the id unique: with four chairs, chair 1 at table 2
            // would get 9109.
            const std::int32_t id = kOtherRobotBase + t * kChairs + c;
            entrants_.push_back(Entrant{id, RobotName(id), 0, false, t});
        }
    }
}

bool MatchGame::Takes(std::int32_t requestId)
{
    return requestId == kEnterRequest || requestId == kReadyRequest || requestId == kSignUpRequest ||
           requestId == kGiveUpRequest || requestId == kEliminationDone;
}

void MatchGame::Send(std::int32_t id, std::span<const std::uint8_t> body)
{
    output_.Notify(1u << kHumanChair, id, body);
}

// The first user to enter claims the match, even if the answer is that he has not signed up yet;
// anyone else is refused from then on. The same user may enter again, which is how he gets the
// full state after signing up.
MatchGame::Reply MatchGame::Enter(std::int32_t userId)
{
    if (humanId_ != 0 && userId != humanId_) {
        log_.Line("match: user %d refused, the match is user %d's", userId, humanId_);
        return Reply{kMatchStarted, {}};
    }
    if (humanId_ == 0) {
        humanId_ = userId;
        entrants_[0] = Entrant{userId, StandInPlayerName(userId), 0, false, 0};
    }
    if (phase_ == Phase::kOver) {
        return Reply{kMatchEnded, {}};
    }
    if (!signedUp_) {
        return Reply{kNotSignedUp, {}};
    }
    GameMatchPlayer own;
    own.userId = userId;
    recordfields::SetFieldText(own.name, entrants_[0].name);
    own.rankLevel = kRankLevel;
    own.rankPoints = kRankPoints;
    std::uint8_t player[GameMatchPlayer::kBytes] = {};
    own.Write(player);
    GameMatchEnterBlock state;
    state.kind = phase_ == Phase::kSignUp ? 0 : 500;
    // Counts every entrant, robots included, so it is the full field from the start.
    state.signedUp = static_cast<std::int32_t>(entrants_.size());
    const platform::Millis left = std::max<platform::Millis>(startAt_ - platform::NowMs(), 0);
    // Rounded up to whole seconds, so 2500 ms left show as 3 and the count reaches 0 only when the
    // time is up.
    state.secondsLeft = phase_ == Phase::kSignUp ? static_cast<std::int32_t>((left + 999) / 1000) : 0;
    state.nextLevelPoints = kRankGoal;
    Body body(kPlayerPart + kStateBytes);
    // Only the first kPlayerPart bytes of the written player go into the reply; the state block
    // follows directly behind them.
    std::memcpy(body.data(), player, kPlayerPart);
    state.Write(body.data() + kPlayerPart);
    return Reply{kSignedUp, body};
}

// Starts the countdown from the moment of signing up. A repeated request, or one after the match
// began, changes nothing and gets no notice.
void MatchGame::SignUp()
{
    if (phase_ != Phase::kSignUp || signedUp_) {
        return;
    }
    signedUp_ = true;
    startAt_ = platform::NowMs() + static_cast<platform::Millis>(settings_.startSeconds) * 1000;
    log_.Line("match: user %d signed up for a fee of %d; the match starts in %d s", humanId_, settings_.fee,
              settings_.startSeconds);
    Send(kSignUpOk, Body(16, 0));
}

// Possible until the match begins. startAt_ keeps its old value, but Tick and NextDue ignore it
// while signedUp_ is false, and a new sign-up sets it afresh.
void MatchGame::GiveUp()
{
    if (phase_ != Phase::kSignUp || !signedUp_) {
        return;
    }
    signedUp_ = false;
    log_.Line("match: user %d gave up", humanId_);
    Send(kGiveUpOk, Body(16, 0));
}

void MatchGame::Ready()
{
    // A ready sent between rounds may come before the other tables are done; it is kept until Tick
    // can seat the next round. During play it is ignored.
    if (phase_ == Phase::kBegun || phase_ == Phase::kBetween) {
        humanReady_ = true;
    }
}

// Only the table is told; the phase, the scores and the seat stay as they are, so the match goes
// on.
void MatchGame::Lost()
{
    if (seated_) {
        table_.Lost(kHumanChair);
    }
}

// Announces the match without seating anyone: the first round waits for the human's ready.
void MatchGame::Begin()
{
    phase_ = Phase::kBegun;
    log_.Line("match: begins with %zu players at %d tables", entrants_.size(), settings_.tables);
    Send(kBegins, Body(16, 0));
}

// Lays out the match block and behind it one player block per chair, in chair order. Entrants of
// other tables are left out.
Body MatchGame::MatchInfoBody() const
{
    GameMatchInfo info;
    info.roomId = table_.Settings().roomId;
    info.matchValue = kMatchValue;
    info.tableNumber = table_.Settings().tableNumber;
    info.playerCount = kChairs;
    info.washoutRound = round_;
    Body body(GameMatchInfo::kBytes + kChairs * GameMatchPlayer::kBytes);
    info.Write(body.data());
    for (int c = 0; c < kChairs; ++c) {
        const Entrant& e = entrants_[static_cast<std::size_t>(c)];
        GameMatchPlayer p;
        p.userId = e.userId;
        recordfields::SetFieldText(p.name, e.name);
        p.rankLevel = kRankLevel;
        p.rankPoints = c == kHumanChair ? kRankPoints : 0;
        // Scores are summed in 64 bits and limited to the field's 32 bits instead of wrapping
        // round.
        p.matchScore = static_cast<std::int32_t>(std::clamp<std::int64_t>(e.score, INT32_MIN, INT32_MAX));
        // The match list counts the rounds from these: round 2 follows one played.
        p.playerWon = e.won;
        p.playerLost = e.lost;
        p.playerDrawn = e.drawn;
        p.playerPlayed = e.won + e.lost + e.drawn;
        p.nextLevelPoints = kRankGoal;
        p.Write(body.data() + GameMatchInfo::kBytes + static_cast<std::size_t>(c) * GameMatchPlayer::kBytes);
    }
    return body;
}

// Starts a round at the real table. The order matters: round_ is raised before the match
// information that carries it is built, and the table's round count is noted before Ready can let
// play start, so that Tick recognises the finished round by a higher count. Clearing humanReady_
// makes the following round wait for a new ready.
void MatchGame::SeatRound()
{
    ++round_;
    humanReady_ = false;
    phase_ = Phase::kPlaying;
    roundsSeen_ = table_.RoundsPlayed();
    log_.Line("match: round %d of %d, %d players left", round_, settings_.rounds, Survivors());
    Send(kMatchInfo, MatchInfoBody());
    // The human enters the table once and keeps the chair from round to round. If the table
    // refused him, the next round tries again.
    if (!seated_) {
        GameWiveRavudu player;
        player.userId = humanId_;
        std::strncpy(player.name, entrants_[0].name.c_str(), sizeof player.name - 1);
        const TableGame::EnterResult entered = table_.Enter(kHumanChair, player);
        seated_ = entered.code == TableGame::kEnterWaiting || entered.code == TableGame::kEnterPlaying;
    }
    table_.Ready(kHumanChair);
}

// The pointers lead into entrants_ itself, so they hold only as long as that vector is not
// resized; Eliminate also changes entrants through them.
std::vector<const MatchGame::Entrant*> MatchGame::Standings() const
{
    std::vector<const Entrant*> order;
    for (const Entrant& e : entrants_) {
        order.push_back(&e);
    }
    // Those still in first, each part by score; a tie keeps the sign-up order.
    std::stable_sort(order.begin(), order.end(), [](const Entrant* a, const Entrant* b) {
        if (a->out != b->out) {
            return !a->out;
        }
        return a->score > b->score;
    });
    return order;
}

int MatchGame::Survivors() const
{
    return static_cast<int>(std::count_if(entrants_.begin(), entrants_.end(), [](const Entrant& e) { return !e.out; }));
}

Body MatchGame::RankListBody() const
{
    // Every entrant in order of standing, each with his place, name and out flag; the head counts
    // the players still in.
    const std::vector<const Entrant*> order = Standings();
    Body body(kRankHeadBytes + GameRankEntry::kBytes * order.size());
    PutInt(body.data(), 4, static_cast<std::int32_t>(order.size()));
    PutInt(body.data(), kRankLeftAt, Survivors());
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::uint8_t* entry = body.data() + kRankHeadBytes + GameRankEntry::kBytes * i;
        PutInt(entry, 0, order[i]->userId);
        PutInt(entry, 4, static_cast<std::int32_t>(std::clamp<std::int64_t>(order[i]->score, INT32_MIN, INT32_MAX)));
        PutInt(entry, kRankPlaceAt, static_cast<std::int32_t>(i + 1));
        PutInt(entry, kRankOutAt, order[i]->out ? 1 : 0);
        const std::string& name = order[i]->name;
        // At most 31 bytes are copied, cut so that no two-byte character is split, which leaves
        // the field's last byte for the terminator.
        std::memcpy(entry + kRankNameAt, name.data(), recordfields::GbkCutLength(name, kRankNameBytes - 1));
    }
    return body;
}

// Books the real table's points and announces the wait for the others. The robots at this table
// get real points here, so Eliminate draws none for them.
void MatchGame::AfterRound()
{
    const auto& points = table_.LastPoints();
    for (int c = 0; c < kChairs; ++c) {
        Entrant& e = entrants_[static_cast<std::size_t>(c)];
        const std::int32_t got = points[static_cast<std::size_t>(c)];
        e.score += got;
        // The sign of the points decides the round: 30 is a win, -30 a loss and 0 a draw.
        ++(got > 0 ? e.won : got < 0 ? e.lost : e.drawn);
    }
    // Must be the same halving as in Eliminate, or the number announced would differ from the
    // number kept. Of 5 players 3 go on, and after the last round the notice says 0.
    const int keep = round_ < settings_.rounds ? (Survivors() + 1) / 2 : 0;
    Body tables(kTablesLeftHead, 0);
    PutInt(tables.data(), kTablesLeftTablesAt, std::max(settings_.tables - 1, 0));
    PutInt(tables.data(), kTablesLeftKeepAt, keep);
    Send(kTablesLeft, tables);
    // A time other than 0 means the other tables are still playing; Tick clears it when they are
    // done.
    othersDoneAt_ = platform::NowMs() + kOtherTablesMs;
    phase_ = Phase::kBetween;
}

// Closes a round for the whole field. The points are drawn before the standings are taken, and the
// human's rank is read from those standings.
void MatchGame::Eliminate()
{
    std::uniform_int_distribution<int> drawn(-kOtherPointsSpread, kOtherPointsSpread);
    for (Entrant& e : entrants_) {
        // Entrants already out get no more points. Those at table 0 have theirs from the round
        // just played.
        if (e.table != 0 && !e.out) {
            e.score += drawn(random_);
        }
    }
    const bool last = round_ >= settings_.rounds;
    // After the last round all survivors are kept, so the loop below reaches only those already
    // out. With 12 entrants and 3 rounds, 6 stay after the first, 3 after the second, and those 3
    // are ranked at the end.
    const int keep = last ? Survivors() : (Survivors() + 1) / 2;
    const std::vector<const Entrant*> order = Standings();
    for (std::size_t i = static_cast<std::size_t>(keep); i < order.size(); ++i) {
        const_cast<Entrant*>(order[i])->out = true;
    }
    const auto at = std::find(order.begin(), order.end(), &entrants_[0]);
    // The position counts from 0 and the rank from 1.
    humanRank_ = static_cast<std::int32_t>(at - order.begin()) + 1;
    // The list shows who went out in this round.
    Send(kRankList, RankListBody());
    if (!last && entrants_[0].out) {
        // Out before the last round: the client is told so in the chat at once (a picture for the
        // table would lie under the round's settlement, which stays until the match's end).
        const std::string text = FormatText(kTextWashedOut, round_);
        Body out(kTablesLeftHead + text.size() + 1, 0);
        PutInt(out.data(), kTablesLeftFlagAt, 0); // the text goes to the chat, not a picture
        std::memcpy(out.data() + kTablesLeftHead, text.data(), text.size());
        Send(kTablesLeft, out);
    }
    if (last || entrants_[0].out) {
        EndForHuman();
    }
}

// Fills the human's result from humanRank_, so Eliminate must have set the rank first.
Body MatchGame::ResultBody() const
{
    Body body(kResultBytes, 0);
    PutInt(body.data(), 12, humanId_);
    PutInt(body.data(), 16, humanRank_ == 1 ? 1 : 0);
    PutInt(body.data(), 20, humanRank_);
    // Rank 1 gets 50 points and rank 2 gets 45; from rank 10 on it is 5, because the least value
    // takes over.
    const std::int32_t points = std::max(kLeastPoints, kWinnerPoints - kPointsStep * (humanRank_ - 1));
    PutInt(body.data(), 24, points);
    PutInt(body.data(), 28, humanRank_ <= 3 ? 4 - humanRank_ : 0);
    // The first three ranks give four, three and two times the fee: a fee of 100 makes 400, 300
    // and 200, and lower ranks get 0.
    PutInt(body.data(), 32, humanRank_ <= 3 ? settings_.fee * (5 - humanRank_) : 0);
    if (humanRank_ == 1) {
        PutInt(body.data(), 36, 1);
        const std::string award = platform::Utf8ToGbk("冠军奖杯");
        // At most 135 bytes from offset 44 end before 179, so a zero byte remains in front of the
        // field at 180.
        std::memcpy(body.data() + 44, award.data(), std::min<std::size_t>(award.size(), 135));
    }
    PutInt(body.data(), 180, kRankLevel);
    // The new total includes the points of this match: the winner goes from 1200 to 1250.
    PutInt(body.data(), 184, kRankPoints + points);
    PutInt(body.data(), 188, kRankGoal);
    return body;
}

// Both notices go out, the end before the result, while the human still has his chair; only then
// does he leave the table. In the over phase Tick does nothing more.
void MatchGame::EndForHuman()
{
    log_.Line("match: ends for user %d at rank %d after round %d", humanId_, humanRank_, round_);
    phase_ = Phase::kOver;
    Send(kEnds, Body(kEndBytes, 0));
    Send(kResult, ResultBody());
    if (seated_) {
        table_.Leave(kHumanChair);
        seated_ = false;
    }
}

// Takes at most one step per call, so the owner has to keep calling it. Finished rounds and the
// human's ready are noticed here, not when they happen.
void MatchGame::Tick()
{
    const platform::Millis now = platform::NowMs();
    switch (phase_) {
    case Phase::kSignUp:
        if (signedUp_ && now >= startAt_) {
            Begin();
        }
        return;
    case Phase::kBegun:
        if (humanReady_) {
            SeatRound();
        }
        return;
    case Phase::kPlaying:
        if (table_.RoundsPlayed() > roundsSeen_) {
            AfterRound();
        }
        return;
    case Phase::kBetween:
        if (othersDoneAt_ != 0 && now >= othersDoneAt_) {
            // Cleared first, so that the elimination runs once per round. If the human is ready
            // already, the next call seats the following round, unless the match has ended
            // meanwhile.
            othersDoneAt_ = 0;
            Eliminate();
            return;
        }
        if (othersDoneAt_ == 0 && humanReady_) {
            SeatRound();
        }
        return;
    case Phase::kOver:
        return;
    }
}

// Tells the owner when Tick is next worth calling. The time may already be past, which means at
// once. Phases that wait for the human or the table have no fixed time and are looked at again
// after a second.
platform::Millis MatchGame::NextDue() const
{
    if (phase_ == Phase::kSignUp && signedUp_) {
        return startAt_;
    }
    if (phase_ == Phase::kBetween && othersDoneAt_ != 0) {
        return othersDoneAt_;
    }
    return platform::NowMs() + 1000;
}
