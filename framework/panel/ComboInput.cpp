/*
 * Builds an amount field from a framed edit and a drop button, and keeps recent values in a drop
 * list. The button and the list's items both report through event records: a press toggles the
 * list, a choice replaces the field's text and hides the list. Those records hold addresses of
 * strings in history_, so an entry must outlive its list item. Button and list are kept as ids and
 * looked up on each use, with a null check after it.
 */
#include "framework/panel/ComboInput.h"

#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/DropList.h"
#include "framework/panel/InputEdit.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr int kButtonRoom = 20;
constexpr int kEditLeft = 3;
constexpr double kButtonDepth = 0.2;
constexpr int kListItemHeight = 20;
constexpr int kListFontSize = 12;
constexpr COLORREF kListBackground = 0x2E7412;
constexpr COLORREF kListCaption = 0xA40755;
constexpr double kListDepth = 95000;

} // namespace

int ComboInput::OnCreate()
{
    const ImageView& image = LoadFrameImage();
    // Starting sizes come from the skin image; Layout then sets the edit to the box's width less
    // the button's actual one.
    if (!BuildParts(image.width - kButtonRoom, image.height - 4)) {
        return 0;
    }
    ButtonObject* button = MakeSkinButton(*this, kBtnQuickChat, EventRecord{GetId(), kDropPressed, 0, 0});
    if (button != nullptr) {
        buttonId_ = button->GetId();
        // The press itself is what sends kDropPressed to this box, which OnEvent turns into
        // ToggleDropList.
        button->SetNotifyOnPress();
        PlaceAt(button, GetZ() + kButtonDepth);
        GetMainCanvas()->AddChild(button, kPartLink);
        button->Show();
    }
    Layout();
    return 0;
}

void ComboInput::Layout()
{
    const int w = Width();
    const int h = FrameImage().height;
    SizeCanvases(w, h);
    CanvasObject* frame = GetFrameCanvas();
    if (frame == nullptr) {
        return;
    }
    // Three pieces across: the image's halves at their size and a 2-pixel strip stretched between
    // them; a box no wider than the image shows its left part and its right rest.
    const ImageView& image = FrameImage();
    const auto piece = [&](int sx, int sw, int x, int dw) {
        if (sw < 1 || dw < 1) {
            return;
        }
        ImageView view = image;
        view.sourceX += sx;
        view.width = sw;
        frame->DrawImage(&view, x, 0, dw, h, 0, 0, 1.0);
    };
    const int iw = image.width;
    if (w > iw) {
        // Image 101 wide, box 150: the left 50 columns go to x 0, the 2-column strip from column
        // 49 is stretched over 49 pixels at x 50, and the right 51 columns start at x 99.
        const int half = iw / 2;
        piece(0, half, 0, half);
        piece(half - 1, 2, half, w - iw);
        piece(half, iw - half, w - (iw - half), iw - half);
    } else {
        // Image 100 wide, box 61: 31 columns from the left, then the image's last 30 at x 31, so
        // both end caps survive and the middle is cut out.
        const int left = (w + 1) / 2;
        piece(0, left, 0, left);
        piece(iw - (w - left), w - left, left, w - left);
    }
    frame->Invalidate();

    ButtonObject* button = GetDropButton();
    const double buttonWidth = button != nullptr ? button->GetWidth() : 0;
    if (InputEdit* edit = GetEdit()) {
        const int editWidth = static_cast<int>(w - buttonWidth);
        edit->ResizeBackground(editWidth, edit->GetViewHeight());
        edit->Resize(editWidth, edit->GetViewHeight());
        // SetPos takes a centre, hence half the width; the edit's left edge lands 3 pixels inside
        // the frame.
        edit->SetPos(frame->GetLeft() + kEditLeft + editWidth / 2.0, frame->GetY());
        edit->Invalidate();
    }
    if (button != nullptr) {
        button->SetPos(frame->GetRight() - buttonWidth / 2 + 1, frame->GetY());
        button->Invalidate();
    }
}

void ComboInput::AddHistory(const char* text)
{
    DropList* list = GetDropList();
    if (list == nullptr) {
        auto owned = std::make_unique<DropList>();
        list = owned.get();
        AddObject(std::move(owned));
        // The id is stored only after registration, so a failed attempt adds no value and the next
        // call tries again.
        if (!list->IsRegistered()) {
            return;
        }
        listId_ = list->GetId();
        list->Create(Width() - 2, kListItemHeight, kListFontSize, kListBackground);
        list->SetTopmost();
        list->SetFocusable(true);
        PlaceAt(list, kListDepth);
    }
    if (history_.size() >= kHistorySize) {
        // The item goes before its string: RemoveItem finds it by this text, and the item's record
        // still points at it.
        list->RemoveItem(history_.front().c_str());
        history_.pop_front();
    }
    history_.emplace_back(text != nullptr ? text : "");
    // Made after emplace_back, because the record must carry the address of the stored copy, not
    // of the caller's text.
    const EventRecord choose{GetId(), kValueChosen, ToEventParam(history_.back().c_str()), ToEventParam(list)};
    list->AddItem(history_.back().c_str(), &choose, kListCaption);
}

void ComboInput::ToggleDropList()
{
    DropList* list = GetDropList();
    if (list == nullptr) {
        return;
    }
    if (list->IsShown() != 0) {
        list->Hide();
        list->Invalidate();
        return;
    }
    CanvasObject* frame = GetFrameCanvas();
    if (frame == nullptr) {
        return;
    }
    SetFocus(list->GetId());
    // Aligns the list's right edge with the frame's and its top with the frame's bottom: frame
    // right 300 and list width 98 give a centre at 251.
    list->SetPos(frame->GetRight() - list->GetWidth() / 2, frame->GetBottom() + list->GetHeight() / 2);
    list->Show();
    list->Invalidate();
}

const std::string* ComboInput::HistoryEntry(EventParam text) const
{
    for (const std::string& entry : history_) {
        // Compares addresses, not characters, so the parameter is not dereferenced; an equal text
        // stored elsewhere does not match.
        if (ToEventParam(entry.c_str()) == text) {
            return &entry;
        }
    }
    return nullptr;
}

void ComboInput::Choose(const std::string& text)
{
    Clear();
    AppendText(text.c_str());
    if (DropList* list = GetDropList()) {
        list->Hide();
        list->Invalidate();
    }
}

int ComboInput::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        if (record->code == kDropPressed) {
            ToggleDropList();
        } else if (record->code == kValueChosen) {
            // The record names a text of the history; one that no longer is (a stale record) is
            // not read.
            if (const std::string* text = HistoryEntry(record->param1)) {
                // Passes a copy, so that Choose does not depend on the history entry while the
                // field is being changed.
                Choose(std::string(*text));
            }
        }
    }
    return InputBox::OnEvent(record);
}

DropList* ComboInput::GetDropList()
{
    return FindPart<DropList>(*this, listId_);
}

ButtonObject* ComboInput::GetDropButton()
{
    return FindPart<ButtonObject>(*this, buttonId_);
}
