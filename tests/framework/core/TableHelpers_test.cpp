/*
 * Checks the small table helpers one by one: random seats, elapsed time, levels and base amounts,
 * flag words, id lists, level titles and the server settings path. Most checks pair a value at a
 * boundary with its neighbour, so a comparison that is off by one shows up. The tests share no
 * state; the time test uses a manual clock and the path test a temporary folder, so neither
 * depends on real time or on installed files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "framework/core/TableHelpers.h"
#include "platform/Clock.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(TableHelpers, RandomIntStaysInRangeAndReachesEverySeatAtOnce)
{
    // Many calls in the same second: a generator reseeded from the clock would give one seat.
    bool seen[5] = {};
    // With 500 fair draws the chance of missing a given seat is 0.8 to the power 500, far below
    // anything a run would meet. The range is asserted before the seat is used as an index, so a
    // bad value ends the test instead of writing outside the array.
    for (int i = 0; i < 500; ++i) {
        const int seat = RandomInt(5);
        ASSERT_GE(seat, 0);
        ASSERT_LT(seat, 5);
        seen[seat] = true;
    }
    for (bool s : seen) {
        EXPECT_TRUE(s);
    }
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomInt(-3), 0);
    EXPECT_EQ(RandomInt(1), 0);
}

TEST(TableHelpers, ElapsedTimeCountsWholeSecondsUpToTheLimit)
{
    platform::ManualClock clock;
    int seconds = -1;
    int minutes = -1;
    // A start of 0 counts as no start: the result is 0 and both outputs are set to 0, which the
    // initial -1 makes visible.
    EXPECT_EQ(GetElapsedTime(0, seconds, minutes, 1000), 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(minutes, 0);

    const DWORD start = GetTickCount();
    // 125,900 ms is 125 whole seconds, the rest being dropped. The minutes are the same time in
    // another unit, not a part split off: seconds stays 125 while minutes is 2.
    clock.Advance(125'900);
    EXPECT_EQ(GetElapsedTime(start, seconds, minutes, 1000), 1);
    EXPECT_EQ(seconds, 125);
    EXPECT_EQ(minutes, 2);
    // Above the limit the time does not count.
    EXPECT_EQ(GetElapsedTime(start, seconds, minutes, 100), 1);
    // Over the limit both outputs are cleared, yet the result is still 1, so a caller cannot
    // detect this case from the result alone.
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(minutes, 0);
}

TEST(TableHelpers, LevelOfAmount)
{
    struct Case {
        std::int64_t amount;
        int unit;
        int level;
    };
    // The unit scales the amount: 990 at unit 10 ranks like 99 (level 3), and 1000 at unit 10 like
    // 100 (level 4). Anything below 10 units, negative amounts included, is level 0, and level 19
    // begins at 86640 and still holds at a million.
    const Case cases[] = {{99, 1, 3},     {100, 1, 4},    {0, 1, 0},          {-5, 1, 0},   {9, 1, 0},    {10, 1, 1},
                          {86640, 1, 19}, {86639, 1, 18}, {1'000'000, 1, 19}, {990, 10, 3}, {1000, 10, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(LevelOfAmount(c.amount, c.unit), c.level) << c.amount << " unit " << c.unit;
    }
}

TEST(TableHelpers, BaseAmountsFromTheLowestAmount)
{
    struct Case {
        std::int32_t amounts[3];
        int t;
        std::int64_t unit;
    };
    // The lowest amount picks the unit, as in 799 giving 4 and 800 giving 8, and a negative one
    // still gives 1. A t of 25 triples the 8 to 24, while 9 leaves it alone.
    const Case cases[] = {{{50, 900, 900}, 0, 1},  {{250, 900, 900}, 0, 2}, {{799, 900, 900}, 0, 4},
                          {{800, 900, 900}, 0, 8}, {{-10, 900, 900}, 0, 1}, {{800, 900, 900}, 25, 24},
                          {{800, 900, 900}, 9, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(BaseSilverUnit(c.amounts, c.t, 3), c.unit) << c.amounts[0] << " t " << c.t;
    }
    const std::int32_t scores[] = {900, 250, 400};
    EXPECT_EQ(BaseScoreByLevel(scores, 3, 1), 10);
    EXPECT_EQ(BaseScoreByLevel(scores, 3, 100), 1);
}

TEST(TableHelpers, FlagTestsOverSeatWords)
{
    const DWORD words[] = {0x4006, 0x4004, 0x0006};
    EXPECT_TRUE(AllHaveFlags(words, 3, 0x4));
    // The second word, 0x4004, lacks bit 0x2.
    EXPECT_FALSE(AllHaveFlags(words, 3, 0x2));
    EXPECT_TRUE(AnyHasFlags(words, 3, 0x4002));
    EXPECT_FALSE(AnyHasFlags(words, 3, 0x8));
    // Over no words every word has the bits and none does.
    EXPECT_TRUE(AllHaveFlags(words, 0, 0x8));
    EXPECT_FALSE(AnyHasFlags(words, 0, 0x4));
    // Only the first two words are counted; the third, 0x0006, would make all4000 false.
    const StartFlags flags = GetStartFlags(words, 2);
    EXPECT_FALSE(flags.all2);
    EXPECT_TRUE(flags.all4);
    EXPECT_TRUE(flags.all4000);
}

TEST(TableHelpers, IdListsAndSums)
{
    std::int32_t ids[4] = {1, 2, 3, 4};
    // The fourth element lies beyond the count and must keep its 4, which would reveal a write
    // past the end.
    EXPECT_EQ(FillNegOne(ids, 3), -1);
    EXPECT_EQ(ids[2], -1);
    EXPECT_EQ(ids[3], 4);
    EXPECT_EQ(FillNegOne(ids, 0), -1);
    EXPECT_EQ(ids[3], 4);

    const std::int32_t big[] = {2'000'000'000, 2'000'000'000, -1};
    // The sum exceeds the 32-bit range, so it has to be accumulated in 64 bits.
    EXPECT_EQ(SumValues(big, 3), 3'999'999'999LL);

    const std::int32_t limits[] = {0, 5, 5};
    const std::int32_t within[] = {99, 5, 0};
    const std::int32_t above[] = {0, 0, 6};
    // A limit of 0 means no limit, so 99 passes there; a value equal to its limit passes too, and
    // 6 against 5 fails.
    EXPECT_TRUE(IsWithinLimits(limits, within, 3));
    EXPECT_FALSE(IsWithinLimits(limits, above, 3));

    const std::int32_t values[] = {-1, 7, 0};
    EXPECT_TRUE(ContainsValue(values, 3, 7));
    EXPECT_TRUE(ContainsValue(values, 3, 0));
    // -1 marks an empty place in an id list, so it is not found even though the first element
    // holds it.
    EXPECT_FALSE(ContainsValue(values, 3, -1));
    EXPECT_FALSE(ContainsValue(values, 2, 0));
}

TEST(TableHelpers, LevelTitleLookup)
{
    LevelTitleEntry map[2];
    map[0].key = 3;
    std::snprintf(map[0].title, sizeof(map[0].title), "novice");
    map[1].key = 4;
    std::memset(map[1].title, 'x', sizeof(map[1].title)); // a title without a terminator stays in its field
    std::string out = "kept";
    // A miss leaves the output string as it was.
    EXPECT_FALSE(FindLevelTitle(map, 9, out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(FindLevelTitle(map, 3, out));
    EXPECT_EQ(out, "novice");
    EXPECT_TRUE(FindLevelTitle(map, 4, out));
    EXPECT_EQ(out, std::string(32, 'x'));
}

TEST(TableHelpers, ServerSettingsPathNamesTheGamesFile)
{
    testsupport::TempFolder folder("mrvt-svr-");
    const std::string dir = folder.Path().string() + "/";
    // Without the file the name is made from the program's name.
    EXPECT_EQ(ServerSettingsPathIn(dir, "mrvt"), dir + "mrvtsvr.ini");
    EXPECT_EQ(ServerSettingsPathIn(dir, "mr"), dir + "mrsvr.ini");
    // Created only now, since the checks above need the file to be absent. Once it exists, its own
    // spelling is returned instead of the made name, and a folder given without the final slash
    // gets one.
    std::ofstream(folder.Path() / "MrVtSvr.ini") << "[SoloAlone]\nKickTime=30\n";
    EXPECT_EQ(ServerSettingsPathIn(dir, "mrvt"), dir + "MrVtSvr.ini");
    EXPECT_EQ(ServerSettingsPathIn(folder.Path().string(), "mrvt_client"), dir + "MrVtSvr.ini");
}

} // namespace
