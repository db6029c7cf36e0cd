/*
 * Plays scripted card games through the ruleprobe tool and compares its answers with the expected
 * ones. A Script pairs each command with its answer; the helpers build hands, commands and answers
 * as text, and ExpectScript sends the whole script in one run, so the game's state carries over
 * from line to line. The order of steps therefore matters: deal, play, then throws and passes by
 * the chair whose turn it is. Turns go down the chair numbers, from 0 round to 4, and skip chairs
 * that are out of cards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ToolRunner.h"

namespace {

int Value(int id)
{
    // Ids run over two decks of 54: 82 is 28 in its deck, so its value is 28 % 13 + 1 = 3. The
    // "5"s named below are value 4.
    const int card = id % 54;
    return card == 52 ? 14 : card == 53 ? 15 : card % 13 + 1;
}

// The cards the game deals: one "3" (27) and no first-deck "4" of suit 2 (28).
std::vector<int> Kept()
{
    std::vector<int> kept;
    for (int id = 0; id < 108; ++id) {
        // Value 2 has eight ids and only 27 stays; with 28 gone as well, 108 - 8 leaves the 100
        // cards of a deal.
        if ((Value(id) == 2 && id != 27) || id == 28) {
            continue;
        }
        kept.push_back(id);
    }
    return kept;
}

std::vector<int> OfValue(int value)
{
    std::vector<int> ids;
    for (int id : Kept()) {
        if (Value(id) == value) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b, const std::vector<int>& c)
{
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
}

// The emperor's "5"s, "6"s, "3" and three "4"s at chair 0, the guard at chair 1, and so on up the
// values; the jokers at chair 4.
std::array<std::vector<int>, 5> GroupHands()
{
    // Each hand must come to 20 cards, 8 + 8 + 4, and the five together to exactly Kept(). The
    // eight cards of value 1 are split between chairs 2 and 3, the seven of value 3 between chairs
    // 0 and 1.
    return {Join(OfValue(4), OfValue(5), {27, 2, 15, 41}), Join(OfValue(6), OfValue(7), {82, 56, 69, 95}),
            Join(OfValue(8), OfValue(9), {0, 13, 26, 39}), Join(OfValue(10), OfValue(11), {54, 67, 80, 93}),
            Join(OfValue(12), OfValue(13), {52, 53, 106, 107})};
}

// "deal BANKER ..." that gives each chair its hand: entry k goes to the chair k steps before the banker.
std::string DealLine(int banker, const std::array<std::vector<int>, 5>& hands)
{
    std::string line = "deal " + std::to_string(banker);
    std::array<std::size_t, 5> used{};
    for (int k = 0; k < 100; ++k) {
        // The added 5 keeps the chair in 0-4 once banker - k is negative: banker 2 and k = 3 give
        // -1, then chair 4. Each chair comes up 20 times, so a shorter hand would be read past its
        // end.
        const std::size_t chair = static_cast<std::size_t>(((banker - k) % 5 + 5) % 5);
        line += " " + std::to_string(hands[chair][used[chair]++]);
    }
    return line;
}

std::string Ids(const std::vector<int>& ids)
{
    std::string text;
    for (int id : ids) {
        text += " " + std::to_string(id);
    }
    return text;
}

std::string ThrowLine(int chair, const std::vector<int>& ids)
{
    return "throw " + std::to_string(chair) + Ids(ids);
}

using Script = std::vector<std::pair<std::string, std::string>>;

std::string Thrown(int next, int place, int end)
{
    return "thrown next=" + std::to_string(next) + " place=" + std::to_string(place) + " end=" + std::to_string(end);
}

std::string Passed(int next, int trick, int winner)
{
    return "passed next=" + std::to_string(next) + " trick=" + std::to_string(trick) +
           " winner=" + std::to_string(winner);
}

// The chairs pass in turn; the last one's pass ends the trick for winner, and lead plays next.
void Round(Script& s, const std::vector<int>& chairs, int winner, int lead)
{
    for (std::size_t i = 0; i < chairs.size(); ++i) {
        // {4, 3, 2, 1} with winner 0 gives three passes with trick=0 and winner=-1, then "pass 1"
        // with trick=1. winner and lead differ when the winner has thrown its last card.
        const bool last = i + 1 == chairs.size();
        s.push_back(
            {"pass " + std::to_string(chairs[i]), last ? Passed(lead, 1, winner) : Passed(chairs[i + 1], 0, -1)});
    }
}

void ExpectScript(const Script& script)
{
    std::string input;
    for (const auto& step : script) {
        input += step.first + "\n";
    }
    ToolRunner tool;
    ASSERT_EQ(tool.RunWithInput("ruleprobe", {}, input), 0) << tool.Errors();
    std::istringstream out(tool.Output());
    std::string line;
    std::size_t i = 0;
    while (std::getline(out, line)) {
        ASSERT_LT(i, script.size()) << "extra answer " << line;
        // An empty expected text leaves the answer unchecked but still counts it.
        if (!script[i].second.empty()) {
            EXPECT_EQ(line, script[i].second) << "after " << script[i].first.substr(0, 40);
        }
        ++i;
    }
    EXPECT_EQ(i, script.size()) << "one answer per command";
}

TEST(RuleprobeTest, AnOpenGuardGameToItsResult)
{
    Script s;
    s.push_back({DealLine(0, GroupHands()), "dealt emperor=0 guard=1 solo=0 bonus=8,8,8,8,11"});
    s.push_back({"play 1", "playing current=0"});
    s.push_back({ThrowLine(0, OfValue(4)), Thrown(4, 0, 0)});
    Round(s, {4, 3, 2, 1}, 0, 0);
    s.push_back({"hint 4", "error free lead"});
    // The "5"s are gone: a card counts in the hand only while it is there.
    s.push_back({ThrowLine(0, OfValue(4)), "refused 5"});
    s.push_back({ThrowLine(0, OfValue(5)), Thrown(4, 0, 0)});
    // A hint does not wait for the turn: chair 4 is next, yet chair 3 gets one too. Each names the
    // lower of the chair's two groups of eight.
    s.push_back({"hint 4", "hint order=12"});
    s.push_back({"hint 3", "hint order=10"});
    Round(s, {4, 3, 2, 1}, 0, 0);
    s.push_back({ThrowLine(0, {27, 2, 15, 41}), Thrown(4, 1, 0)});
    s.push_back({ThrowLine(4, {52, 106}), "refused 9"});
    s.push_back({"hint 4", "hint none"});
    s.push_back({"hint 1", "hint none"});
    // The emperor is out; after everyone passes the lead goes on to chair 4.
    Round(s, {4, 3, 2, 1}, 0, 4);
    s.push_back({ThrowLine(4, OfValue(12)), Thrown(3, 0, 0)});
    Round(s, {3, 2, 1}, 4, 4);
    s.push_back({ThrowLine(4, OfValue(13)), Thrown(3, 0, 0)});
    Round(s, {3, 2, 1}, 4, 4);
    // 52 and 53 differ in value, 14 and 15, so they cannot go in one throw, while 52 and 106 can.
    s.push_back({ThrowLine(4, {52, 53}), "refused 8"});
    s.push_back({ThrowLine(4, {52, 106}), Thrown(3, 0, 0)});
    Round(s, {3, 2, 1}, 4, 4);
    s.push_back({ThrowLine(4, {53, 107}), Thrown(3, 2, 0)});
    Round(s, {3, 2, 1}, 4, 3);
    s.push_back({ThrowLine(3, OfValue(10)), Thrown(2, 0, 0)});
    Round(s, {2, 1}, 3, 3);
    s.push_back({ThrowLine(3, OfValue(11)), Thrown(2, 0, 0)});
    Round(s, {2, 1}, 3, 3);
    s.push_back({ThrowLine(3, {54, 67, 80, 93}), Thrown(2, 3, 0)});
    // Four cards of value 1 against four of value 1: a tie does not beat the standing throw.
    s.push_back({ThrowLine(2, {0, 13, 26, 39}), "refused 9"});
    Round(s, {2, 1}, 3, 2);
    s.push_back({ThrowLine(2, OfValue(8)), Thrown(1, 0, 0)});
    Round(s, {1}, 2, 2);
    s.push_back({"result", "error not ended"});
    s.push_back({ThrowLine(2, OfValue(9)), Thrown(1, 0, 0)});
    Round(s, {1}, 2, 2);
    // The fourth chair to run out ends the game, and next stays at the thrower. Chair 1 still
    // holds its whole hand and takes place 5.
    s.push_back({ThrowLine(2, {0, 13, 26, 39}), Thrown(2, 4, 1)});
    s.push_back({"pass 1", "error ended"});
    s.push_back({ThrowLine(1, OfValue(6)), "error ended"});
    s.push_back({"result", "result places=1,5,4,3,2 scores=-3,-3,-3,-3,12 win=0,0,0,0,0"});
    // The tool lists a hand by ascending id, whereas GroupHands() has it by value.
    std::vector<int> guard = GroupHands()[1];
    std::sort(guard.begin(), guard.end());
    s.push_back({"hand 1", "hand" + Ids(guard)});
    s.push_back({"hand 0", "hand"});
    ExpectScript(s);
}

TEST(RuleprobeTest, AHiddenSoloGameWhereOthersTakeTheLead)
{
    std::array<std::vector<int>, 5> hands = GroupHands();
    // Swapping 41 and 82 is the only change to the deal: it moves the guard to chair 0, the
    // emperor itself, and sets solo to 1.
    std::replace(hands[0].begin(), hands[0].end(), 41, 82);
    std::replace(hands[1].begin(), hands[1].end(), 82, 41);
    Script s;
    s.push_back({DealLine(0, hands), "dealt emperor=0 guard=0 solo=1 bonus=8,8,8,8,11"});
    s.push_back({"play 4", "playing current=0"});
    s.push_back({ThrowLine(0, OfValue(4)), Thrown(4, 0, 0)});
    s.push_back({ThrowLine(4, OfValue(12)), Thrown(3, 0, 0)});
    s.push_back({"pass 3", Passed(2, 0, -1)});
    s.push_back({"pass 2", Passed(1, 0, -1)});
    s.push_back({"pass 1", Passed(0, 0, -1)});
    // The turn is at chair 0, so this pass is refused and must not move the turn: chair 0's own
    // pass still ends the trick.
    s.push_back({"pass 4", "refused 0"});
    s.push_back({"pass 0", Passed(4, 1, 4)});
    s.push_back({ThrowLine(4, OfValue(13)), Thrown(3, 0, 0)});
    Round(s, {3, 2, 1, 0}, 4, 4);
    s.push_back({ThrowLine(4, {52, 106}), Thrown(3, 0, 0)});
    Round(s, {3, 2, 1, 0}, 4, 4);
    s.push_back({ThrowLine(4, {53, 107}), Thrown(3, 1, 0)});
    Round(s, {3, 2, 1, 0}, 4, 3);
    s.push_back({ThrowLine(3, OfValue(10)), Thrown(2, 0, 0)});
    s.push_back({"pass 2", Passed(1, 0, -1)});
    s.push_back({"pass 1", Passed(0, 0, -1)});
    s.push_back({ThrowLine(0, OfValue(5)), "refused 9"});
    s.push_back({"pass 0", Passed(3, 1, 3)});
    s.push_back({ThrowLine(3, {54, 67, 80, 93}), Thrown(2, 0, 0)});
    s.push_back({"pass 2", Passed(1, 0, -1)});
    // The order is not always Value(): chair 1 holds only values 3, 6 and 7, yet its hint is 20.
    s.push_back({"hint 1", "hint order=20"});
    s.push_back({ThrowLine(1, {41, 56, 69, 95}), Thrown(0, 0, 0)});
    s.push_back({ThrowLine(0, {27, 2, 15, 82}), "refused 9"});
    Round(s, {0, 3, 2}, 1, 1);
    s.push_back({ThrowLine(1, OfValue(6)), Thrown(0, 0, 0)});
    Round(s, {0, 3, 2}, 1, 1);
    s.push_back({ThrowLine(1, OfValue(7)), Thrown(0, 2, 0)});
    Round(s, {0, 3, 2}, 1, 0);
    s.push_back({ThrowLine(0, OfValue(5)), Thrown(3, 0, 0)});
    Round(s, {3, 2}, 0, 0);
    // Here the third chair to run out already ends the game, while chairs 3 and 2 still hold
    // cards.
    s.push_back({ThrowLine(0, {27, 2, 15, 82}), Thrown(0, 3, 1)});
    s.push_back({"result", "result places=3,2,4,5,1 scores=-3,-3,-3,-3,12 win=0,0,0,0,0"});
    ExpectScript(s);
}

TEST(RuleprobeTest, RefusalsAndMalformedCommands)
{
    std::string many = "throw 0";
    // 41 ids are within the command's limit of 64, so they reach the rules, which refuse the count
    // before the repeated id.
    for (int i = 0; i < 41; ++i) {
        many += " 3";
    }
    std::vector<int> withDropped = Kept();
    // With 28 in place of id 0 there are still 100 different ids, so only the check of which cards
    // they are can refuse the deal.
    withDropped[0] = 28;
    std::string dropped = "deal 0";
    for (int id : withDropped) {
        dropped += " " + std::to_string(id);
    }
    // The first throw comes before any deal. Chair 3 does hold 54, so only the turn refuses it
    // there, while chair 0 has the turn but lacks the card.
    const Script s = {
        {"throw 0 3", "refused 2"},
        {DealLine(2, GroupHands()), ""},
        {"play 1", ""},
        {many, "refused 1"},
        {"throw 3 54", "refused 3"},
        {"throw 0 54", "refused 5"},
        {"throw 0 3 -1", "refused 6"},
        {"throw 0 3 3", "refused 7"},
        {"throw 0 3 4", "refused 8"},
        {"throw 0 -2", "error throw wants a chair and 1-64 ids, -1 the only negative one"},
        {"throw 0", "error throw wants a chair and 1-64 ids, -1 the only negative one"},
        {"throw 0  3", "error bad number"},
        {"throw 0 x", "error bad number"},
        {"deal 0 1 2 3", "error deal wants a banker 0-4 and 100 ids"},
        {dropped, "error the ids are not the 100 kept cards"},
        {"hint 5", "error hint wants a chair 0-4"},
        {"hand -1", "error hand wants a chair 0-4"},
        {"play 5", "error play wants a mode 0-4"},
        {"result 1", "error result takes nothing"},
        {"jump", "error unknown command"},
        {"", "error unknown command"},
        // Nothing above changed the game: the emperor still leads.
        {ThrowLine(0, OfValue(4)), Thrown(4, 0, 0)},
    };
    ExpectScript(s);
}

} // namespace
