// The card table view in the headless card scene: a game-like view that provides the play state and
// the seat clocks, a game data whose current chair and status the test sets, and a card connection
// that writes down the throws, passes, choices and relayed messages instead of sending them.
// Test thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardSprite.h"
#include "framework/core/CGameData.h"
#include "tests/cardgame/CardScene.h"

class TestMainView : public CCardMainView {
public:
    CardPlayState* GetLastThrow() override { return &play; }
    std::int32_t* GetSeatClock(int chair) override
    {
        return chair >= 0 && chair < 8 ? clocks[static_cast<std::size_t>(chair)].data() : nullptr;
    }

    CardPlayState play;
    std::array<std::array<std::int32_t, 9>, 8> clocks{};
};

class SettableGameData : public CGameData {
public:
    int IsGameRunning() override { return running; }
    int GetStartFlag() override { return 0; }
    int IsSeatStarted(int seat) override { return seat >= 0 && seat < 8 ? started[static_cast<std::size_t>(seat)] : 0; }
    DWORD GetStatus() override { return status; }
    void SetStatus(DWORD value) override { status = value; }
    int GetBout() override { return 1; }
    std::int32_t GetBaseSilver() override { return 0; }
    std::int32_t GetBaseScore() override { return 0; }
    int GetCurrentChair() override { return current; }
    int GetBanker() override { return 0; }
    void ResetTableRecord() override {}
    void SetCurrentChair(int chair) override { current = chair; }
    void MarkSeatStarted(const std::uint8_t* body, std::size_t length) override { (void)body, (void)length; }

    int running = 0;
    DWORD status = 0;
    int current = 0;
    std::array<int, 8> started{};
};

class RecordingCardConnection : public CCardConnection {
public:
    explicit RecordingCardConnection(CGameApp& app) : CCardConnection(app) {}

    std::int32_t SendThrow(const ThrowRecord& record) override;
    std::int32_t SendPass(const PassRecord& record) override;
    bool SendChoice(std::int32_t a, std::int32_t b) override;
    std::int32_t SendGameData(std::int32_t code, std::span<const std::uint8_t> payload, int wait) override;
    int Send201160(std::string* text) override;
    int Request201165(std::string* text) override;

    std::vector<ThrowRecord> throws;
    std::vector<PassRecord> passes;
    std::vector<std::pair<int, int>> choices;
    // The start requests sent (201160 or 201165), and what they answer.
    std::vector<std::int32_t> starts;
    int startAnswer = 1;
    // Relayed codes, each with the first int of its payload (-1 without one).
    std::vector<std::pair<std::int32_t, std::int32_t>> relays;
};

// The side panel's stand-in: it keeps the chat texts it is given, and what its chat box would
// show (emptied when the panel is told to clear it).
class ChatRecorder : public BaseObject {
public:
    int OnEvent(EventRecord* record) override;

    std::vector<std::string> texts;
    std::vector<std::string> shown;
};

class CardViewFixture {
public:
    static constexpr int kW = 1280;
    static constexpr int kH = 760;

    // A view of kW x kH for seats players, the own chair given; the view runs its creation.
    explicit CardViewFixture(int seats = 3, int ownChair = 0);
    ~CardViewFixture();

    // Puts cards into the own hand (position index in list order, face up) and sorts nothing.
    std::vector<CCardSprite*> DealOwn(const std::vector<int>& ids);
    // Puts n face-down cards into a chair's hand.
    std::vector<CCardSprite*> DealTo(int chair, const std::vector<int>& ids);
    // The ids of the raised own cards, in sprite order.
    std::vector<int> Raised();
    // The last throw to beat, read by the rules (type the mask to read it with); a free lead for chair -1.
    void SetLastThrow(int chair, const std::vector<int>& ids, int type);
    void Send(std::int32_t code, EventParam p1 = 0, EventParam p2 = 0);
    void Seat(int chair, std::int32_t userId);
    // A card event of the sprite, with an input state whose pointer lies at x (and on nothing).
    void CardEvent(std::int32_t code, CCardSprite* sprite, int x = 0);
    // Throws the cards in another chair's name as the server's broadcast would.
    ThrowRecord ThrowBy(int chair, const std::vector<int>& ids, int type, int next, int seconds = 20);

    CardScene scene{kW + 2 * CardScene::kLeft, kH + 2 * CardScene::kTop};
    SettableGameData data;
    RecordingCardConnection connection{scene.App()};
    ChatRecorder chat;
    TestMainView* view = nullptr;

private:
    int next_ = 0; // the next free sprite
};
