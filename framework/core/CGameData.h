// CGameData: the framework's questions about the game running at the table (is one running, whose
// turn, the bout, the base amounts, which seats pressed start), which only the game answers from
// its table record. The base keeps the two values of the forced-quit rule: the forced-quit requests
// this player has sent at this table and the tick of the last one (0 for none).
//
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

class CGameData {
public:
    CGameData() = default;
    virtual ~CGameData();
    CGameData(const CGameData&) = delete;
    CGameData& operator=(const CGameData&) = delete;

    // --- Virtual operations, in slot order; all but the last are the game's ---
    virtual int IsGameRunning() = 0;
    // The start record's framework start flag.
    virtual int GetStartFlag() = 0;
    virtual int IsSeatStarted(int seat) = 0;
    // The table status word (bit 0x100: waiting for a throw).
    virtual DWORD GetStatus() = 0;
    virtual void SetStatus(DWORD status) = 0;
    virtual int GetBout() = 0;
    virtual std::int32_t GetBaseSilver() = 0;
    virtual std::int32_t GetBaseScore() = 0;
    virtual int GetCurrentChair() = 0;
    virtual int GetBanker() = 0;
    virtual void ResetTableRecord() = 0;
    virtual void SetCurrentChair(int chair) = 0;
    // Marks the seat of a 201160 body (its int at 12) started. The caller has checked the body: at
    // least 16 bytes, the seat a valid chair.
    virtual void MarkSeatStarted(const std::uint8_t* body, std::size_t length) = 0;
    // Clears the forced-quit values; the game clears its started marks as well.
    virtual void ClearStartedMarks();

    // --- The forced-quit rule ---
    int GetForcedQuitCount() const { return forcedQuitCount_; }
    DWORD GetForcedQuitTick() const { return forcedQuitTick_; }
    // One more request, sent at tick.
    void NoteForcedQuit(DWORD tick);
    // A refused request lets the time start again.
    void ClearForcedQuitTick() { forcedQuitTick_ = 0; }

private:
    int forcedQuitCount_ = 0;
    DWORD forcedQuitTick_ = 0;
};
