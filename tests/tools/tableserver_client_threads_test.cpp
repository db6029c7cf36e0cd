// A whole round at the table server played by a client made of the client's own classes (the
// framework's channel, requests and notification dispatch with the card layer's requests), one seat
// against four robots, until the result record: its scores add up to zero and are those the rules
// class gives for the same deal, mode and moves; the card holder list the seat asks for matches its
// hand and hides the others'. Several seeds, so that the deals take different roads through the
// choice (明保, 暗保, playing alone, asking for a card).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/CMrVtTable.h"
#include "tests/tools/TableServerHarness.h"
#include "tests/tools/TableTestClient.h"

namespace {

// The rules with the banker and the guard as the server had them, dealing a given order.
class ReferenceRules : public CMrVtTable {
public:
    int ChooseFirstChair() override { return banker_; }

    // The 100 cards in entry order: the shuffle's keys fall with the wanted position.
    void Deal(int banker, const std::vector<int>& order)
    {
        std::map<int, std::uint32_t> key;
        for (std::size_t k = 0; k < order.size(); ++k) {
            key[order[k]] = static_cast<std::uint32_t>(1000 - k);
        }
        std::vector<std::uint32_t> keys;
        for (int id = 0; id < 108; ++id) {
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
            order.push_back(result.nDealtHands[(banker - i + 5) % 5][j]);
        }
    }
    return order;
}

struct RoundCase {
    std::uint32_t seed;
    int chair;
    bool askForCard;
    int mode;         // the mode the seat chooses, 0 when another chooses
    const char* what; // the seat's part in that deal
};

TEST(TableServerWithClient, ATestClientPlaysAWholeRoundAgainstFourRobots)
{
    const RoundCase cases[] = {
        {1, 0, false, 1, "the guard, choosing 明保"},
        {2, 2, false, 0, "a rebel"},
        {5, 1, false, 1, "the guard"},
        {9, 4, false, 0, "the emperor"},
        {4, 2, true, 0, "both role cards, asking for a card"},
        {6, 3, false, 4, "both role cards, playing alone (暗独)"},
        {23, 1, false, 0, "a rebel against a robot holding both role cards"},
    };
    for (const RoundCase& c : cases) {
        const std::uint32_t seed = c.seed;
        SCOPED_TRACE(c.what);
        TableServerSettings settings;
        settings.table.robotDelayMs = 0;
        settings.table.rounds = 1;
        settings.table.seed = seed;
        TableServerHarness server(settings);
        TableTestClient client(1001, c.chair, c.askForCard);
        std::string error;
        ASSERT_TRUE(client.Join(server.Port(), &error)) << "seed " << seed << ": " << error << "\n" << server.Dump();
        ASSERT_TRUE(client.PlayRound(&error)) << "seed " << seed << ": " << error << "\n" << server.Dump();
        ASSERT_TRUE(client.Result().has_value());
        const ResultRecord& result = *client.Result();
        client.Disconnect();
        EXPECT_TRUE(server.WaitEnd()) << "the server ends after its one round";
        EXPECT_EQ(server.Status(), 0);

        int sum = 0;
        for (int c = 0; c < 5; ++c) {
            sum += result.result.scoreChange[c];
        }
        EXPECT_EQ(sum, 0) << "seed " << seed;
        EXPECT_EQ(client.HandChecksMatched(), 1) << "seed " << seed;
        EXPECT_EQ(client.HandChecksDiffered(), 0) << "seed " << seed;
        EXPECT_GT(client.OwnThrows(), 0) << "seed " << seed;
        if (c.mode != 0) {
            EXPECT_EQ(client.Mode(), c.mode) << "seed " << seed;
        }
        if (c.askForCard) {
            EXPECT_GE(client.AskedGuardCard(), 0) << "seed " << seed;
            EXPECT_NE(client.Guard(), c.chair) << "the guard went to the twin's holder, seed " << seed;
        }

        // The rules class fed the same deal, mode and moves.
        ReferenceRules rules;
        rules.Deal(client.Start().nBanker, DealOrder(result, client.Start().nBanker));
        EXPECT_EQ(rules.GetEmperorChair(), client.Start().nEmperorChair) << "seed " << seed;
        if (client.AskedGuardCard() >= 0) {
            rules.SetGuard(client.Guard(), client.AskedGuardCard());
        }
        for (int c = 0; c < 5; ++c) {
            std::int32_t hand[64];
            const int n = rules.GetChairCards(c, hand);
            ASSERT_EQ(n, 20);
        }
        rules.SetMode(client.Mode());
        rules.EnterThrowState();
        rules.SetTurn(rules.GetEmperorChair(), rules.GetThrowWait());
        bool ended = false;
        for (const TableTestClient::Move& move : client.Moves()) {
            ASSERT_FALSE(ended) << "a move after the end, seed " << seed;
            if (move.pass) {
                PassRecord pass;
                pass.nChairNO = move.chair;
                ASSERT_TRUE(rules.ValidatePass(pass)) << "seed " << seed;
                rules.ApplyPass(pass);
                continue;
            }
            UniteDetails details;
            details.Clear();
            std::vector<std::int32_t> ids = move.ids;
            ASSERT_TRUE(rules.GetUniteDetails(move.chair, ids.data(), static_cast<int>(ids.size()), details, UT_PAIR));
            ThrowRecord record;
            record.nChairNO = move.chair;
            record.unite = details.records[0];
            ASSERT_EQ(rules.CheckThrow(record), 0) << "seed " << seed << " chair " << move.chair;
            rules.ApplyThrow(record);
            ended = rules.AfterThrow(record) == 1;
            if (!ended) {
                rules.SetTurn(record.nNextChair, rules.GetThrowWait());
            }
        }
        EXPECT_TRUE(ended) << "the moves end the game, seed " << seed;
        rules.SetBaseScore(1);
        std::vector<std::uint8_t> bytes(ResultRecord::kBytes, 0);
        rules.BuildGameResult(bytes, 0);
        const ResultRecord expected = ResultRecord::Read(bytes.data());
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(result.nPlaces[c], expected.nPlaces[c]) << "seed " << seed << " chair " << c;
            EXPECT_EQ(result.result.points[c], expected.result.points[c]) << "seed " << seed << " chair " << c;
            EXPECT_EQ(result.result.scoreChange[c], expected.result.scoreChange[c]) << "seed " << seed;
        }
    }
}

} // namespace
