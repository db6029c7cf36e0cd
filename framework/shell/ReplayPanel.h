// ReplayPanel: the small draggable board with which a replay is played inside the table view (play
// and stop, restart, step back, step forward, a progress slider with the elapsed and total time, a
// button that opens a replay file), and the recorder that records a game into a replay. Playback
// needs no server: each recorded message goes to the application's notification dispatcher as a
// live one would, so the view and its boards react as they did in the game. The time between two
// steps follows the recording but no wait is longer than the maximum step delay; the waits are the
// engine's delay tasks. Seeking (slider, step back) replays the steps from the first with sounds off.
//
// The layout of the replay is fixed at construction; ReplayRecorder1 (table games) and
// ReplayRecorder2 (match games) add what differs per layout: the header and blocks they record,
// how the table comes back when playback begins, and what follows a save.
//
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/scene/CompositeObject.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/ReplayChooser.h"
#include "framework/shell/ReplayFile.h"

class ButtonObject;
class CanvasObject;
class SliderObject;

class ReplayPanel : public CompositeObject {
public:
    // The panel's own events: its buttons' clicks, the delay task, and the pointer resting on a
    // button and moving on (p1: the button's id).
    static constexpr std::int32_t kEventPlay = 80000001;
    static constexpr std::int32_t kEventTick = 80000002;
    static constexpr std::int32_t kEventRestart = 80000003;
    static constexpr std::int32_t kEventStepBack = 80000004;
    static constexpr std::int32_t kEventStepForward = 80000005;
    static constexpr std::int32_t kEventOpenFile = 80000006;
    static constexpr std::int32_t kEventHover = 80000007;
    static constexpr std::int32_t kEventHoverEnd = 80000008;
    static constexpr std::uint32_t kDefaultMaxStepDelayMs = 10000;
    // After a replayed step of this id the snapshot (when there is one) is replayed too.
    static constexpr std::int32_t kSnapshotAfterId = 211040;

    enum class Button { Play, Restart, StepBack, StepForward, OpenFile };

    explicit ReplayPanel(ReplayLayout layout);
    ~ReplayPanel() override;

    // The table view's panel, made as the view makes it when the application forwards
    // notifications to the view or replays: ReplayRecorder2 in match mode, else ReplayRecorder1, a
    // sub-object of the view that goes with it, topmost at depth kViewDepth with a maximum step
    // delay of kViewMaxStepDelayMs, shown only in replay mode. Null otherwise.
    static ReplayPanel* CreateForView(SceneObject& view);
    static constexpr double kViewDepth = 10000;
    static constexpr std::uint32_t kViewMaxStepDelayMs = 5000;

    // Builds the board, its buttons and the slider from the skin.
    int OnCreate() override;
    int OnEvent(EventRecord* record) override;

    // --- Playback ---
    virtual void TogglePlay();
    // Step back and step forward, each stopping playback first.
    virtual void OnPreStep();
    virtual void OnNextStep();
    // Reads the replay file and plays its first step; 1 when it was loaded. The application is in
    // replay mode from then on.
    virtual int OpenFile(const std::string& path);
    // Lets the user choose a replay file from the program's "replays/" folder and opens it.
    virtual void ChooseFile();
    // Back to the start: stopped, the table restored, the chat emptied, the first step played and
    // what it sets going done at once (the deal dealt).
    virtual void Restart();
    // Plays the steps that are due and waits for the next with a delay task.
    virtual void PlayTick();
    virtual void SetMaxStepDelay(std::uint32_t ms) { maxStepDelayMs_ = ms; }

    // --- Recording (the card main view drives it) ---
    // Discards any recording and begins a new replay with its header.
    virtual void StartRecording() = 0;
    // Appends the table block and one player block per player; the player count.
    virtual int RecordTable() = 0;
    virtual void RecordPlayer(int index) = 0;
    // One received message, stamped with the milliseconds since recording began.
    virtual void RecordStep(std::int32_t id, const std::uint8_t* data, std::size_t length);
    // One whole step record (12-byte header and body) kept as the snapshot.
    virtual void RecordSnapshot(const std::uint8_t* data, std::size_t length);
    // Ends the recording: with write, the replay is saved at MakeSavePath; the buffer is emptied
    // either way. The path, also when nothing was written.
    virtual std::string SaveRecording(int write);

    // --- The replay ---
    // Takes a replay file's bytes (the game and version checks and the boards are the replay
    // file's) and begins playback; 1 when taken.
    virtual int LoadReplay(const std::uint8_t* data, std::size_t size);
    // The recorded table back in the application, the view reset, the cursor at the first step.
    virtual void BeginPlayback();
    const ReplayFile& GetReplay() const { return replay_; }
    // The file a save writes, its folders made: "<platform>replays/<user>/<title>/<title>_<date
    // and time>.lqrep", with "user.text" (the player's name) and the game's icon beside them.
    virtual std::string MakeSavePath();
    virtual std::int32_t GetStepsOffset() { return replay_.GetStepsOffset(); }
    // Plays from the first step (when n lies behind) until n steps have played; the table is left
    // as their time would have left it (FinishViewSteps before each step and after the last).
    virtual void SeekToStep(int n);
    // Plays, from the first step when t lies behind, every step before the time t, as SeekToStep.
    virtual void SeekToTime(std::uint32_t ms);
    // Plays the step at the cursor: the time stamp of the step after it, or -1 at the end.
    virtual std::int64_t PlayStep();
    virtual void StepBack();
    // The time stamp of the step played last.
    virtual std::uint32_t GetCurrentStepTime() { return lastStepTime_; }
    virtual void UpdateButtons();
    virtual void UpdateTimeLabel();
    virtual void ShowTooltip(int objectId);
    // The same entry as a live server notification: a padded copy to the dispatcher, a handler that
    // throws drops the step.
    virtual void DispatchReplayedMessage(std::int32_t id, const std::uint8_t* data, std::size_t length);
    virtual int IsRecording() { return recording_ ? 1 : 0; }
    virtual void SetStepBackAllowed(int allowed);

    // --- State, for the view and the tests ---
    int GetStepIndex() const { return stepIndex_; }
    bool IsPlaying() const { return playing_; }
    std::uint32_t GetMaxStepDelay() const { return maxStepDelayMs_; }
    ButtonObject* GetButton(Button which);
    SliderObject* GetSlider();
    CanvasObject* GetBoard();
    // The tooltip canvas, once one was shown.
    CanvasObject* GetTooltip();
    const ReplayChooser& GetChooser() const { return chooser_; }

    // A name of the game or the match as one level of a path: every byte that would end the level
    // or climb out of it, or that a file check takes as a wildcard ('/', '\\', ':', '*', '?',
    // controls), becomes '_', as do "." and "..".
    static std::string SafePathLevel(const std::string& name);

protected:
    // The local date and time now (recording start, save stamps and file names).
    virtual std::tm LocalNow();
    // The header's start stamp from LocalNow: yyyymmdd and hhmmss.
    void StampNow(std::int32_t* date, std::int32_t* time);
    // Begins recording at the current tick into an empty replay that starts with the header, whose
    // layout's own fields the recorder has set: the fields both layouts share are filled here.
    template <class Header> void BeginRecording(CGameApp& app, Header& header);
    // Appends the table block, then RecordPlayer for each of its players; the player count.
    template <class Table> int AppendTableAndPlayers(const Table& table);
    // The application while a replay is being recorded and index is a seat record's; else null.
    CGameApp* RecordingApp(int index = 0) const;
    // Recording is on from the current tick.
    void MarkRecordingStart();
    // The duration of the replay (its last step's time stamp).
    std::uint32_t GetDuration() const { return replay_.GetDurationMs(); }
    // Rewinds to the first step without playing it; the chat is emptied.
    void Rewind();
    // The table view does at once what the steps played so far set going over time.
    void FinishViewSteps();
    // FinishViewSteps, then the step at the cursor; false at the end.
    bool PlaySettled();
    void EndPendingTask();
    // Whether a set step-back lock keeps the step-back button disabled.
    virtual bool StepBackLockApplies() const { return true; }
    void SetPlayImage(const char* image);
    CGameApp* App() const;

    ReplayFile replay_;
    bool stepBackLocked_ = false;

private:
    void MakeButtons();
    ButtonObject* MakeButton(const char* image, std::int32_t code, double x);

    ReplayChooser chooser_;
    std::uint32_t maxStepDelayMs_ = kDefaultMaxStepDelayMs;
    int buttonIds_[5] = {};
    int sliderId_ = 0;
    int boardId_ = 0;
    int tooltipId_ = 0;
    std::uint64_t pendingTask_ = 0;
    std::int64_t nextScheduledTime_ = 0;
    std::int32_t cursor_ = 0;
    int stepIndex_ = 0;
    DWORD recordingStartTick_ = 0;
    std::uint32_t lastStepTime_ = 0;
    bool playing_ = false;
    bool recording_ = false;
};

template <class Header> void ReplayPanel::BeginRecording(CGameApp& app, Header& header)
{
    MarkRecordingStart();
    header.SetAppName(app.GetAppName());
    header.versionMajor = app.GetVersionMajor();
    header.versionMinor = app.GetVersionMinor();
    header.userId = app.GetUserId();
    header.seat = app.GetSeatNo();
    StampNow(&header.startDate, &header.startTime);
    replay_.Begin(header);
}

template <class Table> int ReplayPanel::AppendTableAndPlayers(const Table& table)
{
    replay_.AppendTable(table);
    for (int i = 0; i < table.playerCount; ++i) {
        RecordPlayer(i);
    }
    return table.playerCount;
}
