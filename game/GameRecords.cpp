/*
 * Converts the game's large fixed records between bytes and structs, field by field at fixed
 * offsets, so that neither struct padding nor the machine's byte order reaches the wire. Each Read
 * has a Write with the same offsets in the same order, and a change to one must be made in the
 * other. TableRecord is a StartRecord followed by a PlayState. No length is checked here, so the
 * caller's buffer must cover the whole record. The two functions at the end build starting records
 * by decoding zero bytes.
 */
#include "game/GameRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/GameRecordIo.h"

using gamerecord::Read;
using gamerecord::Write;

namespace {

void ReadGroup(const std::uint8_t* p, BonusGroup& g)
{
    g.nChairNO = platform::LoadLe32Signed(p);
    // Reads as many ints as the array declares, so a changed array bound also changes how many
    // bytes are taken and can run into the next field.
    Read(p, 4, g.nCardIDs);
}

void WriteGroup(std::uint8_t* p, const BonusGroup& g)
{
    platform::StoreLe32(p, g.nChairNO);
    Write(p, 4, g.nCardIDs);
}

// Five single ints fill bytes 0 to 19, and the reserved ones start at 20. They are kept so that a
// record read and written again does not lose them.
void ReadClock(const std::uint8_t* p, SeatClock& c)
{
    c.nShown = platform::LoadLe32Signed(p);
    c.nSecondsPerThrow = platform::LoadLe32Signed(p + 4);
    c.nSecondsUsed = platform::LoadLe32Signed(p + 8);
    c.nHandCount = platform::LoadLe32Signed(p + 12);
    c.nAutoThrows = platform::LoadLe32Signed(p + 16);
    Read(p, 20, c.reserved);
}

void WriteClock(std::uint8_t* p, const SeatClock& c)
{
    platform::StoreLe32(p, c.nShown);
    platform::StoreLe32(p + 4, c.nSecondsPerThrow);
    platform::StoreLe32(p + 8, c.nSecondsUsed);
    platform::StoreLe32(p + 12, c.nHandCount);
    platform::StoreLe32(p + 16, c.nAutoThrows);
    Write(p, 20, c.reserved);
}

} // namespace

StartRecord StartRecord::Read(const std::uint8_t* p)
{
    StartRecord r;
    // The id is plain bytes, not ints, so it is copied without any byte-order step.
    std::memcpy(r.szGameID, p, sizeof(r.szGameID));
    std::int32_t head[12];
    // The namespace is spelled out because inside a member function a bare Read finds the class's
    // own Read, not the helper. The twelve ints cover 32 to 79, and nHand follows at 80.
    gamerecord::Read(p, 32, head);
    // The order of these pointers is the order of the ints in the record: nBanker is number 5 from
    // 0, so it is read from 32 + 4 x 5 = 52. The head array in Write must list the fields in the
    // same order.
    std::int32_t* const headFields[] = {
        &r.nBout,         &r.nBaseSilver, &r.nBaseScore, &r.nAllFlag4, &r.nAllFlag4000, &r.nBanker,
        &r.nCurrentChair, &r.dwStatus,    &r.nThrowWait, &r.n90,       &r.n3,           &r.n20};
    for (int i = 0; i < 12; ++i) {
        *headFields[i] = head[i];
    }
    gamerecord::Read(p, 80, r.nHand);
    gamerecord::Read(p, 336, r.nPartnerHand);
    gamerecord::Read(p, 592, r.reserved592);
    r.nEmperorChair = platform::LoadLe32Signed(p + 612);
    r.nGuardChair = platform::LoadLe32Signed(p + 616);
    r.nGuardCardID = platform::LoadLe32Signed(p + 620);
    gamerecord::Read(p, 624, r.nRoles);
    r.nMode = platform::LoadLe32Signed(p + 644);
    r.nMingAnWait = platform::LoadLe32Signed(p + 648);
    r.nEmperorCardPosition = platform::LoadLe32Signed(p + 652);
    r.nEmperorCardID = platform::LoadLe32Signed(p + 656);
    for (int i = 0; i < kBonusGroups; ++i) {
        // The groups must fill the 720 bytes from 660 up to nBonus at 1380; another group count or
        // size would overlap it or leave a gap.
        ReadGroup(p + 660 + BonusGroup::kBytes * i, r.bonusGroups[i]);
    }
    gamerecord::Read(p, 1380, r.nBonus);
    r.nSolo = platform::LoadLe32Signed(p + 1400);
    r.nClockSeconds = platform::LoadLe32Signed(p + 1404);
    r.reserved1408 = platform::LoadLe32Signed(p + 1408);
    r.nDealSeconds = platform::LoadLe32Signed(p + 1412);
    r.reserved1416 = platform::LoadLe32Signed(p + 1416);
    return r;
}

void StartRecord::Write(std::uint8_t* p) const
{
    std::memcpy(p, szGameID, sizeof(szGameID));
    // Same order as headFields in Read; swapping two entries in only one of them would exchange
    // their values on a round trip.
    const std::int32_t head[12] = {nBout,         nBaseSilver, nBaseScore, nAllFlag4, nAllFlag4000, nBanker,
                                   nCurrentChair, dwStatus,    nThrowWait, n90,       n3,           n20};
    gamerecord::Write(p, 32, head);
    gamerecord::Write(p, 80, nHand);
    gamerecord::Write(p, 336, nPartnerHand);
    gamerecord::Write(p, 592, reserved592);
    platform::StoreLe32(p + 612, nEmperorChair);
    platform::StoreLe32(p + 616, nGuardChair);
    platform::StoreLe32(p + 620, nGuardCardID);
    gamerecord::Write(p, 624, nRoles);
    platform::StoreLe32(p + 644, nMode);
    platform::StoreLe32(p + 648, nMingAnWait);
    platform::StoreLe32(p + 652, nEmperorCardPosition);
    platform::StoreLe32(p + 656, nEmperorCardID);
    for (int i = 0; i < kBonusGroups; ++i) {
        WriteGroup(p + 660 + BonusGroup::kBytes * i, bonusGroups[i]);
    }
    gamerecord::Write(p, 1380, nBonus);
    platform::StoreLe32(p + 1400, nSolo);
    platform::StoreLe32(p + 1404, nClockSeconds);
    platform::StoreLe32(p + 1408, reserved1408);
    platform::StoreLe32(p + 1412, nDealSeconds);
    platform::StoreLe32(p + 1416, reserved1416);
}

// Offsets count from the start of the play state, not of the table record that holds it.
PlayState PlayState::Read(const std::uint8_t* p)
{
    PlayState s;
    s.nLastThrowChair = platform::LoadLe32Signed(p);
    // The nested record has the 272 bytes from 4 up to nCardsDealt at 276 and decodes itself.
    s.lastThrow = UniteRecord::Read(p + 4);
    s.nCardsDealt = platform::LoadLe32Signed(p + 276);
    s.nLevel = platform::LoadLe32Signed(p + 280);
    gamerecord::Read(p, 284, s.dwSeatStates);
    for (int i = 0; i < kMrVtCards; ++i) {
        // Together the card entries span 3200 bytes, from 316 up to nFinished at 3516.
        s.entries[i] = CardEntry::Read(p + 316 + CardEntry::kBytes * i);
    }
    gamerecord::Read(p, 3516, s.nFinished);
    gamerecord::Read(p, 3536, s.nPlaces);
    gamerecord::Read(p, 3556, s.nScoreHistory);
    gamerecord::Read(p, 4516, s.nScoreTotals);
    // An array of arrays is taken as one run of ints, row after row, as C++ lays it out in memory.
    gamerecord::Read(p, 4548, s.nTableCards);
    gamerecord::Read(p, 5828, s.nPassCounts);
    s.nNewTrick = platform::LoadLe32Signed(p + 5848);
    s.nGuardRevealed = platform::LoadLe32Signed(p + 5852);
    gamerecord::Read(p, 5856, s.reserved5856);
    for (int i = 0; i < kMrVtChairs; ++i) {
        // The clocks lie between 5872 and 6052, so chairs times SeatClock::kBytes has to come to
        // 180.
        ReadClock(p + 5872 + SeatClock::kBytes * i, s.clocks[i]);
    }
    gamerecord::Read(p, 6052, s.reserved6052);
    return s;
}

void PlayState::Write(std::uint8_t* p) const
{
    platform::StoreLe32(p, nLastThrowChair);
    lastThrow.Write(p + 4);
    platform::StoreLe32(p + 276, nCardsDealt);
    platform::StoreLe32(p + 280, nLevel);
    gamerecord::Write(p, 284, dwSeatStates);
    for (int i = 0; i < kMrVtCards; ++i) {
        entries[i].Write(p + 316 + CardEntry::kBytes * i);
    }
    gamerecord::Write(p, 3516, nFinished);
    gamerecord::Write(p, 3536, nPlaces);
    gamerecord::Write(p, 3556, nScoreHistory);
    gamerecord::Write(p, 4516, nScoreTotals);
    gamerecord::Write(p, 4548, nTableCards);
    gamerecord::Write(p, 5828, nPassCounts);
    platform::StoreLe32(p + 5848, nNewTrick);
    platform::StoreLe32(p + 5852, nGuardRevealed);
    gamerecord::Write(p, 5856, reserved5856);
    for (int i = 0; i < kMrVtChairs; ++i) {
        WriteClock(p + 5872 + SeatClock::kBytes * i, clocks[i]);
    }
    gamerecord::Write(p, 6052, reserved6052);
}

TableRecord TableRecord::Read(const std::uint8_t* p)
{
    TableRecord r;
    r.start = StartRecord::Read(p);
    // The play state starts right where the start record ends, so StartRecord::kBytes has to match
    // the record's real length or every play field shifts.
    r.play = PlayState::Read(p + StartRecord::kBytes);
    return r;
}

void TableRecord::Write(std::uint8_t* p) const
{
    start.Write(p);
    play.Write(p + StartRecord::kBytes);
}

ResultRecord ResultRecord::Read(const std::uint8_t* p)
{
    ResultRecord r;
    // The general result occupies the front of the record; this game's own fields begin at 432.
    r.result = GameResultRecord::Read(p);
    gamerecord::Read(p, 432, r.nPlaces);
    gamerecord::Read(p, 452, r.nEndHands);
    gamerecord::Read(p, 1732, r.nEndCounts);
    r.nPlayers = platform::LoadLe32Signed(p + 1752);
    r.nBaseScore = platform::LoadLe32Signed(p + 1756);
    r.nEndFlag = platform::LoadLe32Signed(p + 1760);
    gamerecord::Read(p, 1764, r.nRoleKinds);
    gamerecord::Read(p, 1784, r.nWinFlags);
    r.nLeastBoutReached = platform::LoadLe32Signed(p + 1804);
    // The dealt hands take 1280 bytes, 1808 to 3087, as many as the end hands at 452 to 1731.
    gamerecord::Read(p, 1808, r.nDealtHands);
    gamerecord::Read(p, 3088, r.reserved3088);
    gamerecord::Read(p, 3108, r.nBonus);
    gamerecord::Read(p, 3128, r.reserved3128);
    return r;
}

void ResultRecord::Write(std::uint8_t* p) const
{
    result.Write(p);
    gamerecord::Write(p, 432, nPlaces);
    gamerecord::Write(p, 452, nEndHands);
    gamerecord::Write(p, 1732, nEndCounts);
    platform::StoreLe32(p + 1752, nPlayers);
    platform::StoreLe32(p + 1756, nBaseScore);
    platform::StoreLe32(p + 1760, nEndFlag);
    gamerecord::Write(p, 1764, nRoleKinds);
    gamerecord::Write(p, 1784, nWinFlags);
    platform::StoreLe32(p + 1804, nLeastBoutReached);
    gamerecord::Write(p, 1808, nDealtHands);
    gamerecord::Write(p, 3088, reserved3088);
    gamerecord::Write(p, 3108, nBonus);
    gamerecord::Write(p, 3128, reserved3128);
}

namespace {

// Decoding zeros, rather than default-constructing, gives fields their zero-byte value even where
// a struct declares another default. The buffer is built once per record type on first use and
// must be as long as the furthest byte Read touches.
template <class Record> Record ZeroBytesRecord()
{
    static const std::vector<std::uint8_t> zeros(Record::kBytes, 0);
    return Record::Read(zeros.data());
}

} // namespace

TableRecord InitialTableRecord()
{
    TableRecord record = ZeroBytesRecord<TableRecord>();
    PlayState& play = record.play;
    // Chair 0 is a real chair, so "nobody" has to be -1 and the zero from decoding will not do.
    play.nLastThrowChair = -1;
    play.nLevel = 1;
    // Card ids start at 0, so a zeroed hand would look full of card 0; -1 marks the places as
    // empty.
    std::fill(std::begin(record.start.nHand), std::end(record.start.nHand), -1);
    for (SeatClock& clock : play.clocks) {
        // Only the time per throw is set; the clocks' other fields stay 0.
        clock.nSecondsPerThrow = 20;
    }
    for (auto& cards : play.nTableCards) {
        std::fill(std::begin(cards), std::end(cards), -1);
    }
    play.nNewTrick = 1;
    return record;
}

// Nothing is set to -1 afterwards, unlike in InitialTableRecord: the hands in this record hold 0,
// which is also a card id, so they do not read as empty.
ResultRecord ZeroResultRecord()
{
    return ZeroBytesRecord<ResultRecord>();
}
