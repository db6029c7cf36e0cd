/*
 * Routes server notifications by id: a handler checks the body, turns it into a chair or a record
 * and calls the matching method of the card table view. DispatchNotify is the entry and ignores
 * the handlers' results; StampLastNotify separately records the id with its relay code. Handlers
 * look the view up again for each call and return 1 once a notification is accepted, even when
 * there is no card view to receive it. They return 0 when it is dropped or does not apply. Limits
 * for chairs and card ids come from the application's current seat count, so they follow the table
 * in use.
 */
#include "cardgame/CCardNotify.h"

#include <algorithm>
#include <string>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardRelayCode.h"
#include "engine/scene/BaseObject.h"
#include "framework/core/CGameData.h"
#include "net/ZekLog.h"
#include "platform/ByteOrder.h"

namespace {

// Ids of four decks: the most a card table deals from.
constexpr int kCardLayerIdLimit = 4 * kCardsPerDeck;
// Byte offsets of the chair inside the bodies of kPlayerStarted and kClockMove, whose other fields
// are not read here.
constexpr std::size_t kStartedChairAt = 12;
constexpr std::size_t kClockChairAt = 4;

// Reads a signed little-endian 32-bit value with no length check of its own, so a caller must
// first make sure that offset + 4 bytes are there.
std::int32_t IntAt(const std::uint8_t* body, std::size_t offset)
{
    return platform::LoadLe32Signed(body + offset);
}

// Logs the reason and returns 0, so that a handler can reject a body in one return statement.
int Dropped(std::int32_t id, const std::string& why)
{
    ZekLog("notification %d dropped: %s", id, why.c_str());
    return 0;
}

} // namespace

// The application is held twice: the base class gets it as the framework's type, while cardApp_
// keeps the card type that OnCardViewAsked needs.
CCardNotify::CCardNotify(CCardApp& app) : CGameNotify(app), cardApp_(app) {}

CCardNotify::~CCardNotify() = default;

void CCardNotify::DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    switch (id) {
    case kPlayerStarted:
        OnPlayerStarted(body, length);
        break;
    case kGameData:
        OnGameData(body, length);
        break;
    case kPlayerOffline:
        OnPlayerOffline(body, length);
        break;
    case kCardViewAsked:
        OnCardViewAsked(body, length);
        break;
    case kCardViewReply:
        OnCardViewReply(body, length);
        break;
    case kCardsShown:
        OnCardsShown(body, length);
        break;
    case kPass:
        ReadPass(body, length);
        break;
    case kThrow:
        ReadThrow(body, length);
        break;
    case kClockMove:
        OnClockMove(body, length);
        break;
    case kTurnStart:
        OnTurnStart(body, length);
        break;
    case kTableArranged:
        OnTableArranged(body, length);
        break;
    default:
        CGameNotify::DispatchNotify(id, body, length);
        break;
    }
    // This runs after the switch for every id, so the recorder is also offered bodies that a
    // handler has dropped and ids the framework handled. A recorder must therefore do its own
    // checks.
    ForwardToRecorder(id, body, length);
}

void CCardNotify::StampLastNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    CGameNotify::StampLastNotify(id, body, length);
    // The code stays 0 for any other id and for a relay body too short for its header, so a code
    // from an earlier notification does not linger.
    std::int32_t code = 0;
    if (id == kGameData && body != nullptr && length >= GameDataHeader::kBytes) {
        code = GameDataHeader::Read(body).nCode;
    }
    SetLastCode(code);
}

void CCardNotify::ForwardToRecorder(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    if (App().IsReplayMode() || !App().ForwardsNotifyToView()) {
        return;
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnServerNotify(id, body, length);
    }
}

CardBodyLimits CCardNotify::GetCardBodyLimits()
{
    return {SeatCount(), kIdListSize, kCardLayerIdLimit};
}

CardViewHandlers* CCardNotify::GetCardView()
{
    // The cast gives null when the main game is missing or does not implement CardViewHandlers,
    // which is why each caller tests the result.
    return dynamic_cast<CardViewHandlers*>(App().GetMainGame());
}

int CCardNotify::SeatCount()
{
    // Clamping keeps a chair that passed the range check below kMaxSeats. With 0 seats each chair
    // is out of range, and the chair-based notifications are dropped.
    return std::clamp(App().GetSeatCount(), 0, CGameApp::kMaxSeats);
}

int CCardNotify::OnPlayerStarted(const std::uint8_t* body, std::size_t length)
{
    // The chair takes bytes 12 to 15, so the body needs at least 16 bytes.
    if (length < kStartedChairAt + 4) {
        return Dropped(kPlayerStarted, "shorter than its chair");
    }
    const std::int32_t chair = IntAt(body, kStartedChairAt);
    if (chair < 0 || chair >= SeatCount()) {
        return Dropped(kPlayerStarted, "chair out of range");
    }
    // The game data marks the seat before the view is told, so a view that looks at the data finds
    // the seat already started.
    if (CGameData* data = App().GetGameData()) {
        data->MarkSeatStarted(body, length);
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnPlayerStarted(chair);
    }
    return 1;
}

int CCardNotify::OnGameData(const std::uint8_t* body, std::size_t length)
{
    GameDataHeader head;
    std::span<const std::uint8_t> payload;
    std::string why;
    if (!GameDataHeader::FromBody(body, length, head, payload, &why)) {
        return Dropped(kGameData, why);
    }
    // The card layer's own payloads are checked here; the game checks its codes' bodies itself.
    switch (head.nCode) {
    // These three codes carry a chair. It is parsed just to validate it: the local value is
    // discarded and the view gets the raw payload.
    case CR_CHAIR_BACK:
    case CR_AUTO_ON:
    case CR_AUTO_OFF: {
        std::int32_t chair = 0;
        if (!ReadRelayChair(payload.data(), payload.size(), SeatCount(), chair, &why)) {
            return Dropped(kGameData, why + " (code " + std::to_string(head.nCode) + ")");
        }
        break;
    }
    // As with the chair codes, the parsed cards serve as a check and the view reads the payload
    // again.
    case CR_CARDS_SHOWN: {
        CardsShown cards;
        if (!CardsShown::FromBody(payload.data(), payload.size(), GetCardBodyLimits(), cards, &why)) {
            return Dropped(kGameData, why + " (code " + std::to_string(head.nCode) + ")");
        }
        break;
    }
    // Other codes pass through without a look at their payload, so whoever handles such a code
    // must check its length and values.
    default:
        break;
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnGameData(head, payload);
    }
    return 1;
}

int CCardNotify::OnPlayerOffline(const std::uint8_t* body, std::size_t length)
{
    if (length < 4) {
        return Dropped(kPlayerOffline, "shorter than its user id");
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnPlayerOffline(IntAt(body, 0));
    }
    return 1;
}

int CCardNotify::OnCardViewAsked(const std::uint8_t* body, std::size_t length)
{
    CardViewAsk ask;
    std::string why;
    if (!CardViewAsk::FromBody(body, length, SeatCount(), ask, &why)) {
        return Dropped(kCardViewAsked, why);
    }
    // A player who does not show the own cards, or an asker the server marked, is not asked about.
    if (cardApp_.GetRejectCardView() != 0 || App().GetPlayerValue164(ask.nUserID) != 0) {
        return 0;
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnCardViewAsked(ask);
    }
    return 1;
}

int CCardNotify::OnCardViewReply(const std::uint8_t* body, std::size_t length)
{
    CardViewReply reply;
    std::string why;
    if (!CardViewReply::FromBody(body, length, SeatCount(), reply, &why)) {
        return Dropped(kCardViewReply, why);
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnCardViewReply(reply);
    }
    return 1;
}

int CCardNotify::OnCardsShown(const std::uint8_t* body, std::size_t length)
{
    CardsShown cards;
    std::string why;
    if (!CardsShown::FromBody(body, length, GetCardBodyLimits(), cards, &why)) {
        return Dropped(kCardsShown, why);
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnCardsShown(cards);
    }
    return 1;
}

// Parsing is kept apart from OnPass, so an override of OnPass gets a record that has already met
// the limits. ReadThrow and OnThrow are split the same way.
int CCardNotify::ReadPass(const std::uint8_t* body, std::size_t length)
{
    PassRecord pass;
    std::string why;
    if (!PassRecord::FromBody(body, length, GetCardBodyLimits(), pass, &why)) {
        return Dropped(kPass, why);
    }
    return OnPass(pass);
}

int CCardNotify::OnPass(const PassRecord& pass)
{
    if (CardViewHandlers* view = GetCardView()) {
        view->OnPass(pass);
    }
    return 1;
}

int CCardNotify::ReadThrow(const std::uint8_t* body, std::size_t length)
{
    ThrowRecord record;
    std::string why;
    if (!ThrowRecord::FromBody(body, length, GetCardBodyLimits(), record, &why)) {
        return Dropped(kThrow, why);
    }
    return OnThrow(record);
}

int CCardNotify::OnThrow(const ThrowRecord& record)
{
    if (CardViewHandlers* view = GetCardView()) {
        view->OnThrow(record);
    }
    return 1;
}

int CCardNotify::OnClockMove(const std::uint8_t* body, std::size_t length)
{
    // The chair takes bytes 4 to 7, so the body needs at least 8 bytes.
    if (length < kClockChairAt + 4) {
        return Dropped(kClockMove, "shorter than its chair");
    }
    const std::int32_t chair = IntAt(body, kClockChairAt);
    if (chair < 0 || chair >= SeatCount()) {
        return Dropped(kClockMove, "chair out of range");
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnClockMove(chair);
    }
    return 1;
}

int CCardNotify::OnTurnStart(const std::uint8_t* body, std::size_t length)
{
    (void)body;
    (void)length;
    // The status changes before the view hears of the turn, so view code that asks for it sees a
    // table waiting for a throw. The call replaces the status with these two flags.
    if (CGameData* data = App().GetGameData()) {
        data->SetStatus(TS_PLAYING | TS_WAITING_THROW); // a turn starts: the table waits for a throw
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnTurnStart();
    }
    return 1;
}

int CCardNotify::OnTableArranged(const std::uint8_t* body, std::size_t length)
{
    (void)body;
    (void)length;
    // A rearranged table is ignored while a game is in progress, so the view keeps the seating it
    // is playing with.
    if (App().IsGamePlaying() != 0) {
        return 0;
    }
    if (CardViewHandlers* view = GetCardView()) {
        view->OnTableArranged();
    }
    return 1;
}
