/*
 * The rules object supplies the hand, the standing throw and the random draws, and the choices
 * here turn them into a move. ChooseMove first settles whether the chair leads or follows: a lead
 * goes through LowestLead, a follow through the rules' search, and both finish in FillGroup, so
 * either throw has its type and key set the same way. ChooseAskedCard filters the hand through
 * MayAskFor, so any card it returns passes that test.
 */
#include "tools/tableserver/RobotPlayer.h"

#include <algorithm>
#include <vector>

#include "game/GameCodes.h"

namespace {

// The record of one same-order group: the rules' combination type and mask.
void FillGroup(ServerRules& rules, const std::int32_t* ids, int n, UniteRecord& out)
{
    out.Clear();
    out.nType = UT_PAIR;
    out.nBeatMask = UT_PAIR;
    out.nCardCount = n;
    std::copy(ids, ids + n, out.nCardIDs);
    // The key comes from the first card alone, so all ids must share one order; an empty group
    // gets key 0 and ids is not read.
    out.nKey = n > 0 ? rules.CardOrder(ids[0], 1) : 0;
}

} // namespace

RobotPlayer::Move RobotPlayer::ChooseMove(ServerRules& rules, int chair)
{
    Move move;
    const int standing = rules.GetLastThrowChair();
    // No standing throw, or the chair's own come round unbeaten, makes this a free lead.
    if (standing == -1 || standing == chair) {
        move.pass = !LowestLead(rules, chair, move.unite);
        return move;
    }
    std::int32_t hand[kIdListSize];
    const int count = rules.GetChairCards(chair, hand);
    UniteRecord found;
    if (!rules.SearchGroup(hand, count, &rules.GetLastThrow(), 0, found)) {
        move.pass = true;
        return move;
    }
    FillGroup(rules, found.nCardIDs, found.nCardCount, move.unite);
    return move;
}

bool RobotPlayer::LowestLead(ServerRules& rules, int chair, UniteRecord& out)
{
    std::int32_t hand[kIdListSize];
    const int count = rules.GetChairCards(chair, hand);
    int counts[kOrderSlots];
    rules.CountOrders(hand, count, counts);
    const int order = rules.FirstOrderWithCount(counts);
    if (order < 0) {
        return false;
    }
    std::int32_t ids[kIdListSize];
    const int n = rules.TakeOrderCards(hand, count, order, ids);
    FillGroup(rules, ids, n, out);
    return n > 0;
}

int RobotPlayer::ChooseMode(ServerRules& rules, int chair)
{
    const bool solo = chair == rules.GetEmperorChair();
    const int pick = static_cast<int>(rules.Random()() % 2);
    return solo ? kModeOpenSolo + pick : kModeOpenGuard + pick;
}

int RobotPlayer::ChooseAskedCard(ServerRules& rules, int chair)
{
    // This draw comes from the rules' seeded generator even when the hand holds no card to ask
    // for.
    if (rules.Random()() % 2 == 0) {
        return -1;
    }
    std::int32_t hand[kIdListSize];
    const int count = rules.GetChairCards(chair, hand);
    // The highest card the emperor may ask for makes the strongest partner hand likelier.
    int best = -1;
    for (int i = 0; i < count; ++i) {
        // The strict comparison keeps the first card found among equals.
        if (MayAskFor(rules, chair, hand[i]) && (best < 0 || rules.CardOrder(hand[i], 1) > rules.CardOrder(best, 1))) {
            best = hand[i];
        }
    }
    return best;
}

bool RobotPlayer::MayAskFor(const ServerRules& rules, int chair, int id)
{
    if (id < 0 || id >= kGameCardIds || rules.HolderInHand(id) != chair) {
        return false;
    }
    const int value = rules.CardValue(id);
    if (value == 2 || (value == 3 && rules.CardSuit(id) == 2)) {
        return false;
    }
    const int holder = rules.HolderInHand(ServerRules::TwinCard(id));
    // A twin already out of the hands gives -1, and a twin in the chair's own hand gives chair;
    // both rule the card out.
    return holder >= 0 && holder != chair;
}
