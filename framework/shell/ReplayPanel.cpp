/*
 * Plays a replay by handing its step records to the application's notify object, and gives the
 * recorders what they need to record and save one. Clicks, slider moves and delayed ticks come in
 * through OnEvent; each way of playing ends in PlayStep, which moves cursor_ (a byte offset) and
 * stepIndex_ on together, while Rewind takes both back. Steps cannot be undone, so going back
 * means a rewind and playing forward again. Recording runs from MarkRecordingStart through
 * RecordStep and RecordSnapshot, on a replay already begun, to SaveRecording, which empties it.
 */
#include "framework/shell/ReplayPanel.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/SliderObject.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EventCodes.h"
#include "engine/core/FormatDuration.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/CGameView.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/ReplayRecorder1.h"
#include "framework/shell/ReplayRecorder2.h"
#include "framework/shell/ShellResourceNames.h"
#include "net/ZekLog.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
constexpr COLORREF kWhite = 0xFFFFFF;
// Added to the panel's own Z: the tooltip's share is the larger, which keeps it apart from the
// buttons and the slider.
constexpr double kPartsAbove = 0.01;
constexpr double kTooltipAbove = 0.1;

// The tooltips of the buttons, in the order of ReplayPanel::Button.
constexpr const char* kTips[] = {
    "\xB2\xA5\xB7\xC5",                 // 播放
    "\xCD\xA3\xD6\xB9",                 // 停止
    "\xC9\xCF\xD2\xBB\xB2\xBD",         // 上一步
    "\xCF\xC2\xD2\xBB\xB2\xBD",         // 下一步
    "\xD1\xA1\xD4\xF1\xC2\xBC\xCF\xF1", // 选择录像
};

// Packs the date as yyyymmdd; tm_year counts from 1900 and tm_mon from 0. 7 March 2024 is (2024 *
// 100 + 2 + 1) * 100 + 7 = 20240307.
std::int32_t DateOf(const std::tm& t)
{
    return ((t.tm_year + 1900) * 100 + t.tm_mon + 1) * 100 + t.tm_mday;
}

// Packs the time as hhmmss without a leading zero: 09:05:30 gives 90530.
std::int32_t TimeOf(const std::tm& t)
{
    return (t.tm_hour * 100 + t.tm_min) * 100 + t.tm_sec;
}

} // namespace

ReplayPanel::ReplayPanel(ReplayLayout layout) : replay_(layout) {}

ReplayPanel::~ReplayPanel() = default;

// Gives null when the application neither forwards its notifies to the view nor is in replay mode.
// The kind of recorder made here also settles the replay's layout. The panel belongs to the view;
// the caller gets only a pointer to it.
ReplayPanel* ReplayPanel::CreateForView(SceneObject& view)
{
    CGameApp* app = GetApp();
    if (app == nullptr || (app->ForwardsNotifyToView() == 0 && app->IsReplayMode() == 0)) {
        return nullptr;
    }
    std::unique_ptr<ReplayPanel> owned;
    if (app->IsMatch() != 0) {
        owned = std::make_unique<ReplayRecorder2>();
    } else {
        owned = std::make_unique<ReplayRecorder1>();
    }
    // Taken before the move below, which leaves owned empty.
    ReplayPanel* panel = owned.get();
    view.AddObject(std::move(owned));
    if (!panel->IsRegistered()) {
        return nullptr;
    }
    view.AddChild(panel, LinkFlags::kOwned);
    panel->SetTopmost();
    // MoveZ takes a distance, so the difference brings the panel to kViewDepth from whatever depth
    // it had.
    panel->MoveZ(kViewDepth - panel->GetZ());
    panel->SetMaxStepDelay(kViewMaxStepDelayMs);
    if (app->IsReplayMode() != 0) {
        panel->Show();
    } else {
        panel->Hide();
    }
    return panel;
}

CGameApp* ReplayPanel::App() const
{
    return GetApp();
}

ButtonObject* ReplayPanel::GetButton(Button which)
{
    return FindPart<ButtonObject>(*this, buttonIds_[static_cast<int>(which)]);
}

SliderObject* ReplayPanel::GetSlider()
{
    return FindPart<SliderObject>(*this, sliderId_);
}

CanvasObject* ReplayPanel::GetBoard()
{
    return FindPart<CanvasObject>(*this, boardId_);
}

CanvasObject* ReplayPanel::GetTooltip()
{
    return FindPart<CanvasObject>(*this, tooltipId_);
}

// --- Creation ---

int ReplayPanel::OnCreate()
{
    ImageView board;
    GetImage(&board, kRepBitBoard, 0);
    CanvasObject* canvas = CreateCanvas(board.width, board.height, kTransparent);
    if (canvas == nullptr) {
        return 0;
    }
    // The ids of the board and the buttons must be stored before UpdateButtons and UpdateTimeLabel
    // run, since those find the parts through them and pass over what they do not find.
    boardId_ = canvas->GetId();
    SetMainElement(canvas, LinkFlags::kDecoration);
    SetDraggable(true);
    AddFlags(ObjectFlags::kPixelHitTest);
    MakeButtons();
    UpdateButtons();
    UpdateTimeLabel();
    return 0;
}

// Makes one button whose click comes back to this panel's OnEvent as code. Null when the button
// could not be registered; the callers allow for that.
ButtonObject* ReplayPanel::MakeButton(const char* image, std::int32_t code, double x)
{
    auto owned = std::make_unique<ButtonObject>();
    ButtonObject* button = owned.get();
    AddObject(std::move(owned));
    if (!button->IsRegistered()) {
        return nullptr;
    }
    ImageView view;
    GetImage(&view, image, 0);
    const EventRecord click{GetId(), code, 0, 0};
    button->Create(&view, &click, 0, ObjectFlags::kPixelHitTest);
    button->MoveZ(GetZ() + kPartsAbove - button->GetZ());
    button->SetPos(x, GetY());
    // The hover events come back to this panel with the button's id as param1, which ShowTooltip
    // looks up in buttonIds_.
    button->SubscribeTo(VELORIN_EVENT_HOVER, GetId(), kEventHover, button->GetId(), 0);
    button->SubscribeTo(VELORIN_EVENT_HOVER_END, GetId(), kEventHoverEnd, button->GetId(), 0);
    AddChild(button, LinkFlags::kDecoration);
    return button;
}

void ReplayPanel::MakeButtons()
{
    // Each button's centre lies 15 pixels beyond the right edge of the one before.
    const auto after = [](ButtonObject* button) { return button != nullptr ? button->GetRight() + 15 : 0.0; };
    ButtonObject* play = MakeButton(kRepBtnPlay, kEventPlay, GetLeft() + 30);
    // The order of these calls matters, as each button is placed from the one before: with play's
    // right edge at 60, restart is centred at 75.
    ButtonObject* restart = MakeButton(kRepBtnReset, kEventRestart, after(play));
    ButtonObject* back = MakeButton(kRepBtnPreStep, kEventStepBack, after(restart));
    ButtonObject* forward = MakeButton(kRepBtnNextStep, kEventStepForward, after(back));
    buttonIds_[static_cast<int>(Button::Play)] = PartId(play);
    buttonIds_[static_cast<int>(Button::Restart)] = PartId(restart);
    buttonIds_[static_cast<int>(Button::StepBack)] = PartId(back);
    buttonIds_[static_cast<int>(Button::StepForward)] = PartId(forward);

    auto owned = std::make_unique<SliderObject>();
    SliderObject* slider = owned.get();
    AddObject(std::move(owned));
    if (slider->IsRegistered()) {
        ImageView track;
        ImageView fill;
        GetImage(&track, kRepProgressBar, 1);
        GetImage(&fill, kRepProgressBar, 0);
        slider->Create(track, fill, 0.0);
        slider->MoveZ(GetZ() + kPartsAbove - slider->GetZ());
        // Taking 15 off again leaves forward's right edge; half the width turns a left edge into a
        // centre, after a gap of 10. With that edge at 200 and a slider 300 wide, the centre is
        // 360 and the left end 210.
        slider->SetPos(after(forward) - 15 + slider->GetWidth() / 2 + 10, GetY());
        // The skin has no thumb of its own: the left end of the fill, as high as it is, serves.
        ImageView thumb = fill;
        thumb.width = std::min(fill.width, fill.height);
        slider->SetThumb(thumb, GetId());
        AddChild(slider, LinkFlags::kDecoration);
        sliderId_ = slider->GetId();
    }

    // Placed from the panel's right edge, not from the row, so the slider's width does not move
    // it.
    ButtonObject* open = MakeButton(kRepBtnOpenFile, kEventOpenFile, GetRight() - 30);
    buttonIds_[static_cast<int>(Button::OpenFile)] = PartId(open);
}

// --- Events ---

int ReplayPanel::OnEvent(EventRecord* record)
{
    // Cases that break refresh the time label below; those that return by themselves leave it as
    // it is.
    switch (record->code) {
    case kEventPlay:
        TogglePlay();
        break;
    case kEventTick:
        // This task has just come due, so its id is dropped first; otherwise EndPendingTask,
        // called when the next tick is set, would end a task that is over.
        pendingTask_ = 0;
        PlayTick();
        break;
    case kEventRestart:
        Restart();
        break;
    case kEventStepBack:
        OnPreStep();
        break;
    case kEventStepForward:
        OnNextStep();
        break;
    case kEventOpenFile:
        ChooseFile();
        break;
    case ReplayChooser::kEventFileChosen: {
        const std::string path = chooser_.FileAt(record->param1);
        chooser_.Hide(*this);
        if (!path.empty()) {
            // The table view places the panel for a table that plays.
            if (OpenFile(path) != 0) {
                CGameApp* app = App();
                if (auto* view = app != nullptr ? dynamic_cast<CGameView*>(app->GetMainGame()) : nullptr) {
                    view->PlaceReplayPanel();
                }
            }
            // Needed after a failed open as well: another game's file empties the replay, and the
            // buttons must then go off.
            UpdateButtons();
        }
        break;
    }
    case kEventHover:
        ShowTooltip(static_cast<int>(record->param1));
        return 1;
    case kEventHoverEnd:
        if (CanvasObject* tip = GetTooltip()) {
            tip->Hide();
            tip->Invalidate();
        }
        return 1;
    case VELORIN_EVENT_SCROLL:
        break;
    case VELORIN_EVENT_VALUE_SET: {
        // param1 carries the address of a double, the slider's ratio, and is read only during this
        // call.
        const auto* ratio = reinterpret_cast<const double*>(record->param1);
        if (replay_.IsEmpty() || ratio == nullptr) {
            return 1;
        }
        const double clamped = std::clamp(*ratio, 0.0, 1.0);
        // The ratio is a share of the duration: 0.25 of 80000 ms seeks to 20000 ms.
        SeekToTime(static_cast<std::uint32_t>(static_cast<double>(GetDuration()) * clamped));
        // The steps played on the way moved the slider to the last of them; it stays where the user
        // put it, and the time label with it.
        if (SliderObject* slider = GetSlider()) {
            slider->SetRatio(clamped);
        }
        break;
    }
    default:
        return CompositeObject::OnEvent(record);
    }
    UpdateTimeLabel();
    return 1;
}

// --- Playback ---

void ReplayPanel::EndPendingTask()
{
    if (pendingTask_ != 0) {
        EndTask(pendingTask_);
        pendingTask_ = 0;
    }
}

void ReplayPanel::SetPlayImage(const char* image)
{
    if (ButtonObject* play = GetButton(Button::Play)) {
        ImageView view;
        GetImage(&view, image, 0);
        play->SetImage(&view, false);
    }
}

void ReplayPanel::TogglePlay()
{
    playing_ = !playing_;
    if (!playing_) {
        EndPendingTask();
        SetPlayImage(kRepBtnPlay);
        return;
    }
    // The waits count from the current step's recorded time, so the time spent stopped plays no
    // part. The next step is then played at once, without a wait.
    nextScheduledTime_ = GetCurrentStepTime();
    SetPlayImage(kRepBtnStop);
    PlayTick();
}

// Plays the step at the cursor, then sets a tick for the one after. With the schedule at 1000, a
// following step at 1000 is played in the same call; one at 1400 gets a tick 400 ms later and the
// schedule becomes 1400.
void ReplayPanel::PlayTick()
{
    for (;;) {
        const std::int64_t next = PlayStep();
        if (next < 0) {
            return; // the end: the playing flag stays set until the user stops or restarts
        }
        if (next <= nextScheduledTime_) {
            // Steps recorded at the same time play together.
            nextScheduledTime_ = next;
            continue;
        }
        // Keeps to one waiting tick, should one still be set when the new one is added.
        EndPendingTask();
        // A long pause is cut to maxStepDelayMs_: with a limit of 3000, a recorded gap of 60000 ms
        // waits 3000. The schedule still moves to the step's recorded time, so the cut is not made
        // up for later.
        const std::int64_t wait = std::min<std::int64_t>(maxStepDelayMs_, next - nextScheduledTime_);
        const EventRecord tick{GetId(), kEventTick, 0, 0};
        pendingTask_ = AddDelayTask(static_cast<unsigned>(wait), &tick);
        nextScheduledTime_ = next;
        return;
    }
}

// Plays the step at the cursor and gives the recorded time of the one after it. -1 means that
// nothing follows: the last step returns it too, although it was played, so a caller cannot read
// -1 as "nothing done".
std::int64_t ReplayPanel::PlayStep()
{
    if (replay_.IsEmpty() || stepIndex_ >= replay_.GetStepCount()) {
        return -1;
    }
    const auto step = replay_.GetStep(cursor_);
    if (!step) {
        return -1; // a loaded replay holds its every step; nothing is read past it
    }
    // The step's bytes may go when a handler loads another replay: it is played from a copy.
    const std::vector<std::uint8_t> body(step->body.begin(), step->body.end());
    const std::int32_t id = step->id;
    const std::uint32_t time = step->timeMs;
    const std::int32_t next = step->next;
    lastStepTime_ = time;
    DispatchReplayedMessage(id, body.data(), body.size());
    // The snapshot is found through the header's offset, not the cursor, and goes out straight
    // after the step it belongs to. It is copied for the same reason as the step and does not
    // count in stepIndex_.
    if (id == kSnapshotAfterId) {
        if (const auto snapshot = replay_.GetSnapshot()) {
            const std::vector<std::uint8_t> copy(snapshot->body.begin(), snapshot->body.end());
            DispatchReplayedMessage(snapshot->id, copy.data(), copy.size());
        }
    }
    cursor_ = next;
    // A replay of duration 0 would divide by zero here. Otherwise a step at 30000 of 120000 ms
    // puts the slider at 0.25.
    if (GetDuration() != 0) {
        if (SliderObject* slider = GetSlider()) {
            slider->SetRatio(static_cast<double>(time) / static_cast<double>(GetDuration()));
        }
    }
    ++stepIndex_;
    if (stepIndex_ >= replay_.GetStepCount()) {
        return -1;
    }
    const auto following = replay_.GetStep(cursor_);
    return following ? static_cast<std::int64_t>(following->timeMs) : -1;
}

void ReplayPanel::Restart()
{
    // The waiting tick goes before the rewind, or it would play a further step after the replay
    // was put back to its start.
    EndPendingTask();
    playing_ = false;
    SetPlayImage(kRepBtnPlay);
    BeginPlayback();
    nextScheduledTime_ = PlayStep();
    // The table at the start, as the first step leaves it once its time has passed (the deal dealt).
    SetSoundOff(TRUE);
    FinishViewSteps();
    SetSoundOff(FALSE);
    UpdateButtons();
}

void ReplayPanel::OnPreStep()
{
    // Entered only while playing, so the toggle can only stop: the waiting tick is ended and the
    // play image comes back before the position changes.
    if (playing_) {
        TogglePlay();
    }
    StepBack();
    UpdateButtons();
}

void ReplayPanel::OnNextStep()
{
    if (playing_) {
        TogglePlay();
    }
    // What the step before set going is done, as it would be when the step came by itself.
    FinishViewSteps();
    PlayStep();
    UpdateButtons();
}

// Gets to the step before by playing everything up to it again: with 5 steps played, SeekToStep(4)
// rewinds and plays 4. The sound is off so that those steps are not heard a second time.
void ReplayPanel::StepBack()
{
    if (stepIndex_ <= 0) {
        return;
    }
    SetSoundOff(TRUE);
    SeekToStep(stepIndex_ - 1);
    SetSoundOff(FALSE);
}

void ReplayPanel::Rewind()
{
    // Cursor and index must go back together: the cursor says which record is read, the index when
    // the steps are used up.
    cursor_ = GetStepsOffset();
    stepIndex_ = 0;
    lastStepTime_ = 0;
    // The lines of the steps ahead go with them: the steps played again write theirs again.
    if (CGameApp* app = App()) {
        app->ClearChat();
    }
}

void ReplayPanel::FinishViewSteps()
{
    CGameApp* app = App();
    if (auto* view = app != nullptr ? dynamic_cast<CGameView*>(app->GetMainGame()) : nullptr) {
        view->FinishReplayedSteps();
    }
}

// Settles what the step before set going in the view, then plays the next. False once no step
// follows, which ends the loops of both seeks; the step played by that call still counts.
bool ReplayPanel::PlaySettled()
{
    FinishViewSteps();
    return PlayStep() >= 0;
}

// Leaves n steps played, or all of them when there are fewer. A target ahead is reached from the
// current place; only one behind needs the rewind.
void ReplayPanel::SeekToStep(int n)
{
    if (n < stepIndex_) {
        Rewind();
    }
    while (stepIndex_ < n && PlaySettled()) {
    }
    FinishViewSteps();
}

// Plays the steps recorded before ms and stops in front of the first at or after it. With steps at
// 0, 500 and 900, seeking to 900 plays the first two; seeking to 400 from there rewinds and plays
// only the first.
void ReplayPanel::SeekToTime(std::uint32_t ms)
{
    if (replay_.IsEmpty()) {
        return;
    }
    // The time of the step at the cursor, or -1 when all are played. A seek that starts from the
    // end therefore rewinds, even when its target is the end.
    const auto atCursor = [this]() -> std::int64_t {
        const auto step = stepIndex_ < replay_.GetStepCount() ? replay_.GetStep(cursor_) : std::nullopt;
        return step ? static_cast<std::int64_t>(step->timeMs) : -1;
    };
    // The step at the cursor lies at or after the time (or there is none left): start again.
    const std::int64_t next = atCursor();
    if (next < 0 || next >= ms) {
        Rewind();
    }
    SetSoundOff(TRUE);
    for (std::int64_t due = atCursor(); due >= 0 && due < ms && PlaySettled(); due = atCursor()) {
    }
    // The last step played is settled while the sound is still off, so that its effects stay
    // silent as well.
    FinishViewSteps();
    SetSoundOff(FALSE);
}

int ReplayPanel::OpenFile(const std::string& path)
{
    const auto file = ReadWholeFile(path);
    if (!file) {
        return 0;
    }
    if (LoadReplay(reinterpret_cast<const std::uint8_t*>(file->data()), file->size()) == 0) {
        return 0;
    }
    if (CGameApp* app = App()) {
        // Set before Restart, which already plays the first step: its handlers must find the
        // application in replay mode.
        app->SetReplayMode(1);
    }
    Restart();
    if (SliderObject* slider = GetSlider()) {
        slider->SetInteractive(true);
    }
    // The time stands on the board from the first step on, not only once a button was pressed.
    UpdateTimeLabel();
    return 1;
}

void ReplayPanel::ChooseFile()
{
    // Where the saves go (the table server of tools/run.sh writes there too), and the program
    // folder's own, where earlier versions kept them.
    chooser_.Show(*this, {GetPlatformDirOrUserData() + "replays/", MakeModulePath("replays/")});
}

// Puts a file's replay in place of the current one and rewinds, without playing a step. 1 when
// loaded, else 0.
int ReplayPanel::LoadReplay(const std::uint8_t* data, std::size_t size)
{
    CGameApp* app = App();
    if (app == nullptr) {
        return 0;
    }
    // Ended before the replay may change: a tick left over would play from a cursor that belongs
    // to the old one.
    EndPendingTask();
    if (replay_.LoadForApp(*app, std::span<const std::uint8_t>(data, size)) == 0) {
        // A failed load either emptied the replay, and the position goes back with it, or kept it,
        // and then cursor_ and stepIndex_ still fit and stay.
        if (replay_.IsEmpty()) {
            Rewind();
        }
        return 0;
    }
    Rewind();
    return 1;
}

void ReplayPanel::BeginPlayback()
{
    Rewind();
    if (SliderObject* slider = GetSlider()) {
        slider->SetRatio(0.0);
    }
}

void ReplayPanel::DispatchReplayedMessage(std::int32_t id, const std::uint8_t* data, std::size_t length)
{
    CGameApp* app = App();
    CGameNotify* notify = app != nullptr ? app->GetNotify() : nullptr;
    // A replay is a file someone handed over: its steps take the live path (the padded copy the
    // receivers read from, a throwing handler caught and the step dropped), but nothing is reported
    // to the server, which never sent them.
    if (notify != nullptr) {
        // Without an application or a notify object the step is passed over silently, while
        // PlayStep still moves on.
        notify->DispatchCaught(id, data, length);
    }
}

// --- Buttons, label and tooltip ---

void ReplayPanel::UpdateButtons()
{
    const bool loaded = !replay_.IsEmpty();
    const auto enable = [this](Button which, bool on) {
        if (ButtonObject* button = GetButton(which)) {
            button->EnableAndNotify(on);
        }
    };
    enable(Button::Play, loaded);
    enable(Button::Restart, loaded);
    // Off at the start, where no step is left to undo. stepBackLocked_ alone does not switch it
    // off: the lock counts only while StepBackLockApplies() says so.
    enable(Button::StepBack, loaded && stepIndex_ > 0 && !(stepBackLocked_ && StepBackLockApplies()));
    enable(Button::StepForward, loaded && stepIndex_ < replay_.GetStepCount());
}

void ReplayPanel::UpdateTimeLabel()
{
    CanvasObject* board = GetBoard();
    if (board == nullptr) {
        return;
    }
    // The label is drawn onto the board itself, so the skin is drawn anew each time; otherwise the
    // new digits would lie over the old.
    board->Clear();
    ImageView skin;
    GetImage(&skin, kRepBitBoard, 0);
    board->DrawImage(&skin, 0, 0, 0, 0, 0, 0, 1.0);
    SliderObject* slider = GetSlider();
    if (!replay_.IsEmpty() && slider != nullptr) {
        const std::uint32_t total = GetDuration();
        // Taken from the slider, not from the last step's time, so after a drag the label shows
        // the place chosen even when no step lies there.
        const auto elapsed = static_cast<std::uint32_t>(slider->GetRatio() * static_cast<double>(total));
        const std::string text = FormatDuration(elapsed) + "/" + FormatDuration(total);
        board->SetTextColour(kWhite, 1.0);
        board->SetFont(10, 400, kSongTi);
        // Reckons 5 pixels a character to end the text near the slider's right edge: 11 characters
        // begin 55 pixels left of it. Subtracting the board's left and top turns both values into
        // places on its canvas.
        const double x = slider->GetRight() - board->GetLeft() - 5.0 * static_cast<double>(text.size());
        const double y = slider->GetBottom() - board->GetTop();
        board->DrawText(static_cast<int>(x), static_cast<int>(y), text.c_str());
    }
    board->Invalidate();
}

void ReplayPanel::ShowTooltip(int objectId)
{
    const char* text = nullptr;
    for (int i = 0; i < 5; ++i) {
        // An id of 0 stands for a button that was not made and must not match.
        if (buttonIds_[i] != 0 && buttonIds_[i] == objectId) {
            text = kTips[i];
        }
    }
    if (text == nullptr) {
        return;
    }
    // Made at the first hover and used again for each later one, with its size and text replaced.
    CanvasObject* tip = GetTooltip();
    if (tip == nullptr) {
        tip = CreateCanvas(10, 10, kWhite);
        if (tip == nullptr) {
            return;
        }
        tooltipId_ = tip->GetId();
        tip->SetZ(GetZ() + kTooltipAbove);
        tip->SetFont(12, 400, kSongTi);
        // It goes and hides with the board, and shows only when a button asks.
        AddChild(tip, LinkFlags::kOwned | LinkFlags::kMovement | LinkFlags::kZ | LinkFlags::kHideWith |
                          LinkFlags::kInvalidate);
    }
    BaseObject* button = GetObject(objectId);
    if (button == nullptr) {
        return;
    }
    const int height = 18;
    // The texts are GBK, two bytes a character, so 6 pixels a byte come to 12 a character, plus a
    // margin of 3 on both sides: the 4 bytes of the first tip give 30, the 8 of the last 54.
    const int width = 6 * static_cast<int>(std::strlen(text)) + 6;
    tip->Clear();
    // The canvas and the box it shows in both take the text's size: a box left at its first
    // 10 x 10 squeezes the name into a speck beside the panel.
    tip->Resample(width, height);
    tip->SetSize(width, height);
    tip->Clear();
    tip->DrawText(3, 3, text);
    tip->Show();
    tip->SetPos(button->GetRight(), GetTop() - height / 2.0 + 10);
    tip->Invalidate();
}

void ReplayPanel::SetStepBackAllowed(int allowed)
{
    // Kept for the coming calls of UpdateButtons, which weigh it against the position; the button
    // itself is switched at once below.
    stepBackLocked_ = allowed == 0;
    if (ButtonObject* back = GetButton(Button::StepBack)) {
        back->EnableAndNotify(allowed != 0);
        back->Invalidate();
    }
}

// --- Recording ---

std::tm ReplayPanel::LocalNow()
{
    static std::mutex mutex; // std::localtime shares one buffer
    std::lock_guard lock(mutex);
    const std::time_t now = std::time(nullptr);
    // Returned by value: the copy is made while the lock is still held, before another call can
    // overwrite the shared buffer.
    return *std::localtime(&now);
}

void ReplayPanel::StampNow(std::int32_t* date, std::int32_t* time)
{
    // Both values come from one reading of the clock, so a call around midnight cannot pair one
    // day's date with the next day's time.
    const std::tm now = LocalNow();
    *date = DateOf(now);
    *time = TimeOf(now);
}

void ReplayPanel::MarkRecordingStart()
{
    recording_ = true;
    // The zero point of the recorded times: RecordStep stamps each step with the milliseconds
    // since this tick.
    recordingStartTick_ = GetTickCount();
}

// The application for recording seat index; null unless a replay was begun and index lies from 0
// to kMaxSeats - 1.
CGameApp* ReplayPanel::RecordingApp(int index) const
{
    CGameApp* app = App();
    if (app == nullptr || replay_.IsEmpty() || index < 0 || index >= CGameApp::kMaxSeats) {
        return nullptr;
    }
    return app;
}

void ReplayPanel::RecordStep(std::int32_t id, const std::uint8_t* data, std::size_t length)
{
    if (!recording_ || replay_.IsEmpty()) {
        return;
    }
    // Unsigned subtraction stays right when the 32-bit tick count wraps around: from 0xFFFFFF00 to
    // 0x100 gives 0x200, 512 ms.
    const std::uint32_t stamp = GetTickCount() - recordingStartTick_;
    // A step that would pass the size limit is left out, with the log line AppendStep writes, and
    // the recording goes on.
    static_cast<void>(replay_.AppendStep(stamp, id, std::span<const std::uint8_t>(data, length)));
}

// Unlike RecordStep, which takes only a step's body, data must be a whole step record with its own
// time and id; it is appended as it is.
void ReplayPanel::RecordSnapshot(const std::uint8_t* data, std::size_t length)
{
    if (!recording_ || replay_.IsEmpty()) {
        return;
    }
    static_cast<void>(replay_.AppendSnapshot(std::span<const std::uint8_t>(data, length)));
}

// Ends the recording and empties the replay, whether or not a file was asked for or written. The
// path comes back in each case, so it is no proof that the file exists; MakeSavePath also creates
// the folders when write is 0.
std::string ReplayPanel::SaveRecording(int write)
{
    recording_ = false;
    const std::string path = MakeSavePath();
    std::int32_t date = 0;
    std::int32_t time = 0;
    StampNow(&date, &time);
    if (write != 0) {
        // The bytes must be made before Clear below, which drops the recorded steps.
        const auto bytes = replay_.MakeFileBytes(date, time);
        if (bytes && WriteWholeFile(path, bytes->data(), bytes->size()) == 0) {
            ZekLog("the replay could not be written");
        }
    }
    replay_.Clear();
    Rewind();
    return path;
}

// Makes a name usable as one level of a path: "A/B:1" becomes "A_B_1", since a separator would
// split it into two.
std::string ReplayPanel::SafePathLevel(const std::string& name)
{
    std::string level;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        // A double-byte character is kept whole: its second byte may be '\\'.
        if (platform::IsGbkLeadByte(b) && i + 1 < name.size() &&
            platform::IsGbkTrailByte(static_cast<unsigned char>(name[i + 1]))) {
            level += name.substr(i, 2);
            ++i;
            continue;
        }
        const bool bad = b < 0x20 || b == 0x7F || b == '/' || b == '\\' || b == ':' || b == '*' || b == '?';
        level += bad ? '_' : name[i];
    }
    // An empty name or "." would add no level to the path, and ".." would lead to the folder
    // above.
    if (level.empty() || level == "." || level == "..") {
        return "_";
    }
    return level;
}

// Builds replays/<user id>/<application title>/<title>_<date and time>.lqrep and creates the
// folders on the way. Empty without an application.
std::string ReplayPanel::MakeSavePath()
{
    CGameApp* app = App();
    if (app == nullptr) {
        return {};
    }
    const std::int32_t user = app->GetUserId();
    const std::string name = app->GetPlayerName(user);
    // A match gives its own name to the file only; the folder keeps the application's title, so a
    // game's match replays lie together.
    const std::string title = SafePathLevel(app->IsMatch() != 0 ? app->GetMatchName() : app->GetAppTitle());
    const std::string appTitle = SafePathLevel(app->GetAppTitle());
    // Below the platform's folder; without one, the user's data folder, where the chooser looks.
    const std::string replays = GetPlatformDirOrUserData() + "replays/";
    const std::tm now = LocalNow();
    // The numbers are not padded: 7 March 2024, 09:05:30 is written with 3, 7, 9 and 5 as single
    // digits.
    const std::string base =
        FormatText("%s_%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5%d\xCA\xB1%d\xB7\xD6%d\xC3\xEB", title.c_str(), now.tm_year + 1900,
                   now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec); // 年月日时分秒
    const std::string userDir = FormatText("%s%d/", replays.c_str(), user);
    const std::string folder = userDir + appTitle + "/";
    CreateDirectoryPath(folder, true);
    // Keeps the player's name beside the folders, which carry only the user id. A result of 0 is
    // logged only when there was a name to write.
    if (WriteWholeFile(userDir + "user.text", name.data(), name.size()) == 0 && !name.empty()) {
        ZekLog("the replay folder's user file could not be written");
    }
    // The game's icon beside the replays, for the platform's replay player; a failure is no matter.
    const std::string skins = replays + "skins/";
    const std::string icon = skins + "ico_" + appTitle + ".pps";
    // An icon already there is kept, so it is saved once for each title.
    if (CreateDirectoryPath(skins, true) != 0 && !FileExists(icon)) {
        static_cast<void>(SaveImageAsPps(kGameIcon, icon.c_str()));
    }
    return folder + base + ".lqrep";
}
