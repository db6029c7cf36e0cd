/*
 * Joins a chat text view and an emoticon picker, both found again by stored id on each use, so
 * callers test them for null. OnCreate makes the view, the first ToggleFacePanel the picker. The
 * face button's held state stands for an open picker, which is why the toggle and the focus-lost
 * event change the two together. The view's font size limit outlasts the call that sets it, so a
 * notice also changes the limit for later chat lines.
 */
#include "framework/panel/ChatBox.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/ChatTextView.h"
#include "framework/panel/FacePanel.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kName[] = "ChatBox";
constexpr char kPanelName[] = "SubSystem";
constexpr int kViewFlags = 0x40F;
constexpr int kPartLink =
    LinkFlags::kOwned | LinkFlags::kInvalidate | LinkFlags::kZ | LinkFlags::kShowWith | LinkFlags::kHideWith;
constexpr double kViewDepth = 0.01;
constexpr double kPickerZ = 10000;
// The picker's grid: 10 x 8 cells of 32 pixels with 2 around each.
constexpr int kPickerColumns = 10;
constexpr int kPickerRows = 8;
constexpr int kPickerCell = 32;
constexpr int kPickerGap = 2;

} // namespace

ChatTextView* ChatBox::GetView()
{
    return FindPart<ChatTextView>(*this, viewId_);
}

FacePanel* ChatBox::GetFacePanel()
{
    return FindPart<FacePanel>(*this, faceId_);
}

BaseObject* ChatBox::FaceButton()
{
    // The button is not made here but looked up by name, so it may be absent and callers test for
    // null.
    return FindObject(kFaceButtonName);
}

int ChatBox::OnCreate()
{
    SetName(kName);
    auto owned = std::make_unique<ChatTextView>();
    ChatTextView* view = owned.get();
    AddObject(std::move(owned));
    if (view->IsRegistered()) {
        viewId_ = view->GetId();
        view->Create(100, 50, kViewFlags, 512);
        view->SetBackgroundColour(0xFF00FF);
        AddChild(view, kPartLink);
        PlaceAt(view, GetZ() + kViewDepth);
        view->Show();
        view->SetMaxFontSize(kChatMaxFontSize);
        view->SetFontSize(12);
        view->SetTextColour(0);
        view->SetLineGap(kLineGap);
    }
    Arrange();
    return 0;
}

void ChatBox::Arrange()
{
    // Comes before the view check because the picker's place depends on the side panel, not on the
    // view.
    PlaceFacePanel();
    ChatTextView* view = GetView();
    if (view == nullptr) {
        return;
    }
    const int width = static_cast<int>(GetWidth());
    const int height = static_cast<int>(GetHeight());
    view->SetPos(GetX(), GetY());
    view->ResizeBackground(width, height);
    ImageView top;
    GetImage(&top, kSystemChatBox1, 0);
    int y = 0;
    if (top.height > 0) {
        view->DrawBackgroundImage(top, 0, 0, width, top.height);
        y = top.height;
    }
    ImageView body;
    GetImage(&body, kSystemChatBox2, 0);
    // The body image repeats downwards from below the top image. With a top of 20, a body of 50
    // and a height of 100 it is drawn at 20 and 70. The test for a positive height ends the loop
    // for a missing image, which would never advance y.
    for (; body.height > 0 && y < height; y += body.height) {
        view->DrawBackgroundImage(body, 0, y, width, body.height);
    }
    view->SetTextOffset(0, 3);
    view->Resize(width - 12, height - 7);
    view->Invalidate();
}

void ChatBox::PlaceFacePanel()
{
    FacePanel* picker = GetFacePanel();
    auto* panel = dynamic_cast<SubSystem*>(FindObject(kPanelName));
    if (picker == nullptr || panel == nullptr) {
        return;
    }
    RECT rect{};
    panel->GetRect(&rect);
    // Taken as the picker's centre, this point leaves 50 pixels between the right edges and rests
    // the picker on the input bar. A right edge of 1000 and a picker 340 wide give 780, so the
    // picker ends at 950.
    const int x = static_cast<int>(rect.right - picker->GetWidth() / 2 - 50);
    const int y = static_cast<int>(rect.bottom - panel->GetInputBarHeight() - picker->GetHeight() / 2);
    picker->SetPos(x, y);
    PlaceAt(picker, kPickerZ);
    picker->Invalidate();
}

void ChatBox::LoadFaceIndex()
{
    FacePanel* picker = GetFacePanel();
    if (picker == nullptr) {
        return;
    }
    if (const std::uint8_t* data = GetResourceData(kFaceIndexText)) {
        // The resource's data ends in a zero byte.
        std::string_view text(reinterpret_cast<const char*>(data));
        // An entry "name=12" is added as "name" with the text "#name" and the number 12. An entry
        // without '=' is skipped, and a bar at the very end leaves an empty text, which ends the
        // loop.
        while (!text.empty()) {
            const std::size_t bar = text.find('|');
            const std::string_view entry = text.substr(0, bar);
            const std::size_t equals = entry.find('=');
            if (equals != std::string_view::npos) {
                const std::string name(entry.substr(0, equals));
                const std::string value(entry.substr(equals + 1));
                picker->AddEntry(name.c_str(), ("#" + name).c_str(), std::atoi(value.c_str()));
            }
            if (bar == std::string_view::npos) {
                break;
            }
            text.remove_prefix(bar + 1);
        }
    }
    // Drawn even when the resource is not found, so the picker then shows a page without new
    // entries.
    picker->DrawPage();
}

void ChatBox::ToggleFacePanel()
{
    auto* button = dynamic_cast<ButtonObject*>(FaceButton());
    FacePanel* picker = GetFacePanel();
    if (picker == nullptr) {
        auto owned = std::make_unique<FacePanel>();
        picker = owned.get();
        AddObject(std::move(owned));
        if (!picker->IsRegistered()) {
            return;
        }
        // The id is stored only once the picker is registered, so after a failure the next toggle
        // tries to make it again.
        faceId_ = picker->GetId();
        picker->Create(kPickerColumns, kPickerRows, kPickerCell, kPickerGap);
        picker->Show();
        picker->SetFocusable(true);
        picker->Invalidate();
        // Subscribed before SetFocus below gives the picker the focus, so that losing it later
        // reaches OnEvent, which closes the picker.
        picker->SubscribeTo(VELORIN_EVENT_FOCUS_LOST, GetId(), kPickerFocusLost, 0, 0);
        PlaceFacePanel();
        LoadFaceIndex();
        SetFocus(picker->GetId());
        if (button != nullptr) {
            button->SetHeld(true);
        }
        return;
    }
    // The button's held state, not the picker's visibility, decides between closing and opening.
    // Without a button the picker is shown each time.
    if (button != nullptr && button->IsHeld()) {
        // Hidden before the focus is dropped: a focus-lost event raised by that finds the picker
        // closed and merely releases the button.
        picker->Hide();
        SetFocus(0);
        button->SetHeld(false);
    } else {
        picker->Show();
        if (CanvasObject* grid = picker->GetGrid()) {
            grid->Show();
        }
        PlaceFacePanel();
        SetFocus(picker->GetId());
        if (button != nullptr) {
            button->SetHeld(true);
        }
    }
    picker->Invalidate();
}

void ChatBox::ClearText()
{
    if (ChatTextView* view = GetView()) {
        view->Clear();
    }
}

void ChatBox::AppendChat(const char* text)
{
    ChatTextView* view = GetView();
    if (view == nullptr || text == nullptr) {
        return;
    }
    view->ResetStyle();
    view->AppendText(text);
    view->ScrollToEnd();
}

void ChatBox::AppendNotice(const char* text)
{
    ChatTextView* view = GetView();
    if (view == nullptr || text == nullptr) {
        return;
    }
    view->ResetStyle();
    // The links setting is noted so that it can be put back afterwards. Links must be on while the
    // text is appended, because the view checks the flag as it parses a link run.
    const bool linksWereOn = (view->GetBoxFlags() & RichTextFlags::kLinksActive) != 0;
    if (!linksWereOn) {
        view->EnableLinks(true);
    }
    // Raised before the append because the view cuts font sizes to the limit while parsing. A tag
    // "s=6000" gives 6000 * 96 / 1440 = 400 pixels, which passes here but would be cut to 30 or
    // 300 under the other limits.
    view->SetMaxFontSize(kNoticeMaxFontSize);
    view->AppendText(text);
    view->ScrollToEnd();
    if (!linksWereOn) {
        view->EnableLinks(false);
    }
    view->SetMaxFontSize(kAfterNoticeMaxFontSize);
}

int ChatBox::OnEvent(EventRecord* record)
{
    if (record == nullptr || record->code != kPickerFocusLost) {
        return CompositeObject::OnEvent(record);
    }
    FacePanel* picker = GetFacePanel();
    auto* button = dynamic_cast<ButtonObject*>(FaceButton());
    const auto* input = EventParamAs<const InputState>(record->param2);
    if (picker != nullptr && picker->IsShown() != 0) {
        // A press on the face button itself toggles the picker with the button's own click.
        if (button != nullptr && input != nullptr && button->HitTest(input->x, input->y)) {
            // The picker stays open and the button held, so the click that follows takes the
            // closing branch of ToggleFacePanel. Releasing the button here would make that click
            // open the picker again.
            return 1;
        }
        if (button != nullptr) {
            button->SetHeld(false);
        }
        picker->Hide();
        picker->Invalidate();
    } else if (button != nullptr) {
        // With the picker hidden or not yet made, the button must not stay held, or the next
        // toggle would try to close instead of open.
        button->SetHeld(false);
    }
    return 1;
}
