/*
 * Builds a text input on the rich text box. Key and character records come in through OnEvent:
 * OnEditKey handles editing, focus and submitting keys and leaves the rest to the base, while
 * characters go through AppendText, which enforces maxLength_. Submit copies the text into an
 * event block, adds it to the history if the box keeps one, and sends it to the target set by
 * SetSubmitNotify. A placeholder is ordinary text marked by placeholderShown_, which has to be
 * cleared before the user's own input goes in.
 */
#include "engine/controls/EditBoxObject.h"

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "platform/WinMessages.h"
#include "platform/WindowInput.h"

namespace {

namespace RF = RichTextFlags;

// Six bytes, two brackets and two characters of two bytes each; kObjectLength has to match, or the
// length limit and GetPlainText disagree.
constexpr const char* kObjectText = "[\xBF\xD8\xBC\xFE]"; // [控件]
constexpr int kObjectLength = 6;

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;
constexpr int kKeyV = 'V';

} // namespace

void EditBoxObject::Create(int width, int height, int flags)
{
    RichTextObject::Create(width, height, flags | kEditBoxFlags, 0x200);
    SetFontSize(height - 2);
    SetFocusable(true);
    SubscribeSelf(VELORIN_EVENT_CHAR);
    RequestRedraw();
}

int EditBoxObject::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code == VELORIN_EVENT_KEY_DOWN) {
        OnKeyInput(EventParamAs<InputState>(record->param2));
        return 1;
    }
    if (record != nullptr && record->code == VELORIN_EVENT_CHAR) {
        OnCharInput(EventParamAs<InputState>(record->param2));
        return 1;
    }
    return RichTextObject::OnEvent(record);
}

bool EditBoxObject::ParseObjectTag(std::string_view)
{
    return false;
}

void EditBoxObject::SetSubmitNotify(int targetId, int eventCode, bool hideAfterSubmit)
{
    // With either value 0 nothing is sent: Enter then inserts a line break, and Submit frees the
    // text it made.
    submitTarget_ = targetId;
    submitCode_ = eventCode;
    hideAfterSubmit_ = hideAfterSubmit ? 1 : 0;
}

void EditBoxObject::OnKeyInput(InputState* state)
{
    if (state == nullptr) {
        return;
    }
    // The hint goes before the key acts, whatever the key is; otherwise Backspace would edit the
    // hint and typed text would join it.
    if (placeholderShown_ != 0) {
        Clear();
        placeholderShown_ = 0;
    }
    const int key = static_cast<int>(state->keyDown);
    const int keyFlags = static_cast<int>(state->keyFlags);
    if (!OnEditKey(key, keyFlags)) {
        OnKey(key, keyFlags);
    }
}

bool EditBoxObject::OnEditKey(int key, int)
{
    const bool submitOnChange = (GetBoxFlags() & RF::kSubmitOnChange) != 0;
    switch (key) {
    case kKeyBackspace:
        DeleteBackward();
        if (submitOnChange) {
            Submit();
        }
        return true;
    case kKeyTab:
        FocusPartner();
        return true;
    case kKeyEnter:
        OnEnter();
        return true;
    case kKeyEscape:
        ReleaseFocus();
        return true;
    case kKeyLeft:
        CaretLeft();
        return true;
    case kKeyUp:
        // Up and Down walk the history only in a single-line box that keeps one and has entries.
        // The test for entries also guards Recall, which divides by their number.
        if (IsSingleLine() && (GetBoxFlags() & RF::kHistory) != 0 && !history_.empty()) {
            Recall(-1);
        } else {
            CaretUp();
        }
        return true;
    case kKeyRight:
        CaretRight();
        return true;
    case kKeyDown:
        if (IsSingleLine() && (GetBoxFlags() & RF::kHistory) != 0 && !history_.empty()) {
            Recall(1);
        } else {
            CaretDown();
        }
        return true;
    case kKeyDelete:
        DeleteForward();
        if (submitOnChange) {
            Submit();
        }
        return true;
    case kKeyV:
        // GetKeyState is negative while the key is down. Without Ctrl the key is left to the base,
        // and the letter itself arrives by the character event.
        if (GetKeyState(VK_CONTROL) < 0) {
            OnPaste();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void EditBoxObject::Recall(int step)
{
    const int count = static_cast<int>(history_.size());
    Clear();
    // In C++ the remainder of a negative number is negative or zero, so count is added and the
    // remainder taken again. With 3 entries, index 0 and step -1 give -1, then 2, the last entry;
    // index 2 and step 1 give 0.
    historyIndex_ = ((historyIndex_ + step) % count + count) % count;
    // The entry is what the user typed: it goes back in as it stands.
    AppendText(EscapeMarkup(history_[static_cast<std::size_t>(historyIndex_)]).c_str());
    SelectAll();
}

void EditBoxObject::OnCharInput(InputState* state)
{
    if (state == nullptr) {
        return;
    }
    AppendText(EscapeMarkup(state->text).c_str());
    if ((GetBoxFlags() & RF::kSubmitOnChange) != 0) {
        Submit();
    }
}

int EditBoxObject::AppendText(const char* text)
{
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    const bool limited = maxLength_ > 0;
    // A full box refuses text at once unless something is selected; then the text is inserted and
    // CutToLength decides.
    if (limited && GetTextLength() >= maxLength_ && !HasSelection()) {
        OnTextFull();
        return 0;
    }
    const int result = RichTextObject::AppendText(text);
    if (limited && CutToLength()) {
        RequestRedraw();
        OnTextFull();
    }
    return result;
}

int EditBoxObject::ElementLength(const TextElement& e)
{
    if (e.Has(ElementFlags::kDoubleByte)) {
        // Lengths are bytes of the plain text, not characters, so a maxLength_ of 10 holds five
        // double-byte characters.
        return 2;
    }
    return e.IsObject() ? kObjectLength : 1;
}

bool EditBoxObject::CutToLength()
{
    const int length = GetTextLength();
    if (length <= maxLength_) {
        return false;
    }
    TextElement* first = PendingFirst();
    TextElement* tail = PendingTail();
    if (first == nullptr || tail == nullptr) {
        // The inserted run is gone (its lines were trimmed): cut at the end instead.
        while (GetTextLength() > maxLength_ && LastElement() != nullptr) {
            DeleteRange(LastElement(), LastElement());
        }
        return true;
    }
    int runLength = 0;
    for (TextElement* e = first;; e = e->next) {
        runLength += ElementLength(*e);
        if (e == tail || e->next == nullptr) {
            break;
        }
    }
    // The room the text around the insertion leaves, taken by whole characters of the run.
    const int room = maxLength_ - (length - runLength);
    // With maxLength_ 10, 8 bytes present and 5 single bytes inserted, length is 13, runLength 5
    // and room 10 - 8 = 2: two characters stay and three go. A double-byte character that would
    // exceed the room is cut whole, so the text may end one byte short of the limit.
    int kept = 0;
    TextElement* cut = first;
    while (cut != tail->next && kept + ElementLength(*cut) <= room) {
        kept += ElementLength(*cut);
        cut = cut->next;
    }
    if (cut == tail->next) {
        return false;
    }
    // A null end (the run was the end of the text) deletes to the end.
    DeleteRange(cut, tail->next);
    return true;
}

void EditBoxObject::OnButtonDown(int x, int y)
{
    RichTextObject::OnButtonDown(x, y);
    if (placeholderShown_ != 0 && inputOn_) {
        Clear();
    }
}

void EditBoxObject::OnEnter()
{
    if (IsSingleLine() && submitTarget_ != 0 && submitCode_ != 0) {
        Submit();
        if (hideAfterSubmit_ != 0) {
            Hide();
            Invalidate();
        }
        return;
    }
    AppendText("\r\n");
}

void EditBoxObject::Submit()
{
    char* text = GetPlainText();
    if ((GetBoxFlags() & RF::kHistory) != 0) {
        // Copied into the history before the block is freed or sent; the pointer must not be used
        // after either.
        AddToHistory(text);
    }
    // The text block belongs to this method until it is sent. A target that no longer exists is
    // caught here so that the block is freed, not lost.
    if (submitTarget_ == 0 || submitCode_ == 0 || GetObject(submitTarget_) == nullptr) {
        FreeEventBlock(ToEventParam(text));
        return;
    }
    EventRecord record;
    SendEvent(InitEventRecord(&record, submitTarget_, submitCode_, ToEventParam(text), ToEventParam(this)));
}

void EditBoxObject::AddToHistory(const char* text)
{
    if ((GetBoxFlags() & RF::kHistory) == 0 || (GetBoxFlags() & RF::kMasked) != 0 || text == nullptr) {
        return;
    }
    history_.emplace_back(text);
    if (history_.size() > static_cast<std::size_t>(kHistoryLimit)) {
        history_.erase(history_.begin());
    }
    historyIndex_ = static_cast<int>(history_.size()) - 1;
}

void EditBoxObject::OnPaste()
{
    PasteClipboard();
    if ((GetBoxFlags() & RF::kSubmitOnChange) != 0) {
        Submit();
    }
}

void EditBoxObject::FocusPartner()
{
    if (auto* partner = FindPart<EditBoxObject>(*this, partnerId_)) {
        partner->TakeFocus();
    }
}

void EditBoxObject::ReleaseFocus()
{
    SetFocus(0);
}

char* EditBoxObject::GetPlainText()
{
    std::string text;
    for (TextElement* e = GetHead(); e != nullptr; e = e->next) {
        if (e->IsObject()) {
            text += kObjectText;
            continue;
        }
        char bytes[3];
        e->Text(bytes);
        text += bytes;
    }
    return EventParamAs<char>(NewEventText(text));
}

int EditBoxObject::GetTextLength()
{
    int length = 0;
    for (TextElement* e = GetHead(); e != nullptr; e = e->next) {
        length += ElementLength(*e);
    }
    return length;
}

void EditBoxObject::SetMasked(bool masked)
{
    SetBoxFlags(masked ? (GetBoxFlags() | RF::kMasked) : (GetBoxFlags() & ~RF::kMasked));
    if (masked) {
        // Entries typed before masking are dropped, and AddToHistory refuses new ones while the
        // mask is on, so masked text cannot be recalled.
        history_.clear();
        historyIndex_ = 0;
    }
}

void EditBoxObject::SetPartner(EditBoxObject* box)
{
    // Kept as an id, so after the partner is deleted Tab finds nothing and does nothing.
    partnerId_ = PartId(box);
}

void EditBoxObject::TakeFocus()
{
    BringToFront();
    SetFocus(GetId());
    ShowCaretAt(GetCaretElement());
    if (placeholderShown_ != 0 && inputOn_) {
        Clear();
        placeholderShown_ = 0;
    }
}

void EditBoxObject::DisableInput()
{
    inputOn_ = false;
    SetBoxFlags(GetBoxFlags() & ~RF::kMouseSelection);
    Unsubscribe(VELORIN_EVENT_CHAR);
    Unsubscribe(VELORIN_EVENT_KEY_DOWN);
}

void EditBoxObject::EnableInput()
{
    inputOn_ = true;
    SetBoxFlags(GetBoxFlags() | RF::kMouseSelection);
    // Dropped first so that a repeated call does not stack subscriptions and handle each key
    // twice.
    Unsubscribe(VELORIN_EVENT_CHAR);
    Unsubscribe(VELORIN_EVENT_KEY_DOWN);
    SubscribeSelf(VELORIN_EVENT_CHAR);
    SubscribeSelf(VELORIN_EVENT_KEY_DOWN);
}

void EditBoxObject::SetPlaceholder(const char* text, COLORREF colour)
{
    Clear();
    // The hint's colour is only borrowed: the old one is put back after the append, for what the
    // user types.
    const COLORREF remembered = GetStyle().colour;
    SetTextColour(colour);
    AppendText(text);
    placeholderShown_ = 1;
    SetTextColour(remembered);
}
