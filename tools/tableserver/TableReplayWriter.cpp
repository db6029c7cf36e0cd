/*
 * Turns the notifications of a running table into one replay file per round. Observe is driven by
 * message ids: a start record opens a recording, each message sent to the recorded chair is added
 * as a stamped step, the result closes the recording and a game-ended notice drops it. Closing
 * builds the file's bytes on the calling thread and queues them; a second thread takes them off
 * the queue, writes them and deletes the oldest round files. The mutex covers what both threads
 * touch, namely the queue, the ending flag and the last path. The recording state itself has no
 * lock, so Observe must be called from one thread.
 */
#include "tools/tableserver/TableReplayWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "framework/core/GamePlayerRecord.h"
#include "platform/ReplaceFile.h"

namespace {

constexpr std::int32_t kStartRecordId = 211040;
constexpr std::int32_t kResultId = 211080;
constexpr std::int32_t kGameEndedId = 211000;
constexpr const char* kExtension = ".lqrep";
// The lobby's flag word 12 of a silver room.
constexpr std::int32_t kSilverRoomFlag = 0x4;

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills the caller's own buffer, so no static result is shared between
    // threads.
    localtime_r(&now, &local);
    return local;
}

// The date as one decimal number, YYYYMMDD. tm counts years from 1900 and months from 0, so 126,
// 11 and 24 give (2026 * 100 + 12) * 100 + 24 = 20261224.
std::int32_t DateOf(const std::tm& t)
{
    return ((t.tm_year + 1900) * 100 + t.tm_mon + 1) * 100 + t.tm_mday;
}

// The time as hhmmss in one number: 18:50:12 gives 185012. Leading zeros are lost (09:05:07 gives
// 90507), so text made from it has to pad to six digits.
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

// Whether the file is one of those the writers of this name make.
bool IsRoundFile(const std::filesystem::directory_entry& entry)
{
    const std::string name = entry.path().filename().string();
    std::error_code error;
    // Trim deletes by this test, so other files in the folder are left alone. A file whose type
    // cannot be read counts as not regular.
    return entry.is_regular_file(error) && name.rfind(std::string(TableReplayWriter::kAppName) + "-round", 0) == 0 &&
           entry.path().extension() == kExtension;
}

// What a round file's name says of it: the local time its round began and the round's number in its
// server's run ("mrvt-round12-20261224-185012.lqrep", with "-2" and on when the name was taken).
// Zero for what a name does not say.
struct RoundName {
    std::int64_t began = 0; // YYYYMMDDhhmmss
    std::int64_t round = 0;
};

// name is a round file's (IsRoundFile).
RoundName ParseRoundName(const std::string& name)
{
    // The length of "mrvt-round", which IsRoundFile has already matched; without that check the
    // scan could start past the end of a shorter name.
    const std::size_t head = std::string_view(TableReplayWriter::kAppName).size() + std::strlen("-round");
    long long round = 0;
    long long date = 0;
    long long time = 0;
    // The widths keep each number small enough for the arithmetic below. "12-20261224-185012"
    // gives all three, and a "-2" after them stays unread.
    const int taken = std::sscanf(name.c_str() + head, "%9lld-%8lld-%6lld", &round, &date, &time);
    RoundName parsed;
    parsed.round = taken >= 1 ? round : 0;
    // A start counts only when date and time were both read: 20261224 and 185012 make
    // 20261224185012, which compares in time order.
    parsed.began = taken == 3 ? date * 1000000 + time : 0;
    return parsed;
}

} // namespace

TableReplayWriter::TableReplayWriter(std::filesystem::path folder, int versionMajor, int versionMinor,
                                     const TableGame& game, ServerLog& log, std::size_t keep)
    : folder_(std::move(folder)), versionMajor_(versionMajor), versionMinor_(versionMinor), game_(game), log_(log),
      keep_(std::max<std::size_t>(keep, 1)), writer_([this] { WriteQueued(); })
{
}

TableReplayWriter::~TableReplayWriter()
{
    {
        // Set under the lock, so that the writing thread cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard guard(mutex_);
        ending_ = true;
    }
    queued_.notify_one();
    writer_.join();
}

std::filesystem::path TableReplayWriter::LastFile() const
{
    // The path is copied under the lock because the writing thread may be assigning it.
    std::lock_guard guard(mutex_);
    return lastFile_;
}

void TableReplayWriter::Observe(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body)
{
    // Only the first start record of a round begins a recording; those for other chairs find
    // chair_ already set. An empty mask must be kept out: its trailing zero count is 32, which is
    // no chair. For the mask 10100 in binary the count is 2, the lowest chair in it.
    if (chair_ < 0 && id == kStartRecordId && chairs != 0) {
        Begin(std::countr_zero(chairs));
    }
    if (chair_ < 0) {
        return;
    }
    // Control falls through from Begin, so the start record itself becomes the first step.
    if ((chairs & (1u << chair_)) != 0) {
        const auto stamp = static_cast<std::uint32_t>(platform::NowMs() - startedAt_);
        static_cast<void>(replay_.AppendStep(stamp, id, body));
    }
    // Tested after the append, so a result sent to the recorded chair is in the file. The mask is
    // not asked: a result for other chairs ends the recording too.
    if (id == kResultId) {
        Save();
    }
    if (id == kGameEndedId) {
        Abandon();
    }
}

void TableReplayWriter::Abandon()
{
    if (chair_ < 0) {
        return;
    }
    chair_ = -1;
    replay_.Clear();
    log_.Line("the replay %s is not written: the round ended without its result", stem_.c_str());
}

// Reads the table as it stands at the call, so it has to run when the start record arrives, before
// play changes scores or seats. The header, the table and the players go in ahead of any step.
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
    // The kind of room the round was played in: a replay of a silver table shows its silver.
    if (game_.Settings().silverTable) {
        table.flags12 = kSilverRoomFlag;
        table.silverRoom = 1;
    }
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
    // The padding restores the zeros DateOf and TimeOf drop, which keeps the date and time at the
    // widths ParseRoundName reads.
    std::snprintf(name, sizeof name, "%s-round%d-%08d-%06d", kAppName, game_.RoundsPlayed() + 1, header.startDate,
                  header.startTime);
    stem_ = name;
}

void TableReplayWriter::Save()
{
    // Reset first, so that a failure below still leaves the writer ready for the next round.
    chair_ = -1;
    const std::tm now = LocalNow();
    auto bytes = replay_.MakeFileBytes(DateOf(now), TimeOf(now));
    replay_.Clear();
    if (!bytes) {
        log_.Line("the replay %s cannot be written: it does not compress", stem_.c_str());
        return;
    }
    {
        std::lock_guard guard(mutex_);
        jobs_.push_back({stem_, std::move(*bytes)});
    }
    queued_.notify_one();
}

void TableReplayWriter::WriteQueued()
{
    std::unique_lock guard(mutex_);
    for (;;) {
        // The end of the writer does not cut the queue short: with two jobs waiting when ending_
        // is set, both are written, and the loop returns once it finds the queue empty.
        queued_.wait(guard, [&] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Write takes the same mutex to set lastFile_, so holding it here would deadlock;
        // releasing it also lets Save queue a round during a slow write.
        guard.unlock();
        Write(job);
        guard.lock();
    }
}

void TableReplayWriter::Write(const Job& job)
{
    std::error_code made;
    std::filesystem::create_directories(folder_, made); // a folder it cannot make fails the write below
    std::string error;
    const std::filesystem::path file = platform::WriteNewFile(
        folder_, job.stem, kExtension,
        std::string_view(reinterpret_cast<const char*>(job.bytes.data()), job.bytes.size()), &error);
    if (file.empty()) {
        log_.Line("the replay %s cannot be written: %s", (folder_ / (job.stem + kExtension)).string().c_str(),
                  error.c_str());
        return;
    }
    {
        std::lock_guard guard(mutex_);
        // The path returned, not one rebuilt from the stem, since the name may differ when the
        // stem was taken.
        lastFile_ = file;
    }
    log_.Line("replay written %s", file.string().c_str());
    Trim();
}

void TableReplayWriter::Trim()
{
    struct Kept {
        std::filesystem::file_time_type time;
        RoundName name;
        std::filesystem::path path;
    };
    std::vector<Kept> files;
    std::error_code error;
    // A folder that cannot be opened yields no entries, so nothing is removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        std::error_code timeError;
        const auto time = entry.last_write_time(timeError);
        // A file whose time cannot be read is neither counted nor deleted.
        if (IsRoundFile(entry) && !timeError) {
            files.push_back({time, ParseRoundName(entry.path().filename().string()), entry.path()});
        }
    }
    if (files.size() <= keep_) {
        return;
    }
    // Newest first. Files written within one tick of the clock (a coarse file system, copies) are
    // told apart by what their names say: the later start, then the higher round, as numbers (a
    // name's text puts round 10 before round 9).
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) {
        if (a.time != b.time) {
            return a.time > b.time;
        }
        if (a.name.began != b.name.began) {
            return a.name.began > b.name.began;
        }
        if (a.name.round != b.name.round) {
            return a.name.round > b.name.round;
        }
        // Paths differ within a folder, so the order is complete and does not depend on how the
        // folder is listed.
        return a.path > b.path;
    });
    // With keep_ 3 and five files, those at 3 and 4, the oldest two, go. One that cannot be
    // removed is passed over without a log line and comes up again at a later trim.
    for (std::size_t i = keep_; i < files.size(); ++i) {
        std::error_code removed;
        if (std::filesystem::remove(files[i].path, removed)) {
            log_.Line("replay removed %s: the folder keeps the newest %zu", files[i].path.string().c_str(), keep_);
        }
    }
}
