/*
 * Tests the rules of a card table of five chairs and the byte form of its throw and pass records.
 * EntryTable replaces the card lookup with a map the test fills, so ValidateThrow can be run
 * against chosen holders and states. The bidding tests feed bids one at a time and follow the
 * turn, the leading bid and the banker to the end of the phase. The record tests write and read
 * bodies, then shorten or alter them to see that FromBody refuses values outside the given limits.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "cardgame/CCardTable.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {

// The three bid values matter to the bidding tests: 400 ends a highest-wins phase, 0 ends a
// lowest-wins phase, and 100 stands as long as nobody has bid.
CardTableConfig Config(int total, int decks)
{
    CardTableConfig config;
    config.totalCards = total;
    config.decks = decks;
    config.topBid = 400;
    config.bottomBid = 0;
    config.initialBid = 100;
    return config;
}

// A card table whose card entries the test sets, counting how often they are looked at.
class EntryTable : public CCardTable {
public:
    // The flags are fixed at construction, which is why the bidding test builds a new table for
    // each case.
    explicit EntryTable(int flags = 0) : CCardTable(1, 2, 1, 5, flags, 0, 3, Config(100, 2), kCardLayerFunctions) {}

    // An unknown id gives null. The pointer refers into the map and stays good while the entry
    // exists, since adding other entries to a std::map does not move it.
    const CardEntry* GetCardEntry(int id) const override
    {
        ++lookups;
        const auto it = entries.find(id);
        return it == entries.end() ? nullptr : &it->second;
    }
    // Giving an id again replaces its entry, so a card has one holder and one state at a time.
    void Give(int chair, int id, int state = CS_IN_HAND)
    {
        CardEntry e;
        e.nCardID = id;
        e.nHolder = chair;
        e.nState = state;
        entries[id] = e;
    }

    std::map<int, CardEntry> entries;
    // Mutable because the lookup is a const method and still has to count its calls.
    mutable int lookups = 0;
};

// The count is the number of ids passed, -1 included, so {7, 60, -1, 9} has a count of 4. The
// caller keeps the list within the size of nCardIDs.
ThrowRecord Throw(int chair, std::initializer_list<int> ids, int type)
{
    ThrowRecord r;
    r.nChairNO = chair;
    int i = 0;
    for (int id : ids) {
        r.unite.nCardIDs[i++] = id;
    }
    r.unite.nCardCount = i;
    r.unite.nType = type;
    return r;
}

// A throw needs the waiting status, the current chair, cards held in that chair's hand, no
// repeated id, and a type that fits the cards.
TEST(CCardTableThrows, ValidateThrowChecksInOrder)
{
    EntryTable table;
    table.SetStatus(TS_PLAYING | TS_WAITING_THROW);
    table.SetCurrentChair(2);
    table.Give(2, 5);
    table.Give(2, 18); // another "7"
    table.Give(2, 30);
    // 31 is 26 above 5, two steps of 13, so by rank it would pair with 5. That leaves the holder
    // as the reason for refusing {5, 31}.
    table.Give(3, 31);
    table.Give(2, 44, CS_ON_TABLE);

    struct Case {
        const char* name;
        ThrowRecord record;
        bool valid;
    };
    const Case cases[] = {
        {"a pair in hand", Throw(2, {5, 18}, UT_PAIR), true},
        {"not the current chair", Throw(3, {31}, UT_SINGLE), false},
        {"a card of another chair", Throw(2, {5, 31}, UT_PAIR), false},
        {"a card already thrown", Throw(2, {44}, UT_SINGLE), false},
        {"not of the record's type", Throw(2, {5, 18}, UT_TRIPLE), false},
        {"no combination", Throw(2, {5, 30}, UT_PAIR), false},
        {"an id twice", Throw(2, {5, 5}, UT_PAIR), false},
        {"a count that says more cards",
         [] {
             ThrowRecord r = Throw(2, {5, 18}, UT_PAIR);
             // The list still holds two ids, so the third counted place has no card. In the next
             // case 65 is one more than the list can hold.
             r.unite.nCardCount = 3;
             return r;
         }(),
         false},
        {"a count beyond the list",
         [] {
             ThrowRecord r = Throw(2, {5}, UT_SINGLE);
             r.unite.nCardCount = 65;
             return r;
         }(),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.ValidateThrow(c.record), c.valid) << c.name;
    }

    // The chair is checked before any card is looked at.
    table.lookups = 0;
    // Chair 4 is not the current chair, so the ids 5 and 18, a good pair for chair 2, must not be
    // looked up.
    EXPECT_FALSE(table.ValidateThrow(Throw(4, {5, 18}, UT_PAIR)));
    EXPECT_EQ(table.lookups, 0);
    // Chair and cards are right again and only the waiting flag is gone. The counter is not reset,
    // so it still covers both refusals.
    table.SetStatus(TS_PLAYING);
    EXPECT_FALSE(table.ValidateThrow(Throw(2, {5, 18}, UT_PAIR)));
    EXPECT_EQ(table.lookups, 0);
}

TEST(CCardTableThrows, PassesAndTheThrowState)
{
    EntryTable table;
    PassRecord pass;
    pass.nChairNO = 1;
    table.SetCurrentChair(1);
    // The chair matches, but the table is not waiting for a throw yet, so the pass is refused for
    // its status alone.
    EXPECT_FALSE(table.ValidatePass(pass));
    table.SetStatus(TS_WAITING_THROW);
    EXPECT_TRUE(table.ValidatePass(pass));
    pass.nChairNO = 0;
    EXPECT_FALSE(table.ValidatePass(pass));
    ThrowRecord any;
    table.SetStatus(0x10);
    EXPECT_EQ(table.ApplyThrow(any), 0);
    // The status is replaced and not added to: bit 0x10, set just before, is absent from 0x101.
    EXPECT_EQ(table.GetStatus(), 0x101u);
    EXPECT_EQ(table.OnGameEnd(), 0u);
}

TEST(CCardTableThrows, CountsPartnersAndCodes)
{
    EntryTable table;
    const std::int32_t ids[] = {0, 99, 100, -1, 57};
    // With 100 cards in all, valid ids are 0 to 99, so 0, 99 and 57 count while 100 and -1 do not.
    EXPECT_EQ(table.GetCardCount(ids, 5), 3);
    // The partner sits three chairs on, around five: 4 + 3 = 7 wraps to 2. A chair outside the
    // table gives -1.
    EXPECT_EQ(table.GetPartnerChair(0), 3);
    EXPECT_EQ(table.GetPartnerChair(4), 2);
    EXPECT_EQ(table.GetPartnerChair(7), -1);
    EXPECT_TRUE(table.IsGameMessageId(19840324));
    EXPECT_TRUE(table.IsGameMessageId(19840332));
    // The accepted codes are not one unbroken range: 19840332 passes, the next two do not, and
    // 19840337 passes again.
    EXPECT_FALSE(table.IsGameMessageId(19840333));
    EXPECT_FALSE(table.IsGameMessageId(19840334));
    EXPECT_TRUE(table.IsGameMessageId(19840337));
    EXPECT_FALSE(table.IsGameMessageId(19840340));
    const std::int32_t repeated[] = {-1, 4, -1, 4};
    // -1 marks an empty place and may repeat. The first three entries are therefore unique, and
    // only the second 4 breaks the rule.
    EXPECT_FALSE(table.IsCardIdUnique(repeated, 4));
    EXPECT_TRUE(table.IsCardIdUnique(repeated, 3));
}

// A bid that equals the leading one takes over, whichever way the bids are compared: at 200 chair
// 2 replaces chair 4, and at 60 chair 3 replaces chair 4. A pass never leads, even when its value
// is 400.
TEST(CCardTableBids, PhaseEndings)
{
    struct Bid {
        int chair;
        int passed;
        int value;
    };
    struct Case {
        const char* name;
        int flags;
        std::vector<Bid> bids;
        int doneAfter; // the bid after which the phase ends (1-based), 0 when it goes on
        int bid;
        int banker;
    };
    const Case cases[] = {
        {"five passes, lowest wins",
         kTableFlagBidsComplete | kTableFlagLowestBidWins,
         {{0, 1, 0}, {4, 1, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}},
         5,
         100,
         0},
        {"equal highest bids: the later",
         kTableFlagBidsComplete,
         {{0, 0, 150}, {4, 0, 200}, {3, 1, 0}, {2, 0, 200}, {1, 1, 0}},
         5,
         200,
         2},
        {"the top bid ends it at once", 0, {{0, 0, 150}, {4, 0, 400}}, 2, 400, 4},
        {"the bottom bid ends it when the lowest wins", kTableFlagLowestBidWins, {{0, 0, 50}, {4, 0, 0}}, 2, 0, 4},
        {"a pass at the top does not count", 0, {{0, 1, 400}}, 0, 100, 0},
        {"lowest of five wins",
         kTableFlagBidsComplete | kTableFlagLowestBidWins,
         {{0, 0, 90}, {4, 0, 60}, {3, 0, 60}, {2, 1, 0}, {1, 0, 80}},
         5,
         60,
         3},
    };
    for (const Case& c : cases) {
        EntryTable table(c.flags);
        table.SetCurrentChair(0);
        int endedAt = 0;
        for (std::size_t i = 0; i < c.bids.size(); ++i) {
            BidEntry bid;
            bid.chair = c.bids[i].chair;
            bid.passed = c.bids[i].passed;
            bid.value = c.bids[i].value;
            int done = 0;
            EXPECT_EQ(table.ApplyBid(bid, done), 1);
            // Only the first ending is kept, so a phase that ends too early shows up as a smaller
            // number than doneAfter.
            if (done != 0 && endedAt == 0) {
                endedAt = static_cast<int>(i) + 1;
            }
            // The turn runs downwards and wraps: after chair 0 comes (5 + 0 - 1) % 5 = 4. Once the
            // phase has ended the turn is not checked.
            if (done == 0) {
                // The turn went on to the previous chair.
                EXPECT_EQ(table.GetCurrentChair(), (5 + c.bids[i].chair - 1) % 5) << c.name;
            }
        }
        EXPECT_EQ(endedAt, c.doneAfter) << c.name;
        EXPECT_EQ(table.GetCurrentBid(), c.bid) << c.name;
        EXPECT_EQ(table.GetBanker(), c.banker) << c.name;
    }
}

TEST(CCardTableBids, ListIsBoundedAndFinishingHandsTheTurnToTheBanker)
{
    EntryTable table;
    table.SetStatus(TS_PLAYING | TS_BIDDING);
    BidEntry bid;
    bid.chair = 1;
    bid.value = 120;
    int done = 0;
    // More bids than the list holds: the count must stop at kMaxBids and not follow the 40 calls.
    for (int i = 0; i < 40; ++i) {
        table.ApplyBid(bid, done);
    }
    EXPECT_EQ(table.GetBidCount(), CCardTable::kMaxBids);
    // The bids came from chair 1, so a turn that goes to chair 3 afterwards can only come from the
    // banker set here.
    table.SetBanker(3);
    EXPECT_EQ(table.FinishBid(), 1);
    EXPECT_EQ(table.GetStatus(), TS_PLAYING | TS_WAITING_THROW);
    EXPECT_EQ(table.GetCurrentChair(), 3);
    // The reset empties the list and brings the leading bid back from 120 to the initial 100.
    table.ResetTable(false);
    EXPECT_EQ(table.GetBidCount(), 0);
    EXPECT_EQ(table.GetCurrentBid(), 100);
}

TEST(CCardTableStart, FirstChairAndStatus)
{
    platform::ManualClock clock;
    EntryTable table;
    EXPECT_EQ(table.OnGameStart(), TS_PLAYING | TS_WAITING_THROW);
    table.SetBanker(2);
    // Bout 0 or later bouts keep the banker; only the first bout draws a chair.
    EXPECT_EQ(table.ChooseFirstChair(), 2);
    EXPECT_EQ(table.ChooseSecondChair(), 2);
    // Filled with 0xAB first, so that the zeros expected below must have been written by the call.
    std::vector<std::uint8_t> snapshot(16, 0xAB);
    table.FillStartSnapshot(snapshot, 0);
    EXPECT_EQ(snapshot, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(table.GetTableInfoSize(), 1096u);
    EXPECT_EQ(table.GetResultSize(), 456u);
}

// --- Records ---

std::vector<std::uint8_t> Pattern(std::size_t n)
{
    // The bytes run 3, 10, 17 and so on, wrapping at 256, as in 3 + 7 * 37 = 262, stored as 6.
    // Since 7 is odd, no value repeats within 256 bytes, so swapped or shifted fields show up in a
    // comparison.
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// Read and Write copy the whole fixed record without range checks. The pattern gives a negative
// card count, for instance, and it must still come back unchanged.
TEST(CardRecords, ByteExactRoundTrips)
{
    const std::vector<std::uint8_t> unite = Pattern(UniteRecord::kBytes);
    std::vector<std::uint8_t> out(UniteRecord::kBytes);
    UniteRecord::Read(unite.data()).Write(out.data());
    EXPECT_EQ(out, unite);

    const std::vector<std::uint8_t> thrown = Pattern(ThrowRecord::kBytes);
    out.assign(ThrowRecord::kBytes, 0);
    const ThrowRecord t = ThrowRecord::Read(thrown.data());
    t.Write(out.data());
    EXPECT_EQ(out, thrown);
    EXPECT_EQ(t.nChairNO, platform::LoadLe32Signed(thrown.data() + 12));
    EXPECT_EQ(t.unite.nCardCount, platform::LoadLe32Signed(thrown.data() + 60));
    EXPECT_EQ(t.unite.nCardIDs[0], platform::LoadLe32Signed(thrown.data() + 64));

    const std::vector<std::uint8_t> passed = Pattern(PassRecord::kBytes);
    out.assign(PassRecord::kBytes, 0);
    const PassRecord p = PassRecord::Read(passed.data());
    p.Write(out.data());
    EXPECT_EQ(out, passed);
    // A pass holds its chair at offset 8, where a throw holds it at 12, so the two layouts cannot
    // share one reader.
    EXPECT_EQ(p.nChairNO, platform::LoadLe32Signed(passed.data() + 8));
    EXPECT_EQ(p.nTableNO, platform::LoadLe32Signed(passed.data() + 12));
}

TEST(CardRecords, ThrowBodiesCarryTheirIdsOnly)
{
    ThrowRecord t = Throw(3, {7, 60, -1, 9}, UT_ANY);
    t.nNextChair = 2;
    const std::vector<std::uint8_t> body = t.ToBody();
    // 64 fixed bytes and 4 for each of the four ids make 80. The unused places of the list are not
    // sent.
    ASSERT_EQ(body.size(), 64u + 4 * 4);
    const CardBodyLimits limits{5, 64, 108};
    ThrowRecord back;
    std::string why;
    ASSERT_TRUE(ThrowRecord::FromBody(body.data(), body.size(), limits, back, &why)) << why;
    EXPECT_EQ(back.unite.nCardIDs[1], 60);
    EXPECT_EQ(back.unite.nCardIDs[2], -1);
    // Places beyond the count read as -1, the same value as the empty place sent at index 2.
    EXPECT_EQ(back.unite.nCardIDs[4], -1);
    EXPECT_EQ(back.nNextChair, 2);

    struct Case {
        const char* name;
        std::size_t length;
        void (*spoil)(std::vector<std::uint8_t>&);
    };
    // Offsets in the body: chair 12, next chair 20, count 60, ids from 64. The limits are
    // exclusive for chairs and ids, so 5 and 108 fail, but inclusive for the count, where 65 is
    // the first to fail. Four times 0x7FFFFFFF does not fit in 32 bits, so that case also covers a
    // length sum that would overflow.
    const Case bad[] = {
        {"shorter than the fixed part", 63, [](auto&) {}},
        {"shorter than its ids", 64 + 4 * 3, [](auto&) {}},
        {"a negative count", 80, [](auto& b) { platform::StoreLe32(b.data() + 60, -1); }},
        {"a count above the limit", 80, [](auto& b) { platform::StoreLe32(b.data() + 60, 65); }},
        {"a huge count", 80, [](auto& b) { platform::StoreLe32(b.data() + 60, 0x7FFFFFFF); }},
        {"a chair out of range", 80, [](auto& b) { platform::StoreLe32(b.data() + 12, 5); }},
        {"a negative chair", 80, [](auto& b) { platform::StoreLe32(b.data() + 12, -1); }},
        {"a next chair out of range", 80, [](auto& b) { platform::StoreLe32(b.data() + 20, 9); }},
        {"an id out of range", 80, [](auto& b) { platform::StoreLe32(b.data() + 64, 108); }},
        {"an id below -1", 80, [](auto& b) { platform::StoreLe32(b.data() + 68, -2); }},
    };
    for (const Case& c : bad) {
        std::vector<std::uint8_t> spoilt = body;
        c.spoil(spoilt);
        // The length is passed separately from the vector, so the short cases need no change to
        // the bytes: 76 bytes have room for three ids while the count says four.
        EXPECT_FALSE(ThrowRecord::FromBody(spoilt.data(), c.length, limits, back, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // The game's throws carry at most eight ids.
    const CardBodyLimits game{5, 8, 108};
    ThrowRecord nine = Throw(0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, UT_PAIR);
    const std::vector<std::uint8_t> nineBody = nine.ToBody();
    // The same body is refused with a limit of 8 and read with 64, so the count limit comes from
    // the caller. The reason argument may be left out.
    EXPECT_FALSE(ThrowRecord::FromBody(nineBody.data(), nineBody.size(), game, back));
    EXPECT_TRUE(ThrowRecord::FromBody(nineBody.data(), nineBody.size(), limits, back));
}

TEST(CardRecords, EveryTruncationAndBitFlipIsReadSafely)
{
    ThrowRecord t = Throw(1, {3, 4, 5, 6, 7, 8}, UT_ANY);
    const std::vector<std::uint8_t> body = t.ToBody();
    const CardBodyLimits limits{5, 64, 216};
    // Six ids make 64 + 24 = 88 bytes. Each shorter length, 0 included, must fail, and only the
    // full 88 is read.
    for (std::size_t length = 0; length <= body.size(); ++length) {
        ThrowRecord back;
        EXPECT_EQ(ThrowRecord::FromBody(body.data(), length, limits, back), length == body.size()) << length;
    }
    for (std::size_t bit = 0; bit < 8 * body.size(); ++bit) {
        std::vector<std::uint8_t> flipped = body;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1U << (bit % 8));
        ThrowRecord back;
        if (ThrowRecord::FromBody(flipped.data(), flipped.size(), limits, back)) {
            EXPECT_GE(back.nChairNO, 0);
            EXPECT_LT(back.nChairNO, 5);
            ASSERT_GE(back.unite.nCardCount, 0);
            // A flipped bit can lower the count but not raise it: 6 becomes 4 or 2 and is read,
            // while 7 would need 92 bytes and is refused.
            ASSERT_LE(back.unite.nCardCount, 6);
            // The whole list is checked, not just the counted ids, so places that were never
            // filled must hold -1.
            for (int id : back.unite.nCardIDs) {
                EXPECT_TRUE(id == -1 || (id >= 0 && id < 216)) << bit;
            }
        }
    }
    PassRecord pass;
    pass.nChairNO = 4;
    pass.nNextChair = 3;
    pass.nWinner = -1;
    std::vector<std::uint8_t> passBody(PassRecord::kBytes);
    pass.Write(passBody.data());
    PassRecord back;
    EXPECT_TRUE(PassRecord::FromBody(passBody.data(), passBody.size(), limits, back));
    // A pass has a fixed size, so one missing byte is enough to refuse it.
    EXPECT_FALSE(PassRecord::FromBody(passBody.data(), passBody.size() - 1, limits, back));
    for (std::size_t bit = 0; bit < 8 * 28; ++bit) {
        std::vector<std::uint8_t> flipped = passBody;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1U << (bit % 8));
        if (PassRecord::FromBody(flipped.data(), flipped.size(), limits, back)) {
            // The passing chair must be a real one, whereas the next chair and the winner may also
            // be -1 for none.
            EXPECT_TRUE(back.nChairNO >= 0 && back.nChairNO < 5) << bit;
            EXPECT_TRUE(back.nNextChair >= -1 && back.nNextChair < 5) << bit;
            EXPECT_TRUE(back.nWinner >= -1 && back.nWinner < 5) << bit;
        }
    }
}

} // namespace
