/*
 * Plays one seat of a table over a connection to the server, without a window. Join connects,
 * checks the version and enters the table; PlayRound then readies the seat and loops, dispatching
 * one pushed notification and letting Act answer it, until the result record is there. The
 * handlers only update the seat's state and set flags for what is due. Requests and moves leave
 * from Act, once the dispatch has returned, and the hand changes when the server announces a
 * throw, not when the seat sends it.
 */
#include "tests/tools/TableTestClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/CMrVtTable.h"
#include "game/GameCodes.h"
#include "platform/ByteOrder.h"
#include "tests/tools/TableServerHarness.h"

namespace {

constexpr int kNotifyWaitMs = 60000;

// The third line is the harness's own key in hex, so that client and server hold the same one.
// Each byte gives two digits, 0xa0 becoming "a0", and the buffer's third char takes the
// terminating zero.
std::string KeyFileText()
{
    std::string text = "000102030405060708090a0b0c0d0e0f\n101112131415161718191a1b1c1d1e1f\n";
    for (std::uint8_t b : TableServerHarness::kKey) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text + "\n";
}

} // namespace

TestClientNotify::TestClientNotify(CCardApp& app, TableTestClient& client) : CCardNotify(app), client_(client) {}

void TestClientNotify::DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    // The ids named here never reach the card layer, and GM_VOICE is dropped on purpose of the
    // case alone. Everything else goes to the base class, which gets the client as its card view
    // from GetCardView.
    switch (id) {
    case 211040:
        client_.OnGameStart(body, length);
        return;
    case 211080:
        client_.OnRoundResult(body, length);
        return;
    case GM_ENTHRONE:
        client_.OnEnthrone();
        return;
    case GM_CHOICE_OPEN:
        client_.OnChoiceOpen();
        return;
    case GM_MODE:
        client_.OnMode(body, length);
        return;
    case GM_NEW_GUARD:
        client_.OnNewGuard(body, length);
        return;
    case GM_HAND_CHECK:
        client_.OnHolderList(body, length);
        return;
    case GM_VOICE:
        return;
    default:
        CCardNotify::DispatchNotify(id, body, length);
        return;
    }
}

CardViewHandlers* TestClientNotify::GetCardView()
{
    return &client_;
}

void TestClientGameData::MarkSeatStarted(const std::uint8_t* body, std::size_t length)
{
    // The seat is the four-byte little-endian number at offset 12, so a body under 16 bytes is
    // ignored.
    if (length >= 16) {
        started.insert(platform::LoadLe32Signed(body + 12));
    }
}

TableTestClient::TableTestClient(std::int32_t userId, int chair, bool askForCard)
    : CCardApp("mrvt", 21651, 2, 1), userId_(userId), chair_(chair), askForCard_(askForCard)
{
    std::string error;
    // A failed parse is not reported here; the connection is then left without a key table.
    if (keys_.Parse(KeyFileText(), error)) {
        connection_.SetKeyTable(&keys_);
    }
}

TableTestClient::~TableTestClient()
{
    connection_.Disconnect();
}

bool TableTestClient::Join(std::uint16_t port, std::string* error)
{
    // With user 1001 at chair 2, the part after the address reads 1|0|0|1001|0|2|0: room, two
    // zeros, user, table, chair and a closing zero.
    SetProcessCommandLine("7|127.0.0.1|" + std::to_string(kRoom) + "|0|0|" + std::to_string(userId_) + "|" +
                          std::to_string(kTable) + "|" + std::to_string(chair_) + "|0");
    if (ParseCommandLine() == 0) {
        *error = "the command line";
        return false;
    }
    // The room, the own player and a seated count of 1 are filled in by hand before connecting.
    RoomRecord().roomId = kRoom;
    GamePlayerRecord own;
    own.userId = userId_;
    own.seat = chair_;
    own.table = kTable;
    std::strcpy(own.name, "tester");
    SeatRecord(chair_) = own;
    TableRecord().seatedCount = 1;
    int reason = 0;
    if (connection_.SetDefaultCodec() == 0) {
        *error = "no server key";
        return false;
    }
    // Set before the connect, so that pushed messages have the collector's thread as their
    // receiver from the start.
    connection_.SetCommThreadId(pushes_.ThreadId());
    if (connection_.Connect("", "127.0.0.1", port, &reason) == 0) {
        *error = "the connect failed";
        return false;
    }
    std::string text;
    int major = 0;
    int minor = 0;
    if (connection_.CheckVersion(&text, &major, &minor) != 1) {
        *error = "the version check: " + text;
        return false;
    }
    if (connection_.RequestEnterGame(&text) != 1) {
        *error = "the enter request: " + text;
        return false;
    }
    return true;
}

bool TableTestClient::PlayRound(std::string* error)
{
    std::string text;
    if (connection_.Send201160(&text) != 1) {
        *error = "the ready request: " + text;
        return false;
    }
    // Nothing clears result_, so one client plays one round. Each pass waits up to kNotifyWaitMs
    // for a single notification; the limit applies to each wait, not to the whole round.
    while (!result_) {
        testsupport::Notification n = pushes_.Next(kNotifyWaitMs);
        if (n.message == nullptr) {
            *error = "no notification came in time (moves so far " + std::to_string(moves_.size()) + ")";
            return false;
        }
        // The handlers run inside this call, on the test thread. Any outcome but kDispatched ends
        // the round as a failure.
        if (notify_.HandlePushed(*n.envelope, *n.message, connection_.GetSerial()) !=
            CGameNotify::Pushed::kDispatched) {
            *error = "the connection ended";
            return false;
        }
        // Called after every dispatched notification, whichever it was, because the flags decide
        // what is due.
        if (!Act(error)) {
            return false;
        }
    }
    return true;
}

// --- The game's notifications ----------------------------------------------------------------

void TableTestClient::OnGameStart(const std::uint8_t* body, std::size_t length)
{
    if (length < StartRecord::kBytes) {
        return;
    }
    start_ = StartRecord::Read(body);
    started_ = true;
    SetGamePlaying();
    hand_.clear();
    // Only ids from 0 up are cards; negative entries of the start record stay out of the hand.
    for (std::int32_t id : start_.nHand) {
        if (id >= 0) {
            hand_.insert(id);
        }
    }
    emperor_ = start_.nEmperorChair;
    guard_ = start_.nGuardChair;
    data_.status = static_cast<DWORD>(start_.dwStatus);
}

void TableTestClient::OnEnthrone()
{
    data_.status = 0x20001;
    // One group with a chair of 0 or more is enough to hold the choice back: Act then sends
    // GM_BONUS_SHOWN, and the choice waits for GM_CHOICE_OPEN.
    const bool groups = std::any_of(std::begin(start_.bonusGroups), std::end(start_.bonusGroups),
                                    [](const BonusGroup& g) { return g.nChairNO >= 0; });
    // Without groups to show, the view opens the choice itself.
    bonusShownDue_ = groups;
    choiceOpen_ = !groups;
}

void TableTestClient::OnChoiceOpen()
{
    choiceOpen_ = true;
}

void TableTestClient::OnNewGuard(const std::uint8_t* body, std::size_t length)
{
    NewGuardBody guard;
    if (ReadNewGuardBody(body, length, guard)) {
        guard_ = guard.chair;
        askedGuardCard_ = guard.cardId;
        // The guard may now be another chair, so the choice is due again. Act sends it only from
        // the seat that guard_ names.
        choiceSent_ = false;
    }
}

void TableTestClient::OnMode(const std::uint8_t* body, std::size_t length)
{
    std::int32_t mode = 0;
    if (!ReadModeBody(body, length, mode)) {
        return;
    }
    mode_ = mode;
    data_.status = 0x101;
    // With the choice closed Act sends no more of them, and the emperor's chair has the first
    // turn. An unreadable mode body changes nothing.
    choiceOpen_ = false;
    playing_ = true;
    current_ = emperor_;
    handCheckDue_ = true;
}

void TableTestClient::OnHolderList(const std::uint8_t* body, std::size_t length)
{
    HandCheckBody list;
    // A list that cannot be read counts as a difference, so the test notices it.
    if (!ReadHandCheckBody(body, length, list)) {
        ++handChecksDiffered_;
        return;
    }
    std::set<int> own;
    bool othersHidden = true;
    for (const HandCheckEntry& e : list.entries) {
        // Only entries in state 1 are compared. With a hand of 5 and 60, own entries 5 and 60 plus
        // other chairs' entries of -1 match; a missing 60, or another chair's card shown as 7,
        // counts as a difference.
        if (e.state != 1) {
            continue;
        }
        if (e.holder == chair_) {
            own.insert(e.id);
        } else {
            othersHidden = othersHidden && e.id == -1;
        }
    }
    (own == hand_ && othersHidden ? handChecksMatched_ : handChecksDiffered_) += 1;
}

void TableTestClient::OnRoundResult(const std::uint8_t* body, std::size_t length)
{
    // Setting result_ ends the loop in PlayRound; a short body leaves it waiting.
    if (length >= ResultRecord::kBytes) {
        result_ = ResultRecord::Read(body);
        ClearGamePlaying();
    }
}

// --- The card view ---------------------------------------------------------------------------

void TableTestClient::OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload)
{
    (void)header;
    (void)payload;
}

void TableTestClient::OnThrow(const ThrowRecord& record)
{
    Move move;
    move.chair = record.nChairNO;
    // The count comes from the received record, so it is bounded before it becomes a pointer
    // offset: 70 is read as 64 and -1 as 0.
    move.ids.assign(record.unite.nCardIDs, record.unite.nCardIDs + std::clamp(record.unite.nCardCount, 0, 64));
    moves_.push_back(move);
    // Own cards leave the hand here, on the server's word, so a refused throw leaves the hand as
    // it was.
    if (record.nChairNO == chair_) {
        for (std::int32_t id : move.ids) {
            hand_.erase(id);
        }
    }
    // A thrower who plays next again leads freely.
    if (record.nNextChair == record.nChairNO) {
        standingChair_ = -1;
        standing_.Clear();
    } else {
        standingChair_ = record.nChairNO;
        standing_ = record.unite;
    }
    current_ = record.nNextChair;
}

void TableTestClient::OnPass(const PassRecord& pass)
{
    Move move;
    move.chair = pass.nChairNO;
    move.pass = true;
    moves_.push_back(move);
    // A finished trick leaves nothing to beat, so the next chair leads. Otherwise the standing
    // throw remains for that chair.
    if (pass.nTrickOver != 0) {
        standingChair_ = -1;
        standing_.Clear();
    }
    current_ = pass.nNextChair;
}

void TableTestClient::OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    (void)id;
    (void)body;
    (void)length;
}

// --- The seat's own steps --------------------------------------------------------------------

bool TableTestClient::SendGameRequest(std::int32_t code)
{
    const std::string body = GameRequestBody(code, kRoom, kTable, userId_, chair_);
    std::int32_t length = static_cast<std::int32_t>(body.size());
    std::int32_t result = 0;
    std::string text;
    // Only a return of 1 is success; no buffer is passed for reply data.
    return connection_.ProcoessRequest(&text, code, &length, body.data(), &result, nullptr, 0) == 1;
}

bool TableTestClient::Act(std::string* error)
{
    // Each flag is changed before its request goes out, so later notifications do not send the
    // same step twice.
    if (started_ && !dealShownSent_) {
        dealShownSent_ = true;
        if (!SendGameRequest(GM_DEAL_SHOWN)) {
            *error = "the deal-done request";
            return false;
        }
    }
    if (bonusShownDue_) {
        bonusShownDue_ = false;
        connection_.SendGameData(GM_BONUS_SHOWN, {}, 0);
    }
    // When guard and emperor are the same chair, the seat either asks for a card or plays hidden
    // solo; a guard beside another emperor chooses the open mode. After asking, choiceSent_ stays
    // set until OnNewGuard clears it.
    if (choiceOpen_ && !choiceSent_ && guard_ == chair_) {
        choiceSent_ = true;
        const bool solo = guard_ == emperor_;
        // -1 also comes back when no card qualifies, and the seat then falls through to the solo
        // choice.
        const int asked = solo && askForCard_ ? CardToAskFor() : -1;
        if (asked >= 0) {
            connection_.SendGameData(GM_ASK_CARD, WriteAskCardBody(asked), 0);
        } else {
            connection_.SendGameData(GM_CHOICE, WriteChoiceBody(solo ? kModeHiddenSolo : kModeOpenGuard), 0);
        }
    }
    if (handCheckDue_) {
        handCheckDue_ = false;
        // The result is not looked at; the comparison happens in OnHolderList when a list arrives
        // under the same id.
        SendGameRequest(GM_HAND_CHECK);
    }
    // A seat without cards has finished: the throw that emptied it may have ended the round, whose
    // result is on its way.
    if (playing_ && !result_ && current_ == chair_ && !hand_.empty()) {
        return PlayOwnTurn(error);
    }
    return true;
}

int TableTestClient::CardToAskFor() const
{
    for (int id : hand_) {
        const int value = GetCardValue(id);
        // The two copies of a card lie 54 ids apart: 10 pairs with 64, and 64 with 10. The set is
        // sorted, so the lowest id that passes the tests is returned.
        const int twin = id < 54 ? id + 54 : id - 54;
        if (value != 2 && !(value == 3 && GetCardSuit(id) == 2) && hand_.count(twin) == 0) {
            return id;
        }
    }
    return -1;
}

bool TableTestClient::PlayOwnTurn(std::string* error)
{
    CMrVtTable rules;
    std::vector<std::int32_t> hand(hand_.begin(), hand_.end());
    const int n = static_cast<int>(hand.size());
    UniteRecord unite;
    bool pass = false;
    // The seat leads when no throw stands or when its own does. Otherwise SearchGroup looks for
    // cards that beat the standing throw, and finding none means a pass.
    if (standingChair_ == -1 || standingChair_ == chair_) {
        int counts[kOrderSlots];
        rules.CountOrders(hand.data(), n, counts);
        std::int32_t ids[kIdListSize];
        const int taken = rules.TakeOrderCards(hand.data(), n, rules.FirstOrderWithCount(counts), ids);
        unite.nCardCount = taken;
        std::copy(ids, ids + taken, unite.nCardIDs);
    } else {
        UniteRecord found;
        pass = !rules.SearchGroup(hand.data(), n, &standing_, 0, found);
        unite = found;
    }
    // The move goes out once; the next chair comes with the server's notification of it.
    current_ = -1;
    if (pass) {
        PassRecord record;
        record.nUserID = userId_;
        record.nRoomID = kRoom;
        record.nTableNO = kTable;
        record.nChairNO = chair_;
        record.nNextChair = standingChair_;
        const std::int32_t code = connection_.SendPass(record);
        ++ownPasses_;
        // Code 10 is acceptance. Any other code is kept in refused_ and fails the round;
        // ownPasses_ has counted the attempt either way.
        if (code != 10) {
            refused_.push_back(code);
            *error = "the server refused the pass: " + std::to_string(code);
            return false;
        }
        return true;
    }
    ThrowRecord record;
    record.nUserID = userId_;
    record.nRoomID = kRoom;
    record.nTableNO = kTable;
    record.nChairNO = chair_;
    // Adding 4 modulo 5 steps one chair down with wrap-around: chair 3 names 2, and chair 0 names
    // 4.
    record.nNextChair = (chair_ + 4) % 5;
    record.unite.nType = UT_PAIR;
    record.unite.nBeatMask = UT_PAIR;
    record.unite.nCardCount = unite.nCardCount;
    std::copy(unite.nCardIDs, unite.nCardIDs + std::clamp(unite.nCardCount, 0, 64), record.unite.nCardIDs);
    // The key is the order of the first card, or 0 when there are no cards to read it from.
    record.unite.nKey = unite.nCardCount > 0 ? CMrVtTable::GetCardOrder(unite.nCardIDs[0], 1, 0) : 0;
    const std::int32_t code = connection_.SendThrow(record);
    ++ownThrows_;
    if (code != 10) {
        refused_.push_back(code);
        *error = "the server refused the throw: " + std::to_string(code);
        return false;
    }
    return true;
}
