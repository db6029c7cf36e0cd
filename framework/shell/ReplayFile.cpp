/*
 * Keeps one replay in a single buffer: the header, a table block, the player blocks, then step
 * records up to the end. Recording starts with Begin and appends in that order, while header
 * fields are edited in place; MakeFileBytes then compresses everything behind the header. Load
 * does the reverse in a separate vector and replaces the buffer only when the checks have passed.
 * The getters and RestoreTable read straight from the buffer. The layout given at construction
 * settles the block sizes and which of the paired types apply.
 */
#include "framework/shell/ReplayFile.h"

#include <cassert>
#include <cstring>

#include "engine/core/EngineCompression.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/ReplayStepHeader.h"
#include "net/ZekLog.h"
#include "platform/ByteOrder.h"

// RestoreTable uses a player's index as the seat for SeatRecord, so both limits have to be the
// same number.
static_assert(ReplayFile::kMaxPlayers == CGameApp::kMaxSeats);

namespace {

// 游戏类型不符，请选择本游戏的Replay
constexpr const char* kOtherGameText =
    "\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB\xA3\xAC\xC7\xEB\xD1\xA1\xD4\xF1"
    "\xB1\xBE\xD3\xCE\xCF\xB7\xB5\xC4Replay";
// 当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!
constexpr const char* kVersionText = "\xB5\xB1\xC7\xB0\xD3\xCE\xCF\xB7\xB0\xE6\xB1\xBE:%d,%d\xA3\xAC\xC2\xBC\xCF\xF1"
                                     "\xB0\xE6\xB1\xBE:%d,%d,\xBF\xC9\xC4\xDC\xB3\xF6\xCF\xD6\xCE\xDE\xB7\xA8\xD4\xA4"
                                     "\xC1\xCF\xB5\xC4\xB9\xDB\xBF\xB4\xB4\xED\xCE\xF3!";
// 录像文件已损坏，无法观看!
constexpr const char* kDamagedText = "\xC2\xBC\xCF\xF1\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8"
                                     "\xB9\xDB\xBF\xB4!";
constexpr int kBoardSeconds = 10;

// The sizes in which the two layouts differ, in 64 bits so that offsets worked out from a file's
// numbers do not overflow.
struct Sizes {
    std::int64_t header;
    std::int64_t table;
    std::int64_t player;
    std::int64_t countAt; // the player count in the table block
};

Sizes SizesOf(ReplayLayout layout)
{
    if (layout == ReplayLayout::Table) {
        // The last value is counted from the start of the table block and must follow the fields
        // that block type writes.
        return {ReplayHeader1::kBytes, ReplayTableBlock1::kBytes, ReplayPlayerBlock1::kBytes, 8};
    }
    return {ReplayHeader2::kBytes, ReplayTableBlock2::kBytes, ReplayPlayerBlock2::kBytes, 12};
}

// The header fields both layouts have, as one layout's header gives them.
struct CommonHeader {
    std::string appName;
    std::int32_t versionMajor = 0;
    std::int32_t versionMinor = 0;
    std::int32_t stepCount = 0;
    // -1 stands for no snapshot.
    std::int32_t snapshotOffset = -1;
    std::int32_t bodySize = 0;
    std::int32_t userId = 0;
    std::int32_t seat = 0;
};

template <class Header> CommonHeader Common(const Header& h)
{
    // The values must keep the order of CommonHeader's fields: most are plain 32-bit numbers, so a
    // swapped pair would still compile.
    return {h.AppName(), h.versionMajor, h.versionMinor, h.stepCount, h.snapshotOffset, h.bodySize, h.userId, h.seat};
}

// Takes no length, so the caller must know that a whole header lies at p.
CommonHeader ReadCommon(ReplayLayout layout, const std::uint8_t* p)
{
    return layout == ReplayLayout::Table ? Common(ReplayHeader1::Read(p)) : Common(ReplayHeader2::Read(p));
}

// Whether a whole step record lies at offset in size bytes; *next is the offset after it.
bool WholeRecordAt(const std::uint8_t* data, std::int64_t size, std::int64_t offset, std::int64_t* next)
{
    // The record's header has to fit before its length can be read.
    if (offset < 0 || offset > size - static_cast<std::int64_t>(ReplayStepHeader::kBytes)) {
        return false;
    }
    const std::int64_t length = ReplayStepHeader::Read(data + offset).length;
    // Summed in 64 bits, so a length near 2^31 shows up as an end past size and does not wrap
    // round.
    const std::int64_t end = offset + static_cast<std::int64_t>(ReplayStepHeader::kBytes) + length;
    if (length < 0 || end > size) {
        return false;
    }
    *next = end;
    return true;
}

// What does not hold in the replay's bytes (header and inflated body); empty when all of it does.
std::string Check(ReplayLayout layout, const std::vector<std::uint8_t>& bytes)
{
    const Sizes s = SizesOf(layout);
    const std::uint8_t* data = bytes.data();
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    // Needs at least a whole header in bytes, which Load has made sure of.
    const CommonHeader h = ReadCommon(layout, data);
    if (size < s.header + s.table) {
        return "no table block";
    }
    // The count may be read only now that the table block is known to be there.
    const std::int64_t players = platform::LoadLe32Signed(data + s.header + s.countAt);
    if (players < 0 || players > ReplayFile::kMaxPlayers) {
        return FormatText("%lld players", static_cast<long long>(players));
    }
    const std::int64_t steps = s.header + s.table + players * s.player;
    if (size < steps) {
        return FormatText("%lld player blocks run past the body", static_cast<long long>(players));
    }
    std::int64_t records = 0;
    for (std::int64_t at = steps; at < size; ++records) {
        // The offset goes in by value and is moved only on success, so on failure it still names
        // the bad record for the message. The records must end exactly at size: even one byte left
        // over is too short for another header and fails.
        if (!WholeRecordAt(data, size, at, &at)) {
            return FormatText("the step record at %lld runs past the body", static_cast<long long>(at));
        }
    }
    // There may be more records than counted steps, because AppendSnapshot adds a record without
    // raising stepCount: 50 steps and one snapshot make 51 records.
    if (h.stepCount < 0 || h.stepCount > records) {
        return FormatText("%d steps counted, %lld recorded", h.stepCount, static_cast<long long>(records));
    }
    std::int64_t ignored = 0;
    // The offset counts from the first byte of the header, as AppendSnapshot stores it, so a valid
    // one lies at or behind the first step record.
    if (h.snapshotOffset != -1 &&
        (h.snapshotOffset < steps || !WholeRecordAt(data, size, h.snapshotOffset, &ignored))) {
        return FormatText("no step record at the snapshot offset %d", h.snapshotOffset);
    }
    // -1 is accepted besides the seats 0 to kMaxPlayers - 1.
    if (h.seat < -1 || h.seat >= ReplayFile::kMaxPlayers) {
        return FormatText("seat %d", h.seat);
    }
    return {};
}

} // namespace

// Load reads a file in the layout given here; it does not work the layout out from the bytes.
ReplayFile::ReplayFile(ReplayLayout layout) : layout_(layout) {}

std::int32_t ReplayFile::GetHeaderBytes() const
{
    return static_cast<std::int32_t>(SizesOf(layout_).header);
}

std::int32_t ReplayFile::GetTableBytes() const
{
    return static_cast<std::int32_t>(SizesOf(layout_).table);
}

std::int32_t ReplayFile::GetPlayerBytes() const
{
    return static_cast<std::int32_t>(SizesOf(layout_).player);
}

std::int32_t ReplayFile::PlayerCountAt() const
{
    return static_cast<std::int32_t>(SizesOf(layout_).countAt);
}

// A view into the buffer, good only until the buffer next changes.
std::span<const std::uint8_t> ReplayFile::GetBytes() const
{
    return {buffer_.GetData(), static_cast<std::size_t>(buffer_.GetSize())};
}

// Hands fn a typed copy of the header. Both branches must return the same type for auto to be
// deduced, and the buffer must hold a header, which is why the getters test IsEmpty first.
template <class Fn> auto ReplayFile::ReadHeader(Fn&& fn) const
{
    if (layout_ == ReplayLayout::Table) {
        return fn(ReplayHeader1::Read(buffer_.GetData()));
    }
    return fn(ReplayHeader2::Read(buffer_.GetData()));
}

// Reads the header, lets fn change the copy and writes it back to the same place, so the blocks
// and steps behind it do not move.
template <class Fn> void ReplayFile::EditHeader(Fn&& fn)
{
    if (layout_ == ReplayLayout::Table) {
        ReplayHeader1 h = ReplayHeader1::Read(buffer_.GetData());
        fn(h);
        h.Write(buffer_.GetData());
        return;
    }
    ReplayHeader2 h = ReplayHeader2::Read(buffer_.GetData());
    fn(h);
    h.Write(buffer_.GetData());
}

void ReplayFile::Append(const std::uint8_t* bytes, std::size_t length)
{
    buffer_.Seek(buffer_.GetSize());
    // The narrowing to 32 bits relies on the callers: steps and snapshots pass HasRoomFor first,
    // and Load bounds the body by kMaxBodyBytes.
    buffer_.Append(bytes, static_cast<std::int32_t>(length));
}

bool ReplayFile::HasRoomFor(std::size_t length) const
{
    const std::int64_t body = std::int64_t{buffer_.GetSize()} - GetHeaderBytes();
    // The length is first held against the cap alone, so that a huge one cannot turn negative in
    // the cast below. Load refuses a body over the same cap, so a recording kept within it is not
    // turned away for its size. The header does not count towards it.
    return length <= static_cast<std::size_t>(kMaxBodyBytes) &&
           body + static_cast<std::int64_t>(length) <= std::int64_t{kMaxBodyBytes};
}

// --- Recording ---

void ReplayFile::Begin(const ReplayHeader1& header)
{
    assert(layout_ == ReplayLayout::Table);
    std::uint8_t bytes[ReplayHeader1::kBytes];
    header.Write(bytes);
    // Whatever was recorded or loaded before is dropped here.
    buffer_.Clear();
    Append(bytes, sizeof bytes);
}

void ReplayFile::Begin(const ReplayHeader2& header)
{
    assert(layout_ == ReplayLayout::Match);
    std::uint8_t bytes[ReplayHeader2::kBytes];
    header.Write(bytes);
    buffer_.Clear();
    Append(bytes, sizeof bytes);
}

// Has to follow Begin directly, because the block is later looked up at the fixed offset right
// behind the header.
void ReplayFile::AppendTable(const ReplayTableBlock1& block)
{
    assert(layout_ == ReplayLayout::Table && !IsEmpty());
    std::uint8_t bytes[ReplayTableBlock1::kBytes];
    block.Write(bytes);
    Append(bytes, sizeof bytes);
}

void ReplayFile::AppendTable(const ReplayTableBlock2& block)
{
    assert(layout_ == ReplayLayout::Match && !IsEmpty());
    std::uint8_t bytes[ReplayTableBlock2::kBytes];
    block.Write(bytes);
    Append(bytes, sizeof bytes);
}

// The player blocks come directly after the table block, as many as the count in that block says.
// GetStepsOffset finds the first step from the count and not from the number of calls made here,
// so a mismatch would shift every step.
void ReplayFile::AppendPlayer(const ReplayPlayerBlock1& block)
{
    assert(layout_ == ReplayLayout::Table && !IsEmpty());
    std::uint8_t bytes[ReplayPlayerBlock1::kBytes];
    block.Write(bytes);
    Append(bytes, sizeof bytes);
}

void ReplayFile::AppendPlayer(const ReplayPlayerBlock2& block)
{
    assert(layout_ == ReplayLayout::Match && !IsEmpty());
    std::uint8_t bytes[ReplayPlayerBlock2::kBytes];
    block.Write(bytes);
    Append(bytes, sizeof bytes);
}

bool ReplayFile::AppendStep(std::uint32_t timeMs, std::int32_t id, std::span<const std::uint8_t> body)
{
    assert(!IsEmpty());
    // Tested for head and body together before anything is changed, so a refused step leaves the
    // count and the duration as they were.
    if (!HasRoomFor(ReplayStepHeader::kBytes + body.size())) {
        ZekLog("replay step %d of %zu bytes not recorded: the replay would be too long", id, body.size());
        return false;
    }
    EditHeader([&](auto& h) {
        ++h.stepCount;
        // Each step overwrites the duration, which is thus the time of the last one recorded.
        h.durationMs = static_cast<std::int32_t>(timeMs);
    });
    std::uint8_t head[ReplayStepHeader::kBytes];
    // The stored length covers the body alone; WholeRecordAt adds the head's size itself.
    ReplayStepHeader{timeMs, id, static_cast<std::int32_t>(body.size())}.Write(head);
    Append(head, sizeof head);
    Append(body.data(), body.size());
    return true;
}

// The record must be a whole step record with its own ReplayStepHeader in front, since GetSnapshot
// reads it through GetStep and Check walks over it like a step. A later snapshot takes over the
// offset, while the earlier record stays among the steps.
bool ReplayFile::AppendSnapshot(std::span<const std::uint8_t> record)
{
    assert(!IsEmpty());
    if (!HasRoomFor(record.size())) {
        ZekLog("replay snapshot of %zu bytes not recorded: the replay would be too long", record.size());
        return false;
    }
    // The buffer's end before the append is where the record will start.
    const std::int32_t offset = buffer_.GetSize();
    EditHeader([&](auto& h) { h.snapshotOffset = offset; });
    Append(record.data(), record.size());
    return true;
}

std::optional<std::vector<std::uint8_t>> ReplayFile::MakeFileBytes(std::int32_t saveDate, std::int32_t saveTime)
{
    if (IsEmpty()) {
        return std::nullopt;
    }
    // The size before compression, which Load passes on when it inflates the body.
    const std::int32_t bodySize = buffer_.GetSize() - GetHeaderBytes();
    // The header must be complete before it is copied into the file below. The buffer itself stays
    // uncompressed, so recording can go on and a later call makes a longer file.
    EditHeader([&](auto& h) {
        h.saveDate = saveDate;
        h.saveTime = saveTime;
        h.bodySize = bodySize;
    });
    const std::uint8_t* data = buffer_.GetData();
    const auto compressed = CompressBuffer(data + GetHeaderBytes(), static_cast<std::size_t>(bodySize));
    if (!compressed) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> file(data, data + GetHeaderBytes());
    file.insert(file.end(), compressed->begin(), compressed->end());
    return file;
}

// --- Reading ---

ReplayLoadResult ReplayFile::Load(std::span<const std::uint8_t> file, const std::string& appName, std::string* why)
{
    // The damaged exits leave the buffer alone, so a replay that was there before remains.
    const auto damaged = [&](std::string reason) {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return ReplayLoadResult::Damaged;
    };
    const std::size_t headerBytes = static_cast<std::size_t>(GetHeaderBytes());
    if (file.size() < headerBytes) {
        return damaged(FormatText("%zu bytes, shorter than the header", file.size()));
    }
    const CommonHeader h = ReadCommon(layout_, file.data());
    if (h.appName != appName) {
        // Here the earlier replay is dropped, unlike for a damaged file, and the header getters
        // fall back to their defaults.
        buffer_.Clear();
        return ReplayLoadResult::OtherGame;
    }
    // Bounded before inflating, because this number comes from the file and is handed on as the
    // body's size.
    if (h.bodySize < 0 || h.bodySize > kMaxBodyBytes) {
        return damaged(FormatText("a body of %d bytes", h.bodySize));
    }
    const auto body =
        UncompressBuffer(static_cast<std::size_t>(h.bodySize), file.data() + headerBytes, file.size() - headerBytes);
    if (!body) {
        return damaged(FormatText("the body does not inflate to its %d bytes", h.bodySize));
    }
    // Joined in the form recording leaves in the buffer, header first, so that the offsets Check
    // tests are the ones the getters use later.
    std::vector<std::uint8_t> bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    bytes.insert(bytes.end(), body->begin(), body->end());
    std::string reason = Check(layout_, bytes);
    if (!reason.empty()) {
        return damaged(std::move(reason));
    }
    buffer_.Clear();
    Append(bytes.data(), bytes.size());
    return ReplayLoadResult::Loaded;
}

// Returns 1 when the replay can be played and 0 when it was refused, with a board telling the
// player why. A differing version brings up a board too but does not stop the replay.
int ReplayFile::LoadForApp(CGameApp& app, std::span<const std::uint8_t> file)
{
    std::string why;
    switch (Load(file, app.GetAppName(), &why)) {
    case ReplayLoadResult::OtherGame:
        ZekLog("replay file refused: recorded by another game or in another layout");
        app.ShowSystemBoard(kOtherGameText, nullptr, nullptr, kBoardSeconds, 0, "");
        return 0;
    case ReplayLoadResult::Damaged:
        ZekLog("replay file refused: %s", why.c_str());
        app.ShowSystemBoard(kDamagedText, nullptr, nullptr, kBoardSeconds, 0, "");
        return 0;
    case ReplayLoadResult::Loaded:
        break;
    }
    if (GetVersionMajor() != app.GetVersionMajor() || GetVersionMinor() != app.GetVersionMinor()) {
        ZekLog("replay file of version %d.%d played by version %d.%d", GetVersionMajor(), GetVersionMinor(),
               app.GetVersionMajor(), app.GetVersionMinor());
        app.ShowSystemBoard(FormatText(kVersionText, app.GetVersionMajor(), app.GetVersionMinor(), GetVersionMajor(),
                                       GetVersionMinor()),
                            nullptr, nullptr, kBoardSeconds, 0, "");
    }
    // The user and the seat come from the recording, while the table id and the look-on flag stay
    // the application's own.
    app.SetIdentity(GetUserId(), app.GetTableId(), GetSeat(), app.IsLookOn());
    return 1;
}

int ReplayFile::RestoreTable(CGameApp& app) const
{
    const int players = GetPlayerCount();
    if (layout_ == ReplayLayout::Table) {
        const std::uint8_t* table = BlockAt(GetHeaderBytes(), GetTableBytes());
        // In this layout the table block goes to the application as raw bytes, in the form of a
        // room update; the other layout is unpacked field by field below.
        if (table == nullptr || app.LoadRoomUpdate(table, static_cast<std::size_t>(GetTableBytes())) == 0) {
            return 0;
        }
        for (int i = 0; i < players; ++i) {
            if (const auto block = GetPlayerBlock1(i)) {
                block->ToPlayer(&app.SeatRecord(i));
            }
        }
        return 1;
    }
    const auto table = GetTableBlock2();
    // The count is checked before it is used to index MatchPlayers.
    if (!table || players < 0 || players > kMaxPlayers) {
        return 0;
    }
    // Filled before the loop, which takes the table number from it for each player.
    table->ToMatchInfo(&app.MatchInfo());
    app.ApplyMatchInfo();
    for (int i = 0; i < players; ++i) {
        const auto block = GetPlayerBlock2(i);
        if (!block) {
            // A block that cannot be read is skipped, and its seat keeps what it had.
            continue;
        }
        GameMatchPlayer& matchPlayer = app.MatchPlayers()[static_cast<std::size_t>(i)];
        block->ToMatchPlayer(&matchPlayer);
        app.MatchPlayerToPlayer(&app.SeatRecord(i), matchPlayer, i, app.MatchInfo().tableNumber);
    }
    return 1;
}

// --- The header's fields ---

std::string ReplayFile::GetAppName() const
{
    return IsEmpty() ? std::string() : ReadHeader([](const auto& h) { return h.AppName(); });
}

std::int32_t ReplayFile::GetVersionMajor() const
{
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return h.versionMajor; });
}

std::int32_t ReplayFile::GetVersionMinor() const
{
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return h.versionMinor; });
}

std::int32_t ReplayFile::GetStepCount() const
{
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return h.stepCount; });
}

std::uint32_t ReplayFile::GetDurationMs() const
{
    // The header holds the duration as a signed number; the cast gives back times of 2^31 ms and
    // more as AppendStep received them.
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return static_cast<std::uint32_t>(h.durationMs); });
}

std::int32_t ReplayFile::GetSnapshotOffset() const
{
    // An empty replay answers -1, since 0 would pass for an offset.
    return IsEmpty() ? -1 : ReadHeader([](const auto& h) { return h.snapshotOffset; });
}

std::int32_t ReplayFile::GetBodySize() const
{
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return h.bodySize; });
}

std::int32_t ReplayFile::GetUserId() const
{
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return h.userId; });
}

std::int32_t ReplayFile::GetSeat() const
{
    return IsEmpty() ? 0 : ReadHeader([](const auto& h) { return h.seat; });
}

std::optional<ReplayHeader1> ReplayFile::GetHeader1() const
{
    if (IsEmpty() || layout_ != ReplayLayout::Table) {
        return std::nullopt;
    }
    return ReplayHeader1::Read(buffer_.GetData());
}

std::optional<ReplayHeader2> ReplayFile::GetHeader2() const
{
    if (IsEmpty() || layout_ != ReplayLayout::Match) {
        return std::nullopt;
    }
    return ReplayHeader2::Read(buffer_.GetData());
}

// --- Blocks and steps ---

const std::uint8_t* ReplayFile::BlockAt(std::int64_t offset, std::int64_t bytes) const
{
    // In a buffer of 100 bytes a block of 40 may start at 60 but not at 61. An empty buffer has no
    // table block, so the getters built on this return nothing.
    if (offset < 0 || bytes < 0 || offset > std::int64_t{buffer_.GetSize()} - bytes) {
        return nullptr;
    }
    return buffer_.GetData() + offset;
}

std::int32_t ReplayFile::GetPlayerCount() const
{
    const std::uint8_t* table = BlockAt(GetHeaderBytes(), GetTableBytes());
    // The number is given as stored, without a range check, so callers that size or index by it
    // must bound it; 0 also stands for a missing table block.
    return table != nullptr ? platform::LoadLe32Signed(table + PlayerCountAt()) : 0;
}

std::optional<ReplayTableBlock1> ReplayFile::GetTableBlock1() const
{
    const std::uint8_t* p = layout_ == ReplayLayout::Table ? BlockAt(GetHeaderBytes(), GetTableBytes()) : nullptr;
    return p != nullptr ? std::optional(ReplayTableBlock1::Read(p)) : std::nullopt;
}

std::optional<ReplayTableBlock2> ReplayFile::GetTableBlock2() const
{
    const std::uint8_t* p = layout_ == ReplayLayout::Match ? BlockAt(GetHeaderBytes(), GetTableBytes()) : nullptr;
    return p != nullptr ? std::optional(ReplayTableBlock2::Read(p)) : std::nullopt;
}

std::optional<ReplayPlayerBlock1> ReplayFile::GetPlayerBlock1(int index) const
{
    if (layout_ != ReplayLayout::Table || index < 0 || index >= GetPlayerCount()) {
        return std::nullopt;
    }
    // Blocks lie back to back: index 2 starts two player blocks behind the end of the table block.
    const std::uint8_t* p = BlockAt(
        std::int64_t{GetHeaderBytes()} + GetTableBytes() + std::int64_t{index} * GetPlayerBytes(), GetPlayerBytes());
    return p != nullptr ? std::optional(ReplayPlayerBlock1::Read(p)) : std::nullopt;
}

std::optional<ReplayPlayerBlock2> ReplayFile::GetPlayerBlock2(int index) const
{
    // The count only bounds the index; BlockAt still has to confirm that the block's bytes are
    // there.
    if (layout_ != ReplayLayout::Match || index < 0 || index >= GetPlayerCount()) {
        return std::nullopt;
    }
    const std::uint8_t* p = BlockAt(
        std::int64_t{GetHeaderBytes()} + GetTableBytes() + std::int64_t{index} * GetPlayerBytes(), GetPlayerBytes());
    return p != nullptr ? std::optional(ReplayPlayerBlock2::Read(p)) : std::nullopt;
}

std::int32_t ReplayFile::GetStepsOffset() const
{
    const std::int32_t players = GetPlayerCount();
    if (BlockAt(GetHeaderBytes(), GetTableBytes()) == nullptr || players < 0 || players > kMaxPlayers) {
        // 0 cannot be a real step offset, because the header lies there, so it serves as the sign
        // of failure.
        return 0;
    }
    return GetHeaderBytes() + GetTableBytes() + players * GetPlayerBytes();
}

// To walk the replay, start at GetStepsOffset and pass each step's next to the following call; at
// the end of the buffer no record fits and the result is empty. A snapshot's record turns up in
// this walk as well.
std::optional<ReplayStep> ReplayFile::GetStep(std::int32_t offset) const
{
    std::int64_t next = 0;
    if (!WholeRecordAt(buffer_.GetData(), buffer_.GetSize(), offset, &next)) {
        return std::nullopt;
    }
    const ReplayStepHeader h = ReplayStepHeader::Read(buffer_.GetData() + offset);
    ReplayStep step;
    step.timeMs = h.timeMs;
    step.id = h.id;
    // The body points into the buffer and is not a copy, so the step must not be used after the
    // buffer changes.
    step.body = {buffer_.GetData() + offset + ReplayStepHeader::kBytes, static_cast<std::size_t>(h.length)};
    step.offset = offset;
    // Fits in 32 bits, as a whole record ends no later than the buffer, whose size is a 32-bit
    // number.
    step.next = static_cast<std::int32_t>(next);
    return step;
}

std::optional<ReplayStep> ReplayFile::GetSnapshot() const
{
    const std::int32_t offset = GetSnapshotOffset();
    return offset == -1 ? std::nullopt : GetStep(offset);
}
