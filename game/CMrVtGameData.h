// CMrVtGameData: the game's answers to the framework's and the views' questions about the running
// game. It holds the table record (its start part from the game's start notification, its play
// state from a restore), the result record of the last game, the per-seat flag words whose bit 0x2
// marks a seat that pressed start, and the buffer the framework copies the enter reply into. The
// stored status word is the start record's status field.
//
// User-interface thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/core/CGameData.h"
#include "game/GameRecords.h"

class CMrVtGameData : public CGameData {
public:
    // The framework's enter reply (210200) is copied into this many bytes.
    static constexpr std::size_t kEnterReplyBytes = 4096;
    static constexpr DWORD kStartedBit = 0x2;

    // Both records zeroed, the table record in its initial state.
    CMrVtGameData();
    ~CMrVtGameData() override;

    // --- The framework's questions, in slot order ---
    int IsGameRunning() override;
    // The start record's framework start flag (bit 0x4000 of every player).
    int GetStartFlag() override;
    int IsSeatStarted(int seat) override;
    DWORD GetStatus() override;
    void SetStatus(DWORD status) override;
    int GetBout() override;
    std::int32_t GetBaseSilver() override;
    std::int32_t GetBaseScore() override;
    int GetCurrentChair() override;
    int GetBanker() override;
    void ResetTableRecord() override;
    void SetCurrentChair(int chair) override;
    void MarkSeatStarted(const std::uint8_t* body, std::size_t length) override;
    // The forced-quit values and every seat's started mark.
    void ClearStartedMarks() override;

    // --- The game's ---
    ResultRecord& GetResultRecord() { return result_; }
    StartRecord& GetStartRecord() { return table_.start; }
    // The whole table record; its start part is GetStartRecord.
    TableRecord& GetTableRecord() { return table_; }
    std::int32_t GetValue90() const { return table_.start.n90; }
    std::int32_t GetValue3() const { return table_.start.n3; }
    int GetLevel() const { return 1; }
    int GetThrowWait() const { return table_.start.nThrowWait; }
    void ClearSeatStarted(int seat);
    // A start notification's body: the started marks cleared, its 1420 bytes over the table
    // record's start part, the result record zeroed. False (nothing changed) for a shorter body.
    bool StoreStartRecord(const std::uint8_t* body, std::size_t length);
    // A result notification's body: the stored status 0, its 3144 bytes taken. False (nothing
    // changed) for a shorter body.
    bool StoreResultRecord(const std::uint8_t* body, std::size_t length);
    // A restore's body: the whole table record. False (nothing changed) for a shorter body.
    bool StoreTableRecord(const std::uint8_t* body, std::size_t length);
    // The role choice is open (stored status bit TS_CHOICE_OPEN).
    int IsChoiceOpen();
    std::span<std::uint8_t> GetEnterReplyBuffer() { return enterReply_; }
    DWORD GetSeatFlags(int seat) const;

private:
    static bool IsSeat(int seat) { return seat >= 0 && seat < kMrVtChairs; }

    TableRecord table_;
    ResultRecord result_{};
    std::array<DWORD, kMrVtChairs> seatFlags_{};
    std::array<std::uint8_t, kEnterReplyBytes> enterReply_{};
};
