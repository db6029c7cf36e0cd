// A headless client of the table server built from the client's own classes: a card application
// with the card connection (the connect sequence with the greeting and the server key, the version
// check, the enter request, ready, throws and passes, the game-data relay, the game's own requests)
// and the card layer's dispatcher, which takes the game's notifications first as the game's
// dispatcher does (the start record, the result, 登基, the choice, the mode, the new guard, the card
// holder list) and hands the card notifications, checked, to a card view that plays the seat. The
// seat plays the rules' hints: the weakest order that beats the standing throw, its lowest order on
// a lead, a pass when nothing beats. Pushed messages arrive on a relay thread and are dispatched on
// the test thread. Test thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardNotify.h"
#include "cardgame/CardViewHandlers.h"
#include "framework/core/CGameData.h"
#include "game/GameRecords.h"
#include "net/ZekKeyTable.h"
#include "tests/support/NotifyCollector.h"
#include "tests/tools/RoundReference.h"

class TableTestClient;

// The game's dispatcher as the test client needs it: the game's ids first, the card layer's after.
class TestClientNotify : public CCardNotify {
public:
    TestClientNotify(CCardApp& app, TableTestClient& client);
    void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;

protected:
    CardViewHandlers* GetCardView() override;

private:
    TableTestClient& client_;
};

class TestClientGameData : public CGameData {
public:
    int IsGameRunning() override { return (status & 0x1) != 0 ? 1 : 0; }
    int GetStartFlag() override { return 0; }
    int IsSeatStarted(int seat) override { return started.count(seat) != 0 ? 1 : 0; }
    DWORD GetStatus() override { return status; }
    void SetStatus(DWORD value) override { status = value; }
    int GetBout() override { return 0; }
    std::int32_t GetBaseSilver() override { return 0; }
    std::int32_t GetBaseScore() override { return 0; }
    int GetCurrentChair() override { return current; }
    int GetBanker() override { return 0; }
    void ResetTableRecord() override {}
    void SetCurrentChair(int chair) override { current = chair; }
    void MarkSeatStarted(const std::uint8_t* body, std::size_t length) override;

    DWORD status = 0;
    int current = -1;
    std::set<int> started;
};

class TableTestClient : public CCardApp, private CardViewHandlers {
public:
    static constexpr std::int32_t kRoom = 1;
    static constexpr std::int32_t kTable = 0;

    // askForCard: holding both role cards, the seat asks for a card (要牌) instead of playing alone.
    TableTestClient(std::int32_t userId, int chair, bool askForCard = false);
    ~TableTestClient() override;

    int GetSeatCount() override { return 5; }
    CGameConnection* GetConnection() override { return &connection_; }
    CGameNotify* GetNotify() override { return &notify_; }
    CGameData* GetGameData() override { return &data_; }
    std::span<std::uint8_t> GetEnterReplyBuffer() override { return enterReply_; }
    std::span<std::uint8_t> GetTableRecord() override { return tableRecord_; }

    // The connect sequence, the version check and the enter request; false with *error set.
    bool Join(std::uint16_t port, std::string* error);
    // Readies the seat and plays until the result record came; false with *error set when a
    // notification did not come in time or a request failed.
    bool PlayRound(std::string* error);
    void Disconnect() { connection_.Disconnect(); }

    // What the seat saw of the round.
    using Move = RoundMove;
    const StartRecord& Start() const { return start_; }
    const std::optional<ResultRecord>& Result() const { return result_; }
    const std::vector<Move>& Moves() const { return moves_; }
    int Mode() const { return mode_; }
    int Guard() const { return guard_; }
    // The guard card after the emperor asked for a card, or -1.
    int AskedGuardCard() const { return askedGuardCard_; }
    int OwnThrows() const { return ownThrows_; }
    int OwnPasses() const { return ownPasses_; }
    // Holder lists that agreed with the own hand, and those that did not.
    int HandChecksMatched() const { return handChecksMatched_; }
    int HandChecksDiffered() const { return handChecksDiffered_; }
    const std::vector<std::int32_t>& RefusedCodes() const { return refused_; }

private:
    friend class TestClientNotify;

    // The game's notifications.
    void OnGameStart(const std::uint8_t* body, std::size_t length);
    void OnEnthrone();
    void OnChoiceOpen();
    void OnMode(const std::uint8_t* body, std::size_t length);
    void OnNewGuard(const std::uint8_t* body, std::size_t length);
    void OnHolderList(const std::uint8_t* body, std::size_t length);
    void OnRoundResult(const std::uint8_t* body, std::size_t length);

    // The card view.
    void OnPlayerStarted(int chair) override { (void)chair; }
    void OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload) override;
    void OnPlayerOffline(std::int32_t userId) override { (void)userId; }
    void OnCardViewAsked(const CardViewAsk& ask) override { (void)ask; }
    void OnCardViewReply(const CardViewReply& reply) override { (void)reply; }
    void OnCardsShown(const CardsShown& cards) override { (void)cards; }
    void OnPass(const PassRecord& pass) override;
    void OnThrow(const ThrowRecord& record) override;
    void OnClockMove(int chair) override { (void)chair; }
    void OnTurnStart() override {}
    void OnTableArranged() override {}
    void OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;

    // What the seat does after a notification: the game's requests and its moves.
    bool Act(std::string* error);
    bool SendGameRequest(std::int32_t code);
    bool PlayOwnTurn(std::string* error);
    // An own card whose twin another chair holds (not of the role cards' kinds), or -1.
    int CardToAskFor() const;

    std::int32_t userId_;
    int chair_;
    bool askForCard_;
    ZekKeyTable keys_;
    CCardConnection connection_{*this};
    TestClientNotify notify_{*this, *this};
    TestClientGameData data_;
    testsupport::NotifyCollector pushes_;
    std::array<std::uint8_t, 2048> enterReply_{};
    std::array<std::uint8_t, TableRecord::kBytes> tableRecord_{};

    StartRecord start_;
    bool started_ = false;
    std::set<int> hand_;
    int emperor_ = -1;
    int guard_ = -1;
    int askedGuardCard_ = -1;
    int mode_ = 0;
    bool choiceOpen_ = false;
    bool choiceSent_ = false;
    bool dealShownSent_ = false;
    bool bonusShownDue_ = false;
    bool handCheckDue_ = false;
    bool playing_ = false;
    int current_ = -1;
    int standingChair_ = -1;
    UniteRecord standing_;
    std::vector<Move> moves_;
    std::optional<ResultRecord> result_;
    int ownThrows_ = 0;
    int ownPasses_ = 0;
    int handChecksMatched_ = 0;
    int handChecksDiffered_ = 0;
    std::vector<std::int32_t> refused_;
};
