// The replay file: records read and written field by field, the projections of the application's
// records, writing and saving, reading with the name and version checks, the refusal of files that
// do not hold together (a truncation and bit-flip sweep), and the table restored for playback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/EngineCompression.h"
#include "framework/core/GameMatchInfo.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/shell/ReplayFile.h"
#include "framework/shell/ReplayStepHeader.h"
#include "platform/ByteOrder.h"
#include "tests/framework/shell/ShellTestApp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// mt19937 gives the same sequence for a seed on every standard library, so a failure seen once can
// be repeated. The cast keeps the low eight bits of each draw.
Bytes RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Bytes whose 32-bit word at each multiple of four is that offset, so a projection shows which
// source word went where.
Bytes OffsetWords(std::size_t n)
{
    // The vector starts zeroed, so when n is not a multiple of four the last one to three bytes
    // stay 0.
    Bytes bytes(n);
    for (std::size_t at = 0; at + 4 <= n; at += 4) {
        platform::StoreLe32(bytes.data() + at, static_cast<std::uint32_t>(at));
    }
    return bytes;
}

std::int32_t WordAt(const Bytes& bytes, std::size_t at)
{
    return platform::LoadLe32Signed(bytes.data() + at);
}

// The buffer has exactly Record::kBytes bytes, so Write must stay within that size. Bytes it
// leaves alone show up as zeros.
template <class Record> Bytes BytesOf(const Record& record)
{
    Bytes bytes(Record::kBytes);
    record.Write(bytes.data());
    return bytes;
}

TEST(ReplayRecords, EveryRecordReadsAndWritesBackByteForByte)
{
    // The tag argument only carries the record type into the generic lambda; its value is not
    // used. Random input also fills unused and reserved bytes, so a record that dropped any of
    // them on reading or writing would fail the comparison.
    const auto roundTrip = [](auto tag, const char* name) {
        using Record = decltype(tag);
        const Bytes original = RandomBytes(Record::kBytes, static_cast<unsigned>(Record::kBytes));
        EXPECT_EQ(BytesOf(Record::Read(original.data())), original) << name;
    };
    roundTrip(ReplayHeader1{}, "ReplayHeader1");
    roundTrip(ReplayHeader2{}, "ReplayHeader2");
    roundTrip(ReplayTableBlock1{}, "ReplayTableBlock1");
    roundTrip(ReplayTableBlock2{}, "ReplayTableBlock2");
    roundTrip(ReplayPlayerBlock1{}, "ReplayPlayerBlock1");
    roundTrip(ReplayPlayerBlock2{}, "ReplayPlayerBlock2");
    roundTrip(ReplayStepHeader{}, "ReplayStepHeader");

    // A new header carries the magic (terminated in layout 1 only) and no snapshot.
    const Bytes h1 = BytesOf(ReplayHeader1{});
    // The length is given because the text holds a zero byte; without it the string would end at
    // the magic. Layout 1 thus has its name from byte 6, after the terminator, while layout 2
    // below has it from byte 5, directly after the magic.
    EXPECT_EQ(std::string(h1.begin(), h1.begin() + 6), std::string("LqRep\0", 6));
    // The word at 60 is the snapshot offset in layout 1 and the word at 56 is its counterpart in
    // layout 2; -1 stands for no snapshot, since 0 would be an offset.
    EXPECT_EQ(WordAt(h1, 60), -1);
    ReplayHeader2 header2;
    header2.SetAppName("mrvt");
    const Bytes h2 = BytesOf(header2);
    EXPECT_EQ(std::string(h2.begin(), h2.begin() + 10), std::string("LqRepmrvt\0", 10));
    EXPECT_EQ(WordAt(h2, 56), -1);
}

// Proves the mapping in both directions. Each source word holds its own offset, so a value found
// in the block names the place it was taken from: block word 12 must hold 144, the offset of the
// seat in the player record.
TEST(ReplayRecords, PlayerBlockOneProjectsTheSeatRecordByTheTable)
{
    const Bytes source = OffsetWords(GamePlayerRecord::kBytes);
    GamePlayerRecord player = GamePlayerRecord::Read(source.data());
    // The three texts replace the offset words that would otherwise fill them, giving each a
    // terminator. They are checked as strings further down and so are missing from the word table.
    std::strcpy(player.name, "\xD5\xC5\xC8\xFD"); // 张三
    std::strcpy(player.secondName, "second");
    std::strcpy(player.levelTitle, "title");
    const Bytes block = BytesOf(ReplayPlayerBlock1::FromPlayer(player));
    // Block word offset, source word offset.
    const std::pair<std::size_t, std::int32_t> words[] = {
        {0, 0},   {4, 4},     {8, 8},     {12, 144},  {16, 68},   {20, 72},   {24, 76},   {76, 80},
        {80, 84}, {100, 104}, {104, 112}, {108, 120}, {112, 124}, {116, 128}, {120, 132}, {124, 136}};
    for (const auto& [at, from] : words) {
        EXPECT_EQ(WordAt(block, at), from) << "block offset " << at;
    }
    // 张三
    EXPECT_STREQ(reinterpret_cast<const char*>(&block[28]), "\xD5\xC5\xC8\xFD");
    EXPECT_STREQ(reinterpret_cast<const char*>(&block[60]), "second");
    EXPECT_STREQ(reinterpret_cast<const char*>(&block[84]), "title");
    // The last 64 of the block's 192 bytes are reserved and must be written as zeros, not left
    // with whatever the memory held.
    EXPECT_EQ(Bytes(block.begin() + 128, block.end()), Bytes(64, 0));

    // Back: the carried fields return, the others keep what the record had.
    GamePlayerRecord restored;
    // Two fields the block has no room for get values of their own first, so that ToPlayer can be
    // caught overwriting them.
    restored.netSpeed = 77;
    restored.table = 3;
    ReplayPlayerBlock1::Read(block.data()).ToPlayer(&restored);
    EXPECT_EQ(restored.userId, player.userId);
    // The record's own offsets come back as values: the seat lies at 144 and the experience
    // seconds at 136 in the source record, although the block keeps them at 12 and 124.
    EXPECT_EQ(restored.seat, 144);
    EXPECT_EQ(restored.experienceSeconds, 136);
    EXPECT_EQ(restored.Name(), player.Name());
    EXPECT_EQ(restored.LevelTitle(), "title");
    EXPECT_EQ(restored.netSpeed, 77);
    EXPECT_EQ(restored.table, 3);
    // The experience is not carried either and keeps the 0 of a fresh record.
    EXPECT_EQ(restored.experience, 0);

    // A text that fills its field without a terminator comes back cut and terminated.
    ReplayPlayerBlock1 full;
    // The name field has 32 bytes, so 32 letters leave no place for a terminator. ToPlayer has to
    // give up the last letter, which makes 31.
    std::memset(full.name, 'n', sizeof full.name);
    full.ToPlayer(&restored);
    EXPECT_EQ(restored.Name(), std::string(31, 'n'));
}

TEST(ReplayRecords, BlocksOfLayoutTwoProjectTheMatchRecordsByTheTable)
{
    const Bytes playerSource = OffsetWords(GameMatchPlayer::kBytes);
    GameMatchPlayer player = GameMatchPlayer::Read(playerSource.data());
    std::strcpy(player.name, "match player");
    // Too long for the 16-byte field on purpose: FromMatchPlayer must cut it to 15 characters and
    // a terminator rather than run into the words that begin at block offset 68.
    std::strcpy(player.secondName, "a second name longer than 16");
    const Bytes block = BytesOf(ReplayPlayerBlock2::FromMatchPlayer(player));
    const std::pair<std::size_t, std::int32_t> words[] = {
        {0, 0},    {4, 4},    {8, 8},    {12, 12},  {16, 16},   {68, 96},   {72, 100},  {76, 264}, {80, 0},
        {84, 184}, {88, 188}, {92, 192}, {96, 196}, {100, 200}, {104, 204}, {108, 208}, {112, 212}};
    for (const auto& [at, from] : words) {
        EXPECT_EQ(WordAt(block, at), from) << "block offset " << at;
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(&block[20]), "match player");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[52])), "a second name l"); // 15 bytes and the end
    EXPECT_EQ(Bytes(block.begin() + 116, block.end()), Bytes(64, 0));

    GameMatchPlayer restored;
    // The block does not carry this field, so the 55 must survive ToMatchPlayer.
    restored.experienceSeconds = 55;
    ReplayPlayerBlock2::Read(block.data()).ToMatchPlayer(&restored);
    EXPECT_EQ(restored.nextLevelPoints, 264);
    EXPECT_EQ(restored.disconnections, 212);
    EXPECT_EQ(restored.experienceSeconds, 55);

    // The info also gets its offsets as values, then two texts at 144 and 160. The 12 bytes copied
    // are the 11 letters and the terminator.
    Bytes infoSource = OffsetWords(GameMatchInfo::kBytes);
    std::memcpy(&infoSource[144], "text at 144", 12);
    std::memset(&infoSource[160], 'z', 84); // runs to the end of the info without a terminator
    const GameMatchInfo info = GameMatchInfo::Read(infoSource.data());
    const Bytes table = BytesOf(ReplayTableBlock2::FromMatchInfo(info));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(WordAt(table, 4 * i), static_cast<std::int32_t>(4 * i));
    }
    // The seven words at 116 to 140 of the info close up behind the first four in the block, at 16
    // to 40. The last one, 140, is the upload word checked on the way back.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(WordAt(table, 16 + 4 * i), static_cast<std::int32_t>(116 + 4 * i));
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(&table[44]), "text at 144");
    // The source text has no terminator, yet the string ends after 84 letters because the block's
    // field is 192 bytes long and the other 108 are zero. Copying must stop at the end of the info
    // and not at the size of the larger field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&table[60])), std::string(84, 'z'));
    EXPECT_EQ(Bytes(table.begin() + 60 + 84, table.end()), Bytes(192 - 84, 0));

    GameMatchInfo back;
    // Unlike the fields left alone in the player tests, this one is carried, so the 9 must be
    // replaced.
    back.replayUpload = 9;
    ReplayTableBlock2::Read(table.data()).ToMatchInfo(&back);
    EXPECT_EQ(back.roomId, 0);
    EXPECT_EQ(back.tableNumber, 8);
    EXPECT_EQ(back.playerCount, 12);
    EXPECT_EQ(back.replayUpload, 140); // the last of the seven words
    Bytes backBytes(GameMatchInfo::kBytes);
    back.Write(backBytes.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&backBytes[144])), "text at 144");
    // The info's last text keeps a terminator inside the info.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&backBytes[160])), std::string(83, 'z'));
}

// --- Replays as the recorders build them ---

constexpr std::int32_t kUser = 1001;
// Differs from the seat of the user's own player block in Record1, where user 1001 sits at seat 1.
// A test that finds seat 2 after loading therefore knows that it came from the header.
constexpr std::int32_t kSeat = 2;

// The counts, sizes and snapshot offset are left at their defaults, because recording and saving
// fill them in.
ReplayHeader1 Header1(const std::string& name = "mrvt")
{
    ReplayHeader1 h;
    h.SetAppName(name);
    h.gameId = 7;
    h.versionMajor = 2;
    h.versionMinor = 1;
    h.userId = kUser;
    h.seat = kSeat;
    h.startDate = 20090105;
    h.startTime = 70809;
    return h;
}

ReplayHeader2 Header2(const std::string& name = "mrvt")
{
    ReplayHeader2 h;
    h.SetAppName(name);
    h.versionMajor = 2;
    h.versionMinor = 1;
    h.userId = kUser;
    h.seat = 0;
    h.SetMatchName("\xB1\xC8\xC8\xFC"); // 比赛
    h.matchValue = 66;
    return h;
}

// One step as the tests expect it, kept apart from the recorded bytes so that both sides of a
// comparison do not come from the replay.
struct StepSpec {
    std::uint32_t timeMs;
    std::int32_t id;
    Bytes body;
};

// The steps cover the shapes a reader must cope with: two steps at the same time, a step with an
// empty body, and a last step at 30000 ms that sets the duration. They are built once and shared,
// so recording and checking use the same bodies.
const std::vector<StepSpec>& Steps()
{
    static const std::vector<StepSpec> steps = {{0, 211040, RandomBytes(40, 1)},
                                                {1500, 221170, RandomBytes(76, 2)},
                                                {1500, 221170, {}},
                                                {30000, 211080, RandomBytes(120, 3)}};
    return steps;
}

// A failed ASSERT leaves only this helper, not the test that called it; the macro also needs a
// function returning void.
void AddSteps(ReplayFile& replay)
{
    for (const StepSpec& s : Steps()) {
        ASSERT_TRUE(replay.AppendStep(s.timeMs, s.id, s.body));
    }
}

// Lays out a step by hand as header and body, with the body's length, not the whole record's, in
// the header. Snapshots have the same form, so it serves for them too.
Bytes StepRecord(std::uint32_t timeMs, std::int32_t id, const Bytes& body)
{
    Bytes record(ReplayStepHeader::kBytes);
    ReplayStepHeader{timeMs, id, static_cast<std::int32_t>(body.size())}.Write(record.data());
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// A layout-1 replay of five seats with the steps and a snapshot after them.
void Record1(ReplayFile& replay, const std::string& name = "mrvt")
{
    // The order of calls is the order in the file: header, table block, player blocks, steps,
    // snapshot. Begin has to come first, and the blocks must precede the steps because the steps
    // are looked for behind them.
    replay.Begin(Header1(name));
    ReplayTableBlock1 table;
    table.roomId = 31;
    table.tableId = 3;
    // Must equal the number of player blocks appended below, since a reader works out from it
    // where the steps begin.
    table.playerCount = 5;
    table.flags12 = 0x4;
    table.silverRoom = 1;
    table.bout = 4;
    table.banker = 1;
    table.baseScore = 10;
    table.baseSilver = 100;
    table.flags13 = 0x8;
    replay.AppendTable(table);
    for (int i = 0; i < 5; ++i) {
        GamePlayerRecord player;
        player.userId = 1000 + i;
        player.seat = i;
        player.silver = 500 * i;
        std::snprintf(player.name, sizeof player.name, "player%d", i);
        replay.AppendPlayer(ReplayPlayerBlock1::FromPlayer(player));
    }
    AddSteps(replay);
    // The snapshot is later than the last step, at 31000 ms, so a duration that wrongly counted it
    // would show.
    ASSERT_TRUE(replay.AppendSnapshot(StepRecord(31000, 229500, RandomBytes(24, 4))));
}

// A layout-2 replay of three match players.
void Record2(ReplayFile& replay, const std::string& name = "mrvt")
{
    replay.Begin(Header2(name));
    GameMatchInfo info;
    info.roomId = 41;
    info.matchValue = 66;
    info.tableNumber = 2;
    info.playerCount = 3;
    info.replayUpload = 1;
    replay.AppendTable(ReplayTableBlock2::FromMatchInfo(info));
    for (int i = 0; i < 3; ++i) {
        GameMatchPlayer player;
        // The recording user is the first player, which agrees with seat 0 in Header2;
        // PlaybackRestoresTheRecordedTableIntoTheApplication relies on this place.
        player.userId = i == 0 ? kUser : 2000 + i;
        player.matchScore = 10 * i;
        player.matchSilver = 300 + i;
        std::snprintf(player.name, sizeof player.name, "m%d", i);
        replay.AppendPlayer(ReplayPlayerBlock2::FromMatchPlayer(player));
    }
    AddSteps(replay);
}

// Saving also stamps the body size, date and time into the replay in memory, which is why the
// parameter is not const. Tests that compare a replay with its file read its bytes after this
// call.
Bytes FileOf(ReplayFile& replay)
{
    const auto file = replay.MakeFileBytes(20090105, 80000);
    // EXPECT instead of ASSERT, as a function that returns a value cannot use ASSERT; a failed
    // save is reported and gives an empty file.
    EXPECT_TRUE(file.has_value());
    return file.value_or(Bytes{});
}

TEST(ReplayFile, RecordingKeepsTheHeaderCountsAndTheStepsBeginAfterTheBlocks)
{
    ReplayFile table(ReplayLayout::Table);
    Record1(table);
    // The 324 bytes are the 108 of the header and the 216 of the table block; five player blocks
    // of 192 bytes put the first step at 1284.
    EXPECT_EQ(table.GetStepsOffset(), 324 + 192 * 5);
    EXPECT_EQ(table.GetStepCount(), 4);
    EXPECT_EQ(table.GetDurationMs(), 30000u);
    // The snapshot lies after the last step and is not counted among them.
    std::int32_t at = table.GetStepsOffset();
    // Walks the steps as playback does: the only way to the next step is the offset returned with
    // the current one, since bodies differ in length. After the last step that offset must be
    // where the snapshot begins.
    for (const StepSpec& s : Steps()) {
        const auto step = table.GetStep(at);
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->timeMs, s.timeMs);
        EXPECT_EQ(step->id, s.id);
        EXPECT_EQ(Bytes(step->body.begin(), step->body.end()), s.body);
        at = step->next;
    }
    EXPECT_EQ(table.GetSnapshotOffset(), at);
    ASSERT_TRUE(table.GetSnapshot().has_value());
    EXPECT_EQ(table.GetSnapshot()->id, 229500);
    // The snapshot is the last record, so the offset after it is the size of the whole replay.
    EXPECT_EQ(table.GetSnapshot()->next, static_cast<std::int32_t>(table.GetBytes().size()));

    ReplayFile match(ReplayLayout::Match);
    Record2(match);
    EXPECT_EQ(match.GetStepsOffset(), 424 + 180 * 3);
    EXPECT_EQ(match.GetSnapshotOffset(), -1);
    EXPECT_FALSE(match.GetSnapshot().has_value());
    // With three players the indexes run from 0 to 2; an index past them gives an empty optional,
    // and so does asking for a block of the other layout.
    ASSERT_TRUE(match.GetPlayerBlock2(2).has_value());
    EXPECT_FALSE(match.GetPlayerBlock2(3).has_value());
    EXPECT_FALSE(match.GetPlayerBlock1(0).has_value()); // the other layout's

    // A replay with no steps lasts 0 ms.
    ReplayFile empty(ReplayLayout::Table);
    empty.Begin(Header1());
    EXPECT_EQ(empty.GetStepCount(), 0);
    EXPECT_EQ(empty.GetDurationMs(), 0u);
}

TEST(ReplayFile, SavingStampsTheHeaderAndCompressesTheBodyAfterIt)
{
    ReplayFile replay(ReplayLayout::Table);
    Record1(replay);
    const Bytes file = FileOf(replay);
    // Copied after FileOf, because the save has just stamped the header. A copy taken earlier
    // would lack the body size, date and time that the next checks look for.
    const Bytes memory(replay.GetBytes().begin(), replay.GetBytes().end());
    // Guards the iterator arithmetic below, which would leave the buffer if the save had failed
    // and returned an empty file.
    ASSERT_GT(file.size(), 108u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 108), Bytes(memory.begin(), memory.begin() + 108));
    // The size stored is that of the body before compression. The loader needs it to inflate, and
    // the header itself stays uncompressed so that it can be read first.
    EXPECT_EQ(WordAt(file, 64), static_cast<std::int32_t>(memory.size() - 108)); // body size
    EXPECT_EQ(WordAt(file, 84), 20090105);
    EXPECT_EQ(WordAt(file, 88), 80000);
    const auto body = UncompressBuffer(memory.size() - 108, file.data() + 108, file.size() - 108);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, Bytes(memory.begin() + 108, memory.end()));

    ReplayFile nothing(ReplayLayout::Table);
    // With nothing begun there is no header to stamp, so no file is made.
    EXPECT_FALSE(nothing.MakeFileBytes(1, 2).has_value());
}

TEST(ReplayFile, AFileReadBackIsTheReplayThatWasSavedByteForByte)
{
    for (const ReplayLayout layout : {ReplayLayout::Table, ReplayLayout::Match}) {
        SCOPED_TRACE(static_cast<int>(layout));
        ReplayFile recorded(layout);
        layout == ReplayLayout::Table ? Record1(recorded) : Record2(recorded);
        const Bytes file = FileOf(recorded);
        ReplayFile loaded(layout);
        std::string why;
        ASSERT_EQ(loaded.Load(file, "mrvt", &why), ReplayLoadResult::Loaded) << why;
        EXPECT_EQ(Bytes(loaded.GetBytes().begin(), loaded.GetBytes().end()),
                  Bytes(recorded.GetBytes().begin(), recorded.GetBytes().end()));
        // The same date and time as in FileOf are passed, as any others would change the stamped
        // header and with it the file.
        const auto again = loaded.MakeFileBytes(20090105, 80000);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, file);
    }
}

TEST(ReplayFile, TheNameFieldOfTheClientsLayoutDecidesWhetherAFileIsThisGames)
{
    ReplayFile table(ReplayLayout::Table);
    Record1(table);
    const Bytes file1 = FileOf(table);
    ReplayFile match(ReplayLayout::Match);
    Record2(match);
    const Bytes file2 = FileOf(match);
    Bytes otherMagic = file1;
    // Overwrites the five letters of the magic and leaves the name alone. The file is still
    // accepted below, which pins down that the name and not the magic decides.
    std::memcpy(otherMagic.data(), "XXXXX", 5);
    ReplayFile longer(ReplayLayout::Table);
    // The name begins with the right one and goes on, so a comparison of only the first four
    // letters would let it through.
    Record1(longer, "mrvtx");

    struct Case {
        const char* what;
        ReplayLayout client;
        Bytes file;
        ReplayLoadResult expected;
    };
    const Case cases[] = {
        // Byte 6 of a layout-2 file is its name without the first letter.
        {"layout 2 file, layout 1 client", ReplayLayout::Table, file2, ReplayLoadResult::OtherGame},
        // Byte 5 of a layout-1 file is the magic's terminator.
        {"layout 1 file, layout 2 client", ReplayLayout::Match, file1, ReplayLoadResult::OtherGame},
        {"another magic, the same name", ReplayLayout::Table, otherMagic, ReplayLoadResult::Loaded},
        {"a longer name", ReplayLayout::Table, FileOf(longer), ReplayLoadResult::OtherGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFile replay(c.client);
        // A replay loaded before: another game's file drops it.
        const Bytes before = c.client == ReplayLayout::Table ? file1 : file2;
        // Something has to be loaded first, or the IsEmpty check could not tell a dropped replay
        // from one that was never there.
        ASSERT_EQ(replay.Load(before, "mrvt"), ReplayLoadResult::Loaded);
        EXPECT_EQ(replay.Load(c.file, "mrvt"), c.expected);
        EXPECT_EQ(replay.IsEmpty(), c.expected == ReplayLoadResult::OtherGame);
    }
}

// A layout-1 file built from raw parts, for the files the recorder never writes.
struct RawReplay {
    ReplayHeader1 header = Header1();
    Bytes body;

    RawReplay()
    {
        ReplayTableBlock1 table;
        table.playerCount = 2;
        body = BytesOf(table);
        for (int i = 0; i < 2; ++i) {
            const Bytes player = BytesOf(ReplayPlayerBlock1{});
            body.insert(body.end(), player.begin(), player.end());
        }
        for (const StepSpec& s : Steps()) {
            const Bytes record = StepRecord(s.timeMs, s.id, s.body);
            body.insert(body.end(), record.begin(), record.end());
        }
        header.stepCount = static_cast<std::int32_t>(Steps().size());
    }
    // Offset of the first step in the whole replay, header included: 108 + 216 + 384 = 708.
    // Snapshot offsets count from the same start, while offsets into the body are 108 less.
    static constexpr std::size_t kSteps = 108 + 216 + 2 * 192;

    // The file, with the header's body size as given (default: the body's).
    Bytes File(std::int64_t bodySize = -2) const
    {
        ReplayHeader1 h = header;
        // The default is -2 because -1 is itself one of the sizes to be tested. The 64-bit
        // parameter lets a caller add 1 to the limit without overflow.
        h.bodySize = bodySize == -2 ? static_cast<std::int32_t>(body.size()) : static_cast<std::int32_t>(bodySize);
        Bytes file = BytesOf(h);
        const auto compressed = CompressBuffer(body.data(), body.size());
        file.insert(file.end(), compressed->begin(), compressed->end());
        return file;
    }
    // The offset counts from the table block, not from the file's start, so the player count is at
    // 8. The four bytes must already exist, as the body is not extended.
    void PutBodyWord(std::size_t bodyOffset, std::int32_t value)
    {
        platform::StoreLe32(body.data() + bodyOffset, value);
    }
};

TEST(ReplayFile, AFileThatDoesNotHoldTogetherIsRefusedAndTheReplayBeforeIsKept)
{
    ReplayFile good(ReplayLayout::Table);
    Record1(good);
    const Bytes goodFile = FileOf(good);
    const RawReplay plain;
    // The control: since the unchanged raw replay loads, each refusal below is due to its one
    // change.
    ASSERT_EQ(ReplayFile(ReplayLayout::Table).Load(plain.File(), "mrvt"), ReplayLoadResult::Loaded);

    const auto with = [&](auto change) {
        RawReplay raw;
        change(raw);
        return raw;
    };
    // Offset in the body, 708 - 108 = 600. The step's time and id take the first eight bytes, so
    // firstStep + 8 is its length word.
    const std::size_t firstStep = RawReplay::kSteps - 108;
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    // Each case breaks one rule and names a piece of the message it must cause, so a file refused
    // for some other reason does not pass. Together they cover header, sizes, player count, step
    // chain, step count, snapshot and seat.
    const Case cases[] = {
        {"shorter than the header", Bytes(goodFile.begin(), goodFile.begin() + 107), "shorter than the header"},
        {"a header alone", Bytes(goodFile.begin(), goodFile.begin() + 108), "does not inflate"},
        {"a negative body size", plain.File(-1), "a body of -1 bytes"},
        {"a body size past the limit", plain.File(ReplayFile::kMaxBodyBytes + 1LL), "a body of"},
        {"a body size too large", plain.File(static_cast<std::int64_t>(plain.body.size()) + 1), "does not inflate"},
        {"a body size too small", plain.File(static_cast<std::int64_t>(plain.body.size()) - 1), "does not inflate"},
        {"nine players", with([](RawReplay& r) { r.PutBodyWord(8, 9); }).File(), "9 players"},
        {"a negative player count", with([](RawReplay& r) { r.PutBodyWord(8, -1); }).File(), "-1 players"},
        {"player blocks past the body", with([](RawReplay& r) {
                                            // Eight is an allowed count, so the player limit does
                                            // not stop this file. The body is cut to three blocks,
                                            // 792 bytes, where eight need 216 + 8 * 192 = 1752,
                                            // and the block check has to catch it.
                                            r.PutBodyWord(8, 8);
                                            r.body.resize(216 + 3 * 192);
                                            r.header.stepCount = 0;
                                        }).File(),
         "player blocks run past"},
        {"no table block", with([](RawReplay& r) { r.body.resize(100); }).File(), "no table block"},
        {"a step past the body", with([](RawReplay& r) { r.PutBodyWord(firstStep + 8, 100000); }).File(),
         "runs past the body"},
        {"a negative step length", with([](RawReplay& r) { r.PutBodyWord(firstStep + 8, -12); }).File(),
         "runs past the body"},
        {"a cut step header", with([](RawReplay& r) { r.body.resize(r.body.size() + 5); }).File(),
         "runs past the body"},
        {"more steps counted than recorded", with([](RawReplay& r) { r.header.stepCount = 5; }).File(),
         "5 steps counted, 4 recorded"},
        {"a negative step count", with([](RawReplay& r) { r.header.stepCount = -1; }).File(), "-1 steps counted"},
        {"a snapshot past the end", with([](RawReplay& r) { r.header.snapshotOffset = 100000; }).File(),
         "snapshot offset 100000"},
        {"a snapshot in the blocks", with([](RawReplay& r) { r.header.snapshotOffset = 200; }).File(),
         "snapshot offset 200"},
        {"a snapshot of a cut record", with([](RawReplay& r) {
                                           // Only eight bytes are left from here to the end, too
                                           // few to reach the length word of a step header. The
                                           // offset lies inside the replay, so a plain range check
                                           // would not be enough.
                                           r.header.snapshotOffset = static_cast<std::int32_t>(108 + r.body.size() - 8);
                                       }).File(),
         "snapshot offset"},
        {"a seat past the seats", with([](RawReplay& r) { r.header.seat = 8; }).File(), "seat 8"},
        {"a seat below none", with([](RawReplay& r) { r.header.seat = -2; }).File(), "seat -2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFile replay(ReplayLayout::Table);
        // Starts from a good replay each time, to show that a damaged file leaves the loaded one
        // untouched. This differs from a file of another game, which empties the replay.
        ASSERT_EQ(replay.Load(goodFile, "mrvt"), ReplayLoadResult::Loaded);
        std::string why;
        EXPECT_EQ(replay.Load(c.file, "mrvt", &why), ReplayLoadResult::Damaged);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(Bytes(replay.GetBytes().begin(), replay.GetBytes().end()),
                  Bytes(good.GetBytes().begin(), good.GetBytes().end()));
    }
    // Fewer steps counted than recorded, a snapshot on a record and a seat of none are fine.
    for (const auto& change : {std::function<void(RawReplay&)>([](RawReplay& r) { r.header.stepCount = 2; }),
                               std::function<void(RawReplay&)>([](RawReplay& r) {
                                   // Points at the first step's record. A snapshot may lie on any
                                   // whole record behind the blocks; it need not follow the last
                                   // step.
                                   r.header.snapshotOffset = static_cast<std::int32_t>(RawReplay::kSteps);
                               }),
                               std::function<void(RawReplay&)>([](RawReplay& r) { r.header.seat = -1; })}) {
        EXPECT_EQ(ReplayFile(ReplayLayout::Table).Load(with(change).File(), "mrvt"), ReplayLoadResult::Loaded);
    }
}

// Everything a player of the replay reads: the blocks, every counted step and the snapshot.
void ReadEverything(const ReplayFile& replay)
{
    const int players = replay.GetPlayerCount();
    ASSERT_GE(players, 0);
    ASSERT_LE(players, ReplayFile::kMaxPlayers);
    for (int i = 0; i < players; ++i) {
        ASSERT_TRUE(replay.GetLayout() == ReplayLayout::Table ? replay.GetPlayerBlock1(i).has_value()
                                                              : replay.GetPlayerBlock2(i).has_value());
    }
    std::int32_t at = replay.GetStepsOffset();
    std::uint64_t sum = 0;
    // Goes by the header's count and not by the end of the data, because fewer steps may be
    // counted than recorded.
    for (std::int32_t i = 0; i < replay.GetStepCount(); ++i) {
        const auto step = replay.GetStep(at);
        ASSERT_TRUE(step.has_value()) << "counted step " << i;
        // Reading every byte lets a memory checker notice a body that reaches outside the replay;
        // the sum only gives the reads a use.
        for (const std::uint8_t b : step->body) {
            sum += b;
        }
        at = step->next;
    }
    if (replay.GetSnapshotOffset() != -1) {
        ASSERT_TRUE(replay.GetSnapshot().has_value());
    }
    (void)sum;
}

TEST(ReplayFile, TruncatedAndFlippedFilesAreRefusedOrReadWhollyInside)
{
    for (const ReplayLayout layout : {ReplayLayout::Table, ReplayLayout::Match}) {
        SCOPED_TRACE(static_cast<int>(layout));
        ReplayFile recorded(layout);
        layout == ReplayLayout::Table ? Record1(recorded) : Record2(recorded);
        const Bytes file = FileOf(recorded);
        const Bytes memory(recorded.GetBytes().begin(), recorded.GetBytes().end());
        const std::size_t headerBytes = static_cast<std::size_t>(recorded.GetHeaderBytes());

        // Tries every proper prefix, from the empty file to one byte short. None may load,
        // although a cut inside the header and a cut inside the compressed body are caught by
        // different checks.
        for (std::size_t n = 0; n < file.size(); ++n) {
            ReplayFile replay(layout);
            ASSERT_NE(replay.Load(std::span(file).first(n), "mrvt"), ReplayLoadResult::Loaded) << "cut to " << n;
        }
        // Flips in the file as stored (mostly caught by zlib), and in the header and inflated body
        // saved again whole (caught by the structure checks or harmless).
        int loaded = 0;
        for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
            Bytes flipped = file;
            // Numbers the bits through the whole file: bit 13 is in byte 1, with mask 1 << 5 =
            // 0x20.
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            ReplayFile replay(layout);
            // Either result is allowed here, as a flip in an unchecked header field is harmless.
            // What counts is that an accepted file can be read in full.
            if (replay.Load(flipped, "mrvt") == ReplayLoadResult::Loaded) {
                ReadEverything(replay);
            }
        }
        for (std::size_t bit = 0; bit < memory.size() * 8; ++bit) {
            Bytes flipped = memory;
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            // Compressing after the flip gives the body a matching checksum, so the change gets
            // past zlib and meets the loader's own checks. The header is stored as it is, flips
            // included.
            const auto body = CompressBuffer(flipped.data() + headerBytes, flipped.size() - headerBytes);
            Bytes stored(flipped.begin(), flipped.begin() + static_cast<std::ptrdiff_t>(headerBytes));
            stored.insert(stored.end(), body->begin(), body->end());
            ReplayFile replay(layout);
            if (replay.Load(stored, "mrvt") == ReplayLoadResult::Loaded) {
                ++loaded;
                ReadEverything(replay);
            }
        }
        // Without this the sweep could pass while refusing every file, and ReadEverything would
        // never have run on a changed one.
        EXPECT_GT(loaded, 0); // flips in message bodies and unused bytes are still a replay
    }
}

TEST(ReplayFile, ARecordThatWouldTakeTheReplayPastItsLimitIsNotRecorded)
{
    ReplayFile replay(ReplayLayout::Table);
    Record1(replay);
    // What is left under the limit, which applies to the body; the 108 header bytes are taken off
    // first.
    const std::size_t room = static_cast<std::size_t>(ReplayFile::kMaxBodyBytes) - (replay.GetBytes().size() - 108);
    // With its step header this comes to room + 1 bytes, one more than fits.
    const Bytes huge(room - ReplayStepHeader::kBytes + 1);
    EXPECT_FALSE(replay.AppendStep(40000, 211080, huge));
    EXPECT_FALSE(replay.AppendSnapshot(Bytes(room + 1)));
    // A refused append must leave no trace: the count stays at 4 and the duration at 30000,
    // although the refused step was timed 40000.
    EXPECT_EQ(replay.GetStepCount(), 4);
    EXPECT_EQ(replay.GetDurationMs(), 30000u);
    // One byte less fills the body exactly to the limit, so the limit itself is still allowed.
    EXPECT_TRUE(replay.AppendStep(40000, 211080, Bytes(room - ReplayStepHeader::kBytes)));
    EXPECT_EQ(static_cast<std::int64_t>(replay.GetBytes().size()) - 108, ReplayFile::kMaxBodyBytes);
}

// --- Against the application ---

TEST(ReplayFile, LoadingForTheApplicationShowsItsBoardsAndTakesTheRecordingPlayersSeat)
{
    ReplayFile table(ReplayLayout::Table);
    Record1(table);
    const Bytes file = FileOf(table);
    ReplayFile other(ReplayLayout::Table);
    Record1(other, "other");
    const Bytes otherGame = FileOf(other);
    ReplayHeader1 oldHeader = Header1();
    // Older than the 2,1 that the application reports, to bring up the version warning. The replay
    // has a table block and no players or steps, which is enough to load.
    oldHeader.versionMajor = 1;
    oldHeader.versionMinor = 9;
    ReplayFile old(ReplayLayout::Table);
    old.Begin(oldHeader);
    old.AppendTable(ReplayTableBlock1{});
    const Bytes oldVersion = FileOf(old);

    ShellTestApp app;
    // Starts as user 5, so that finding user 1001 afterwards shows that loading took over the
    // recording player's identity.
    app.SetIdentity(5, 3, 4, 0);
    ReplayFile replay(ReplayLayout::Table);
    ASSERT_EQ(replay.LoadForApp(app, file), 1);
    EXPECT_TRUE(app.frame.journal.empty()); // the same version: no board
    EXPECT_EQ(app.GetUserId(), kUser);
    EXPECT_EQ(app.GetSeatNo(), kSeat);
    EXPECT_EQ(app.GetTableId(), 3);

    // Three bytes short, so the compressed body is incomplete. The call returns 0 but keeps the
    // replay from the load before; the other game's file that follows empties it.
    EXPECT_EQ(replay.LoadForApp(app, Bytes(file.begin(), file.end() - 3)), 0);
    EXPECT_FALSE(replay.IsEmpty());
    EXPECT_EQ(replay.LoadForApp(app, otherGame), 0);
    EXPECT_TRUE(replay.IsEmpty());
    // A different version is only a warning: the board is shown and the result is still 1.
    EXPECT_EQ(replay.LoadForApp(app, oldVersion), 1);
    // The boards in the order of the three calls: damaged file, other game, other version. The
    // texts are spelled as GBK bytes, so they do not depend on the encoding of the source, and the
    // last one names the application's version before the replay's.
    const std::vector<std::string> expected = {
        // 录像文件已损坏，无法观看!
        "InfoBox|\xC2\xBC\xCF\xF1\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8\xB9\xDB\xBF\xB4!|10",
        // 游戏类型不符，请选择本游戏的Replay
        "InfoBox|\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB\xA3\xAC\xC7\xEB\xD1\xA1\xD4\xF1\xB1\xBE\xD3\xCE\xCF"
        "\xB7\xB5\xC4Replay|10",
        // 当前游戏版本:2,1，录像版本:1,9,可能出现无法预料的观看错误!
        "InfoBox|\xB5\xB1\xC7\xB0\xD3\xCE\xCF\xB7\xB0\xE6\xB1\xBE:2,1\xA3\xAC\xC2\xBC\xCF\xF1\xB0\xE6\xB1\xBE:1,9,"
        "\xBF\xC9\xC4\xDC\xB3\xF6\xCF\xD6\xCE\xDE\xB7\xA8\xD4\xA4\xC1\xCF\xB5\xC4\xB9\xDB\xBF\xB4\xB4\xED\xCE\xF3!|10",
    };
    EXPECT_EQ(app.frame.journal, expected);
}

TEST(ReplayFile, PlaybackRestoresTheRecordedTableIntoTheApplication)
{
    ShellTestApp app;
    ReplayFile table(ReplayLayout::Table);
    Record1(table);
    // Seat 6 lies outside the five recorded players, so RestoreTable has to write only the seats
    // it has blocks for.
    app.SeatRecord(6).userId = 99; // a seat the replay does not carry keeps its player
    // No file is needed: a replay that has just been recorded restores in the same way as a loaded
    // one.
    ASSERT_EQ(table.RestoreTable(app), 1);
    EXPECT_EQ(app.GetRoomId(), 31);
    EXPECT_EQ(app.TableRecord().tableNumber, 3);
    EXPECT_EQ(app.GetPlayerCount(), 5);
    EXPECT_EQ(app.GetFlags12(), 0x4);
    EXPECT_EQ(app.GetFlags13(), 0x8);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(app.SeatRecord(i).userId, 1000 + i);
        EXPECT_EQ(app.SeatRecord(i).silver, 500 * i);
        EXPECT_EQ(app.SeatRecord(i).Name(), "player" + std::to_string(i));
    }
    EXPECT_EQ(app.SeatRecord(6).userId, 99);

    ReplayFile match(ReplayLayout::Match);
    Record2(match);
    // The user is known but has no table or seat yet, so the seat found at the end must come from
    // the restored match.
    app.SetIdentity(kUser, -1, -1, 0);
    ASSERT_EQ(match.RestoreTable(app), 1);
    EXPECT_EQ(app.GetRoomId(), 41);
    EXPECT_EQ(app.GetMatchInfo1(), 66);
    EXPECT_EQ(app.TableRecord().tableNumber, 2);
    EXPECT_EQ(app.MatchInfo().replayUpload, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app.MatchPlayers()[static_cast<std::size_t>(i)].matchScore, 10 * i);
        // The match player's silver goes into the seat record. Record2 sets no seat or table on
        // its players, so the seat below follows from the block's position and the table from the
        // match info.
        EXPECT_EQ(app.SeatRecord(i).silver, 300 + i);
        EXPECT_EQ(app.SeatRecord(i).seat, i);
        EXPECT_EQ(app.SeatRecord(i).table, 2);
    }
    EXPECT_EQ(app.GetSeatNo(), 0); // the own player's seat, as the match info gives it
    EXPECT_TRUE(app.frame.journal.empty());

    ReplayFile none(ReplayLayout::Table);
    // An empty replay has no table to give back and reports 0.
    EXPECT_EQ(none.RestoreTable(app), 0);
}

} // namespace
