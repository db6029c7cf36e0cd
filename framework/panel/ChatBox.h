// ChatBox: the side panel's chat, named "ChatBox": the chat text view (the room's chat, the room
// and system notices, the downloaded notice texts) over the chat box's skin, and the emoticon
// picker, made on the first press of the face button and shown above the input bar. Notices may
// use bigger fonts than chat lines: the view's largest font is 30 pixels until the first notice
// and 300 after it. Its own event 80001000: the picker lost the keyboard focus (param2 the input
// state).
// User-interface thread.
#pragma once

#include "engine/scene/CompositeObject.h"

class ChatTextView;
class FacePanel;

class ChatBox : public CompositeObject {
public:
    static constexpr int kPickerFocusLost = 80001000;
    static constexpr int kChatMaxFontSize = 30;
    static constexpr int kNoticeMaxFontSize = 3000;
    static constexpr int kAfterNoticeMaxFontSize = 300;
    static constexpr int kLineGap = 5;
    static constexpr char kFaceButtonName[] =
        "\xCF\xB5\xCD\xB3\xC0\xB8\xB1\xED\xC7\xE9\xB0\xB4\xC5\xA5"; // 系统栏表情按钮

    ChatBox() = default;
    ~ChatBox() override = default;

    int OnCreate() override;
    int OnEvent(EventRecord* record) override;

    virtual void Arrange();
    virtual void ToggleFacePanel();
    // The picker's entries from the resource text "表情索引.text" ("name=value|..."), then its page.
    virtual void LoadFaceIndex();
    virtual void PlaceFacePanel();
    virtual void ClearText();
    virtual void AppendChat(const char* text);
    virtual void AppendNotice(const char* text);

    ChatTextView* GetView();
    FacePanel* GetFacePanel();

private:
    BaseObject* FaceButton();

    int viewId_ = 0;
    int faceId_ = 0;
};
