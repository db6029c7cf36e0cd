/*
 * Checks that the game's binary records keep their byte layout, that a table fills them with only
 * what a given chair may see, and that message bodies are refused when their size or values are
 * out of range. The layout tests read patterned bytes into a record and compare them with the
 * written copy or with integers loaded at fixed offsets. The builder tests share a fixture that
 * seats five players, deals a fixed order and then asks the table for records and snapshots.
 * Players must be seated before the deal, and the deal must precede any record that shows hands.
 * The body tests need no table contents and work on byte buffers alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "MrVtDeals.h"
#include "game/GameCodes.h"
#include "game/GameRecords.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// Since 131 is odd, the 256 bytes of a block all differ, and the shift term moves each following
// block on by one. With seed 1 the bytes start 1, 132, 7, and byte 256 is 2 rather than 1 again,
// so a field read 256 bytes off is noticed.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 131 + seed + (i >> 8));
    }
    return bytes;
}

// Works for a type with kBytes, a static Read and a Write. The output starts zeroed, so a field
// that Read or Write skips shows up as a difference from the pattern wherever the pattern is not
// zero.
template <class Record> void ExpectRoundTrip(unsigned seed)
{
    const std::vector<std::uint8_t> in = Pattern(Record::kBytes, seed);
    std::vector<std::uint8_t> out(Record::kBytes, 0);
    Record::Read(in.data()).Write(out.data());
    EXPECT_EQ(out, in) << Record::kBytes;
}

TEST(GameRecords, ByteExactRoundTrips)
{
    ExpectRoundTrip<StartRecord>(1);
    ExpectRoundTrip<PlayState>(2);
    ExpectRoundTrip<TableRecord>(3);
    ExpectRoundTrip<ResultRecord>(4);
    ExpectRoundTrip<CardEntry>(5);
}

TEST(GameRecords, FieldsSitAtTheirOffsets)
{
    std::vector<std::uint8_t> bytes = Pattern(TableRecord::kBytes, 9);
    const TableRecord t = TableRecord::Read(bytes.data());
    // Captures the buffer by reference, so after the buffer is refilled further down the same
    // lambda reads the new bytes.
    const auto at = [&](std::size_t offset) { return platform::LoadLe32Signed(bytes.data() + offset); };
    EXPECT_EQ(t.start.nBout, at(32));
    EXPECT_EQ(t.start.nHand[0], at(80));
    // The hand at 80 holds 64 four-byte ids, so the partner's starts at 80 + 256 = 336 and its
    // last id lies 63 * 4 = 252 bytes further on.
    EXPECT_EQ(t.start.nPartnerHand[63], at(336 + 252));
    EXPECT_EQ(t.start.nGuardCardID, at(620));
    EXPECT_EQ(t.start.bonusGroups[1].nChairNO, at(660 + 36));
    // Groups are 36 bytes apart, so this is offset 660 + 684 + 32 = 1376. Checking the last
    // element of an array catches a wrong stride that the first would hide.
    EXPECT_EQ(t.start.bonusGroups[19].nCardIDs[7], at(660 + 19 * 36 + 32));
    EXPECT_EQ(t.start.nSolo, at(1400));
    EXPECT_EQ(t.play.nLastThrowChair, at(1420));
    EXPECT_EQ(t.play.lastThrow.nCardCount, at(1420 + 4 + 12));
    EXPECT_EQ(t.play.entries[99].nCount, at(1420 + 316 + 99 * 32 + 28));
    // Stored row by row with 30 values to a row: element [7][29] is number 239, which is 956 bytes
    // into the array.
    EXPECT_EQ(t.play.nScoreHistory[7][29], at(1420 + 3556 + 4 * (7 * 30 + 29)));
    EXPECT_EQ(t.play.nTableCards[4][63], at(1420 + 4548 + 4 * (4 * 64 + 63)));
    EXPECT_EQ(t.play.clocks[4].nAutoThrows, at(1420 + 5872 + 4 * 36 + 16));

    bytes = Pattern(ResultRecord::kBytes, 11);
    const ResultRecord r = ResultRecord::Read(bytes.data());
    EXPECT_EQ(r.result.notPlayingMask, at(420));
    EXPECT_EQ(r.nEndHands[4][63], at(452 + 4 * (4 * 64 + 63)));
    EXPECT_EQ(r.nDealtHands[0][0], at(1808));
    EXPECT_EQ(r.nBonus[4], at(3108 + 16));
}

// Holds a table whose five players, deal and clock are fixed, so the tests can name chairs and
// card ids as literals.
class RecordBuilders : public ::testing::Test {
protected:
    RecordBuilders()
    {
        // Points the program folder at a temporary one for the test's lifetime. The destructor
        // resets it before the folder member itself is destroyed.
        platform::SetProgramFolderForTesting(folder.Path());
        for (int c = 0; c < 5; ++c) {
            players[static_cast<std::size_t>(c)].userId = 10 + c;
            players[static_cast<std::size_t>(c)].seat = c;
        }
    }
    ~RecordBuilders() override { platform::SetProgramFolderForTesting({}); }
    // The flags are set before each player is added. AddPlayer takes the address of an element of
    // players, which is declared before table and so outlives it. A positive result means the
    // player was seated.
    void SeatPlayers(DWORD flags)
    {
        for (CTablePlayer& p : players) {
            p.flagsA = flags;
            ASSERT_GT(table.AddPlayer(&p), 0);
        }
    }
    void Deal()
    {
        // Emperor at chair 4, guard at chair 0: the kept order with the "3" and an early card swapped.
        std::vector<std::int32_t> order = KeptCards();
        std::swap(order[25], order[26]);
        table.DealFixed(0, order);
        // Later checks use chairs 4 and 0 as literals, so a change in the fixed deal stops here
        // instead of surfacing as odd record values.
        ASSERT_EQ(table.GetEmperorChair(), 4);
        ASSERT_EQ(table.GetGuardChair(), 0);
    }

    testsupport::TempFolder folder{"mrvt-records-"};
    // The table is not handed this clock, yet advancing it moves the seconds the table reports.
    platform::ManualClock clock;
    std::array<CTablePlayer, 5> players;
    ScriptTable table;
};

TEST_F(RecordBuilders, StartRecordShowsThePartnerOnlyWhenEverySeatAllows)
{
    SeatPlayers(0x0);
    Deal();
    StartRecord s = table.BuildStartRecord(0, false);
    EXPECT_EQ(s.n20, 20);
    EXPECT_EQ(s.n90, 90);
    EXPECT_EQ(s.nHand[19] >= 0, true);
    // A hand is 20 cards in a 64-entry array: index 19 is the last card and index 20 the first
    // filler, marked -1.
    EXPECT_EQ(s.nHand[20], -1);
    for (int id : s.nPartnerHand) {
        EXPECT_EQ(id, -1);
    }
    EXPECT_EQ(s.nEmperorChair, 4);
    EXPECT_EQ(s.nGuardCardID, 82);
    EXPECT_EQ(s.nEmperorCardID, 27);
    EXPECT_EQ(s.nMingAnWait, 10);

    // The same five players sit at a second table, now with bit 0 set in every seat's flags, so
    // the partner's hand may be shown. The same swap in the order keeps the emperor and guard on
    // the chairs used above.
    ScriptTable flagged;
    for (CTablePlayer& p : players) {
        p.flagsA = 0x1;
        ASSERT_GT(flagged.AddPlayer(&p), 0);
    }
    std::vector<std::int32_t> order = KeptCards();
    std::swap(order[25], order[26]);
    flagged.DealFixed(0, order);
    // The guard's partner is the emperor, at chair 4, not chair 3 two places on.
    s = flagged.BuildStartRecord(0, false);
    const std::vector<std::int32_t> emperorHand = flagged.Hand(4);
    std::vector<std::int32_t> shown(s.nPartnerHand, s.nPartnerHand + 20);
    // The comparison is about which cards are shown, not their order, so the record's copy is
    // sorted to match the ascending list from Hand().
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, emperorHand);
    // A rebel has no partner to show.
    s = flagged.BuildStartRecord(2, false);
    EXPECT_EQ(s.nPartnerHand[0], -1);
    // The common part leaves the hands and the value at 76 at 0.
    s = flagged.BuildStartRecord(2, true);
    EXPECT_EQ(s.n20, 0);
    EXPECT_EQ(s.nHand[0], 0);
    EXPECT_EQ(s.nPartnerHand[0], 0);
    EXPECT_EQ(s.nEmperorChair, 4);

    // Filled with 0xEE first, so bytes the snapshot leaves unwritten would differ from the record.
    // The snapshot for chair 0 must equal the non-common record for that chair.
    std::vector<std::uint8_t> bytes(flagged.GetStartSnapshotSize(), 0xEE);
    flagged.FillStartSnapshot(bytes, 0);
    EXPECT_EQ(StartRecord::Read(bytes.data()), flagged.BuildStartRecord(0, false));
}

TEST_F(RecordBuilders, TableRecordHidesOtherHands)
{
    SeatPlayers(0x0);
    Deal();
    table.StartPlay(kModeHiddenGuard);
    clock.Advance(12'500);
    TableRecord t = table.BuildTableRecord(3, false);
    // 12.5 seconds have passed and the record carries whole seconds, rounded down to 12.
    EXPECT_EQ(t.start.nClockSeconds, 12);
    EXPECT_EQ(t.start.nDealSeconds, 12);
    EXPECT_EQ(t.start.n20, 0);
    EXPECT_EQ(t.start.nHand[0], 0);
    int own = 0;
    for (const CardEntry& e : t.play.entries) {
        ASSERT_EQ(e.nState, CS_IN_HAND);
        // An id is present exactly when chair 3, the viewer, holds the card. The count below
        // confirms that 20 of the 100 entries belong to that chair, so the check cannot pass on an
        // empty hand.
        EXPECT_EQ(e.nCardID >= 0, e.nHolder == 3);
        own += e.nHolder == 3 ? 1 : 0;
        EXPECT_EQ(e.nCount, 20);
        EXPECT_GE(e.nValue, 1); // the value, suit and rank stay
    }
    EXPECT_EQ(own, 20);
    EXPECT_EQ(t.play.clocks[2].nHandCount, 20);
    EXPECT_EQ(t.play.nLevel, 1);
    EXPECT_EQ(t.play.nLastThrowChair, -1);
    // The common form is not tied to a viewer, so even chair 3's own ids must be -1.
    t = table.BuildTableRecord(3, true);
    for (const CardEntry& e : t.play.entries) {
        EXPECT_EQ(e.nCardID, -1);
    }
    std::vector<std::uint8_t> bytes(table.GetTableSnapshotSize(), 0);
    table.FillTableSnapshot(bytes, 3);
    EXPECT_EQ(TableRecord::Read(bytes.data()), table.BuildTableRecord(3, false));

    // The table-state record: the framework's part, then the score history and totals.
    std::vector<std::uint8_t> info(table.GetTableInfoSize(), 0xEE);
    table.FillTableInfo(info);
    EXPECT_EQ(platform::LoadLe32Signed(info.data() + 8), 5);
    EXPECT_EQ(platform::LoadLe32Signed(info.data() + 88), 0);
    // The buffer started at 0xEE, so a zero here proves that the fill reached this byte.
    EXPECT_EQ(info[1095], 0);
}

TEST_F(RecordBuilders, ResultHistoryAndConversion)
{
    SeatPlayers(0x0);
    GameResultRecord r;
    r.bout = 31;
    r.baseScore = 3;
    r.baseSilver = 0;
    const std::int32_t points[5] = {4, -1, -1, -1, -1};
    std::copy(points, points + 5, r.points);
    table.ConvertPoints(r);
    // Points are multiplied by the base score, 4 * 3 = 12 for chair 0 and -1 * 3 = -3 for chair 1.
    // A base silver of 0 leaves the silver change at 0.
    EXPECT_EQ(r.scoreChange[0], 12);
    EXPECT_EQ(r.silverChange[0], 0);
    table.OnResultApplied(r);
    // Bouts count from 1 and the history has 30 slots, so bout 31 maps to (31 - 1) % 30 = 0.
    EXPECT_EQ(table.GetHistory(0, 0), 12); // bout 31 is slot 0 again
    EXPECT_EQ(table.GetHistoryTotal(1), -3);
    r.baseSilver = 10;
    table.ConvertPoints(r);
    EXPECT_EQ(r.silverChange[1], -10);
    table.OnResultApplied(r);
    // With a base silver of 10, chair 1 loses 10 silver, and its total goes from -3 to -13.
    EXPECT_EQ(table.GetHistoryTotal(1), -13);
    // Bout 0 has no slot in a history that counts from 1, so applying it must leave the totals
    // alone.
    r.bout = 0;
    table.OnResultApplied(r);
    EXPECT_EQ(table.GetHistoryTotal(1), -13);
}

TEST(GameCodes, RequestBodiesKeepEachCodesOrder)
{
    // Reads the first 16 bytes as four little-endian integers, so it may be used only on a body at
    // least that long; the empty one below is tested with empty() instead.
    const auto ints = [](const std::string& body) {
        std::array<std::int32_t, 4> v{};
        for (int i = 0; i < 4; ++i) {
            v[static_cast<std::size_t>(i)] =
                platform::LoadLe32Signed(reinterpret_cast<const std::uint8_t*>(body.data()) + 4 * i);
        }
        return v;
    };
    using Ints = std::array<std::int32_t, 4>;
    EXPECT_EQ(ints(GameRequestBody(GM_RESULT_SHOWN, 1, 2, 3, 4)), (Ints{1, 2, 3, 4}));
    EXPECT_EQ(ints(GameRequestBody(GM_SIGN_IN, 1, 2, 3, 4)), (Ints{1, 2, 3, 4}));
    // For these two codes the third argument moves to the front and the others keep their order:
    // 1, 2, 3, 4 is written as 3, 1, 2, 4.
    EXPECT_EQ(ints(GameRequestBody(GM_DEAL_SHOWN, 1, 2, 3, 4)), (Ints{3, 1, 2, 4}));
    EXPECT_EQ(ints(GameRequestBody(GM_HAND_CHECK, 1, 2, 3, 4)), (Ints{3, 1, 2, 4}));
    EXPECT_TRUE(GameRequestBody(GM_VOICE, 1, 2, 3, 4).empty());
    // GM_NEW_GUARD is the upper end of the accepted ids, so the pair tests both sides of that
    // limit.
    EXPECT_TRUE(CMrVtTable().IsGameMessageId(GM_NEW_GUARD));
    EXPECT_FALSE(CMrVtTable().IsGameMessageId(GM_NEW_GUARD + 1));
}

TEST(GameCodes, BodiesAreCheckedBeforeUse)
{
    std::string why;
    // Builds a body from integers. The vector it returns is a temporary that lives to the end of
    // the full expression, so passing its data() straight into a reader is valid, while keeping
    // that pointer would not be.
    const auto le = [](std::initializer_list<std::int32_t> values) {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t v : values) {
            std::uint8_t b[4];
            platform::StoreLe32(b, v);
            bytes.insert(bytes.end(), b, b + 4);
        }
        return bytes;
    };
    VoiceBody voice;
    // Chair 4 and phrase 10 are the highest values accepted. The refusals that follow each break
    // one rule: a byte short, chair 5, phrase 11, chair -1.
    EXPECT_TRUE(ReadVoiceBody(le({4, 10}).data(), 8, voice));
    EXPECT_EQ(voice.phrase, 10);
    EXPECT_FALSE(ReadVoiceBody(le({4, 10}).data(), 7, voice, &why));
    EXPECT_FALSE(ReadVoiceBody(le({5, 1}).data(), 8, voice, &why));
    EXPECT_FALSE(ReadVoiceBody(le({0, 11}).data(), 8, voice, &why));
    EXPECT_FALSE(ReadVoiceBody(le({-1, 0}).data(), 8, voice, &why));
    const auto back = WriteVoiceBody({2, 3});
    EXPECT_TRUE(ReadVoiceBody(back.data(), back.size(), voice));
    EXPECT_EQ(voice.chair, 2);

    std::int32_t mode = 9;
    EXPECT_TRUE(ReadModeBody(le({4}).data(), 4, mode));
    EXPECT_EQ(mode, 4);
    EXPECT_FALSE(ReadModeBody(le({5}).data(), 4, mode, &why));
    EXPECT_FALSE(ReadModeBody(le({-1}).data(), 4, mode, &why));
    EXPECT_FALSE(ReadModeBody(le({1}).data(), 3, mode, &why));
    // Still 4 after three refusals: a refused body leaves the caller's value unchanged.
    EXPECT_EQ(mode, 4);

    NewGuardBody guard;
    // Card 107 is the highest id accepted, so 108 is refused, as are chair 5 and a body of only
    // four bytes.
    EXPECT_TRUE(ReadNewGuardBody(le({3, 107}).data(), 8, guard));
    EXPECT_EQ(guard.cardId, 107);
    EXPECT_FALSE(ReadNewGuardBody(le({3, 108}).data(), 8, guard, &why));
    EXPECT_FALSE(ReadNewGuardBody(le({5, 10}).data(), 8, guard, &why));
    EXPECT_FALSE(ReadNewGuardBody(le({3, 10}).data(), 4, guard, &why));

    std::vector<std::uint8_t> list;
    // Makes 100 entries of three integers, 1200 bytes in all, with holders cycling through 0 to 4;
    // entry 99 therefore has holder 99 % 5 = 4.
    for (int i = 0; i < 100; ++i) {
        const std::vector<std::uint8_t> e = le({i, 1, i % 5});
        list.insert(list.end(), e.begin(), e.end());
    }
    HandCheckBody holders;
    ASSERT_TRUE(ReadHandCheckBody(list.data(), list.size(), holders, &why)) << why;
    EXPECT_EQ(holders.entries[99].holder, 4);
    EXPECT_FALSE(ReadHandCheckBody(list.data(), list.size() - 1, holders, &why));
    std::vector<std::uint8_t> bad = list;
    // Overwrites the holder, the third integer of entry 50, at byte 608. The buffer is then
    // restored from the good list, so the next case fails for its id alone.
    platform::StoreLe32(bad.data() + 12 * 50 + 8, 5);
    EXPECT_FALSE(ReadHandCheckBody(bad.data(), bad.size(), holders, &why));
    bad = list;
    platform::StoreLe32(bad.data() + 12 * 7, 200);
    EXPECT_FALSE(ReadHandCheckBody(bad.data(), bad.size(), holders, &why));
    // A bit flip anywhere leaves a list that is either refused or in range.
    for (std::size_t bit = 0; bit < 8 * 24; ++bit) {
        std::vector<std::uint8_t> flipped = list;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1U << (bit % 8));
        if (ReadHandCheckBody(flipped.data(), flipped.size(), holders)) {
            for (const HandCheckEntry& e : holders.entries) {
                EXPECT_TRUE(e.holder >= -1 && e.holder < 5);
                EXPECT_TRUE(e.id >= -1 && e.id < 108);
            }
        }
    }
    // The value sits at the start of the body in little-endian order, the same form the readers
    // above expect.
    EXPECT_EQ(platform::LoadLe32Signed(WriteChoiceBody(3).data()), 3);
    EXPECT_EQ(platform::LoadLe32Signed(WriteAskCardBody(82).data()), 82);
}

} // namespace
