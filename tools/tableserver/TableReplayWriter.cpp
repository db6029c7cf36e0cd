#include "tools/tableserver/TableReplayWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>
#include <system_error>

#include "framework/core/GamePlayerRecord.h"
#include "platform/ReplaceFile.h"

namespace {

constexpr std::int32_t kStartRecordId = 211040;
constexpr std::int32_t kResultId = 211080;

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::int32_t DateOf(const std::tm& t)
{
    return ((t.tm_year + 1900) * 100 + t.tm_mon + 1) * 100 + t.tm_mday;
}

std::int32_t TimeOf(const std::tm& t)
{
    return (t.tm_hour * 100 + t.tm_min) * 100 + t.tm_sec;
}

// The seat's player as the client keeps it, for the replay's player block.
GamePlayerRecord PlayerOf(const GameWiveRavudu& wire)
{
    GamePlayerRecord player;
    player.userId = wire.userId;
    player.flags = wire.flags;
    player.state = wire.state;
    player.table = wire.table;
    player.seat = wire.seat;
    player.gender = wire.gender;
    player.passThrough = wire.passThrough;
    player.character = wire.character;
    std::copy(std::begin(wire.name), std::end(wire.name), std::begin(player.name));
    std::copy(std::begin(wire.secondName), std::end(wire.secondName), std::begin(player.secondName));
    player.silver = wire.silver;
    player.level = wire.level;
    player.score = wire.score;
    player.disconnections = wire.disconnections;
    player.won = wire.won;
    player.lost = wire.lost;
    player.drawn = wire.drawn;
    player.played = wire.played;
    player.experienceSeconds = wire.experienceSeconds;
    return player;
}

} // namespace

TableReplayWriter::TableReplayWriter(std::filesystem::path folder, int versionMajor, int versionMinor,
                                     const TableGame& game, ServerLog& log)
    : folder_(std::move(folder)), versionMajor_(versionMajor), versionMinor_(versionMinor), game_(game), log_(log)
{
}

void TableReplayWriter::Observe(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body)
{
    if (chair_ < 0 && id == kStartRecordId && chairs != 0) {
        Begin(std::countr_zero(chairs));
    }
    if (chair_ < 0) {
        return;
    }
    if ((chairs & (1u << chair_)) != 0) {
        const auto stamp = static_cast<std::uint32_t>(platform::NowMs() - startedAt_);
        static_cast<void>(replay_.AppendStep(stamp, id, body));
    }
    if (id == kResultId) {
        Save();
    }
}

void TableReplayWriter::Begin(int chair)
{
    const ServerRules& rules = game_.Rules();
    const std::tm now = LocalNow();
    ReplayHeader1 header;
    header.SetAppName(kAppName);
    header.versionMajor = versionMajor_;
    header.versionMinor = versionMinor_;
    header.userId = game_.Seat(chair).player.userId;
    header.seat = chair;
    header.startDate = DateOf(now);
    header.startTime = TimeOf(now);
    replay_.Begin(header);
    ReplayTableBlock1 table;
    table.roomId = game_.Settings().roomId;
    table.tableId = game_.Settings().tableNumber;
    table.playerCount = kMrVtChairs;
    table.bout = rules.GetBout();
    table.banker = rules.GetBanker();
    table.baseScore = rules.GetCurrentBaseScore();
    table.baseSilver = rules.GetCurrentBaseSilver();
    replay_.AppendTable(table);
    for (int c = 0; c < kMrVtChairs; ++c) {
        replay_.AppendPlayer(ReplayPlayerBlock1::FromPlayer(PlayerOf(game_.Seat(c).player)));
    }
    chair_ = chair;
    startedAt_ = platform::NowMs();
    char name[96] = {};
    std::snprintf(name, sizeof name, "%s-round%d-%08d-%06d.lqrep", kAppName, game_.RoundsPlayed() + 1, header.startDate,
                  header.startTime);
    file_ = folder_ / name;
}

void TableReplayWriter::Save()
{
    chair_ = -1;
    const std::tm now = LocalNow();
    const auto bytes = replay_.MakeFileBytes(DateOf(now), TimeOf(now));
    replay_.Clear();
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (!bytes ||
        !platform::ReplaceFile(file_, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
        log_.Line("the replay %s cannot be written", file_.string().c_str());
        return;
    }
    lastFile_ = file_;
    log_.Line("replay written %s", file_.string().c_str());
}
