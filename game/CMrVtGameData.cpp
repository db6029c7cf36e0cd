/*
 * Keeps the game's state in two decoded records and a flag word per seat, and answers questions
 * from them. A start body replaces the start part of the table record, a result body ends the
 * running status, and a restore body replaces the whole table record. Each body is checked for
 * length before anything changes, and bytes past the expected size are ignored.
 */
#include "game/CMrVtGameData.h"

#include "game/CMrVtTable.h"
#include "net/ZekLog.h"
#include "platform/ByteOrder.h"

namespace {

constexpr std::size_t kStartedSeatAt = 12;

} // namespace

CMrVtGameData::CMrVtGameData() : table_(InitialTableRecord()), result_(ZeroResultRecord()) {}

CMrVtGameData::~CMrVtGameData() = default;

int CMrVtGameData::IsGameRunning()
{
    return (GetStatus() & TS_PLAYING) != 0 ? 1 : 0;
}

int CMrVtGameData::GetStartFlag()
{
    return table_.start.nAllFlag4000;
}

int CMrVtGameData::IsSeatStarted(int seat)
{
    return (GetSeatFlags(seat) & kStartedBit) != 0 ? 1 : 0;
}

DWORD CMrVtGameData::GetStatus()
{
    // The record holds the word as a signed number; the casts here and in SetStatus keep its bits,
    // so flags can be tested on the unsigned value.
    return static_cast<DWORD>(table_.start.dwStatus);
}

void CMrVtGameData::SetStatus(DWORD status)
{
    table_.start.dwStatus = static_cast<std::int32_t>(status);
}

int CMrVtGameData::GetBout()
{
    return table_.start.nBout;
}

std::int32_t CMrVtGameData::GetBaseSilver()
{
    return table_.start.nBaseSilver;
}

std::int32_t CMrVtGameData::GetBaseScore()
{
    return table_.start.nBaseScore;
}

int CMrVtGameData::GetCurrentChair()
{
    return table_.start.nCurrentChair;
}

int CMrVtGameData::GetBanker()
{
    return table_.start.nBanker;
}

void CMrVtGameData::ResetTableRecord()
{
    table_ = InitialTableRecord();
}

void CMrVtGameData::SetCurrentChair(int chair)
{
    table_.start.nCurrentChair = chair;
}

void CMrVtGameData::MarkSeatStarted(const std::uint8_t* body, std::size_t length)
{
    // The seat is a four-byte value at offset 12, so at least 16 bytes are needed. A number
    // outside the table's chairs marks nothing.
    if (body == nullptr || length < kStartedSeatAt + 4) {
        return;
    }
    const int seat = platform::LoadLe32Signed(body + kStartedSeatAt);
    if (IsSeat(seat)) {
        seatFlags_[static_cast<std::size_t>(seat)] |= kStartedBit;
    }
}

void CMrVtGameData::ClearStartedMarks()
{
    CGameData::ClearStartedMarks();
    for (DWORD& flags : seatFlags_) {
        // Only the started bit is cleared; other flags of the seat survive.
        flags &= ~kStartedBit;
    }
}

void CMrVtGameData::ClearSeatStarted(int seat)
{
    if (IsSeat(seat)) {
        seatFlags_[static_cast<std::size_t>(seat)] &= ~kStartedBit;
    }
}

DWORD CMrVtGameData::GetSeatFlags(int seat) const
{
    return IsSeat(seat) ? seatFlags_[static_cast<std::size_t>(seat)] : 0;
}

bool CMrVtGameData::StoreStartRecord(const std::uint8_t* body, std::size_t length)
{
    if (body == nullptr || length < StartRecord::kBytes) {
        ZekLog("the start record of %zu bytes is shorter than its %zu", length, StartRecord::kBytes);
        return false;
    }
    ClearStartedMarks();
    table_.start = StartRecord::Read(body);
    result_ = ZeroResultRecord();
    return true;
}

bool CMrVtGameData::StoreResultRecord(const std::uint8_t* body, std::size_t length)
{
    if (body == nullptr || length < ResultRecord::kBytes) {
        ZekLog("the result record of %zu bytes is shorter than its %zu", length, ResultRecord::kBytes);
        return false;
    }
    // Zero clears the playing and choice bits together, so IsGameRunning and IsChoiceOpen both
    // answer 0 from here on.
    SetStatus(0);
    result_ = ResultRecord::Read(body);
    return true;
}

bool CMrVtGameData::StoreTableRecord(const std::uint8_t* body, std::size_t length)
{
    if (body == nullptr || length < TableRecord::kBytes) {
        ZekLog("the table record of %zu bytes is shorter than its %zu", length, TableRecord::kBytes);
        return false;
    }
    // Unlike a start, a restore leaves the seat flags and the last result as they were.
    table_ = TableRecord::Read(body);
    return true;
}

int CMrVtGameData::IsChoiceOpen()
{
    return (GetStatus() & TS_CHOICE_OPEN) != 0 ? 1 : 0;
}
