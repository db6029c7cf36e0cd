// RobotPlayer: the moves of a chair that no human plays (a robot's seat, a seat whose player is
// away, a turn whose time ran out), made with the rules' own grouping and hint search. On a free
// lead it throws every card of its lowest order; following, it beats the standing throw with the
// weakest order the hint search finds, and passes when nothing beats it. In the role choice it
// takes 明保 or 暗保 as the guard, and as the emperor holding both role cards asks for a card or
// plays alone. Stateless: every decision reads the rules as they stand.
//
// Server thread.
#pragma once

#include <random>

#include "cardgame/UniteRecord.h"
#include "tools/tableserver/ServerRules.h"

class RobotPlayer {
public:
    struct Move {
        bool pass = false;
        UniteRecord unite; // the throw when not a pass
    };

    // The chair's move at its turn.
    static Move ChooseMove(ServerRules& rules, int chair);
    // The throw of every card of the lowest order the chair holds; false when it holds none.
    static bool LowestLead(ServerRules& rules, int chair, UniteRecord& out);
    // The guard's choice: 1 or 2, or, holding both role cards, 3 or 4.
    static int ChooseMode(ServerRules& rules, int chair);
    // The card a chair holding both role cards asks for, or -1 to play alone: one of its own cards
    // (not a role card's kind, no second copy in its hand) whose twin another chair holds.
    static int ChooseAskedCard(ServerRules& rules, int chair);
    // A card the chair may ask for: in its hand, not of the role cards' kinds, no second copy in
    // its hand, and the twin in another chair's hand.
    static bool MayAskFor(const ServerRules& rules, int chair, int id);
};
