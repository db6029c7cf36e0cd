/*
 * Follows one round by turning the server's pushes into plain fields that a test can read. Start
 * readies the seat, StepUntil repeats Step, and Step moves the manual clock, syncs the client and
 * hands each kept push to Take. Take updates the round's state and sends the automatic answers, so
 * the fields are current up to the last completed step.
 */
#include "tests/tools/RawRoundDriver.h"

#include <algorithm>

#include "game/GameCodes.h"
#include "tests/support/IntBodies.h"

using testsupport::IntAt;
using testsupport::ZekReceived;

RawRoundDriver::RawRoundDriver(RawTableClient& client, platform::ManualClock& clock, std::int32_t userId_, int chair_)
    : userId(userId_), chair(chair_), client_(&client), clock_(clock)
{
}

void RawRoundDriver::Reattach(RawTableClient& client, const TableRecord& record)
{
    // Only the current chair and the hand are rebuilt from the record; mode, throws, passes and
    // the flags carry on from before. The hand is emptied first, so cards played during the gap do
    // not linger.
    client_ = &client;
    current = record.start.nCurrentChair;
    hand.clear();
    for (const CardEntry& e : record.play.entries) {
        if (e.nState == CS_IN_HAND && e.nHolder == chair) {
            hand.insert(e.nCardID);
        }
    }
}

bool RawRoundDriver::Start()
{
    client_->Send(201160, rawbodies::SeatHead(userId, chair), false);
    return StepUntil([&] { return started; });
}

bool RawRoundDriver::Step(platform::Millis ms)
{
    clock_.Advance(ms);
    if (!client_->Sync()) {
        return false;
    }
    for (const ZekReceived& push : client_->TakeKept()) {
        if (onPush) {
            onPush(push);
        }
        Take(push);
        taken.push_back(push);
    }
    return true;
}

bool RawRoundDriver::StepUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        if (done()) {
            return true;
        }
        // One step of 23500 ms runs out the seat's own turn at once. Other turns move by a second,
        // so that the pushes are taken between the robots' moves.
        if (!Step(OwnTurn() ? kTurnOutMs : 1000)) {
            return false;
        }
    }
    // The last step may have fulfilled the condition, so it is tested once more.
    return done();
}

void RawRoundDriver::Take(const ZekReceived& push)
{
    const std::int32_t id = push.header.id;
    if (id == 211040) {
        start = StartRecord::Read(push.body.data());
        started = true;
        emperor = start.nEmperorChair;
        guard = start.nGuardChair;
        hand.clear();
        for (std::int32_t card : start.nHand) {
            // Negative entries are slots without a card and must not get into the hand.
            if (card >= 0) {
                hand.insert(card);
            }
        }
        if (answer) {
            client_->Send(GM_DEAL_SHOWN, rawbodies::GameCode(userId, chair), false);
        }
    } else if (id == GM_ENTHRONE) {
        // One group with a chair of 0 or more is enough to hold the choice back until
        // GM_CHOICE_OPEN; without such a group it opens here.
        const bool groups = std::any_of(std::begin(start.bonusGroups), std::end(start.bonusGroups),
                                        [](const BonusGroup& g) { return g.nChairNO >= 0; });
        if (groups && answer) {
            client_->Send(229510, rawbodies::Relay(userId, GM_BONUS_SHOWN, {}), false);
        }
        choiceOpen_ = !groups;
        AnswerChoice();
    } else if (id == GM_CHOICE_OPEN) {
        choiceOpen_ = true;
        AnswerChoice();
    } else if (id == GM_NEW_GUARD) {
        // The new guard may be this seat while the choice is already open, so the answer is tried
        // again.
        guard = IntAt(push.body, 0);
        AnswerChoice();
    } else if (id == GM_MODE) {
        mode = IntAt(push.body, 0);
        playing = true;
        current = emperor;
    } else if (id == 221170) {
        ThrowRecord record;
        ThrowRecord::FromBody(push.body.data(), push.body.size(), {5, 64, 108}, record);
        throws.push_back(record);
        current = record.nNextChair;
        if (record.nChairNO == chair) {
            // The hand follows the server's record, so cards thrown for the seat after its turn
            // ran out leave it too.
            for (int i = 0; i < record.unite.nCardCount; ++i) {
                hand.erase(record.unite.nCardIDs[i]);
            }
        }
    } else if (id == 223100) {
        ++passes;
        current = IntAt(push.body, 16);
    } else if (id == 211080) {
        result = ResultRecord::Read(push.body.data());
        ended = true;
        playing = false;
    }
}

void RawRoundDriver::AnswerChoice()
{
    if (!answer || !choiceOpen_ || guard != chair) {
        return;
    }
    // With emperor 3 and guard 3 the answer is 4; with emperor 3 and guard 1 it is 2.
    const int choice = guard == emperor ? 4 : 2;
    client_->Send(229510, rawbodies::Relay(userId, GM_CHOICE, testsupport::Ints({choice})), false);
}
