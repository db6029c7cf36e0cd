/*
 * Rebuilds a recorded round inside CMrVtTable and reads back the result record it produces.
 * ReplayRound turns the dealt hands into a card order, and a subclass forces that order by
 * choosing the keys the shuffle draws. The recorded passes and throws then go through the table's
 * own checks before they are applied, and each one changes the state that the next is judged by.
 * The first mismatch ends the replay with a reason.
 */
#include "tests/tools/RoundReference.h"

#include <map>

#include "game/CMrVtTable.h"

namespace {

// The rules with the banker and the guard as the server had them, dealing a given order.
class ReferenceRules : public CMrVtTable {
public:
    int ChooseFirstChair() override { return banker_; }

    // The 100 cards in entry order: the shuffle's keys fall with the wanted position.
    void Deal(int banker, const std::vector<int>& order)
    {
        // order[0] gets key 1000 and order[99] gets 901, so an earlier card has the higher key.
        std::map<int, std::uint32_t> key;
        for (std::size_t k = 0; k < order.size(); ++k) {
            key[order[k]] = static_cast<std::uint32_t>(1000 - k);
        }
        std::vector<std::uint32_t> keys;
        for (int id = 0; id < 108; ++id) {
            // The keys are handed out by position, with no card id asked for, so this filter has
            // to leave out exactly the cards the table leaves out. One card too many or too few
            // would shift each later key to the wrong card.
            const bool dropped = (GetCardValue(id) == 2 && id != kEmperorCardId) || id == 28;
            if (!dropped) {
                keys.push_back(key[id]);
            }
        }
        std::size_t next = 0;
        ResetTable(true);
        banker_ = banker;
        SetKeySource([&]() { return keys[next++ % keys.size()]; });
        StartHand();
        // The key source holds next and keys by reference, so it is taken away before these locals
        // go.
        SetKeySource({});
    }
    void SetGuard(int chair, int card)
    {
        guardChair_ = chair;
        guardCardId_ = card;
    }
    void SetBaseScore(int base) { baseScore_ = base; }

private:
    int banker_ = 0;
};

// The deal's entry order from the hands as dealt: entry 5j + i went to the chair i steps before the
// banker, as its card j.
std::vector<int> DealOrder(const ResultRecord& result, int banker)
{
    std::vector<int> order;
    for (int j = 0; j < 20; ++j) {
        for (int i = 0; i < 5; ++i) {
            // With banker 1, entry 17 (j = 3, i = 2) is card 3 of chair (1 - 2 + 5) % 5 = 4; the +
            // 5 keeps the index from going negative.
            order.push_back(result.nDealtHands[(banker - i + 5) % 5][j]);
        }
    }
    return order;
}

} // namespace

bool ReplayRound(const PlayedRound& round, ResultRecord* expected, std::string* why)
{
    ReferenceRules rules;
    rules.Deal(round.start.nBanker, DealOrder(round.result, round.start.nBanker));
    // A cheap check that the forced deal came out as recorded, before any move is judged against
    // it.
    if (rules.GetEmperorChair() != round.start.nEmperorChair) {
        *why = "the deal gives another emperor";
        return false;
    }
    if (round.askedCard >= 0) {
        rules.SetGuard(round.guard, round.askedCard);
    }
    rules.SetMode(round.mode);
    rules.EnterThrowState();
    rules.SetTurn(rules.GetEmperorChair(), rules.GetThrowWait());
    bool ended = false;
    for (std::size_t i = 0; i < round.moves.size(); ++i) {
        const RoundMove& move = round.moves[i];
        const std::string where = "move " + std::to_string(i) + " of chair " + std::to_string(move.chair);
        if (ended) {
            *why = where + " comes after the end";
            return false;
        }
        if (move.pass) {
            PassRecord pass;
            pass.nChairNO = move.chair;
            if (!rules.ValidatePass(pass)) {
                *why = where + ": the rules refuse the pass";
                return false;
            }
            rules.ApplyPass(pass);
            continue;
        }
        UniteDetails details;
        details.Clear();
        // A copy, since the round is const and GetUniteDetails takes a pointer it may write
        // through.
        std::vector<std::int32_t> ids = move.ids;
        ThrowRecord record;
        record.nChairNO = move.chair;
        if (!rules.GetUniteDetails(move.chair, ids.data(), static_cast<int>(ids.size()), details, UT_PAIR)) {
            *why = where + ": the rules see no throw in its cards";
            return false;
        }
        record.unite = details.records[0];
        if (rules.CheckThrow(record) != 0) {
            *why = where + ": the rules refuse the throw";
            return false;
        }
        rules.ApplyThrow(record);
        // AfterThrow gives 1 when this throw ends the game; otherwise the record names the next
        // chair, which must get the turn before the next move is checked.
        ended = rules.AfterThrow(record) == 1;
        if (!ended) {
            rules.SetTurn(record.nNextChair, rules.GetThrowWait());
        }
    }
    if (!ended) {
        *why = "the moves do not end the game";
        return false;
    }
    rules.SetBaseScore(1);
    std::vector<std::uint8_t> bytes(ResultRecord::kBytes, 0);
    // The score is read back through the record's byte form, and *expected is written only on this
    // successful path.
    rules.BuildGameResult(bytes, 0);
    *expected = ResultRecord::Read(bytes.data());
    return true;
}
