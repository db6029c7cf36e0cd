// QuitRules: what a close request of the frame window leads to. Leaving a running game costs the
// player score and silver, so the client does not simply close while one runs: in a running match
// it asks for confirmation; in a running game it lets the player ask the others for leave (a
// forced quit), points to the penalty, or keeps the player at the table; only outside a running
// game does it take the leave steps (tell the server and the lobby, then close).
//
// The rules are a pure decision on the state below; the server is asked whether this player's game
// still runs (request 201130) only in a game room and only when the client does not just look on.
// User-interface thread.
#pragma once

#include <functional>

#include "platform/WinTypes.h"

struct QuitState {
    bool match = false;           // a match room
    int matchPhase = 0;           // below 500 before the start, 500 once begun, 600 once ended
    bool lookOn = false;          // the client only looks on
    bool gameGoingOn = false;     // the application's flag that a game is going on at the table
    DWORD lastRequestTick = 0;    // tick count of the last forced-quit request; 0: none
    DWORD now = 0;                // tick count now
    bool canForceQuit = false;    // the room allows it and fewer than two requests were sent
    bool keepPlayingRoom = false; // flag word 12 bit 0x4000: the room only says "play on"
};

enum class QuitAction {
    kMatchQuitBoard, // a running match: the match quit board
    kLeave,          // the leave steps
    kWaitForAnswers, // a forced-quit request is pending: the seconds left go to the chat
    kForceQuitBox,   // the box for the reason of a forced quit
    kKeepPlayingBox, // "生命不息，战斗不止" and nothing else
    kConfirmPenalty, // the confirmation that leaving costs score and silver
};

struct QuitDecision {
    QuitAction action = QuitAction::kLeave;
    int secondsLeft = 0; // for kWaitForAnswers
};

class QuitRules {
public:
    // How long the others have to answer a forced-quit request.
    static constexpr DWORD kAnswerWaitMs = 30000;
    // The match phases between which a match runs.
    static constexpr int kMatchRunning = 500;
    static constexpr int kMatchOver = 600;

    // The decision for state. askServer asks the server whether this player's game still runs
    // (false also for a failed or timed-out request); it is called at most once, and may update the
    // state from the reply (which replaces flag word 12) before the rest of the rules read it.
    static QuitDecision Decide(QuitState state, const std::function<bool(QuitState&)>& askServer);
};
