/*
 * Runs a table of quit situations through QuitRules::Decide and checks the action, the countdown
 * and whether the server was asked. Rows start from a common base state and change just the fields
 * that matter to them. The server is a callback that plays back the row's reply and counts its
 * calls, so a row also fails if Decide asks when the state alone should settle the matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/shell/QuitRules.h"

namespace {

// Large enough that the rows can subtract up to 31000 ms without passing zero; the tick wrap is
// tested by a row of its own that replaces this value.
constexpr DWORD kNow = 5'000'000;

struct Row {
    const char* name;
    QuitState state;
    bool serverSaysRunning;
    bool serverSaysPlayOn; // the reply's flag word 12 has bit 0x4000
    QuitAction action;
    // Compared only when the expected action is kWaitForAnswers; in the other rows the 0 is a
    // filler.
    int secondsLeft;
    bool asksServer;
};

QuitState Game(bool gameGoingOn = true)
{
    QuitState s;
    s.gameGoingOn = gameGoingOn;
    s.now = kNow;
    s.canForceQuit = true;
    return s;
}

// Takes the state by value, so each row changes its own copy. The change is a plain function
// pointer, which only a lambda without captures converts to.
QuitState With(QuitState s, void (*change)(QuitState&))
{
    change(s);
    return s;
}

// Turns the action into text so that a failed row prints words instead of an enum number.
const char* Name(QuitAction action)
{
    switch (action) {
    case QuitAction::kMatchQuitBoard:
        return "match quit board";
    case QuitAction::kLeave:
        return "leave";
    case QuitAction::kWaitForAnswers:
        return "wait for answers";
    case QuitAction::kForceQuitBox:
        return "forced-quit box";
    case QuitAction::kKeepPlayingBox:
        return "keep playing";
    case QuitAction::kConfirmPenalty:
        return "confirm penalty";
    }
    return "?";
}

TEST(QuitRulesTest, StatesAndAnswers)
{
    // The seconds left are 30 less the whole seconds gone: 29999 ms counts as 29 and leaves 1,
    // while 30000 ms ends the wait. In the wrap row unsigned subtraction gives 1000 - (0xFFFFFFFF
    // - 4999) = 6000 ms, so 24 seconds are left.
    const std::vector<Row> rows = {
        // Matches: only a running match keeps the player; the server is never asked.
        {"match before its start", With(Game(), [](QuitState& s) { s.match = true, s.matchPhase = 499; }), true, false,
         QuitAction::kLeave, 0, false},
        {"match at its start", With(Game(), [](QuitState& s) { s.match = true, s.matchPhase = 500; }), true, false,
         QuitAction::kMatchQuitBoard, 0, false},
        {"match running", With(Game(), [](QuitState& s) { s.match = true, s.matchPhase = 599; }), false, false,
         QuitAction::kMatchQuitBoard, 0, false},
        {"match over", With(Game(), [](QuitState& s) { s.match = true, s.matchPhase = 600; }), true, false,
         QuitAction::kLeave, 0, false},
        // A looker-on leaves at once, whatever the table does.
        {"looker-on", With(Game(), [](QuitState& s) { s.lookOn = true; }), true, false, QuitAction::kLeave, 0, false},
        // The server's word decides whether the game runs; no answer counts as not running.
        {"server: not running", Game(), false, false, QuitAction::kLeave, 0, true},
        {"server: running", Game(), true, false, QuitAction::kForceQuitBox, 0, true},
        // A pending forced-quit request: the seconds left, counted down from 30.
        {"request just sent", With(Game(), [](QuitState& s) { s.lastRequestTick = kNow; }), true, false,
         QuitAction::kWaitForAnswers, 30, true},
        {"request 29 s ago", With(Game(), [](QuitState& s) { s.lastRequestTick = kNow - 29000; }), true, false,
         QuitAction::kWaitForAnswers, 1, true},
        {"request 29.999 s ago", With(Game(), [](QuitState& s) { s.lastRequestTick = kNow - 29999; }), true, false,
         QuitAction::kWaitForAnswers, 1, true},
        {"request 30 s ago", With(Game(), [](QuitState& s) { s.lastRequestTick = kNow - 30000; }), true, false,
         QuitAction::kForceQuitBox, 0, true},
        {"request across the tick wrap",
         With(Game(), [](QuitState& s) { s.now = 1000, s.lastRequestTick = 0xFFFFFFFFu - 4999; }), true, false,
         QuitAction::kWaitForAnswers, 24, true},
        {"request pending but no game at the table",
         With(Game(false), [](QuitState& s) { s.lastRequestTick = kNow - 1000; }), true, false,
         QuitAction::kForceQuitBox, 0, true},
        // Two requests sent (or a room without forced quits): play on, or pay.
        {"no forced quit left", With(Game(), [](QuitState& s) { s.canForceQuit = false; }), true, false,
         QuitAction::kConfirmPenalty, 0, true},
        {"no forced quit left, play-on room",
         With(Game(), [](QuitState& s) { s.canForceQuit = false, s.keepPlayingRoom = true; }), true, false,
         QuitAction::kKeepPlayingBox, 0, true},
        {"no forced quit left, the reply makes it a play-on room",
         With(Game(), [](QuitState& s) { s.canForceQuit = false; }), true, true, QuitAction::kKeepPlayingBox, 0, true},
        {"no forced quit left, request 31 s ago",
         With(Game(), [](QuitState& s) { s.canForceQuit = false, s.lastRequestTick = kNow - 31000; }), true, false,
         QuitAction::kConfirmPenalty, 0, true},
    };
    for (const Row& row : rows) {
        int asked = 0;
        const QuitDecision got = QuitRules::Decide(row.state, [&](QuitState& state) {
            ++asked;
            // The reply reaches the decision through the state passed by reference, so it must be
            // written before returning. The "or" lets a reply turn the play-on rule on but not
            // clear one the room already has.
            state.keepPlayingRoom = state.keepPlayingRoom || row.serverSaysPlayOn;
            return row.serverSaysRunning;
        });
        EXPECT_STREQ(Name(got.action), Name(row.action)) << row.name;
        if (row.action == QuitAction::kWaitForAnswers) {
            EXPECT_EQ(got.secondsLeft, row.secondsLeft) << row.name;
        }
        // An exact count, so asking twice fails as well as asking needlessly.
        EXPECT_EQ(asked, row.asksServer ? 1 : 0) << row.name;
    }
}

} // namespace
