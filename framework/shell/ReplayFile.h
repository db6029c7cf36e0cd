// ReplayFile: one replay (".lqrep") as the recorders build it and the replay panel plays it. In
// memory the plain header and the uncompressed body lie side by side in one ByteBuffer, so every
// offset into the replay (the snapshot offset, the start of the steps) counts the header. The body
// is [table block] [N player blocks] [step records, in the order recorded]; on disk it follows the
// header as one zlib stream. Layout 1 (table games) or 2 (match games) is fixed at construction.
//
// A file comes from outside: Load takes it only when it holds together as a whole (header, a body
// that inflates to exactly its stated size within kMaxBodyBytes, a player count within the seats,
// every step record inside the body and the body ending with the last one, a step count no larger
// than the records there, a snapshot that is a whole record after the blocks, a seat within the
// seats), so that nothing read later from the replay can lie outside it.
//
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "framework/shell/ReplayHeader1.h"
#include "framework/shell/ReplayHeader2.h"
#include "framework/shell/ReplayPlayerBlock1.h"
#include "framework/shell/ReplayPlayerBlock2.h"
#include "framework/shell/ReplayTableBlock1.h"
#include "framework/shell/ReplayTableBlock2.h"

class CGameApp;

enum class ReplayLayout { Table = 1, Match = 2 };

// One step record where it lies in the replay; valid until the replay changes.
struct ReplayStep {
    std::uint32_t timeMs = 0;
    std::int32_t id = 0;
    std::span<const std::uint8_t> body;
    std::int32_t offset = 0; // of the record
    std::int32_t next = 0;   // of the record after it
};

enum class ReplayLoadResult {
    Loaded,
    OtherGame, // the name field names another game: the replay is emptied
    Damaged,   // the file does not hold together: the replay is kept as it was
};

class ReplayFile {
public:
    // The largest body a replay may have, recorded or read: a game's replay is some kilobytes.
    static constexpr std::int32_t kMaxBodyBytes = 64 * 1024 * 1024;
    // Player blocks: at most the application's seat records.
    static constexpr std::int32_t kMaxPlayers = 8;

    explicit ReplayFile(ReplayLayout layout);
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;

    ReplayLayout GetLayout() const { return layout_; }
    std::int32_t GetHeaderBytes() const;
    std::int32_t GetTableBytes() const;
    std::int32_t GetPlayerBytes() const;
    // No replay: nothing recorded or loaded.
    bool IsEmpty() const { return buffer_.GetSize() == 0; }
    void Clear() { buffer_.Clear(); }
    // Header and body as they lie in memory.
    std::span<const std::uint8_t> GetBytes() const;

    // --- Recording (the header's layout must be the replay's) ---
    // Empties the replay and puts the header there as given.
    void Begin(const ReplayHeader1& header);
    void Begin(const ReplayHeader2& header);
    void AppendTable(const ReplayTableBlock1& block);
    void AppendTable(const ReplayTableBlock2& block);
    void AppendPlayer(const ReplayPlayerBlock1& block);
    void AppendPlayer(const ReplayPlayerBlock2& block);
    // One more step record: the header's step count goes up and its duration becomes timeMs. False
    // (nothing recorded, a log line) when the body would grow past kMaxBodyBytes.
    bool AppendStep(std::uint32_t timeMs, std::int32_t id, std::span<const std::uint8_t> body);
    // The header's snapshot offset becomes the current end and the record (one whole step record)
    // follows as it is. False as AppendStep.
    bool AppendSnapshot(std::span<const std::uint8_t> record);
    // Stamps the save date and time and the body size, and gives the file's bytes: the header, then
    // the body compressed. Nothing when the replay is empty or compression failed.
    std::optional<std::vector<std::uint8_t>> MakeFileBytes(std::int32_t saveDate, std::int32_t saveTime);

    // --- Reading ---
    // Takes the file's replay in place of this one when its name field holds appName (compared
    // whole and exactly; the magic is not looked at) and it holds together. *why (when given) says
    // what does not hold for a damaged file.
    ReplayLoadResult Load(std::span<const std::uint8_t> file, const std::string& appName, std::string* why = nullptr);
    // The replay panel's load against the application: another game's file shows the game-type
    // board for 10 seconds and empties the replay; a damaged one is logged and shows the damage
    // board, the replay kept; a file of another program version plays after the version board; the
    // application's own user id and seat become the recording player's. 1 when loaded, else 0.
    int LoadForApp(CGameApp& app, std::span<const std::uint8_t> file);
    // Restores the recorded table when playback begins: layout 1 hands the table block to the room
    // update and copies each player block back into its seat record; layout 2 copies the table
    // block back into the match info (then applied) and each player block into its match player,
    // which then goes to its seat record. The view is the caller's to reset. 0 when empty.
    int RestoreTable(CGameApp& app) const;

    // --- The header's fields (0 or empty when there is no replay) ---
    std::string GetAppName() const;
    std::int32_t GetVersionMajor() const;
    std::int32_t GetVersionMinor() const;
    std::int32_t GetStepCount() const;
    std::uint32_t GetDurationMs() const;
    std::int32_t GetSnapshotOffset() const; // -1: none
    std::int32_t GetBodySize() const;
    std::int32_t GetUserId() const;
    std::int32_t GetSeat() const;
    std::optional<ReplayHeader1> GetHeader1() const;
    std::optional<ReplayHeader2> GetHeader2() const;

    // --- Blocks and steps (nothing when not there, or of the other layout) ---
    // The table block's player count; 0 without one.
    std::int32_t GetPlayerCount() const;
    std::optional<ReplayTableBlock1> GetTableBlock1() const;
    std::optional<ReplayTableBlock2> GetTableBlock2() const;
    // Player block index, when the index is below the player count.
    std::optional<ReplayPlayerBlock1> GetPlayerBlock1(int index) const;
    std::optional<ReplayPlayerBlock2> GetPlayerBlock2(int index) const;
    // Where the step records begin: header + table block + N player blocks.
    std::int32_t GetStepsOffset() const;
    // The step record at offset, when a whole one lies there.
    std::optional<ReplayStep> GetStep(std::int32_t offset) const;
    // The record at the snapshot offset, when there is one.
    std::optional<ReplayStep> GetSnapshot() const;

private:
    // Reads the header of the replay's layout, hands it to fn and, for EditHeader, writes it back.
    template <class Fn> auto ReadHeader(Fn&& fn) const;
    template <class Fn> void EditHeader(Fn&& fn);
    // Offset of the player count in the table block.
    std::int32_t PlayerCountAt() const;
    // The bytes of a block at offset, when they are all there.
    const std::uint8_t* BlockAt(std::int64_t offset, std::int64_t bytes) const;
    void Append(const std::uint8_t* bytes, std::size_t length);
    // Room for a record of that many bytes under kMaxBodyBytes.
    bool HasRoomFor(std::size_t length) const;

    ReplayLayout layout_;
    ByteBuffer buffer_;
};
