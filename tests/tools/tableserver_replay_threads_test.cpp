// The table server's replays: with a replay folder, each round it hosts becomes a replay file there
// that the client's replay file takes: the client's application name and version, the recorded
// seat's user and chair, the table and its five players, and as steps exactly the notifications the
// seat got from the round's start record to its result, in their order, with times that do not go
// back. A round without a folder writes nothing, and a folder that cannot be made costs no round and
// is logged with the system's reason. The files are written off the table's thread, never over a
// file of the same name another server made, and the folder keeps only the newest of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/shell/ReplayFile.h"
#include "platform/Clock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/TableServerHarness.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadTestFileBytes;

constexpr std::int32_t kUser = 1001;
constexpr int kChair = 3;
constexpr std::int32_t kStartRecordId = 211040;
constexpr std::int32_t kResultId = 211080;

TableServerSettings Settings(const fs::path& folder, std::size_t keep = 1000)
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = 1000;
    s.table.seed = 7;
    s.replayFolder = folder.string();
    s.keepReplays = keep;
    return s;
}

std::vector<fs::path> Files(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    return files;
}

// Plays rounds at the seat until the given number of results came.
void PlayRounds(TableServerHarness& server, platform::ManualClock& clock, int rounds,
                std::vector<testsupport::ZekReceived>* pushes)
{
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    RawRoundDriver driver(client, clock, kUser, kChair);
    for (int round = 0; round < rounds; ++round) {
        driver.started = false;
        driver.ended = false;
        ASSERT_TRUE(driver.Start()) << server.Dump();
        ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    }
    *pushes = driver.taken;
}

TEST(TableServerReplays, EachRoundBecomesAReplayOfWhatTheSeatGot)
{
    platform::ManualClock clock;
    testsupport::TempFolder top{"mrvt-server-replays-"};
    const fs::path folder = top.Path() / "replays";
    TableServerHarness server(Settings(folder));
    std::vector<testsupport::ZekReceived> pushes;
    ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 2, &pushes));
    ASSERT_TRUE(server.WaitFor("replay written ", 2)) << server.Dump();
    std::vector<fs::path> files = Files(folder);
    ASSERT_EQ(files.size(), 2u);
    std::sort(files.begin(), files.end());

    // The rounds the seat got, each from its start record to its result.
    std::vector<std::vector<const testsupport::ZekReceived*>> rounds;
    for (const auto& push : pushes) {
        if (push.header.id == kStartRecordId) {
            rounds.emplace_back();
        }
        if (!rounds.empty() && (rounds.back().empty() || rounds.back().back()->header.id != kResultId)) {
            rounds.back().push_back(&push);
        }
    }
    ASSERT_EQ(rounds.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(files[r].string());
        EXPECT_EQ(files[r].filename().string().rfind("mrvt-round" + std::to_string(r + 1) + "-", 0), 0u)
            << "named after its round";
        EXPECT_EQ(files[r].extension(), ".lqrep");
        ReplayFile replay(ReplayLayout::Table);
        std::string why;
        ASSERT_EQ(replay.Load(ReadTestFileBytes(files[r]), "mrvt", &why), ReplayLoadResult::Loaded) << why;
        EXPECT_EQ(replay.GetVersionMajor(), TableServer::kVersionMajor);
        EXPECT_EQ(replay.GetVersionMinor(), TableServer::kVersionMinor);
        EXPECT_EQ(replay.GetUserId(), kUser);
        EXPECT_EQ(replay.GetSeat(), kChair);
        ASSERT_EQ(replay.GetPlayerCount(), 5);
        const auto table = replay.GetTableBlock1();
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->roomId, RawTableClient::kRoom);
        EXPECT_EQ(table->tableId, RawTableClient::kTable);
        for (int c = 0; c < 5; ++c) {
            const auto player = replay.GetPlayerBlock1(c);
            ASSERT_TRUE(player.has_value());
            EXPECT_EQ(player->userId, c == kChair ? kUser : TableGame::kRobotUserBase + c) << "chair " << c;
            EXPECT_EQ(player->seat, c);
        }
        ASSERT_EQ(replay.GetStepCount(), static_cast<std::int32_t>(rounds[r].size()));
        std::int32_t at = replay.GetStepsOffset();
        std::uint32_t last = 0;
        for (const testsupport::ZekReceived* push : rounds[r]) {
            const auto step = replay.GetStep(at);
            ASSERT_TRUE(step.has_value());
            EXPECT_EQ(step->id, push->header.id);
            EXPECT_EQ(std::vector<std::uint8_t>(step->body.begin(), step->body.end()), push->body)
                << "step id " << step->id;
            EXPECT_GE(step->timeMs, last);
            last = step->timeMs;
            at = step->next;
        }
        EXPECT_GT(last, 10000u) << "the robots' seconds are in the times";
        EXPECT_EQ(replay.GetDurationMs(), last);
    }
}

// The replay of a silver table says it was a silver room, as the lobby's flag word 12 says it to a
// live client, so that its silver columns and records come back with it; a score table's says not.
TEST(TableServerReplays, AReplayNamesTheKindOfRoomItWasPlayedIn)
{
    for (const bool silver : {true, false}) {
        SCOPED_TRACE(silver ? "a silver table" : "a score table");
        platform::ManualClock clock;
        testsupport::TempFolder top{"mrvt-server-replays-"};
        const fs::path folder = top.Path() / "replays";
        TableServerSettings settings = Settings(folder);
        settings.table.silverTable = silver;
        TableServerHarness server(settings);
        std::vector<testsupport::ZekReceived> pushes;
        ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 1, &pushes));
        ASSERT_TRUE(server.WaitFor("replay written ")) << server.Dump();
        const std::vector<fs::path> files = Files(folder);
        ASSERT_EQ(files.size(), 1u);
        ReplayFile replay(ReplayLayout::Table);
        std::string why;
        ASSERT_EQ(replay.Load(ReadTestFileBytes(files[0]), "mrvt", &why), ReplayLoadResult::Loaded) << why;
        const auto table = replay.GetTableBlock1();
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->flags12 & 0x4, silver ? 0x4 : 0);
        EXPECT_EQ(table->silverRoom, silver ? 1 : 0);
    }
}

TEST(TableServerReplays, WithoutAFolderOrWithOneThatCannotBeMadeTheRoundsArePlayed)
{
    testsupport::TempFolder top{"mrvt-server-replays-"};
    std::ofstream(top.Path() / "file") << "x";
    for (const fs::path& folder : {fs::path(), top.Path() / "file" / "replays"}) {
        SCOPED_TRACE(folder.string());
        platform::ManualClock clock;
        TableServerHarness server(Settings(folder));
        std::vector<testsupport::ZekReceived> pushes;
        ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 2, &pushes));
        // The replays go to the disk on a thread of their own: both rounds' attempts are awaited.
        if (!folder.empty()) {
            EXPECT_TRUE(server.WaitFor("cannot be written", 2)) << server.Dump();
        }
        EXPECT_EQ(server.Count("replay written "), 0u) << server.Dump();
        EXPECT_EQ(server.Count("cannot be written"), folder.empty() ? 0u : 2u) << server.Dump();
        if (!folder.empty()) {
            EXPECT_EQ(server.Count("cannot be written: cannot create a file beside it: Not a directory"), 2u)
                << "the system's reason is given\n"
                << server.Dump();
        }
    }
}

TEST(TableServerReplays, TheFileIsWrittenOffTheTablesThread)
{
    platform::ManualClock clock;
    testsupport::TempFolder top{"mrvt-server-replays-"};
    TableServerHarness server(Settings(top.Path()));
    std::vector<testsupport::ZekReceived> pushes;
    ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 1, &pushes));
    ASSERT_TRUE(server.WaitFor("replay written ")) << server.Dump();
    const std::thread::id table = server.ThreadOf("round 1 ends");
    ASSERT_NE(table, std::thread::id());
    EXPECT_NE(server.ThreadOf("replay written "), table) << "the disk's wait holds no request\n" << server.Dump();
}

// Another server sharing the folder wrote its round 1 in each second around this one's.
TEST(TableServerReplays, ANameAnotherServerTookIsNeverReplaced)
{
    platform::ManualClock clock;
    testsupport::TempFolder folder{"mrvt-server-replays-"};
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> theirs;
    for (std::time_t t = now - 5; t <= now + 120; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char name[64];
        std::strftime(name, sizeof name, "mrvt-round1-%Y%m%d-%H%M%S.lqrep", &local);
        theirs.push_back(folder / name);
        folder.Write(name, "the other server's round");
    }
    TableServerHarness server(Settings(folder.Path()));
    std::vector<testsupport::ZekReceived> pushes;
    ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 1, &pushes));
    ASSERT_TRUE(server.WaitFor("replay written ")) << server.Dump();
    for (const fs::path& file : theirs) {
        EXPECT_EQ(folder.Read(file.filename()), "the other server's round") << file;
    }
    std::vector<fs::path> ours;
    for (const fs::path& file : Files(folder.Path())) {
        if (std::find(theirs.begin(), theirs.end(), file) == theirs.end()) {
            ours.push_back(file);
        }
    }
    ASSERT_EQ(ours.size(), 1u) << server.Dump();
    EXPECT_EQ(ours[0].string().substr(ours[0].string().size() - 8), "-2.lqrep") << ours[0];
}

TEST(TableServerReplays, TheFolderKeepsTheNewestRoundsAndOthersFiles)
{
    platform::ManualClock clock;
    testsupport::TempFolder folder{"mrvt-server-replays-"};
    folder.Write("mine.lqrep", "a replay the player keeps");
    folder.Write("mrvt-round1-notes.txt", "not a replay");
    TableServerHarness server(Settings(folder.Path(), 2));
    std::vector<testsupport::ZekReceived> pushes;
    ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 3, &pushes));
    ASSERT_TRUE(server.WaitFor("replay written ", 3)) << server.Dump();
    ASSERT_TRUE(server.WaitFor("replay removed ")) << server.Dump();
    std::vector<std::string> names;
    for (const fs::path& file : Files(folder.Path())) {
        names.push_back(file.filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u) << server.Dump();
    EXPECT_EQ(names[0], "mine.lqrep");
    EXPECT_EQ(names[1].rfind("mrvt-round1-notes", 0), 0u);
    EXPECT_EQ(names[2].rfind("mrvt-round2-", 0), 0u) << names[2];
    EXPECT_EQ(names[3].rfind("mrvt-round3-", 0), 0u) << names[3];
    EXPECT_EQ(server.Count("replay removed "), 1u) << server.Dump();
}

// Files of one moment (a coarse file system's clock, a copied folder) are told apart by the numbers
// of their names, not by their text, in which round 10 comes before round 9: the later start stays,
// then the higher round.
TEST(TableServerReplays, OfFilesWrittenAtOneMomentTheLaterRoundStays)
{
    struct Case {
        const char* what;
        const char* kept;
        const char* removed;
    };
    const Case cases[] = {
        {"rounds 9 and 10 of one run", "mrvt-round10-20260101-100500.lqrep", "mrvt-round9-20260101-100000.lqrep"},
        {"rounds 9 and 10 begun in one second", "mrvt-round10-20260101-100000-2.lqrep",
         "mrvt-round9-20260101-100000.lqrep"},
        {"the first round of a later run", "mrvt-round1-20260101-110000.lqrep", "mrvt-round12-20260101-100000.lqrep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ManualClock clock;
        testsupport::TempFolder folder{"mrvt-server-replays-"};
        const auto moment = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const char* name : {c.removed, c.kept}) {
            folder.Write(name, name);
            fs::last_write_time(folder / name, moment);
        }
        TableServerHarness server(Settings(folder.Path(), 2));
        std::vector<testsupport::ZekReceived> pushes;
        ASSERT_NO_FATAL_FAILURE(PlayRounds(server, clock, 1, &pushes));
        ASSERT_TRUE(server.WaitFor("replay removed ")) << server.Dump();
        EXPECT_TRUE(fs::exists(folder / c.kept)) << server.Dump();
        EXPECT_FALSE(fs::exists(folder / c.removed)) << server.Dump();
        EXPECT_EQ(Files(folder.Path()).size(), 2u) << "the round just written stays beside it";
    }
}

} // namespace
