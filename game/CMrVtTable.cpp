/*
 * Runs the rules of a five-chair game with 100 cards: shuffling, dealing, checking and applying
 * throws and passes, ranking the chairs that go out, and scoring. The state of each card lives in
 * the entries of record_, and hands are worked out by scanning them for state and holder; chairs,
 * roles, places and bonuses stand beside it. StartHand must come first, since it deals and thereby
 * finds the emperor's and the guard's chairs. A throw goes through CheckThrow, ApplyThrow and
 * AfterThrow in that order, a pass through ValidatePass and ApplyPass. Once AfterThrow reports the
 * end the places are complete, and CalcScores, ConvertPoints and OnResultApplied turn them into
 * score changes and history.
 */
#include "game/CMrVtTable.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/core/RecordFields.h"
#include "framework/core/TableHelpers.h"
#include "net/ZekLog.h"
#include "platform/Clock.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

namespace {

constexpr int kChairs = kMrVtChairs;
// 20 rounds to five chairs hand out exactly the 100 kept cards, so this must change together with
// the deck that StartHand builds.
constexpr int kDealRounds = 20;
constexpr std::uint32_t kKeyModulus = 100000;
constexpr int kFirstGameCode = 19840340;
// Both ends belong to the range, which makes 15 codes.
constexpr int kLastGameCode = 19840354;

constexpr const char* kScoreSumWrong =
    "\xb4\xed\xce\xf3\xb5\xc4\xbc\xc7\xb7\xd6\xb4\xed\xce\xf3\xa3\xac\xbc\xc7\xb7\xd6"
    "\xd7\xdc\xba\xcd\xb2\xbb\xce\xaa"
    "0!"; // 错误的记分错误，记分总和不为0!
constexpr const char* kNoCardsLeft = "\xb5\xb1\xc7\xb0\xcd\xe6\xbc\xd2\xca\xd6\xc5\xc6\xca\xfd\xce\xaa"
                                     "0,RoomID:%d, TableNo:%d, ChairNo:%d!"; // 当前玩家手牌数为0,...

// Scores of 明保 and 暗保 by the sum of the emperor's and the guard's place points (3 down to -3).
constexpr int kOpenGuardSide[7] = {6, 3, 3, 0, -3, -3, -6};
// Each column balances two chairs on the emperor's side against three others: 2 * 6 - 3 * 4 = 0.
// CalcScores throws away a game whose sum is not zero, so the tables must be changed together.
constexpr int kOpenGuardRebel[7] = {-4, -2, -2, 0, 2, 2, 4};
// Here the emperor and the guard score differently, and the balance is 4 + 2 - 3 * 2 = 0.
constexpr int kHiddenEmperor[7] = {4, 2, 2, 0, -2, -2, -4};
constexpr int kHiddenGuard[7] = {2, 1, 1, 0, -1, -1, -2};
constexpr int kHiddenRebel[7] = {-2, -1, -1, 0, 1, 1, 2};
// Scores of 明独 and 暗独 by the emperor's place (1-5).
constexpr int kOpenSoloEmperor[5] = {32, 16, 0, -16, -32};
// One chair stands against four: 32 - 4 * 8 = 0.
constexpr int kOpenSoloOther[5] = {-8, -4, 0, 4, 8};
constexpr int kHiddenSoloEmperor[5] = {16, 8, 0, -8, -16};
constexpr int kHiddenSoloOther[5] = {-4, -2, 0, 2, 4};

CardTableConfig MrVtConfig()
{
    CardTableConfig config;
    config.totalCards = kMrVtCards;
    config.decks = 2;
    config.handCapacity = kIdListSize;
    config.stored[1] = 16;
    config.stored[2] = 13;
    config.stored2[0] = 20;
    config.stored2[1] = 4;
    config.stored2[2] = 2;
    config.topBid = 400;
    config.bottomBid = 0;
    config.initialBid = 100;
    return config;
}

// Reads the record from zero bytes instead of default-constructing it, so the fields start from
// zero whatever defaults the type declares. The zero buffer is made once per record type.
template <class Record> Record ZeroRecord()
{
    static const std::vector<std::uint8_t> zeros(Record::kBytes, 0);
    return Record::Read(zeros.data());
}

// Saturates at the 32-bit limits, where a plain cast would wrap a large win into a loss.
std::int32_t Clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

const CardFunctionSet CMrVtTable::kFunctions = {GetCardValue,  GetCardSuit,  GetCardRank,
                                                GetCardPoints, GetCardOrder, GetValueOrder};

CMrVtTable::CMrVtTable() : CCardTable(-1, -1, 1, kChairs, 0, 0, 3, MrVtConfig(), kFunctions)
{
    CMrVtTable::ResetTable(true);
}

CMrVtTable::~CMrVtTable() = default;

// Maps a card value to its strength. At level 1, value 1 gives 19, values 2 and 3 both give 20,
// the jokers give 21 and 22, and a value such as 12 stays 12. The level test comes before the one
// for 2 and 3, so at level 2 the value 2 would drop to 19.
int CMrVtTable::GetValueOrder(int value, int level, int flags)
{
    (void)flags;
    if (value == kSmallJokerValue) {
        return 21;
    }
    if (value == kBigJokerValue) {
        return 22;
    }
    if (value == level) {
        return 19;
    }
    return value == 2 || value == 3 ? 20 : value;
}

int CMrVtTable::GetCardOrder(int id, int level, int flags)
{
    return GetValueOrder(GetCardValue(id, flags), level, flags);
}

std::string CMrVtTable::GetSettingsPath()
{
    return platform::ProgramFolder() + "MrVtSvr.ini";
}

// The least number of bouts is looked up by room id; a missing entry gives 0, which switches off
// the rules that depend on it.
void CMrVtTable::ReadSettings()
{
    const std::string path = GetSettingsPath();
    const std::string room = std::to_string(GetRoomId());
    leastBout_ = GetPrivateProfileInt("leastbout", room, 0, path);
    mingAnWait_ = GetPrivateProfileInt("TimeSet", "MingAnWait", 10, path);
}

void CMrVtTable::ResetPlayRecord()
{
    record_ = InitialTableRecord();
}

void CMrVtTable::ResetTable(bool full)
{
    CCardTable::ResetTable(full);
    ResetPlayRecord();
    throwWait_ = 20;
    // Only a full reset clears the mode and the score history; a partial one between bouts lets
    // the running totals live on.
    if (full) {
        mode_ = kModeNone;
        std::memset(scoreHistory_, 0, sizeof(scoreHistory_));
        std::memset(scoreTotals_, 0, sizeof(scoreTotals_));
    }
    std::fill(std::begin(places_), std::end(places_), 0);
    std::fill(std::begin(roles_), std::end(roles_), kRoleUnknown);
    endFlag_ = -1;
    for (BonusGroup& group : bonusGroups_) {
        group = BonusGroup{};
    }
    std::fill(std::begin(bonus_), std::end(bonus_), 0);
    solo_ = 0;
    emperorCardId_ = -1;
    emperorCardPosition_ = -1;
    guardCardId_ = -1;
    ReadSettings();
}

void CMrVtTable::ResetGame()
{
    CGameTable::ResetGame();
    ReadSettings();
    mode_ = kModeNone;
    std::memset(scoreHistory_, 0, sizeof(scoreHistory_));
    std::memset(scoreTotals_, 0, sizeof(scoreTotals_));
    throwWait_ = 20;
}

// Sorts the keys in descending order and moves the ids along with them. Keys {5, 9, 7} with ids
// {10, 11, 12} end as {9, 7, 5} and {11, 12, 10}. With n at 0 or 1 nothing happens.
void ExchangeSortByKeys(std::uint32_t* keys, std::int32_t* ids, int n)
{
    for (int i = 0; i + 1 < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            if (keys[i] < keys[k]) {
                std::swap(keys[i], keys[k]);
                std::swap(ids[i], ids[k]);
            }
        }
    }
}

// Shuffles by giving each card a random key and sorting by key. The ids are only rearranged, so
// the set of cards chosen by StartHand stays the same.
void CMrVtTable::ShuffleKept(std::int32_t (&ids)[kMrVtCards])
{
    const CTablePlayer* first = GetSeatPlayer(0);
    // The seed adds the tick count, ten times the first player's seed2 and the seed1; an empty
    // first seat contributes 0.
    const std::uint32_t seed = GetTickCount() + static_cast<std::uint32_t>(first != nullptr ? 10 * first->seed2 : 0) +
                               static_cast<std::uint32_t>(first != nullptr ? first->seed1 : 0);
    std::mt19937 generator(seed);
    std::uint32_t keys[kMrVtCards];
    for (std::uint32_t& key : keys) {
        // When keySource_ is set it supplies the keys and the generator is not used, so a fixed
        // source gives a repeatable order. Keys lie in 0-99999.
        key = (keySource_ ? keySource_() : generator()) % kKeyModulus;
    }
    ExchangeSortByKeys(keys, ids, kMrVtCards);
}

void CMrVtTable::StartHand()
{
    ReadSettings();
    throwWait_ = GetPrivateProfileInt("TimeSet", "ThrowWait", 20, GetSettingsPath());
    // The clocks get the wait read just above, so a changed setting takes effect with this hand.
    for (SeatClock& clock : record_.play.clocks) {
        clock.nSecondsPerThrow = throwWait_;
    }
    record_.play.nCardsDealt = 0;
    std::memset(valueCounts_, 0, sizeof(valueCounts_));
    // The first chair has to be known before the deal, because each round of dealing starts at the
    // banker.
    SetBanker(ChooseFirstChair());

    // The 100 cards: one "3" (the first of suit 2) and, of the "4"s of suit 2, the second deck's.
    std::int32_t kept[kMrVtCards];
    int count = 0;
    bool droppedGuardTwin = false;
    // Two decks hold 108 cards. Of the eight with value 2 one is kept, and one of the two with
    // value 3 and suit 2 is dropped, which leaves 108 - 7 - 1 = 100. The bound on count keeps the
    // loop inside kept.
    for (int id = 0; id < kCardsPerDeck * GetDecks() && count < kMrVtCards; ++id) {
        const int value = CardValue(id);
        const int suit = CardSuit(id);
        if (value == 2) {
            if (id == kEmperorCardId) {
                kept[count++] = id;
            }
            continue;
        }
        if (value == 3 && suit == 2 && !droppedGuardTwin) {
            // With one copy left, the card can stand for a single guard: DealOneCard names the
            // chair that receives it.
            droppedGuardTwin = true;
            continue;
        }
        kept[count++] = id;
    }
    ShuffleKept(kept);
    for (int i = 0; i < kMrVtCards; ++i) {
        const int id = kept[i];
        // The index in entries is the deal order, and DealOneCard simply takes the next one. Until
        // then a card has no holder.
        record_.play.entries[i] = {id, CardValue(id), CardSuit(id), CardRank(id), CS_NOT_DEALT, -1, i, 0};
    }

    for (int round = 0; round < kDealRounds; ++round) {
        int chair = GetBanker();
        for (int k = 0; k < kChairs; ++k) {
            DealOneCard(chair);
            chair = PrevSeat(chair);
        }
    }
    // Keeps a copy of the dealt hands, since the entries change as cards are thrown and the result
    // record needs the hands as dealt. Chair c starts at kIdListSize * c, and unused slots hold
    // kNoCard.
    handBuffer_.assign(static_cast<std::size_t>(kChairs * kIdListSize), kNoCard);
    for (int chair = 0; chair < kChairs; ++chair) {
        GetChairCards(chair, std::span<std::int32_t>(handBuffer_.data() + kIdListSize * chair, kIdListSize));
    }
    // Needs the complete hands, so it cannot run before the deal has finished.
    CountBonus();
    // The deal gave both special cards to one chair, which therefore has no partner.
    if (emperorChair_ == guardChair_) {
        solo_ = 1;
    }
    dealTick_ = GetTickCount();
    StampTurnTick();
}

// The chair with place 1 starts; in the first bout, or when no place is recorded, the chair is
// drawn at random.
int CMrVtTable::ChooseFirstChair()
{
    if (GetBout() == 1) {
        return RandomInt(GetSeatCount());
    }
    const int first = GetChairByPlace(1);
    return first >= 0 ? first : RandomInt(GetSeatCount());
}

int CMrVtTable::ChooseSecondChair()
{
    const int first = GetChairByPlace(1);
    return first >= 0 ? first : GetBanker();
}

DWORD CMrVtTable::OnGameStart()
{
    AddStatus(TS_PLAYING | TS_DEALT);
    return m_dwStatus;
}

// Layout: the base part of kTableInfoBytes, then the history row by row, then one total per row. A
// buffer that is too short is left untouched.
void CMrVtTable::FillTableInfo(std::span<std::uint8_t> record)
{
    if (record.size() < GetTableInfoSize()) {
        return;
    }
    // Zeroing has to come before the base call, or it would wipe the fields the base has just
    // written.
    std::fill(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(GetTableInfoSize()), 0);
    CGameTable::FillTableInfo(record);
    std::uint8_t* p = record.data() + kTableInfoBytes;
    for (int row = 0; row < kHistoryRows; ++row) {
        for (int bout = 0; bout < kHistoryBouts; ++bout) {
            recordfields::PutInt(p, 4 * (kHistoryBouts * row + bout), scoreHistory_[row][bout]);
        }
    }
    p += sizeof(scoreHistory_);
    for (int row = 0; row < kHistoryRows; ++row) {
        recordfields::PutInt(p, 4 * row, scoreTotals_[row]);
    }
}

void CMrVtTable::FillTableSnapshot(std::span<std::uint8_t> record, int chair)
{
    if (record.size() >= TableRecord::kBytes) {
        BuildTableRecord(chair, false).Write(record.data());
    }
}

void CMrVtTable::FillStartSnapshot(std::span<std::uint8_t> record, int chair)
{
    if (record.size() >= StartRecord::kBytes) {
        BuildStartRecord(chair, false).Write(record.data());
    }
}

// Collects the state at the start of a hand as seen by one chair. With commonOnly the hand lists
// and n20 stay zero; BuildTableRecord asks for that form because its card entries carry the hands.
StartRecord CMrVtTable::BuildStartRecord(int chair, bool commonOnly) const
{
    StartRecord s = ZeroRecord<StartRecord>();
    std::memcpy(s.szGameID, gameId_, sizeof(s.szGameID));
    s.nBout = GetBout();
    s.nBaseSilver = GetCurrentBaseSilver();
    s.nBaseScore = GetCurrentBaseScore();
    s.nAllFlag4 = GetStartResults().all4 ? 1 : 0;
    s.nAllFlag4000 = GetStartResults().all4000 ? 1 : 0;
    s.nBanker = GetBanker();
    s.nCurrentChair = GetCurrentChair();
    s.dwStatus = static_cast<std::int32_t>(m_dwStatus);
    s.nThrowWait = throwWait_;
    s.n90 = 90;
    s.n3 = 3;
    if (!commonOnly) {
        s.n20 = 20;
        // GetChairCards writes just the cards it finds, so the rest of the list must already hold
        // kNoCard.
        std::fill(std::begin(s.nHand), std::end(s.nHand), kNoCard);
        std::fill(std::begin(s.nPartnerHand), std::end(s.nPartnerHand), kNoCard);
        GetChairCards(chair, s.nHand);
        bool allFlagged = true;
        for (int seat = 0; seat < GetSeatCount(); ++seat) {
            // The partner's hand goes along only if bit 0 of flagsA is set at each seat; a single
            // seat without it is enough to leave the list empty.
            allFlagged = allFlagged && (seats_[seat].flagsA & 0x1) != 0;
        }
        const int partner = GetPartnerChair(chair);
        if (allFlagged && IsSeat(partner)) {
            GetChairCards(partner, s.nPartnerHand);
        }
    }
    s.nEmperorChair = emperorChair_;
    s.nGuardChair = guardChair_;
    s.nGuardCardID = guardCardId_;
    std::copy(std::begin(roles_), std::end(roles_), s.nRoles);
    s.nMode = mode_;
    s.nMingAnWait = mingAnWait_;
    s.nEmperorCardPosition = emperorCardPosition_;
    s.nEmperorCardID = emperorCardId_;
    std::copy(std::begin(bonusGroups_), std::end(bonusGroups_), s.bonusGroups);
    std::copy(std::begin(bonus_), std::end(bonus_), s.nBonus);
    s.nSolo = solo_;
    return s;
}

// Takes a copy of the play state and adapts the copy to the viewing chair; the card ids in record_
// are not changed, so later lookups by id still work.
TableRecord CMrVtTable::BuildTableRecord(int chair, bool hideAll)
{
    TableRecord t;
    t.start = BuildStartRecord(chair, true);
    // A zero turn tick leaves both times at their initial values. The unsigned subtraction stays
    // right when the tick count wraps round.
    if (GetTurnTick() != 0) {
        const DWORD now = GetTickCount();
        t.start.nClockSeconds = static_cast<std::int32_t>((now - GetTurnTick()) / 1000);
        t.start.nDealSeconds = static_cast<std::int32_t>((now - dealTick_) / 1000);
    }
    // The clocks carry the hand counts of this build.
    for (int c = 0; c < kChairs; ++c) {
        // Written into record_ itself, and so it must precede the copy into t.play.
        record_.play.clocks[c].nHandCount = GetHandCount(c);
    }
    t.play = record_.play;
    std::copy(std::begin(places_), std::end(places_), t.play.nPlaces);
    const int partner = GetPartnerChair(chair);
    // A chair with no cards left also gets the ids of its partner's hand; a chair without a
    // partner gets nothing extra.
    const bool showPartner = IsSeat(partner) && GetHandCount(chair) == 0;
    for (CardEntry& e : t.play.entries) {
        if (e.nState != CS_IN_HAND) {
            continue;
        }
        const bool shown = !hideAll && (e.nHolder == chair || (showPartner && e.nHolder == partner));
        if (!shown) {
            e.nCardID = kNoCard;
        }
        e.nCount = GetHandCount(e.nHolder);
    }
    for (int seat = 0; seat < kMaxSeats; ++seat) {
        t.play.dwSeatStates[seat] = static_cast<std::int32_t>(GetSeatState(seat));
    }
    std::memcpy(t.play.nScoreHistory, scoreHistory_, sizeof(scoreHistory_));
    std::memcpy(t.play.nScoreTotals, scoreTotals_, sizeof(scoreTotals_));
    return t;
}

// Puts the end hands, dealt hands, places and bonuses into the result. A short buffer is left as
// it is.
void CMrVtTable::BuildGameResult(std::span<std::uint8_t> record, int seat)
{
    if (record.size() < ResultRecord::kBytes) {
        return;
    }
    ResultRecord r = ZeroRecord<ResultRecord>();
    for (int c = 0; c < kChairs; ++c) {
        std::fill(std::begin(r.nEndHands[c]), std::end(r.nEndHands[c]), kNoCard);
        r.nEndCounts[c] = GetChairCards(c, r.nEndHands[c]);
        const std::span<const std::int32_t> dealt = GetDealtHand(c);
        std::fill(std::begin(r.nDealtHands[c]), std::end(r.nDealtHands[c]), kNoCard);
        // The dealt hand is either kIdListSize long or empty; when it is empty the kNoCard filling
        // stays.
        std::copy(dealt.begin(), dealt.end(), r.nDealtHands[c]);
        r.nPlaces[c] = places_[c];
        r.nBonus[c] = bonus_[c];
    }
    r.nEndFlag = endFlag_;
    r.nLeastBoutReached = GetBout() >= leastBout_ ? 1 : 0;
    r.nPlayers = kChairs;
    r.Write(record.data());
    // The base adds its part last, because Write fills the record from r and would overwrite it.
    CGameTable::BuildGameResult(record, seat);
}

// Places 1 to 5 give 2, 1, 0, -1 and -2; a chair without a place, 0, counts as 0.
int CMrVtTable::GetPlacePoints(int place)
{
    return place >= 1 && place <= 5 ? 3 - place : 0;
}

// Replaces the points by the table score for the mode and places, then adds the bonus. In the open
// guard mode with the emperor first and the guard third the sum is 2 + 0 = 2, row 1: the two get 3
// each, the others -2 each. A bonus of 1 for one chair then adds 4 to it and takes 1 from each of
// the others.
int CMrVtTable::CalcScores(std::span<std::uint8_t> record, std::int32_t (&points)[kMaxSeats])
{
    std::int64_t scores[kChairs];
    for (int c = 0; c < kChairs; ++c) {
        scores[c] = points[c];
    }
    const bool oneHolder = emperorChair_ == guardChair_;
    const int s = GetPlacePoints(GetPlace(emperorChair_)) + GetPlacePoints(GetPlace(guardChair_));
    // One chair holding both cards in a guard mode gives sums the tables do not hold; the zero-sum
    // check below settles such a game.
    const int row = std::clamp(3 - s, 0, 6);
    const int emperorPlace = GetPlace(emperorChair_);
    for (int c = 0; c < kChairs; ++c) {
        const bool emperor = c == emperorChair_;
        const bool guard = c == guardChair_;
        switch (mode_) {
        case kModeOpenGuard:
            scores[c] = emperor || guard ? kOpenGuardSide[row] : kOpenGuardRebel[row];
            break;
        case kModeHiddenGuard:
            scores[c] = emperor ? kHiddenEmperor[row] : guard ? kHiddenGuard[row] : kHiddenRebel[row];
            break;
        case kModeOpenSolo:
        case kModeHiddenSolo: {
            const bool open = mode_ == kModeOpenSolo;
            // Without a valid place the solo tables cannot be indexed, so the table score is 0 for
            // everyone.
            if (emperorPlace < 1 || emperorPlace > 5) {
                scores[c] = 0;
            } else if (emperor) {
                scores[c] = (open ? kOpenSoloEmperor : kHiddenSoloEmperor)[emperorPlace - 1];
            } else {
                scores[c] = (open ? kOpenSoloOther : kHiddenSoloOther)[emperorPlace - 1];
            }
            break;
        }
        // In another mode the points passed in stay as the base for the bonus.
        default:
            break;
        }
    }
    for (int c = 0; c < kChairs; ++c) {
        if (oneHolder) {
            // A chair holding both cards carries the mode number itself; otherwise the emperor is
            // marked 5 and the guard carries the mode. The remaining chairs are 0.
            roleKinds_[c] = c == emperorChair_ ? mode_ : 0;
        } else {
            roleKinds_[c] = c == emperorChair_ ? 5 : c == guardChair_ ? mode_ : 0;
        }
        // Taken before the bonus is added, so win or loss reflects the places alone: a loser with
        // a large bonus keeps flag 2 even when its final score is positive.
        winFlags_[c] = scores[c] > 0 ? 1 : scores[c] < 0 ? 2 : 0;
    }
    std::int64_t totalBonus = 0;
    for (int b : bonus_) {
        totalBonus += b;
    }
    std::int64_t sum = 0;
    for (int c = 0; c < kChairs; ++c) {
        // Each chair receives its bonus four times and pays the other chairs' bonuses once. Over
        // five chairs this adds up to zero, so a sum other than zero must come from the base
        // scores.
        scores[c] += 4LL * bonus_[c] - (totalBonus - bonus_[c]);
        sum += scores[c];
    }
    if (sum != 0) {
        ZekLogWrite(kScoreSumWrong);
        // Clears the bonus shares as well, since they are already part of the scores; the win
        // flags computed above remain.
        std::fill(std::begin(scores), std::end(scores), 0);
    }
    for (int c = 0; c < kChairs; ++c) {
        points[c] = Clamp32(scores[c]);
    }
    // A short record still gets the points settled; only the writing of flags and role kinds is
    // skipped.
    if (record.size() >= ResultRecord::kBytes) {
        std::uint8_t* p = record.data();
        recordfields::PutInt(p, offsetof(ResultRecord, nEndFlag), endFlag_);
        for (int c = 0; c < kChairs; ++c) {
            recordfields::PutInt(p, offsetof(ResultRecord, nRoleKinds) + 4 * c, roleKinds_[c]);
            recordfields::PutInt(p, offsetof(ResultRecord, nWinFlags) + 4 * c, winFlags_[c]);
        }
    }
    return 1;
}

// The bonus part of CalcScores for one chair, less amount when chair and against are the same.
// With bonuses {2, 0, 1, 0, 0} chair 0 gets 8 - 1 = 7, chair 2 gets 4 - 2 = 2 and the others -3
// each; amount 3 against chair 0 leaves it 4. A bad chair gives 0.
int CMrVtTable::GetBonusSettlement(int chair, int against, int amount) const
{
    if (!IsSeat(chair)) {
        return 0;
    }
    int value = 4 * bonus_[chair];
    for (int c = 0; c < kChairs; ++c) {
        value -= c != chair ? bonus_[c] : 0;
    }
    return chair == against ? value - amount : value;
}

// Multiplies in 64 bits and saturates afterwards. With a base silver of 0 the silver changes keep
// the values they had.
void CMrVtTable::ConvertPoints(GameResultRecord& result)
{
    for (int c = 0; c < GetSeatCount(); ++c) {
        result.scoreChange[c] = Clamp32(static_cast<std::int64_t>(result.points[c]) * result.baseScore);
        if (result.baseSilver != 0) {
            result.silverChange[c] = Clamp32(static_cast<std::int64_t>(result.points[c]) * result.baseSilver);
        }
    }
}

void CMrVtTable::OnResultApplied(const GameResultRecord& result)
{
    if (result.bout <= 0) {
        return;
    }
    // The history is a ring: bout 1 goes to slot 0, and bout kHistoryBouts + 1 overwrites it. The
    // totals keep adding up beyond that, so they need not equal the sum of the visible slots. The
    // check above keeps the index from going negative.
    const int slot = (result.bout - 1) % kHistoryBouts;
    for (int c = 0; c < kChairs; ++c) {
        // History and totals are in silver when the game has a base silver, else in score.
        const std::int32_t change = result.baseSilver != 0 ? result.silverChange[c] : result.scoreChange[c];
        scoreHistory_[c][slot] = change;
        scoreTotals_[c] = Clamp32(static_cast<std::int64_t>(scoreTotals_[c]) + change);
    }
}

void CMrVtTable::FillStartBase(std::span<std::uint8_t> record)
{
    CGameTable::FillStartBase(record);
    if (record.size() < ResultRecord::kBytes) {
        return;
    }
    std::int32_t base = GetBaseScore(0);
    // A positive setting for this room replaces the base score; a missing or non-positive one
    // leaves it. It is written after the base call so that this value stands.
    const int setting = GetPrivateProfileInt("basescore", std::to_string(GetRoomId()), 0, GetSettingsPath());
    if (setting > 0) {
        base = setting;
    }
    recordfields::PutInt(record.data(), offsetof(ResultRecord, nBaseScore), base);
}

// The bit also counts as set while the least number of bouts is unfinished: with leastBout_ 3 that
// means bouts 1 and 2.
bool CMrVtTable::IsStateBit0Set() const
{
    const int bout = GetBout();
    return CGameTable::IsStateBit0Set() || (leastBout_ > 0 && bout > 0 && bout < leastBout_);
}

bool CMrVtTable::IsStateBit0Clear() const
{
    return !CGameTable::IsStateBit0Set() && (leastBout_ == 0 || !IsFirstBout() || GetBout() >= leastBout_);
}

int CMrVtTable::CheckTurnTimeout(int chair, int seconds) const
{
    const int bout = GetBout();
    // During the required bouts the chair is returned whatever the number of seconds; after them,
    // or with no minimum, the base rule decides.
    if (leastBout_ > 0 && bout > 0 && bout < leastBout_) {
        return chair;
    }
    return CGameTable::CheckTurnTimeout(chair, seconds);
}

bool CMrVtTable::IsGameMessageId(int code) const
{
    return CCardTable::IsGameMessageId(code) || (code >= kFirstGameCode && code <= kLastGameCode);
}

// Gives the next undealt entry to the chair and returns its id, or -1 when the cards have run out
// or the chair is invalid. As a side effect it records who holds the emperor's and the guard's
// card.
int CMrVtTable::DealOneCard(int chair)
{
    PlayState& play = record_.play;
    if (play.nCardsDealt >= kMrVtCards || !IsSeat(chair)) {
        return -1;
    }
    const int position = play.nCardsDealt;
    CardEntry& e = play.entries[position];
    e.nState = CS_IN_HAND;
    e.nHolder = chair;
    e.nPosition = 0;
    if (e.nValue >= 0 && e.nValue < kValueCountSlots) {
        ++valueCounts_[chair][e.nValue];
    }
    // The value alone is enough here, because StartHand keeps a single card of value 2.
    if (e.nValue == 2) {
        emperorChair_ = chair;
        emperorCardId_ = e.nCardID;
        emperorCardPosition_ = position;
    }
    if (e.nValue == 3 && e.nSuit == 2) {
        guardChair_ = chair;
        guardCardId_ = e.nCardID;
    }
    ++play.nCardsDealt;
    return e.nCardID;
}

// Hands a card to another chair without changing its state. The value counts move with it; it
// returns 0 and changes nothing if the card is unknown, not held by from, or to is no seat.
int CMrVtTable::MoveCard(int from, int to, int id)
{
    CardEntry* e = FindEntry(id);
    if (e == nullptr || e->nHolder != from || !IsSeat(to)) {
        return 0;
    }
    e->nHolder = to;
    if (e->nValue >= 0 && e->nValue < kValueCountSlots) {
        if (IsSeat(from) && valueCounts_[from][e->nValue] > 0) {
            --valueCounts_[from][e->nValue];
        }
        ++valueCounts_[to][e->nValue];
    }
    return 1;
}

// Sets holder and state directly; unlike MoveCard and ApplyThrow it leaves valueCounts_ alone, so
// the caller has to allow for that.
int CMrVtTable::SetCardState(int id, int holder, int state)
{
    CardEntry* e = FindEntry(id);
    if (e == nullptr) {
        return 0;
    }
    e->nHolder = holder;
    e->nState = state;
    return 1;
}

// Run when the turn reaches a chair: its thrown cards leave the table state and are listed in
// nTableCards as its latest throw.
void CMrVtTable::CollectThrownCards(int chair)
{
    if (!IsSeat(chair)) {
        return;
    }
    PlayState& play = record_.play;
    const auto onTable = [&](const CardEntry& e) { return e.nState == CS_ON_TABLE && e.nHolder == chair; };
    // Leaving early matters: a chair with nothing on the table must not use up the nNewTrick mark
    // below.
    if (std::none_of(std::begin(play.entries), std::end(play.entries), onTable)) {
        return;
    }
    // The first collection after a trick ends clears the lists of all chairs; later ones replace
    // just this chair's list.
    if (play.nNewTrick != 0) {
        for (auto& cards : play.nTableCards) {
            std::fill(std::begin(cards), std::end(cards), kNoCard);
        }
        play.nNewTrick = 0;
    } else {
        std::fill(std::begin(play.nTableCards[chair]), std::end(play.nTableCards[chair]), kNoCard);
    }
    int next = 0;
    for (CardEntry& e : play.entries) {
        if (!onTable(e)) {
            continue;
        }
        e.nState = CS_PLAYED;
        if (next < kIdListSize) {
            play.nTableCards[chair][next++] = e.nCardID;
        }
    }
}

// Ends a trick for the cards still lying on the table. Unlike CollectThrownCards it does not enter
// them in nTableCards.
void CMrVtTable::ClearThrownCards()
{
    for (CardEntry& e : record_.play.entries) {
        if (e.nState == CS_ON_TABLE) {
            e.nState = CS_PLAYED;
        }
    }
}

// Jokers are passed over, so a hand holding nothing else gives -1, as an empty hand does. Among
// equals the card dealt first wins, because only a higher order replaces it.
int CMrVtTable::GetHighestCard(int chair)
{
    int best = -1;
    int bestOrder = 0;
    for (const CardEntry& e : record_.play.entries) {
        if (e.nState != CS_IN_HAND || e.nHolder != chair || IsWildCard(e.nCardID)) {
            continue;
        }
        const int order = CardOrder(e.nCardID, GetLevel());
        if (best < 0 || order > bestOrder) {
            best = e.nCardID;
            bestOrder = order;
        }
    }
    return best;
}

const CardEntry* CMrVtTable::GetCardEntry(int id) const
{
    for (const CardEntry& e : record_.play.entries) {
        if (e.nCardID == id) {
            return &e;
        }
    }
    return nullptr;
}

CardEntry* CMrVtTable::FindEntry(int id)
{
    for (CardEntry& e : record_.play.entries) {
        if (e.nCardID == id) {
            return &e;
        }
    }
    return nullptr;
}

// Lists a hand in deal order and returns how many ids were written, at most the smaller of the
// span's size and the hand capacity. Slots beyond that are not touched, so callers that read the
// whole list fill it with kNoCard first.
int CMrVtTable::GetChairCards(int chair, std::span<std::int32_t> out) const
{
    const std::size_t limit = std::min<std::size_t>(out.size(), static_cast<std::size_t>(GetHandCapacity()));
    std::size_t n = 0;
    for (const CardEntry& e : record_.play.entries) {
        if (n >= limit) {
            break;
        }
        if (e.nState == CS_IN_HAND && e.nHolder == chair) {
            out[n++] = e.nCardID;
        }
    }
    return static_cast<int>(n);
}

// A negative base count becomes 0, so that the many tests for an empty hand can compare with 0.
int CMrVtTable::GetHandCount(int chair) const
{
    return std::max(0, CCardTable::GetHandCount(chair));
}

int CMrVtTable::ResetChairClock(int chair)
{
    if (IsSeat(chair)) {
        SeatClock& clock = record_.play.clocks[chair];
        // Adds whole seconds since the status tick: 3700 ms count as 3.
        clock.nSecondsUsed += static_cast<std::int32_t>((GetTickCount() - GetStatusTick()) / 1000);
        clock.nSecondsPerThrow = throwWait_;
    }
    return throwWait_;
}

int CMrVtTable::GetCardCount(const std::int32_t* ids, int n) const
{
    n = BoundIds(n);
    return static_cast<int>(std::count_if(ids, ids + n, [](std::int32_t id) { return id >= 0; }));
}

bool CMrVtTable::IsWildCard(int id) const
{
    return id >= 0 && CardSuit(id) == kJokerSuit;
}

// Pairs the emperor with the guard and the guard with the emperor. The other chairs get -1, and so
// does a chair that holds both cards.
int CMrVtTable::GetPartnerChair(int chair) const
{
    if (!IsSeat(chair) || emperorChair_ == guardChair_) {
        return -1;
    }
    if (chair == emperorChair_) {
        return IsSeat(guardChair_) ? guardChair_ : -1;
    }
    if (chair == guardChair_) {
        return IsSeat(emperorChair_) ? emperorChair_ : -1;
    }
    return -1;
}

// --- Grouping by order ---

void CMrVtTable::CountOrders(const std::int32_t* ids, int n, int (&counts)[kOrderSlots]) const
{
    std::fill(std::begin(counts), std::end(counts), 0);
    n = BoundIds(n);
    for (int i = 0; i < n; ++i) {
        if (ids[i] >= 0 && ids[i] < kGameIdLimit) {
            // Counted at level 1, so values 2 and 3 share slot 20 and form one group. The range
            // test keeps empty slots and foreign ids away from the index.
            ++counts[CardOrder(ids[i], 1)];
        }
    }
}

// Copies the cards of one order to out and returns their number. The result is sorted by id, so
// the same set gives the same list whatever order it arrived in; out needs room for as many ids as
// are read.
int CMrVtTable::TakeOrderCards(const std::int32_t* ids, int n, int order, std::int32_t* out) const
{
    n = BoundIds(n);
    int taken = 0;
    for (int i = 0; i < n; ++i) {
        if (ids[i] >= 0 && ids[i] < kGameIdLimit && CardOrder(ids[i], 1) == order) {
            out[taken++] = ids[i];
        }
    }
    std::sort(out, out + taken);
    return taken;
}

int CMrVtTable::FirstOrderWithCount(const int (&counts)[kOrderSlots]) const
{
    for (int order = 0; order < kOrderSlots; ++order) {
        if (counts[order] > 0) {
            return order;
        }
    }
    return -1;
}

namespace {

// The big joker's order in GetValueOrder, and so the top of the search below.
constexpr int kHighestOrder = 22;

// The one order the counts hold among 0-22, or -1 when they hold none or several.
int SingleOrder(const int (&counts)[kOrderSlots])
{
    int found = -1;
    for (int order = 0; order <= kHighestOrder; ++order) {
        if (counts[order] == 0) {
            continue;
        }
        if (found >= 0) {
            return -1;
        }
        found = order;
    }
    return found;
}

} // namespace

// Serves two purposes. Without previous it tests whether the ids form one group of a single order;
// with previous it looks in ids for a group that beats it. Say previous is three cards of order 7
// and the hand has four of order 8, three of 9 and three of 20: the candidates are 9, 20, 8. A
// stepPast of 9 then picks 20, and a stepPast of 8 finds nothing further.
bool CMrVtTable::SearchGroup(const std::int32_t* ids, int n, const UniteRecord* previous, int stepPast,
                             UniteRecord& record)
{
    n = BoundIds(n);
    int counts[kOrderSlots];
    CountOrders(ids, n, counts);
    int order = -1;
    int take = 0;
    if (previous == nullptr) {
        order = SingleOrder(counts);
        take = static_cast<int>(std::count_if(ids, ids + n, [](std::int32_t id) { return id != kNoCard; }));
    } else {
        int previousCounts[kOrderSlots];
        const int c = BoundIds(previous->nCardCount);
        CountOrders(previous->nCardIDs, c, previousCounts);
        const int o = SingleOrder(previousCounts);
        // A previous group that is empty, mixes orders or consists of big jokers cannot be beaten
        // by this search.
        if (o < 0 || o >= kHighestOrder || c == 0) {
            return false;
        }
        // The candidates: as many cards first, then more; the one after stepPast when it is given.
        int candidates[2 * kOrderSlots];
        int count = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int next = o + 1; next <= kHighestOrder; ++next) {
                if (pass == 0 ? counts[next] == c : counts[next] > c) {
                    candidates[count++] = next;
                }
            }
        }
        int first = 0;
        if (stepPast != 0) {
            // Starting at count means that a stepPast which is not among the candidates ends the
            // search with false instead of starting over.
            first = count;
            for (int i = 0; i < count; ++i) {
                if (candidates[i] == stepPast) {
                    first = i + 1;
                    break;
                }
            }
        }
        if (first >= count) {
            return false;
        }
        order = candidates[first];
        take = c;
    }
    if (order < 0) {
        return false;
    }
    std::int32_t cards[kIdListSize];
    const int found = TakeOrderCards(ids, n, order, cards);
    record.Clear();
    // A group of any size, a single card included, carries this one type; its size is told by
    // nCardCount alone.
    record.nType = UT_PAIR;
    record.nBeatMask = UT_PAIR;
    record.nKey = order;
    record.nCardCount = take;
    // The hand may hold more cards of the order than needed; the lowest ids are taken.
    std::copy(cards, cards + std::min(found, take), record.nCardIDs);
    return true;
}

bool CMrVtTable::GetUniteDetails(int chair, const std::int32_t* ids, int n, UniteDetails& details, int mask)
{
    (void)chair;
    // Details that already hold a result are accepted without looking at the ids, so the caller
    // must pass an empty one to get a real check.
    if (details.count > 0) {
        return true;
    }
    if ((mask & UT_PAIR) != 0 && !details.IsFull() && GetCardCount(ids, n) > 0) {
        UniteRecord found;
        if (SearchGroup(ids, n, nullptr, 0, found)) {
            details.records[details.count++] = found;
        }
    }
    return details.count > 0;
}

// Tells whether next beats previous. Within one type the sets must have the same size and, sorted
// by order, each card of next must be higher than its counterpart. Orders {9, 9} beat {7, 7},
// while {21, 21} fails against {20, 21} because 21 is not above 21.
bool CMrVtTable::CompareCards(const UniteRecord& previous, const UniteRecord& next)
{
    if ((next.nBeatMask & previous.nType) == 0) {
        return false;
    }
    // A different type that passed the beat mask wins outright, without comparing number or order.
    if (next.nType != previous.nType) {
        return true;
    }
    if (next.nCardCount != previous.nCardCount) {
        return false;
    }
    const int n = BoundIds(next.nCardCount);
    // The orders of a set, ascending; false when it mixes orders below the jokers.
    const auto orders = [&](const UniteRecord& r, int(&out)[kIdListSize]) {
        int k = 0;
        int seen = -1;
        bool mixed = false;
        for (int i = 0; i < n; ++i) {
            if (r.nCardIDs[i] == kNoCard) {
                continue;
            }
            const int order = CardOrder(r.nCardIDs[i], GetLevel());
            // Only orders up to 20 must agree, so small and big jokers may stand together in one
            // set.
            if (order <= 20) {
                mixed = mixed || (seen >= 0 && seen != order);
                seen = order;
            }
            out[k++] = order;
        }
        std::sort(out, out + k);
        return mixed ? -1 : k;
    };
    int before[kIdListSize];
    int after[kIdListSize];
    const int a = orders(previous, before);
    const int b = orders(next, after);
    // Rejects a mixed set on either side, and sets with different numbers of real cards behind an
    // equal nCardCount.
    if (a < 0 || b < 0 || a != b) {
        return false;
    }
    for (int i = 0; i < b; ++i) {
        if (after[i] <= before[i]) {
            return false;
        }
    }
    return true;
}

std::string CMrVtTable::IdList(const std::int32_t* ids, int n) const
{
    std::string text;
    n = BoundIds(n);
    for (int i = 0; i < n; ++i) {
        text += "[" + std::to_string(ids[i]) + "]";
    }
    return text;
}

// Checks a throw without changing anything and returns 0 or the number of the first rule broken:
// 1-7 from here, 8 and 9 from CheckCombination. The size limit comes first because the later
// checks walk through the ids with this count.
int CMrVtTable::CheckThrow(const ThrowRecord& record)
{
    const int count = record.unite.nCardCount;
    const std::int32_t* ids = record.unite.nCardIDs;
    const int chair = record.nChairNO;
    if (count > kMaxThrowCards) {
        ZekLog("ValidateThrow false nCardCount > 40 [%d] ", count);
        return 1;
    }
    if ((m_dwStatus & TS_WAITING_THROW) == 0) {
        ZekLog("ValidateThrow false m_dwStatus not TS_WAITING_THROW");
        return 2;
    }
    if (chair != GetCurrentChair()) {
        ZekLog("ValidateThrow false pCardsThrow.nChairNO!=GetCurrentChair");
        return 3;
    }
    if (!ValidateChair(chair)) {
        ZekLog("ValidateThrow false ValidateChair false [%d]", chair);
        return 4;
    }
    if (!IsCardInHand(chair, ids, count)) {
        ZekLog("ValidateThrow false IsCardInHand false %s", IdList(ids, count).c_str());
        return 5;
    }
    // Counts over the whole list, not just the first count slots, so ids beyond the stated number
    // are noticed: a count of 2 with three ids gives 6.
    const int valid = GetCardCount(ids, kIdListSize);
    if (valid != count) {
        ZekLog("ValidateThrow false GetCardCount false %s count [%d]!=[%d]", IdList(ids, count).c_str(), valid, count);
        return 6;
    }
    if (!IsCardIdUnique(ids, count)) {
        ZekLog("ValidateThrow false IsCardIdUnique false [%d]", chair);
        return 7;
    }
    // Without a last throw chair nothing stands, and the one who leads may play any valid group.
    const int cards = CheckCombination(record.unite, GetLastThrowChair() != -1 ? &GetLastThrow() : nullptr);
    if (cards == 8) {
        ZekLog("ValidateThrow false GetUniteDetails false %s ", IdList(ids, count).c_str());
    } else if (cards == 9) {
        ZekLog("ValidateThrow false CompareCards false %s ", IdList(ids, count).c_str());
    }
    return cards;
}

int CMrVtTable::CheckCombination(const UniteRecord& combination, const UniteRecord* standing)
{
    std::int32_t list[kIdListSize];
    std::copy(std::begin(combination.nCardIDs), std::end(combination.nCardIDs), list);
    UniteDetails details;
    // The throw's own type serves as the mask, so a throw whose type lacks UT_PAIR is refused with
    // 8 whatever its cards are.
    if (!GetUniteDetails(-1, list, kIdListSize, details, combination.nType)) {
        return 8;
    }
    if (standing != nullptr && !CompareCards(*standing, combination)) {
        return 9;
    }
    return 0;
}

void CMrVtTable::RevealRoles()
{
    for (int c = 0; c < kChairs; ++c) {
        // The emperor is tested first, so a chair with both cards becomes the emperor and no chair
        // is shown as guard.
        roles_[c] = c == emperorChair_ ? kRoleEmperor : c == guardChair_ ? kRoleGuard : kRoleRebel;
    }
}

// Carries out a throw that CheckThrow has accepted; it does not repeat the checks. It becomes the
// one to beat, its cards move from hand to table, and AfterThrow relies on the reduced hand when
// it looks for a chair that is out.
int CMrVtTable::ApplyThrow(ThrowRecord& record)
{
    const int chair = record.nChairNO;
    PlayState& play = record_.play;
    play.nLastThrowChair = chair;
    play.lastThrow = record.unite;
    const int count = BoundIds(record.unite.nCardCount);
    for (int i = 0; i < count && record.unite.nCardIDs[i] != kNoCard; ++i) {
        const int id = record.unite.nCardIDs[i];
        CardEntry* e = FindEntry(id);
        if (e == nullptr) {
            continue;
        }
        e->nHolder = chair;
        e->nState = CS_ON_TABLE;
        e->nPosition = i;
        e->nCount = record.unite.nCardCount;
        if (IsSeat(chair) && e->nValue >= 0 && e->nValue < kValueCountSlots && valueCounts_[chair][e->nValue] > 0) {
            --valueCounts_[chair][e->nValue];
        }
        // Playing the guard's card gives its holder away, so from here on the roles of all chairs
        // are open.
        if (id == guardCardId_) {
            play.nGuardRevealed = 1;
            RevealRoles();
        }
    }
    ResetChairClock(chair);
    // Throws made while the seat is away or on automatic play are counted separately.
    if (IsSeat(chair) && (IsSeatAway(chair) || IsSeatAuto(chair))) {
        ++play.clocks[chair].nAutoThrows;
    }
    EnterThrowState();
    return 0;
}

// Decides whether the hand is over and, if so, gives places to the chairs still holding cards.
bool CMrVtTable::RunEndTest()
{
    endFlag_ = 1;
    int neither = 0;
    int neitherFinished = 0;
    for (int c = 0; c < kChairs; ++c) {
        if (c != emperorChair_ && c != guardChair_) {
            ++neither;
            neitherFinished += IsFinished(c) ? 1 : 0;
        }
    }
    const bool restFinished = neither > 0 && neitherFinished == neither;
    bool ended = false;
    if (mode_ == kModeOpenGuard || mode_ == kModeHiddenGuard) {
        // In the guard modes it ends when emperor and guard are both out, or when the others all
        // are.
        ended = (IsFinished(emperorChair_) && IsFinished(guardChair_)) || restFinished;
    } else {
        // Otherwise the emperor going out is enough. The rest going out counts only if there are
        // four of them, that is, when one chair holds both cards.
        ended = IsFinished(emperorChair_) || (neither == 4 && restFinished);
    }
    if (!ended) {
        return false;
    }
    int place = 0;
    for (int c = 0; c < kChairs; ++c) {
        place += IsFinished(c) ? 1 : 0;
    }
    for (int c = 0; c < kChairs; ++c) {
        if (!IsFinished(c)) {
            record_.play.nFinished[c] = 1;
            // The remaining chairs get the next places in chair order: with chairs 0 and 3 out,
            // chairs 1, 2 and 4 get 3, 4 and 5. If emperor and guard are the two left, they take 4
            // and 5, and their points add up to -3 whichever comes first.
            places_[c] = ++place;
            record_.play.nPlaces[c] = places_[c];
        }
    }
    return true;
}

// Follows ApplyThrow: places a chair that has run out, tests for the end and otherwise passes the
// turn. It returns 1 when the hand is over, with the thrower as next chair.
int CMrVtTable::AfterThrow(ThrowRecord& record)
{
    const int chair = record.nChairNO;
    if (!IsSeat(chair)) {
        return 0;
    }
    PlayState& play = record_.play;
    play.nPassCounts[chair] = 0;
    if (GetHandCount(chair) == 0 && !IsFinished(chair)) {
        // The chair is marked before the count, so its place includes itself: the second to go out
        // gets 2.
        play.nFinished[chair] = 1;
        int place = 0;
        for (int c = 0; c < kChairs; ++c) {
            place += IsFinished(c) ? 1 : 0;
        }
        places_[chair] = place;
        play.nPlaces[chair] = place;
        record.nPlace = place;
        // A role still at kRoleFromServer becomes rebel when the chair goes out, unless that chair
        // holds both cards.
        if (roles_[chair] == kRoleFromServer && !(chair == emperorChair_ && chair == guardChair_)) {
            roles_[chair] = kRoleRebel;
        }
    }
    if (RunEndTest()) {
        record.nNextChair = chair;
        return 1;
    }
    int next = chair;
    for (int step = 1; step < kChairs; ++step) {
        next = PrevSeat(next);
        SetCurrentChair(next);
        // Done for the skipped chairs as well, so that a chair without cards does not leave its
        // last throw on the table.
        CollectThrownCards(next);
        if (GetHandCount(next) > 0) {
            break;
        }
    }
    if (GetHandCount(next) == 0) {
        ZekLog(kNoCardsLeft, GetRoomId(), GetTableNumber(), next);
    }
    record.nNextChair = next;
    return 0;
}

// Both status bits must be set, and the pass must come from the chair whose turn it is.
bool CMrVtTable::ValidatePass(const PassRecord& record)
{
    const DWORD need = TS_PLAYING | TS_WAITING_THROW;
    return (m_dwStatus & need) == need && ValidateChair(record.nChairNO) && ValidateChair(GetCurrentChair()) &&
           record.nChairNO == GetCurrentChair();
}

// Moves the turn on to the next chair with cards. If the walk comes back to the chair whose throw
// stands, nobody has beaten it: the trick is closed and that chair leads.
int CMrVtTable::ApplyPass(PassRecord& record)
{
    const int chair = record.nChairNO;
    if (!IsSeat(chair)) {
        return 0;
    }
    PlayState& play = record_.play;
    ++play.nPassCounts[chair];
    const int standing = play.nLastThrowChair;
    int next = chair;
    bool trickOver = false;
    for (int step = 0; step < kChairs; ++step) {
        next = PrevSeat(next);
        SetTurn(next, throwWait_);
        CollectThrownCards(next);
        // Tested before the hand count, because the standing chair may have gone out with that
        // throw; otherwise the walk would step over it and the trick would not end.
        if (next == standing) {
            trickOver = true;
            break;
        }
        if (GetHandCount(next) > 0) {
            record.nNextChair = next;
            record.nTrickOver = 0;
            return 0;
        }
    }
    if (!trickOver) {
        // No throw stands and nobody holds cards: the turn stays where the walk ended.
        ZekLog(kNoCardsLeft, GetRoomId(), GetTableNumber(), next);
        record.nNextChair = next;
        record.nTrickOver = 0;
        return 0;
    }
    record.nWinner = standing;
    // Clearing the last throw lets CheckThrow accept any valid group from the new leader.
    play.nLastThrowChair = -1;
    play.lastThrow.Clear();
    ClearThrownCards();
    record.nTrickOver = 1;
    // Tells the next CollectThrownCards to clear the lists of the old trick.
    play.nNewTrick = 1;
    if (GetHandCount(standing) > 0) {
        record.nNextChair = standing;
        return 0;
    }
    int lead = standing;
    // The winner has no cards left, so the lead goes to the next chair in turn order that has
    // some.
    for (int step = 1; step < kChairs; ++step) {
        lead = PrevSeat(lead);
        if (GetHandCount(lead) > 0) {
            break;
        }
    }
    SetTurn(lead, throwWait_);
    record.nNextChair = lead;
    return 0;
}

// Works out the bonus of the dealt hands. Five or more cards of one value give one point per card
// above four, so six give 2. Three or more jokers give 3 for all four, 2 for two big and one
// small, and 1 for two small and one big.
void CMrVtTable::CountBonus()
{
    for (BonusGroup& group : bonusGroups_) {
        group = BonusGroup{};
    }
    std::fill(std::begin(bonus_), std::end(bonus_), 0);
    int nextGroup = 0;
    const auto addGroup = [&](int chair, const std::vector<std::int32_t>& ids) {
        // When the group slots are used up the cards are no longer listed, yet the callers below
        // still add the points to bonus_.
        if (nextGroup >= kBonusGroups) {
            return;
        }
        BonusGroup& group = bonusGroups_[nextGroup++];
        group.nChairNO = chair;
        std::copy_n(ids.begin(), std::min<std::size_t>(ids.size(), kBonusGroupIds), group.nCardIDs);
    };
    for (int chair = 0; chair < kChairs; ++chair) {
        std::int32_t hand[kIdListSize];
        const int n = GetChairCards(chair, hand);
        // The "3" counts with the "4"s.
        const auto groupValue = [&](int id) {
            const int value = CardValue(id);
            return value == 2 ? 3 : value;
        };
        for (int value = 1; value < kValueCountSlots; ++value) {
            std::vector<std::int32_t> ids;
            for (int i = 0; i < n; ++i) {
                if (groupValue(hand[i]) == value) {
                    ids.push_back(hand[i]);
                }
            }
            // Jokers cannot reach five, since two decks have just two of each kind; they are
            // settled separately below.
            if (ids.size() >= 5) {
                bonus_[chair] += static_cast<int>(ids.size()) - 4;
                addGroup(chair, ids);
            }
        }
        std::vector<std::int32_t> jokers;
        int small = 0;
        int big = 0;
        for (int i = 0; i < n; ++i) {
            const int value = CardValue(hand[i]);
            if (value == kSmallJokerValue || value == kBigJokerValue) {
                jokers.push_back(hand[i]);
                small += value == kSmallJokerValue ? 1 : 0;
                big += value == kBigJokerValue ? 1 : 0;
            }
        }
        if (jokers.size() >= 3) {
            addGroup(chair, jokers);
            bonus_[chair] += small == 2 && big == 2 ? 3 : big == 2 ? 2 : 1;
        }
    }
}

int CMrVtTable::GetChairByPlace(int place) const
{
    for (int c = 0; c < kChairs; ++c) {
        // Place 0 means not yet placed, so asking for it gives -1 instead of the first unplaced
        // chair.
        if (places_[c] == place && place != 0) {
            return c;
        }
    }
    return -1;
}

bool CMrVtTable::CheckDeck() const
{
    int counts[kCardsPerDeck] = {};
    for (const CardEntry& e : record_.play.entries) {
        if (e.nCardID >= 0) {
            ++counts[e.nCardID % kCardsPerDeck];
        }
    }
    return std::all_of(std::begin(counts), std::end(counts), [&](int n) { return n == GetDecks(); });
}

// Turns true as soon as RunEndTest ends the hand, since that marks the chairs still holding cards
// as finished too.
bool CMrVtTable::IsGameOver() const
{
    for (int c = 0; c < kChairs; ++c) {
        if (!IsFinished(c)) {
            return false;
        }
    }
    return true;
}

void CMrVtTable::SetRoles(const std::int32_t (&roles)[kMrVtChairs])
{
    std::copy(std::begin(roles), std::end(roles), roles_);
}

// Returns a view into handBuffer_, not a copy: the next StartHand refills the buffer, so the span
// must not be kept across hands. It is empty for a bad chair or before the first deal; otherwise
// it has kIdListSize slots with kNoCard in the unused ones.
std::span<const std::int32_t> CMrVtTable::GetDealtHand(int chair) const
{
    if (!IsSeat(chair) || handBuffer_.size() < static_cast<std::size_t>(kIdListSize * (chair + 1))) {
        return {};
    }
    return std::span<const std::int32_t>(handBuffer_.data() + kIdListSize * chair, kIdListSize);
}
