// EditBoxObject: the engine's text input, a rich text box in edit mode. It takes characters and
// editing keys while it holds the keyboard focus, inserts at its caret, limits the length of its
// text, can show a grey placeholder, mask its content, keep an input history recalled with Up and
// Down (single-line boxes), move the focus to a partner box with Tab, and hand its text to an owner
// object on Enter. Typed, pasted and recalled text goes in as it stands: only the owner's own
// texts (the placeholder, AppendText from code) are read as markup, and no markup embeds objects.
//
// The submitted text is a heap text (NewEventText) that belongs to the receiver; a submit that
// reaches nobody frees it. The history keeps the newest 100 entries and none in a masked box.
// User-interface thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/controls/richtext/RichTextObject.h"

struct InputState;

class EditBoxObject : public RichTextObject {
public:
    static constexpr int kHistoryLimit = 100;
    // Every edit box redraws at once, is in edit mode with mouse selection and keeps its caret in
    // view, besides the flags its creator asks for.
    static constexpr int kEditBoxFlags = RichTextFlags::kRedrawAtOnce | RichTextFlags::kEditMode |
                                         RichTextFlags::kMouseSelection | RichTextFlags::kKeepVisible;

    EditBoxObject() = default;
    ~EditBoxObject() override = default;

    // Keys and characters; the rest goes to the rich text box.
    int OnEvent(EventRecord* record) override;
    // An edit box embeds no objects: such tags stay text.
    bool ParseObjectTag(std::string_view tag) override;
    // With a length limit, a full box refuses the text and what does not fit is cut from the
    // incoming text, in whole characters (OnTextFull tells of both).
    int AppendText(const char* text) override;
    // A click also takes the placeholder away.
    void OnButtonDown(int x, int y) override;

    using RichTextObject::Create;
    // Font size h - 2, focusable, characters subscribed.
    virtual void Create(int width, int height, int flags);
    // Enter in a single-line box sends the text to targetId with eventCode; the box hides after it
    // with hideAfterSubmit.
    virtual void SetSubmitNotify(int targetId, int eventCode, bool hideAfterSubmit);
    // The editing keys (Backspace, Tab, Enter, Escape, arrows, Delete, Ctrl+V); false for others.
    virtual bool OnEditKey(int key, int keyFlags);
    virtual void OnEnter();
    virtual void Submit();
    // A copy goes to the history (with kHistory, not in a masked box).
    virtual void AddToHistory(const char* text);
    virtual void OnCharInput(InputState* state);
    virtual void OnKeyInput(InputState* state);
    virtual void OnPaste();
    virtual void FocusPartner();
    virtual void ReleaseFocus();
    // Text was refused or cut because the box is full; nothing in this class.
    virtual void OnTextFull() {}
    // The text (objects as "[控件]"), a heap text (NewEventText) the caller frees.
    virtual char* GetPlainText();
    // 2 a double-byte character, 1 any other character or line break, 6 an object; hidden ones too.
    virtual int GetTextLength();
    // Masked text is drawn as '*', never copied and never kept in the history.
    virtual void SetMasked(bool masked);
    virtual void SetPartner(EditBoxObject* box);
    virtual void TakeFocus();
    // Without input the box takes no keys, characters or mouse selection, and a placeholder stays.
    virtual void DisableInput();
    virtual void EnableInput();
    // Shows text in the colour until the first key, click or TakeFocus (while input is on).
    virtual void SetPlaceholder(const char* text, COLORREF colour);

    // 0 or less: no limit.
    void SetMaxLength(int n) { maxLength_ = n; }
    int GetMaxLength() const { return maxLength_; }
    const std::vector<std::string>& GetHistory() const { return history_; }
    int GetHistoryIndex() const { return historyIndex_; }
    bool IsPlaceholderShown() const { return placeholderShown_ != 0; }

private:
    static int ElementLength(const TextElement& e);
    // The text just inserted cut to the room its neighbours leave; true when anything was cut.
    bool CutToLength();
    void Recall(int step);

    int placeholderShown_ = 0;
    int hideAfterSubmit_ = 0;
    int partnerId_ = 0;
    int submitTarget_ = 0;
    int submitCode_ = 0;
    std::vector<std::string> history_;
    int historyIndex_ = 0;
    int maxLength_ = -1;
    bool inputOn_ = true;
};
