/*
 * Tries the rules in a fixed order and takes the first that fits: a match is judged by its phase
 * alone, and the pending request and the room's flags count only once the server has confirmed a
 * running game.
 */
#include "framework/shell/QuitRules.h"

QuitDecision QuitRules::Decide(QuitState state, const std::function<bool(QuitState&)>& askServer)
{
    if (state.match) {
        if (state.matchPhase >= kMatchRunning && state.matchPhase < kMatchOver) {
            return {QuitAction::kMatchQuitBoard};
        }
        return {QuitAction::kLeave};
    }
    if (state.lookOn || !askServer(state)) {
        return {QuitAction::kLeave};
    }
    if (state.gameGoingOn && state.lastRequestTick != 0) {
        // Unsigned: the tick count wraps after 49.7 days.
        const DWORD elapsed = state.now - state.lastRequestTick;
        if (elapsed < kAnswerWaitMs) {
            // 12400 ms gone leave 30 - 12 = 18 seconds; at 29999 ms it is still 1.
            return {QuitAction::kWaitForAnswers, static_cast<int>((kAnswerWaitMs / 1000) - elapsed / 1000)};
        }
    }
    if (state.canForceQuit) {
        return {QuitAction::kForceQuitBox};
    }
    return {state.keepPlayingRoom ? QuitAction::kKeepPlayingBox : QuitAction::kConfirmPenalty};
}
