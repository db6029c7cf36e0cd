/*
 * Adds a typed reason to the system information box. MeasureText reserves height for it under the
 * message, DrawText creates the edit box in that space, and OnOk puts a copy of its text into the
 * answer. The edit box is kept by id and looked up on each use, so a box that is not there is
 * simply skipped.
 */
#include "framework/panel/ForceQuitBox.h"

#include <algorithm>
#include <memory>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/EditBoxObject.h"
#include "engine/scene/CanvasObject.h"

namespace {

constexpr int kFlags = SystemInfoBox::kWithCancel | SystemInfoBox::kTimeoutCancels;
// The reason box's frame round its lines.
constexpr int kEditMargin = 6;

} // namespace

void ForceQuitBox::Setup(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines)
{
    // Stored before the base Setup, so any measuring or drawing done from there already sees the
    // new line count.
    lines_ = lines;
    SystemInfoBox::Setup(text, ok, cancel, 0, kFlags, nullptr, nullptr, nullptr);
}

bool ForceQuitBox::MeasureText(CanvasObject* canvas, const char* text, int font)
{
    const int width = font * GetTextColumns();
    const int measured = canvas != nullptr && text != nullptr ? canvas->MeasureTextHeight(text, width) : 0;
    // With font 12, 3 lines and a text measured at 40 against a minimum of 2 lines, the height is
    // 36 + 40 + 6 = 82.
    SetTextSize(width, font * lines_ + std::max(measured, font * GetMinTextLines()) + kEditMargin);
    return true;
}

void ForceQuitBox::DrawText(CanvasObject* canvas, const char* text)
{
    if (canvas == nullptr) {
        return;
    }
    if (text != nullptr) {
        canvas->DrawText(0, 0, text);
    }
    const int font = GetFontSize();
    const int width = GetTextWidth();
    auto owned = std::make_unique<EditBoxObject>();
    EditBoxObject* reason = owned.get();
    AddObject(std::move(owned));
    if (!reason->IsRegistered()) {
        return;
    }
    reasonId_ = reason->GetId();
    reason->Create(width + kEditMargin, font * lines_ + kEditMargin, 0);
    reason->Resize(width, font * lines_);
    reason->SetBackgroundColour(kEditBackground);
    reason->SetFontSize(font);
    reason->SetTextColour(0);
    if (CanvasObject* background = reason->GetBackgroundCanvas()) {
        background->DrawBorder(kEditBorder, 1);
    }
    // SetPos takes the centre: half the box's height above the canvas's bottom makes the two
    // bottom edges meet.
    reason->SetPos(canvas->GetX(), canvas->GetBottom() - reason->GetHeight() / 2);
    reason->MoveZ(canvas->GetZ() - reason->GetZ());
    if (IsShown() != 0) {
        reason->Show();
    }
    reason->Invalidate();
    AddChild(reason, LinkFlags::kDecoration);
}

void ForceQuitBox::OnOk()
{
    // A second OK must neither make another heap text nor send the record again.
    if (HasAnswered()) {
        return;
    }
    EventRecord answer = OkRecord();
    // The text is made only for a receiver that is there to free it.
    EditBoxObject* reason = GetReasonBox();
    if (reason != nullptr && answer.target != 0 && GetObject(answer.target) != nullptr) {
        answer.param1 = ToEventParam(reason->GetPlainText());
    }
    Answer(answer);
}

void ForceQuitBox::SetMaxLength(int bytes)
{
    // Has no effect before DrawText has made the box; the limit is not kept for later.
    if (EditBoxObject* reason = GetReasonBox()) {
        reason->SetMaxLength(bytes);
    }
}

EditBoxObject* ForceQuitBox::GetReasonBox()
{
    return FindPart<EditBoxObject>(*this, reasonId_);
}
