// A whole round at the table server played by a client made of the client's own classes (the
// framework's channel, requests and notification dispatch with the card layer's requests), one seat
// against four robots, until the result record: its scores add up to zero and are those the rules
// class gives for the same deal, mode and moves; the card holder list the seat asks for matches its
// hand and hides the others'. Several seeds, so that the deals take different roads through the
// choice (明保, 暗保, playing alone, asking for a card).
#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/RoundReference.h"
#include "tests/tools/TableServerHarness.h"
#include "tests/tools/TableTestClient.h"

namespace {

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
        PlayedRound played{client.Start(),          result,        client.Mode(), client.Guard(),
                           client.AskedGuardCard(), client.Moves()};
        ResultRecord expected;
        ASSERT_TRUE(ReplayRound(played, &expected, &error)) << "seed " << seed << ": " << error;
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(result.nPlaces[c], expected.nPlaces[c]) << "seed " << seed << " chair " << c;
            EXPECT_EQ(result.result.points[c], expected.result.points[c]) << "seed " << seed << " chair " << c;
            EXPECT_EQ(result.result.scoreChange[c], expected.result.scoreChange[c]) << "seed " << seed;
        }
    }
}

} // namespace
