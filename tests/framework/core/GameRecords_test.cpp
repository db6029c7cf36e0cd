// The fixed wire records: every field is read from and written to its own offset (the struct
// mirrors the 32-bit layout, so a record read field by field must equal the same bytes laid over
// the struct), and a record read and written again gives back the same bytes, unused ones included.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "framework/core/GameChatRecord.h"
#include "framework/core/GameEnterRecord.h"
#include "framework/core/GameLeaveRecord.h"
#include "framework/core/GameMatchEnterBlock.h"
#include "framework/core/GameMatchEnterRecord.h"
#include "framework/core/GameMatchInfo.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/GameMatchRecord.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/GameRankEntry.h"
#include "framework/core/GameRankList.h"
#include "framework/core/GameResultRecord.h"
#include "framework/core/GameRoomRecord.h"
#include "framework/core/GameTableRecord.h"
#include "framework/core/GameWiveRavudu.h"
#include "platform/ByteOrder.h"

namespace {

// On a big-endian machine the copied bytes would give other numbers than the little-endian reads,
// and the comparison would fail for correct records.
static_assert(std::endian::native == std::endian::little, "the layout check lays bytes over the struct");

// The generator's sequence is fixed by the standard, so a seed named in a failure gives the same
// bytes again on any machine.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

// Empty on purpose: it only carries the record type. A record added to the list below gets all
// three typed tests, provided it has kBytes, Read and Write.
template <class T> class WireRecordTest : public ::testing::Test {
};

using WireRecords =
    ::testing::Types<GamePlayerRecord, GameWiveRavudu, GameMatchPlayer, GameRoomRecord, GameTableRecord,
                     GameMatchRecord, GameMatchInfo, GameMatchEnterBlock, GameRankEntry, GameEnterRecord,
                     GameMatchEnterRecord, GameResultRecord, GameLeaveRecord, GameChatRecord>;
TYPED_TEST_SUITE(WireRecordTest, WireRecords);

TYPED_TEST(WireRecordTest, EveryFieldComesFromItsOffset)
{
    // Two different bytes of one random block can be equal by chance and hide a wrong offset; four
    // seeds make that unlikely.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<std::uint8_t> bytes = RandomBytes(TypeParam::kBytes, seed);
        const TypeParam read = TypeParam::Read(bytes.data());
        TypeParam laid;
        // The cast to void* tells the compiler that writing raw bytes over a class object is
        // intended. Only kBytes are copied and compared, so this relies on the members lying at
        // their wire offsets.
        std::memcpy(static_cast<void*>(&laid), bytes.data(), TypeParam::kBytes);
        EXPECT_EQ(std::memcmp(&read, &laid, TypeParam::kBytes), 0) << "seed " << seed;
    }
}

TYPED_TEST(WireRecordTest, ReadAndWriteGiveTheSameBytes)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(TypeParam::kBytes, 99);
    // Filled with 0xEE so that a byte which Write leaves out doesn't pass for a written zero. The
    // buffer in the next test is prepared for the same reason.
    std::vector<std::uint8_t> written(TypeParam::kBytes, 0xEE);
    TypeParam::Read(bytes.data()).Write(written.data());
    EXPECT_EQ(written, bytes);
}

TYPED_TEST(WireRecordTest, ANewRecordIsAllZero)
{
    std::vector<std::uint8_t> written(TypeParam::kBytes, 0xEE);
    TypeParam{}.Write(written.data());
    EXPECT_EQ(written, std::vector<std::uint8_t>(TypeParam::kBytes, 0));
}

TEST(GamePlayerRecord, FieldsSitWhereTheLobbyPutsThem)
{
    // The zeroed buffer also ends both names, which are copied in without a terminator. They start
    // at 20 and 52, 32 bytes apart, the full width of the first name.
    std::vector<std::uint8_t> bytes(GamePlayerRecord::kBytes, 0);
    platform::StoreLe32(bytes.data() + 80, 123456u); // silver
    platform::StoreLe32(bytes.data() + 144, 3u);     // seat
    platform::StoreLe32(bytes.data() + 164, 1u);     // card-view refusal
    std::memcpy(bytes.data() + 20, "Alice", 5);
    std::memcpy(bytes.data() + 52, "A", 1);
    const GamePlayerRecord r = GamePlayerRecord::Read(bytes.data());
    EXPECT_EQ(r.silver, 123456);
    EXPECT_EQ(r.seat, 3);
    EXPECT_EQ(r.cardViewRefusal, 1);
    EXPECT_EQ(r.DisplayName(), "Alice[A]");
}

TEST(GamePlayerRecord, TextFieldsNeverReadPastTheirField)
{
    GamePlayerRecord r;
    // Fills the field to its last byte, leaving no terminator: Name() has to stop at the 32nd
    // character by itself.
    std::memset(r.name, 'n', sizeof r.name);
    std::memset(r.secondName, 0, sizeof r.secondName);
    EXPECT_EQ(r.Name(), std::string(32, 'n'));
    EXPECT_EQ(r.DisplayName(), std::string(32, 'n')); // an empty second name shows the name alone
}

TEST(GameChatRecord, TextIsCutOnACharacterBoundary)
{
    GameChatRecord r;
    std::string text(60, 'a');
    // 中
    text += "\xD6\xD0"; // a double-byte character across the limit of 61 bytes
    r.SetText(text);
    EXPECT_EQ(r.Text(), std::string(60, 'a'));
    r.SetText(std::string(100, 'b'));
    EXPECT_EQ(r.Text(), std::string(61, 'b'));
}

// The stated count and the number of entries really present are separate, so a body can be built
// that contradicts itself.
std::vector<std::uint8_t> RankBody(std::int32_t count, std::size_t entries)
{
    std::vector<std::uint8_t> body(GameRankList::kHeadBytes + entries * GameRankEntry::kBytes, 0);
    platform::StoreLe32(body.data() + 4, count);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries start after a head of 24 bytes and take 64 each, with the user id first: entry 2
        // lies at 24 + 128 = 152 and gets id 102.
        platform::StoreLe32(body.data() + 24 + 64 * i, static_cast<std::uint32_t>(100 + i));
    }
    return body;
}

TEST(GameRankList, ReadsItsCountOfEntriesAndGivesTheBodyBack)
{
    GameRankList list;
    std::string error;
    std::vector<std::uint8_t> body = RankBody(3, 3);
    // Offsets 8 and 20 are in the head; the values come back as FavourCount and FavourFlag.
    platform::StoreLe32(body.data() + 8, 2u);
    platform::StoreLe32(body.data() + 20, 1u);
    ASSERT_TRUE(list.Read(body.data(), body.size(), &error)) << error;
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Entries()[2].userId, 102);
    EXPECT_EQ(list.FavourCount(), 2);
    EXPECT_EQ(list.FavourFlag(), 1);
    EXPECT_EQ(list.Bytes(), body);
}

TEST(GameRankList, RefusesBodiesThatDoNotHoldTheirCount)
{
    struct Case {
        const char* what;
        std::int32_t count;
        std::size_t entries;
        std::size_t cut;
    };
    // cut is in bytes, so "one entry short" holds three entries with the last byte of the third
    // missing. The huge count times 64 goes beyond 32 bits, which a length check must allow for.
    const Case cases[] = {
        {"shorter than the head", 0, 0, 1},
        {"one entry short", 3, 3, 1},
        {"count without entries", 5, 0, 0},
        {"negative count", -1, 0, 0},
        {"count above capacity", static_cast<std::int32_t>(GameRankList::kMaxEntries + 1), 0, 0},
        {"huge count", 0x7FFFFFFF, 1, 0},
    };
    for (const Case& c : cases) {
        GameRankList list;
        std::string error;
        // A valid list of one entry is read first, so that the count at the end shows that a
        // refused body changed nothing.
        std::vector<std::uint8_t> good = RankBody(1, 1);
        ASSERT_TRUE(list.Read(good.data(), good.size(), &error));
        std::vector<std::uint8_t> body = RankBody(c.count, c.entries);
        body.resize(body.size() - c.cut);
        EXPECT_FALSE(list.Read(body.data(), body.size(), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(list.Count(), 1u) << c.what << ": the list is kept";
    }
}

} // namespace
