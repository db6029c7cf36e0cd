/*
 * Builds a window from a background canvas, optional OK and Cancel buttons and an optional
 * countdown, and turns the first choice made into the caller's event. The buttons and the timer
 * report to the box itself; OnEvent then posts the matching kept record and closes the box, which
 * fades out before it is deleted. MakeMessageBox creates the parts first, then measures the text,
 * fixes the size, draws, places the parts and fades the box in. MakeStatsWindow uses the same base
 * for a single picture of engine counters, and InstallSceneServices hands both makers to the scene
 * code.
 */
#include "engine/controls/MessageBoxObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/TextButtonObject.h"
#include "engine/core/BlockPool.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/PaintModule.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SceneMessageBoxes.h"

namespace {

// The captions are GBK bytes written as escapes, so they do not depend on the encoding this source
// is saved in.
const char* const kOk = "\xC8\xB7\xB6\xA8";     // 确定
const char* const kCancel = "\xC8\xA1\xCF\xFB"; // 取消
constexpr int kButtonFontSize = 18;
constexpr int kTextFontSize = 15;
constexpr int kTextMargin = 10;
constexpr unsigned kTickMs = 1000;
// The parts follow the box in everything but scaling.
constexpr int kPartLink = 0x1BC0AB;
constexpr COLORREF kStatsBackground = 0x8000;
constexpr COLORREF kWhite = 0xFFFFFF;

// Room above and below the text: the button row and the margins.
constexpr int kExtraHeight = 70;
constexpr int kStartWidth = 200;
constexpr int kMaxWidth = 500;
constexpr int kWidthStep = 50;
constexpr double kLeastRatio = 0.8;

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

CanvasObject* MessageBoxObject::GetBackgroundCanvas()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

TextButtonObject* MessageBoxObject::GetOkButton()
{
    return FindPart<TextButtonObject>(*this, okButtonId_);
}

TextButtonObject* MessageBoxObject::GetCancelButton()
{
    return FindPart<TextButtonObject>(*this, cancelButtonId_);
}

CanvasObject* MessageBoxObject::GetCountdownCanvas()
{
    return FindPart<CanvasObject>(*this, countdownId_);
}

// The button sends only the box's own code, and the caller's record is copied into keep. The
// caller's event thus goes out through PostAndClose, which can hold back a second choice. When the
// button is not registered the answer is null and keep stays as it was.
TextButtonObject* MessageBoxObject::MakeButton(const char* caption, int code, const EventRecord* record,
                                               EventRecord& keep)
{
    auto owned = std::make_unique<TextButtonObject>();
    TextButtonObject* button = owned.get();
    AddObject(std::move(owned));
    if (!button->IsRegistered()) {
        return nullptr;
    }
    const EventRecord choice{GetId(), code, 0, 0};
    button->Create(caption, kButtonWidth, kButtonHeight, kButtonFontSize,
                   static_cast<COLORREF>(GetIntSetting(kSettingButtonColour)), 0, &choice);
    keep = *record;
    // Just above the background (a composite's depth is its main element's).
    button->SetZ(GetZ() + 0.001);
    AddChild(button, kPartLink);
    return button;
}

// Null only when the background cannot be made. A null ok or cancel leaves out that button and
// leaves its kept record alone. If the countdown canvas fails, the box stays up without a
// countdown, since the ticks start only with that canvas.
CanvasObject* MessageBoxObject::Create(int w, int h, const EventRecord* ok, const EventRecord* cancel, int seconds)
{
    CanvasObject* background = CreateCanvas(w, h, CanvasObject::kColourKey);
    if (background == nullptr) {
        return nullptr;
    }
    SetMainElement(background, LinkFlags::kDecoration);
    if (ok != nullptr) {
        okButtonId_ = PartId(MakeButton(kOk, VELORIN_EVENT_MSGBOX_OK, ok, okRecord_));
    }
    if (cancel != nullptr) {
        cancelButtonId_ = PartId(MakeButton(kCancel, VELORIN_EVENT_MSGBOX_CANCEL, cancel, cancelRecord_));
    }
    // Dragging the background moves the whole box: the parts follow by their links.
    background->SubscribeTo(VELORIN_EVENT_DRAG, GetId(), VELORIN_EVENT_DRAG_MOVE, 0, 0);
    background->SetEnabled(true);
    if (seconds > 0) {
        secondsLeft_ = std::min(seconds, kMaxSeconds);
        CanvasObject* countdown = CreateCanvas(kCountdownWidth, kCountdownHeight, CanvasObject::kColourKey);
        if (countdown != nullptr) {
            countdownId_ = countdown->GetId();
            // Twice the buttons' offset, so the digits lie in front of a button where the two
            // overlap.
            countdown->SetZ(GetZ() + 0.002);
            countdown->Show();
            countdown->Invalidate();
            if (TextButtonObject* okButton = GetOkButton()) {
                // Just right of the OK button.
                const int faceWidth = Trunc(okButton->GetWidth());
                // Positions are centres: with a button 80 wide and a countdown 40 wide, the
                // countdown goes 40 + 5 + 20 = 65 to the right of the button's centre.
                // MakeMessageBox places it again once the box has its final size.
                countdown->SetPos(okButton->GetX() + faceWidth / 2 + 5 + countdown->GetWidth() / 2, okButton->GetY());
            }
            AddChild(countdown, kPartLink);
            DrawCountdown();
            ScheduleTick();
        }
    }
    SetTopmost();
    BringToFront();
    Invalidate();
    return background;
}

void MessageBoxObject::DrawCountdown()
{
    CanvasObject* countdown = GetCountdownCanvas();
    if (countdown == nullptr) {
        return;
    }
    countdown->SetFont(20, 400, kSongTi);
    countdown->SetTextColour(kWhite, 1.0);
    countdown->Clear();
    // Enough for any 32-bit int, which needs at most 12 bytes with its sign and the closing NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", secondsLeft_);
    countdown->DrawText(0, 0, text);
    countdown->Invalidate();
}

// Each tick is a single delay task, and OnEvent orders the next one after handling it. tickTask_
// holds the id of the pending tick so that Close can end it; 0 means that none is pending.
void MessageBoxObject::ScheduleTick()
{
    const EventRecord tick{GetId(), VELORIN_EVENT_MSGBOX_TICK, 0, 0};
    tickTask_ = AddDelayTask(kTickMs, &tick);
}

void MessageBoxObject::FadeInAtCentre()
{
    SetPos(GetScreenWidth() / 2, GetScreenHeight() / 2);
    // Made transparent before Show, so that the box does not flash up at full strength before the
    // fade starts.
    SetAlpha(0.0);
    Show();
    Invalidate();
    AddFadeTask(this, 0.1, 1.0, 0, nullptr);
}

void MessageBoxObject::Close()
{
    // Once: OK, Cancel and the countdown's end may all arrive while the box fades out.
    if (closing_) {
        return;
    }
    closing_ = true;
    if (countdownId_ != 0) {
        EndObjectTasks(countdownId_);
    }
    // The pending tick has no target object; it is ended by its id.
    if (tickTask_ != 0) {
        EndTask(tickTask_);
        tickTask_ = 0;
    }
    // Fade and deletion are two stages of one group, so the deletion waits for the fade. Side by
    // side, the box would be gone before it had faded.
    BeginTaskGroup();
    AddFadeTask(this, -0.1, 0.0, 0, nullptr);
    NextTaskStage();
    AddDeleteTask(this, nullptr);
    EndTaskGroup();
}

// The flag is tested before the post, and Close sets it after the post, so only the first of OK,
// Cancel and the countdown's end sends its record. A later one arriving during the fade is
// dropped.
void MessageBoxObject::PostAndClose(const EventRecord& record)
{
    if (closing_) {
        return;
    }
    // A record left zero (no button of that kind) is refused by PostEvent.
    PostEvent(&record);
    Close();
}

int MessageBoxObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    switch (record->code) {
    case VELORIN_EVENT_MSGBOX_OK:
        PostAndClose(okRecord_);
        return 0;
    case VELORIN_EVENT_MSGBOX_CANCEL:
        PostAndClose(cancelRecord_);
        return 0;
    case VELORIN_EVENT_DRAG:
        if (const auto* input = EventParamAs<const InputState>(record->param2)) {
            MoveBy(input->dx, input->dy);
            Invalidate();
        }
        return 0;
    case VELORIN_EVENT_MSGBOX_TICK:
        // This tick has already fired. Its id is cleared first, so that the Close reached through
        // PostAndClose does not try to end a task that is over.
        tickTask_ = 0;
        if (closing_) {
            return 1;
        }
        // Zero stays on show for one tick before the box closes. Starting from 2, the first tick
        // shows 1, the second shows 0, and the third, after about three seconds, acts as Cancel.
        if (secondsLeft_ == 0) {
            PostAndClose(cancelRecord_);
            return 1;
        }
        --secondsLeft_;
        DrawCountdown();
        ScheduleTick();
        return 0;
    default:
        return CompositeObject::OnEvent(record);
    }
}

// Empty lines are dropped and so take no height in the box: "a\n\nb" gives "a" and "b". A null or
// empty text gives no lines at all.
std::vector<std::string> MessageBoxObject::SplitLines(const char* text)
{
    std::vector<std::string> lines;
    if (text == nullptr) {
        return lines;
    }
    const std::string all(text);
    std::size_t from = 0;
    while (from < all.size()) {
        // Without a further line break find answers npos, the largest size value, and min turns
        // that into the end of the text; from then passes the end and the loop stops.
        const std::size_t end = std::min(all.find('\n', from), all.size());
        if (end > from) {
            lines.push_back(all.substr(from, end - from));
        }
        from = end + 1;
    }
    return lines;
}

// The owner takes the box over in AddObject, so the returned pointer is only borrowed and must not
// be used once the box has closed and been deleted. Null when the box is not registered or gets no
// background.
MessageBoxObject* MessageBoxObject::MakeMessageBox(SceneObject& owner, const char* text, const EventRecord* ok,
                                                   const EventRecord* cancel, int seconds)
{
    auto owned = std::make_unique<MessageBoxObject>();
    MessageBoxObject* box = owned.get();
    owner.AddObject(std::move(owned));
    if (!box->IsRegistered()) {
        return nullptr;
    }
    // A provisional size. The real one depends on the text's height, which is measured with this
    // canvas, so the canvas has to exist first.
    CanvasObject* background = box->Create(10, 10, ok, cancel, seconds);
    if (background == nullptr) {
        return nullptr;
    }
    TextButtonObject* okButton = box->GetOkButton();
    TextButtonObject* cancelButton = box->GetCancelButton();
    CanvasObject* countdown = box->GetCountdownCanvas();

    background->SetTextColour(static_cast<COLORREF>(box->GetIntSetting(kSettingTextColour)), 1.0);
    // The font is set before heightAt runs, because the text has to be measured in the font it is
    // drawn in.
    background->SetFont(kTextFontSize, 400, kSongTi);
    background->SetMargins(kTextMargin, kTextMargin);

    // Sideways in steps of 50, from 200 up to 500, while it is taller than wide by more than 0.8.
    const std::vector<std::string> lines = SplitLines(text);
    const auto heightAt = [&](int width) {
        int height = kExtraHeight;
        for (const std::string& line : lines) {
            height += background->MeasureTextHeight(line.c_str(), width);
        }
        return height;
    };
    int w = kStartWidth;
    int h = heightAt(w);
    // If the lines take 300 pixels at width 200, h is 370 and the ratio 0.54, so the box widens;
    // if they then take 240 at width 250, h is 310 and the ratio 0.81 ends the loop. At width 500
    // it ends whatever the height. Without any lines h is 70, and the first width stands.
    while (static_cast<double>(w) / h < kLeastRatio && w < kMaxWidth) {
        w += kWidthStep;
        h = heightAt(w);
    }
    background->Resample(w, h);
    background->SetSize(w, h);

    background->SetBackground(static_cast<COLORREF>(box->GetIntSetting(kSettingBackground)));
    background->Clear();
    // A black frame two pixels thick whose outer line takes the frame colour.
    background->DrawBorder(0, 2);
    background->DrawBorder(static_cast<COLORREF>(box->GetIntSetting(kSettingFrameColour)), 1);
    int y = kTextMargin;
    for (const std::string& line : lines) {
        background->DrawCentredLines(line.c_str(), y);
        // Advances by the same measure, at the same width, that heightAt summed, so the lines fill
        // just the height reserved for them. Of the 70 extra pixels 10 lie above the text, which
        // leaves 60 below it for the button row.
        y += background->MeasureTextHeight(line.c_str(), w);
    }

    const double x0 = background->GetX();
    // GetY is the centre, so the row's middle line lies 20 pixels above the bottom edge: for h =
    // 310 it is 135 below the centre.
    const double rowY = background->GetY() + h / 2 - 20;
    if (okButton != nullptr && cancelButton != nullptr) {
        // Each button keeps 10 pixels from the middle, which leaves a gap of 20 between them
        // whatever their widths.
        okButton->SetPos(x0 - okButton->GetWidth() / 2 - 10, rowY);
        cancelButton->SetPos(x0 + cancelButton->GetWidth() / 2 + 10, rowY);
        if (countdown != nullptr) {
            // With two buttons the place right of OK is taken by Cancel, so the countdown moves
            // up: its bottom edge meets the top of the button row.
            countdown->SetPos(background->GetRight() - 10, okButton->GetTop() - countdown->GetHeight() / 2);
        }
    } else if (okButton != nullptr || cancelButton != nullptr) {
        // One button, OK or Cancel alike, in the middle; the countdown at the row's right end.
        TextButtonObject* only = okButton != nullptr ? okButton : cancelButton;
        only->SetPos(x0, rowY);
        if (countdown != nullptr) {
            countdown->SetPos(background->GetRight() - 10, rowY);
        }
    } else if (countdown != nullptr) {
        countdown->SetPos(x0 + countdown->GetHeight() / 2, rowY);
    }

    // The parts keep their offsets.
    box->SetZ(100000.0);
    box->FadeInAtCentre();
    return box;
}

MessageBoxObject* MessageBoxObject::MakeStatsWindow(SceneObject& owner)
{
    auto owned = std::make_unique<MessageBoxObject>();
    MessageBoxObject* box = owned.get();
    owner.AddObject(std::move(owned));
    if (!box->IsRegistered()) {
        return nullptr;
    }
    // Null records and a negative time leave out both buttons and the countdown, so neither a
    // choice nor a tick closes this window.
    CanvasObject* background = box->Create(300, 200, nullptr, nullptr, -1);
    if (background == nullptr) {
        return nullptr;
    }
    background->SetBackground(kStatsBackground);
    background->Clear();
    background->DrawBorder(0, 1);
    background->SetTextColour(kWhite, 1.0);
    background->SetFont(kTextFontSize, 400, kSongTi);

    // The numbers as they are now; the window does not follow them.
    ObjectModule* objects = box->GetObjectModule();
    PaintModule* paint = box->GetPaintModule();
    // A module that is not there counts as 0, so the window still opens. The cast makes the value
    // match %lld whatever type the counter has.
    const long long entries = objects != nullptr ? static_cast<long long>(objects->GetEntryCount()) : 0;
    const long long tasks = objects != nullptr ? static_cast<long long>(objects->GetTaskCount()) : 0;
    const double fps = paint != nullptr ? paint->GetFps() : 0.0;
    char line[128];
    background->DrawText(100, 0, "<size=20>\xCF\xB5\xCD\xB3\xCF\xEA\xC7\xE9"); // 系统详情
    std::snprintf(line, sizeof line, "\xCA\xB5\xCC\xE5:%lld", entries);        // 实体
    background->DrawText(10, 20, line);
    std::snprintf(line, sizeof line, "\xCA\xC2\xBC\xFE:%lld", tasks); // 事件
    background->DrawText(10, 40, line);
    std::snprintf(line, sizeof line, "\xC4\xDA\xB4\xE6\xC9\xEA\xC7\xEB:%lu Byte", // 内存申请
                  static_cast<unsigned long>(BlockPoolBytesReserved));
    background->DrawText(10, 60, line);
    std::snprintf(line, sizeof line, "\xC4\xDA\xB4\xE6\xCA\xB9\xD3\xC3:%lu Byte", // 内存使用
                  static_cast<unsigned long>(BlockPoolBytesInUse));
    background->DrawText(10, 80, line);
    std::snprintf(line, sizeof line, "FPS:%.1f \xD6\xA1", fps); // 帧
    background->DrawText(10, 100, line);

    box->FadeInAtCentre();
    return box;
}

// Has to run before scene code can open these windows through its makers. The makers drop the
// returned pointer: a scene caller learns of the choice only through the records it passed in, and
// holds nothing that could outlive the box.
void MessageBoxObject::InstallSceneServices()
{
    SceneMessageBoxMakers makers;
    makers.showMessageBox = [](SceneObject& owner, const char* text, const EventRecord* ok, const EventRecord* cancel,
                               int seconds) { MakeMessageBox(owner, text, ok, cancel, seconds); };
    makers.showStatsWindow = [](SceneObject& owner) { MakeStatsWindow(owner); };
    SetSceneMessageBoxMakers(makers);
}
