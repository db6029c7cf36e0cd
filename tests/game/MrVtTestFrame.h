// The game's application under test with a root object whose "MainGame" is a journal of the game's
// table view: every handler call, of the card layer's and of the game's, becomes one line
// ("OnVoicePhrase|2|7") in call order, in the frame's journal beside the frame's own calls and the
// side panel's events. Test thread.
#pragma once

#include <string>
#include <vector>

#include "framework/core/GameChatRecord.h"
#include "game/CMrVtApp.h"
#include "game/MrVtViewHandlers.h"
#include "tests/cardgame/CardTestApp.h"

class JournalMrVtView : public JournalCardView, public MrVtViewHandlers {
public:
    explicit JournalMrVtView(std::vector<std::string>* journal) : journal_(journal) {}

    void OnGameStart() override { Line("OnGameStart"); }
    void ShowRoundResult() override { Line("ShowRoundResult"); }
    void ResetTable() override { Line("ResetTable"); }
    void RestoreTable() override { Line("RestoreTable"); }
    void OnDealStart() override { Line("OnDealStart"); }
    void OnDealFinished() override { Line("OnDealFinished"); }
    void OnChoicePhase() override { Line("OnChoicePhase"); }
    void OnChoiceResult(std::int32_t mode) override;
    void OnCardRequestResult(std::int32_t guardChair, std::int32_t cardId) override;
    void OnVoicePhrase(std::int32_t chair, std::int32_t phrase) override;
    void OnHandList(const HandCheckBody& list) override;
    void StoreShareRecord(const std::uint8_t* record) override;
    void OnSignInReward(const std::uint8_t* record) override;
    void SetSignInRecord(const std::uint8_t* record) override;
    void ShowChatBubble(const std::uint8_t* record, std::size_t length) override;
    void ShowExtraControls(int show) override;
    void OnCardsShown(const CardsShown& cards) override;
    void OnCardViewAsked(const CardViewAsk& ask) override;
    void MoveClock(int chair, int seconds) override;
    void ShowPassHint() override { Line("ShowPassHint"); }
    void ToggleAutoPlayFlag() override { Line("ToggleAutoPlayFlag"); }
    void RefreshCardSprites() override { Line("RefreshCardSprites"); }
    void ArrangeTable() override { Line("ArrangeTable"); }
    void OnThrow(const ThrowRecord& record) override;
    void OnPlayerStarted(int chair) override;

    // The last throw the card layer handed over.
    ThrowRecord lastThrow;

private:
    void Line(const std::string& line) { journal_->push_back(line); }

    std::vector<std::string>* journal_;
};

// A side panel that keeps the chat texts (80000057) and the chat line records (80000058) it gets.
class ChatPanel : public BaseObject {
public:
    int OnEvent(EventRecord* record) override;

    std::vector<std::string> texts;
    std::vector<GameChatRecord> lines;
};

class MrVtFrame : public FakeGameFrame {
public:
    BaseObject* GetMainGame() override { return withView ? &view : nullptr; }
    BaseObject* GetSubSystem() override { return withChatPanel ? &chatPanel : FakeGameFrame::GetSubSystem(); }

    JournalMrVtView view{&journal};
    bool withView = true;
    ChatPanel chatPanel;
    bool withChatPanel = false;
};

// The game's application with the frame linked and the test players seated (own user 1001 at seat
// 1, user 1002 at seat 2, room 31, table 3).
class MrVtTestApp : public CMrVtApp {
public:
    MrVtTestApp();
    ~MrVtTestApp() override;

    using CGameApp::SetProcessCommandLine;

    MrVtFrame frame;
};
