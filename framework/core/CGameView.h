// CGameView: the framework's table view, the engine object that the root object makes its child
// "MainGame" and that every game specialises. It draws nothing itself: it keeps the table child
// (the replay panel, made when the subclass asks for it), runs the idle-kick timer of the rooms
// that remove idle players, sends the table-check, subsidy and silver-reward requests for its
// subclasses and shows their results, and turns the framework's notification events into hooks
// the subclasses override.
//
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/scene/RectObject.h"

class CGameView : public RectObject {
public:
    // The idle-kick task fired: the player is told to leave.
    static constexpr std::int32_t kEventIdleKick = 80000103;
    // The replay panel lies above the view's other parts and plays steps at most 5 s apart.
    static constexpr double kTableChildZ = 10000;
    static constexpr unsigned kMaxStepDelayMs = 5000;

    CGameView();
    ~CGameView() override;

    // --- Virtual operations, in slot order after those of RectObject ---
    virtual void ArrangeTable() {}
    // Makes the replay panel when notifications go to the view or a replay plays: the shell's
    // recorder of the room's kind, topmost above the view, shown in replay mode. 1 when made.
    virtual int CreateTableChild();
    virtual void RearrangeTable() {}
    virtual void ClearTable() {}
    virtual void RestoreTable() {}
    // The idle-kick time: the int at +56 of the enter reply.
    virtual void LoadIdleKickSeconds();
    // Stops a pending kick; then, in a room that removes idle players (flag word 13 bits 0x40 and
    // 0x80), starts one of the idle-kick time when that is above 0.
    virtual void StartIdleKick();
    virtual void StopIdleKick();
    // The link to the server is gone: nothing the player does at the table reaches it any more,
    // so whatever waits for the player's move stops. The base stops the idle kick.
    virtual void StopPlay();
    // Request 201302 when flag word 13 has bit 0x2; its text is dropped.
    virtual void RequestTableCheck();
    // The subsidy's configuration, the subsidy (214000, 214001) and the silver reward (201303),
    // each under its status text; the results go to the application's hooks, a failed reward's
    // text to a system board.
    virtual void RequestSubsidyConfig(std::int32_t value);
    virtual void RequestSubsidy(std::int32_t value, int kind);
    virtual void RequestSubsidy2(std::int32_t value, int kind);
    virtual void RequestSilverReward(int index);
    // The notification hooks, each with the event's first parameter (the received body).
    virtual void OnNotify211920(EventParam body) { (void)body; }
    virtual void OnSeatStateChanged(EventParam body) { (void)body; }
    virtual void OnNotify214100(EventParam body) { (void)body; }
    virtual void OnNotify214101(EventParam body) { (void)body; }
    virtual void OnNotify214102(EventParam body) { (void)body; }
    virtual void OnNotify214103(EventParam body) { (void)body; }
    virtual void OnServerErrorText(EventParam body) { (void)body; }
    virtual void OnNotify214110(EventParam body) { (void)body; }
    // A replay jumped (a seek, a step by the panel's buttons, a restart): what the steps played so far
    // set going over time (the view's animations and delayed steps) is done at once, so that the
    // next step finds the table as it stood when that step came at the live table. Nothing here.
    virtual void FinishReplayedSteps() {}
    // Where the replay panel stands, placed again once another replay was opened. Nothing here.
    virtual void PlaceReplayPanel() {}

    // 80000063-80000071 reach their hooks (80000063 only with a text at +32), 80000103 shows the
    // idle-kick notice; every event answers 1 and none goes on to the engine's handler (the heap
    // block of a text or data event is freed).
    int OnEvent(EventRecord* record) override;

    // The replay panel's id, 0 for none.
    int GetTableChildId() const { return tableChild_; }
    int GetIdleKickSeconds() const { return idleKickSeconds_; }
    bool IsIdleKickPending() const { return idleKickTask_ != 0; }

private:
    bool KicksIdlePlayers() const;

    int tableChild_ = 0;
    std::uint64_t idleKickTask_ = 0;
    int idleKickSeconds_ = -1;
};

// The application's root object, or null (CGameApp::GetGameFrame).
class GameFrameLink;
GameFrameLink* GetAppGameFrame();
