/*
 * Builds a five-seat table around a real view and lets a test drive it from both ends:
 * notification bodies go in through the dispatcher, events go straight to the view. What the view
 * sends out ends up in the recording connection's two lists and in the chat recorder. The Take
 * functions each keep a cursor into a growing list, so a call returns what was added since the one
 * before it and uses it up.
 */
#include "tests/game/MrVtViewFixture.h"

#include <algorithm>

#include "framework/core/GamePlayerRecord.h"
#include "game/CMrVtPlayerBoard.h"
#include "platform/ByteOrder.h"

int RecordingMrVtConnection::ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                                             std::int32_t* result, Reply* reply, int wait)
{
    (void)text, (void)length, (void)body, (void)reply, (void)wait;
    requests.push_back(id);
    if (result != nullptr) {
        *result = 0;
    }
    return 1;
}

std::int32_t RecordingMrVtConnection::SendGameData(std::int32_t code, std::span<const std::uint8_t> payload, int wait)
{
    (void)wait;
    // A payload under 4 bytes is noted as -1, so a relayed value of -1 looks the same as an empty
    // payload.
    relays.emplace_back(code, payload.size() >= 4 ? platform::LoadLe32Signed(payload.data()) : -1);
    return 10;
}

std::int32_t RecordingMrVtConnection::SendThrow(const ThrowRecord& record)
{
    (void)record;
    // Throws do not pass through ProcoessRequest here, so the id is added by hand to keep them
    // countable and in order with the other requests.
    requests.push_back(221080);
    return 10;
}

std::int32_t RecordingMrVtConnection::SendPass(const PassRecord& record)
{
    (void)record;
    requests.push_back(223100);
    return 10;
}

std::size_t RecordingMrVtConnection::CountRequests(std::int32_t id) const
{
    return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), id));
}

std::size_t RecordingMrVtConnection::CountRelays(std::int32_t code) const
{
    return static_cast<std::size_t>(
        std::count_if(relays.begin(), relays.end(), [code](const auto& relay) { return relay.first == code; }));
}

MrVtViewTest::MrVtViewTest() : connection(scene.App()), notify(scene.App(), data)
{
    // The application gets plain pointers to fixture members, and the view is created last, when
    // they, the seats and the own identity are in place.
    scene.App().gameData = &data;
    scene.App().connection = &connection;
    scene.App().frame.subSystem = &chat;
    for (int chair = 0; chair < 5; ++chair) {
        scene.Seat(chair, 1001 + chair, "P" + std::to_string(chair), 0);
        scene.App().SeatRecord(chair).seat = chair;
    }
    scene.App().SeatRecord(1).gender = 1;
    SetOwn(0);
    view = scene.AddView<CMrVtMainView>(1280, 700);
}

MrVtViewTest::~MrVtViewTest()
{
    // scene is declared first and so destroyed last; without this its application would be left
    // pointing at members already gone.
    scene.App().gameData = nullptr;
    scene.App().connection = nullptr;
    scene.App().frame.subSystem = nullptr;
}

void MrVtViewTest::SetOwn(int chair, bool lookingOn)
{
    scene.App().SetIdentity(1001 + chair, 0, chair, lookingOn ? 1 : 0);
}

void MrVtViewTest::Dispatch(std::int32_t id, const Bytes& body)
{
    notify.DispatchNotify(id, body.data(), body.size());
}

void MrVtViewTest::DispatchInts(std::int32_t id, const std::vector<std::int32_t>& ints)
{
    // Four little-endian bytes per int: {1, 258} becomes 01 00 00 00 02 01 00 00.
    Bytes body(ints.size() * 4);
    for (std::size_t i = 0; i < ints.size(); ++i) {
        platform::StoreLe32(body.data() + 4 * i, static_cast<std::uint32_t>(ints[i]));
    }
    Dispatch(id, body);
}

StartRecord MrVtViewTest::MakeStart(int emperor, int guard, std::int32_t guardCard)
{
    // Fields not set below keep the values of InitialTableRecord.
    StartRecord start = InitialTableRecord().start;
    start.nBanker = 0;
    start.nBout = 1;
    start.nBaseScore = 10;
    start.nThrowWait = 20;
    start.nEmperorChair = emperor;
    start.nGuardChair = guard;
    start.nGuardCardID = guardCard;
    start.nMingAnWait = 10;
    start.nEmperorCardID = 40;
    start.nEmperorCardPosition = 17;
    for (int i = 0; i < 20; ++i) {
        start.nHand[i] = 10 + i;
    }
    for (BonusGroup& group : start.bonusGroups) {
        group = BonusGroup{};
    }
    return start;
}

void MrVtViewTest::StartRound(const StartRecord& start)
{
    Bytes body(StartRecord::kBytes);
    start.Write(body.data());
    Dispatch(CMrVtNotify::kGameStart, body);
    // 3300 ms of scene time, passed in 330 updates.
    AdvanceMs(30 * 110);
}

void MrVtViewTest::Restore(const TableRecord& record)
{
    Bytes body(TableRecord::kBytes);
    record.Write(body.data());
    Dispatch(CMrVtNotify::kRestore, body);
}

void MrVtViewTest::Post(std::int32_t code, std::intptr_t p1, std::intptr_t p2)
{
    // The record lives on the stack, for this direct call alone.
    EventRecord record{view->GetId(), code, p1, p2};
    view->OnEvent(&record);
}

void MrVtViewTest::AdvanceMs(int ms)
{
    // The engine's updates come every 10 ms.
    for (int done = 0; done < ms; done += 10) {
        scene.Scene().AdvanceMs(10);
    }
}

std::string MrVtViewTest::TakeChat()
{
    std::string joined;
    for (; chatSeen_ < chat.texts.size(); ++chatSeen_) {
        joined += chat.texts[chatSeen_];
    }
    return joined;
}

std::vector<std::string> MrVtViewTest::TakeSounds()
{
    const std::vector<std::string> all = scene.Scene().SoundsPlayed();
    // The clamp keeps the start iterator inside the list should it be shorter than at the last
    // call. With 3 seen and 5 now, the last two are returned.
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(soundsSeen_, all.size())),
                                   all.end());
    soundsSeen_ = all.size();
    return fresh;
}

int MrVtViewTest::RoleShown(int chair)
{
    CMrVtPlayerBoard* board = view->GetGameBoard(view->ChairToSeat2(chair, 0));
    return board != nullptr && board->IsRoleShown() != 0 ? board->GetRole() : 0;
}
