// The game's real table view in the headless game scene, reached through the game's dispatcher as
// the server's notifications reach it: five seated players (P0-P4, chair 1 a woman), a game data
// of the game, a connection of the game that writes down its requests and relays instead of
// sending them, and a side panel that keeps the chat texts. Test thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"

class RecordingMrVtConnection : public CMrVtConnection {
public:
    using CMrVtConnection::CMrVtConnection;

    int ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                        std::int32_t* result, Reply* reply, int wait) override;
    std::int32_t SendGameData(std::int32_t code, std::span<const std::uint8_t> payload, int wait) override;
    std::int32_t SendThrow(const ThrowRecord& record) override;
    std::int32_t SendPass(const PassRecord& record) override;

    // The request ids sent, in order.
    std::vector<std::int32_t> requests;
    // Relayed codes, each with the first int of its payload (-1 without one).
    std::vector<std::pair<std::int32_t, std::int32_t>> relays;
    std::size_t CountRequests(std::int32_t id) const;
    std::size_t CountRelays(std::int32_t code) const;
};

class MrVtViewTest : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    MrVtViewTest();
    ~MrVtViewTest() override;

    // The own user and chair (1001 + chair), seated or looking on.
    void SetOwn(int chair, bool lookingOn = false);
    void Dispatch(std::int32_t id, const Bytes& body);
    void DispatchInts(std::int32_t id, const std::vector<std::int32_t>& ints);
    // 211040 with the start record; the deal animation run to its end.
    void StartRound(const StartRecord& start);
    // 211160 with the table record, as after a reconnect.
    void Restore(const TableRecord& record);
    // A start record: banker 0, the emperor and guard chairs, the guard card, MingAnWait 10, the
    // emperor card 40 dealt at position 17, the own hand 10-29, no bonus sets.
    static StartRecord MakeStart(int emperor, int guard, std::int32_t guardCard = 90);
    // An event to the view, as its buttons and tasks post them.
    void Post(std::int32_t code, std::intptr_t p1 = 0, std::intptr_t p2 = 0);
    void AdvanceMs(int ms);
    // The chat texts posted since the last call, joined.
    std::string TakeChat();
    // The sounds started since the last call.
    std::vector<std::string> TakeSounds();
    // The role mark the chair's board shows; 0 for none.
    int RoleShown(int chair);

    GameScene scene;
    CMrVtGameData data;
    RecordingMrVtConnection connection;
    CMrVtNotify notify;
    ChatRecorder chat;
    CMrVtMainView* view = nullptr;

private:
    std::size_t chatSeen_ = 0;
    std::size_t soundsSeen_ = 0;
};
