// PopMenuItem: one row of a PopMenu: a caption on a face of its own colours, an optional icon in a
// column at the left (the caption starts at the text indent, which is also the column's width), an
// optional bold caption, and an optional etched separator under the row. The rows of a menu are
// chained in order.
//
// States: 0 normal (the normal background), 1 hover (the hover background), 2 pressed (the pressed
// background with a white caption, or, without a pressed colour, the picture shown before inverted
// without drawing the caption again), 3 disabled (faded to 0.3). The separator and the icon are
// drawn again on top in every state. It is a text button; as the engine's menu rows are link
// buttons chained in order, it is one of those, drawn its own way.
// User-interface thread.
#pragma once

#include "engine/controls/LinkButtonObject.h"
#include "engine/render/ImageView.h"

class PopMenuItem : public LinkButtonObject {
public:
    static constexpr int kDefaultIndent = 40;
    static constexpr int kDefaultSeparatorMargin = 4;
    static constexpr COLORREF kNormalBack = 0xF0F0F0;
    static constexpr COLORREF kHoverBack = 0xCBDADC;
    static constexpr COLORREF kSeparatorDark = 0xA0A0A0;
    static constexpr COLORREF kSeparatorLight = 0xFFFFFF;

    PopMenuItem() = default;
    ~PopMenuItem() override = default;

    // Keeps the notify record, so that the menu can find the items that send it.
    CanvasObject* Create(const char* text, int width, int height, int fontSize, COLORREF background,
                         COLORREF frameColour, const EventRecord* notify) override;
    void DrawState(int state) override;
    // The caption's colour; the normal state is drawn again.
    void SetTextColour(COLORREF colour) override;

    virtual void SetIcon(ImageView icon);
    // Redraws the normal state.
    virtual void SetSeparator(bool on);
    // Only an indent above 0 is taken; the indent in force.
    virtual int SetTextIndent(int x);
    virtual void SetBold(bool bold);
    // A pressed colour of 0 means none.
    virtual void SetBackColours(COLORREF normal, COLORREF hover, COLORREF pressed);
    virtual void SetSeparatorColours(COLORREF dark, COLORREF light);
    virtual void SetSeparatorMargin(int pixels);
    // The icon's height when it is 1 to 23 pixels, else 24.
    virtual int GetIconSize();

    const EventRecord& GetNotifyRecord() const { return notify_; }
    bool HasSeparator() const { return separator_; }
    bool IsBold() const { return bold_; }
    int GetTextIndent() const { return indent_; }
    COLORREF GetCaptionColour() const { return caption_; }

private:
    void DrawCaption(CanvasObject* canvas);
    void DrawSeparatorAndIcon(CanvasObject* canvas);

    EventRecord notify_;
    bool separator_ = false;
    ImageView icon_;
    int indent_ = kDefaultIndent;
    bool bold_ = false;
    int separatorMargin_ = kDefaultSeparatorMargin;
    COLORREF caption_ = 0;
    COLORREF normalBack_ = kNormalBack;
    COLORREF hoverBack_ = kHoverBack;
    COLORREF pressedBack_ = 0;
    COLORREF separatorDark_ = kSeparatorDark;
    COLORREF separatorLight_ = kSeparatorLight;
};
