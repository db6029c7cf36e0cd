// Follows a round at the table server from the seat of a RawTableClient under the manual clock. The
// clock moves in steps (a robot takes a second for a move, a human's turn runs out after its
// seconds and the grace); after each step the client syncs with the server and takes what it sent:
// the start record (answered with the deal-done), 登基 and the choice (the bonus-shown when there
// are groups, the server's own default mode when the seat chooses), the mode, every throw and pass
// (the current chair and the seat's hand follow them) and the result. Test thread.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cardgame/ThrowRecord.h"
#include "game/GameRecords.h"
#include "platform/Clock.h"
#include "tests/tools/RawTableClient.h"

class RawRoundDriver {
public:
    // The longest a human's turn lasts before the server moves for it, with the first turn's delay.
    static constexpr platform::Millis kTurnOutMs = 20000 + 3000 + 500;

    RawRoundDriver(RawTableClient& client, platform::ManualClock& clock, std::int32_t userId, int chair);

    // After a reconnect: the new client, and the table record the enter reply brought.
    void Reattach(RawTableClient& client, const TableRecord& record);
    // Readies the seat and steps until the start record is there.
    bool Start();
    // Moves the clock, syncs and takes what came; false when the server is gone.
    bool Step(platform::Millis ms = 1000);
    // Steps (robots a second, the own seat's turn until it runs out) until done() holds; false when
    // it did not within the limit of steps or the connection failed.
    bool StepUntil(const std::function<bool()>& done, int limit = 2000);
    bool OwnTurn() const { return playing && !ended && current == chair; }

    std::int32_t userId;
    int chair;
    bool started = false;
    StartRecord start;
    int emperor = -1;
    int guard = -1;
    int mode = 0;
    bool playing = false;
    int current = -1;
    bool ended = false;
    ResultRecord result{};
    std::set<int> hand; // the seat's cards in hand
    std::vector<ThrowRecord> throws;
    int passes = 0;
    // Answer the deal, the bonus and the seat's choice by themselves.
    bool answer = true;
    // Every push the steps took, in their order.
    std::vector<testsupport::ZekReceived> taken;
    // Sees every push before the driver takes it (a recorder, a view fed as the live client would be).
    std::function<void(const testsupport::ZekReceived&)> onPush;

private:
    void Take(const testsupport::ZekReceived& push);
    void AnswerChoice();

    RawTableClient* client_;
    platform::ManualClock& clock_;
    bool choiceOpen_ = false;
};
