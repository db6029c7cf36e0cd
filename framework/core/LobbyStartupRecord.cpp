/*
 * Turns the lobby's start-up bytes into a LobbyStartupRecord and back. Parse works out from the
 * counts where each part starts and how long the whole must be, and reads the players and lists
 * only once that sum fits the given length. It fills a local record and hands it over at the very
 * end, so a refused record leaves *out as it was. Write lays the same parts down in the same
 * order.
 */
#include "framework/core/LobbyStartupRecord.h"

#include <algorithm>
#include <cstring>

#include "framework/core/BodyView.h"
#include "platform/ByteOrder.h"

bool LobbyStartupRecord::Parse(const std::uint8_t* record, std::size_t length, int seatLimit, LobbyStartupRecord* out,
                               std::string* error)
{
    const BodyView view(record, length);
    // Writes through error without a test, so the caller must pass a real string.
    auto fail = [&](const std::string& what) {
        *error = "the lobby's start-up record of " + std::to_string(length) + " bytes " + what;
        return false;
    };
    if (!view.Has(0, kFixedBytes)) {
        return fail("is shorter than its room and table records");
    }
    LobbyStartupRecord r;
    r.room = GameRoomRecord::Read(record);
    r.table = GameTableRecord::Read(record + GameRoomRecord::kBytes);
    const std::int64_t seated = r.table.seatedCount;
    const std::int64_t lookers = r.table.lookOnCount;
    if (seated < 0 || seated > kMaxSeated || lookers < 0 || lookers > kMaxLookOn) {
        return fail("announces " + std::to_string(seated) + " seated players and " + std::to_string(lookers) +
                    " lookers-on");
    }
    // With 2 seated, 1 looker-on, a title list and 3 rooms: the players end at 620 + 3 x 320 =
    // 1580, the titles at 1940, and the room list at 1940 + 5 x 64 = 2260, the length needed.
    const std::uint64_t players = static_cast<std::uint64_t>(seated + lookers) * GamePlayerRecord::kBytes;
    std::uint64_t need = kFixedBytes + players;
    const std::uint64_t titlesAt = need;
    r.hasTitleList = r.room.hasTitleList != 0;
    if (r.hasTitleList) {
        need += kTitleListBytes;
    }
    const std::uint64_t roomsAt = need;
    const std::int64_t roomCount = r.room.roomListCount;
    if (roomCount > 0) {
        need += static_cast<std::uint64_t>(roomCount + 2) * kRoomEntryBytes;
    }
    if (need > length) {
        return fail("holds less than the " + std::to_string(need) + " bytes its counts announce");
    }
    const std::uint8_t* player = record + kFixedBytes;
    for (std::int64_t i = 0; i < seated + lookers; ++i, player += GamePlayerRecord::kBytes) {
        const GamePlayerRecord p = GamePlayerRecord::Read(player);
        // Only seated players have their seat checked; a looker-on's seat number is taken as it
        // comes.
        if (i < seated && (p.seat < 0 || p.seat >= seatLimit)) {
            return fail("seats user " + std::to_string(p.userId) + " at seat " + std::to_string(p.seat));
        }
        (i < seated ? r.seated : r.lookers).push_back(p);
    }
    if (r.hasTitleList) {
        const char* text = reinterpret_cast<const char*>(record + titlesAt);
        // The text may fill all 360 bytes without a zero, so the search for its end is bounded.
        r.titleList.assign(text, strnlen(text, kTitleListBytes));
    }
    // A head that does not repeat the count is no error: the record is accepted with hasRoomList
    // false and no rooms.
    if (roomCount > 0 && view.Int(roomsAt + 8) == roomCount) {
        r.hasRoomList = true;
        r.roomListMode = view.Int(roomsAt + 12);
        const std::uint8_t* entry = record + roomsAt + 2 * kRoomEntryBytes;
        r.rooms.resize(static_cast<std::size_t>(roomCount));
        for (auto& room : r.rooms) {
            std::memcpy(room.data(), entry, kRoomEntryBytes);
            entry += kRoomEntryBytes;
        }
    }
    *out = std::move(r);
    return true;
}

std::vector<std::uint8_t> LobbyStartupRecord::Write() const
{
    std::vector<std::uint8_t> out(kFixedBytes + (seated.size() + lookers.size()) * GamePlayerRecord::kBytes, 0);
    room.Write(out.data());
    table.Write(out.data() + GameRoomRecord::kBytes);
    std::uint8_t* player = out.data() + kFixedBytes;
    for (const auto* list : {&seated, &lookers}) {
        for (const GamePlayerRecord& p : *list) {
            p.Write(player);
            player += GamePlayerRecord::kBytes;
        }
    }
    if (room.hasTitleList != 0) {
        const std::size_t at = out.size();
        // The added bytes are zero, so a shorter title list ends at a zero; a longer one is cut at
        // 360 bytes.
        out.resize(at + kTitleListBytes, 0);
        std::memcpy(out.data() + at, titleList.data(), std::min(titleList.size(), kTitleListBytes));
    }
    if (room.roomListCount > 0) {
        const std::size_t at = out.size();
        out.resize(at + 2 * kRoomEntryBytes, 0);
        platform::StoreLe32(out.data() + at + 8, room.roomListCount);
        platform::StoreLe32(out.data() + at + 12, roomListMode);
        for (const auto& entry : rooms) {
            out.insert(out.end(), entry.begin(), entry.end());
        }
    }
    return out;
}
