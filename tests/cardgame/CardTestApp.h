// A card application for the card layer's connection and dispatcher tests: it embeds the card
// connection and dispatcher, a game data that writes down what it is told, and a root object whose
// "MainGame" is a card view that writes down each handler call as one line ("OnThrow|2|3|7,60,9").
// ConnectTo runs the connect sequence against a loopback table server. Test thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardNotify.h"
#include "cardgame/CardViewHandlers.h"
#include "framework/core/CGameData.h"
#include "net/ZekKeyTable.h"
#include "tests/framework/core/FakeGameFrame.h"
#include "tests/support/TableTestServer.h"
#include "tests/support/TempFolder.h"

// The daily log written into a folder of its own while it lives.
class LogFolder {
public:
    LogFolder();
    ~LogFolder();
    // Everything written so far.
    std::string Text() const;

private:
    testsupport::TempFolder folder_{"mrvt-cardlog-"};
};

class JournalGameData : public CGameData {
public:
    int IsGameRunning() override { return 0; }
    int GetStartFlag() override { return 0; }
    int IsSeatStarted(int seat) override;
    DWORD GetStatus() override { return status; }
    void SetStatus(DWORD value) override { status = value; }
    int GetBout() override { return 0; }
    std::int32_t GetBaseSilver() override { return 0; }
    std::int32_t GetBaseScore() override { return 0; }
    int GetCurrentChair() override { return -1; }
    int GetBanker() override { return 0; }
    void ResetTableRecord() override {}
    void SetCurrentChair(int chair) override { (void)chair; }
    void MarkSeatStarted(const std::uint8_t* body, std::size_t length) override;

    DWORD status = 0;
    std::vector<int> started;
};

class JournalCardView : public BaseObject, public CardViewHandlers {
public:
    void OnPlayerStarted(int chair) override;
    void OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload) override;
    void OnPlayerOffline(std::int32_t userId) override;
    void OnCardViewAsked(const CardViewAsk& ask) override;
    void OnCardViewReply(const CardViewReply& reply) override;
    void OnCardsShown(const CardsShown& cards) override;
    void OnPass(const PassRecord& pass) override;
    void OnThrow(const ThrowRecord& record) override;
    void OnClockMove(int chair) override;
    void OnTurnStart() override { Note("OnTurnStart"); }
    void OnTableArranged() override { Note("OnTableArranged"); }
    void OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;

    void Note(const std::string& line);

    std::vector<std::string> lines;
    std::vector<std::string> recorded;
    std::function<void()> onGameData; // runs inside OnGameData (a test makes it throw)
};

class CardFrame : public FakeGameFrame {
public:
    BaseObject* GetMainGame() override { return withView ? &view : FakeGameFrame::GetMainGame(); }

    JournalCardView view;
    bool withView = true;
};

class CardTestApp : public CCardApp {
public:
    CardTestApp();
    ~CardTestApp() override;

    int GetSeatCount() override { return 5; }
    CGameConnection* GetConnection() override { return &connection; }
    CGameNotify* GetNotify() override { return &notify; }
    CGameData* GetGameData() override { return &data; }
    int GetRejectCardView() override { return rejectCardView; }
    int ForwardsNotifyToView() override { return forwards; }

    // The framework's test players (own user 1001 at seat 1, user 1002 at seat 2, room 31, table 3).
    void SeatPlayers();
    bool ConnectTo(std::uint16_t port, DWORD pushThread);
    testsupport::ZekCodecSettings ServerCodec() const;

    ZekKeyTable keys;
    CardFrame frame;
    CCardConnection connection{*this};
    CCardNotify notify{*this};
    JournalGameData data;
    int rejectCardView = 0;
    int forwards = 0;
};
