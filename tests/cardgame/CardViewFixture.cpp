/*
 * Puts a card table view into a headless scene, feeds it cards and events, and keeps what the view
 * tries to send in lists that a test can read. The constructor hooks the chat, game data and
 * connection doubles into the scene's app before it adds the view, and the destructor unhooks
 * them. Hands are filled by DealTo, which takes sprites from the view in turn. Send, CardEvent and
 * ThrowBy call the view directly, so they return after its handler has run.
 */
#include "tests/cardgame/CardViewFixture.h"

#include <gtest/gtest.h>

#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardHintSearch.h"
#include "engine/core/InputState.h"
#include "framework/core/GameFrameEvents.h"
#include "platform/ByteOrder.h"

std::int32_t RecordingCardConnection::SendThrow(const ThrowRecord& record)
{
    throws.push_back(record);
    return 10;
}

std::int32_t RecordingCardConnection::SendPass(const PassRecord& record)
{
    passes.push_back(record);
    return 10;
}

bool RecordingCardConnection::SendChoice(std::int32_t a, std::int32_t b)
{
    choices.emplace_back(a, b);
    return true;
}

std::int32_t RecordingCardConnection::SendGameData(std::int32_t code, std::span<const std::uint8_t> payload, int wait)
{
    (void)wait;
    // Fewer than four bytes cannot be read as an int, so -1 is noted instead; a payload that
    // really starts with -1 looks the same in relays.
    relays.emplace_back(code, payload.size() >= 4 ? platform::LoadLe32Signed(payload.data()) : -1);
    return 10;
}

int ChatRecorder::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code == GameFrameEvents::kEventChatText && record->param1 != 0) {
        // param1 carries a pointer to the text; it is copied because the recorder's lists outlive
        // the event.
        texts.emplace_back(reinterpret_cast<const char*>(record->param1));
        shown.push_back(texts.back());
    } else if (record != nullptr && record->code == GameFrameEvents::kEventClearChat) {
        // Only the visible list is emptied; texts keeps the whole history, so a test can still
        // find a line that was cleared.
        shown.clear();
    }
    return 1;
}

int RecordingCardConnection::Send201160(std::string* text)
{
    (void)text;
    starts.push_back(201160);
    return startAnswer;
}

int RecordingCardConnection::Request201165(std::string* text)
{
    (void)text;
    starts.push_back(201165);
    return startAnswer;
}

// The app's fields must be set before AddView, because the view runs its creation there. The own
// identity uses the same 1000 + chair rule as the seating loop: with ownChair 2 both give user
// 1002.
CardViewFixture::CardViewFixture(int seats, int ownChair)
{
    scene.App().frame.subSystem = &chat;
    scene.App().seats = seats;
    scene.App().SetIdentity(1000 + ownChair, 3, ownChair, 0);
    scene.App().gameData = &data;
    scene.App().connection = &connection;
    for (int chair = 0; chair < seats; ++chair) {
        Seat(chair, 1000 + chair);
    }
    data.current = ownChair;
    view = scene.AddView<TestMainView>(kW, kH);
}

// Members die in reverse order of declaration, so chat, connection and data are gone before the
// scene. Clearing the pointers keeps the scene's teardown from reaching them.
CardViewFixture::~CardViewFixture()
{
    scene.App().gameData = nullptr;
    scene.App().connection = nullptr;
    scene.App().frame.subSystem = nullptr;
}

void CardViewFixture::CardEvent(std::int32_t code, CCardSprite* sprite, int x)
{
    InputState input;
    input.x = x;
    input.y = 0;
    EventRecord record{view->GetId(), code, sprite->GetId(), reinterpret_cast<EventParam>(&input)};
    view->OnEvent(&record);
}

ThrowRecord CardViewFixture::ThrowBy(int chair, const std::vector<int>& ids, int type, int next, int seconds)
{
    CCardTable table(-1, -1, 1, 8, 0, 0, 3, CardLayerScratchConfig(), kCardLayerFunctions);
    UniteDetails details;
    details.Clear();
    ThrowRecord record;
    record.nChairNO = chair;
    record.nNextChair = next;
    record.nSeconds = seconds;
    // EXPECT is used here because the function returns a record; an ASSERT needs a void function,
    // as in SetLastThrow.
    EXPECT_TRUE(table.GetUniteDetails(chair, ids.data(), static_cast<int>(ids.size()), details, type));
    EXPECT_TRUE(table.SelectBestUnite(details));
    record.unite = details.records[0];
    // The broadcast carries the ids as the thrower sent them.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        record.unite.nCardIDs[i] = ids[i];
    }
    view->OnThrow(record);
    return record;
}

void CardViewFixture::Seat(int chair, std::int32_t userId)
{
    scene.Seat(chair, userId, "P" + std::to_string(chair), 7);
    scene.App().SeatRecord(chair).seat = chair;
}

std::vector<CCardSprite*> CardViewFixture::DealTo(int chair, const std::vector<int>& ids)
{
    std::vector<CCardSprite*> dealt;
    const int n = static_cast<int>(ids.size());
    for (int k = 0; k < n; ++k) {
        // next_ runs on across calls, so two deals of three cards use sprites 0 to 2 and then 3 to
        // 5.
        CCardSprite* sprite = view->GetSprite(next_++);
        sprite->SetCardState(CCardSprite::kStateInHand);
        sprite->SetChair(chair);
        sprite->SetSeat(view->ChairToSeat(chair));
        sprite->SetCardId(ids[static_cast<std::size_t>(k)]);
        sprite->SetFaceUp(chair == scene.App().GetSeatNo());
        sprite->SetSelected(false);
        // Group size and position cover this call's list only; a second deal to the same chair
        // starts again at position 0.
        sprite->SetGroupSize(n);
        sprite->SetPositionIndex(k);
        sprite->Refresh();
        dealt.push_back(sprite);
    }
    return dealt;
}

std::vector<CCardSprite*> CardViewFixture::DealOwn(const std::vector<int>& ids)
{
    return DealTo(scene.App().GetSeatNo(), ids);
}

std::vector<int> CardViewFixture::Raised()
{
    std::vector<int> ids;
    for (int i = 0; i < view->GetCardSpriteCount(); ++i) {
        CCardSprite* sprite = view->GetSprite(i);
        if (sprite->GetChair() == scene.App().GetSeatNo() && sprite->GetCardState() == CCardSprite::kStateInHand &&
            sprite->IsSelected()) {
            ids.push_back(sprite->GetCardId());
        }
    }
    return ids;
}

void CardViewFixture::SetLastThrow(int chair, const std::vector<int>& ids, int type)
{
    view->play.nLastThrowChair = chair;
    view->play.lastThrow.Clear();
    if (chair < 0) {
        return;
    }
    // The throw as the rules read it: its type, value and count.
    CCardTable table(-1, -1, 1, 8, 0, 0, 3, CardLayerScratchConfig(), kCardLayerFunctions);
    UniteDetails details;
    details.Clear();
    // A failed ASSERT leaves only this helper, with lastThrow still cleared, and the calling test
    // goes on.
    ASSERT_TRUE(table.GetUniteDetails(chair, ids.data(), static_cast<int>(ids.size()), details, type));
    ASSERT_TRUE(table.SelectBestUnite(details));
    view->play.lastThrow = details.records[0];
}

void CardViewFixture::Send(std::int32_t code, EventParam p1, EventParam p2)
{
    EventRecord record{view->GetId(), code, p1, p2};
    view->OnEvent(&record);
}
