// ComboInput: an amount field in the skin's frame "InputBoxBkg" with a drop button ("btnQuickChat")
// at its right end that opens a DropList of the last six values added to its history; choosing one
// puts it into the field. The frame is drawn in three pieces across the box's width.
//
// Its own events: 80000031 the drop button went down; 80000032 a value was chosen (first parameter
// the value's text, second the drop list).
// User-interface thread.
#pragma once

#include <list>
#include <string>

#include "framework/panel/InputBox.h"

class ButtonObject;
class DropList;

class ComboInput : public InputBox {
public:
    static constexpr int kDropPressed = 80000031;
    static constexpr int kValueChosen = 80000032;
    static constexpr std::size_t kHistorySize = 6;

    ComboInput() = default;
    ~ComboInput() override = default;

    // The frame, the edit (which takes the keyboard focus) and the drop button; then Layout.
    int OnCreate() override;
    // The drop button and the chosen values; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;
    void Layout() override;

    // Adds the value at the end of the history and of the drop list, dropping the oldest beyond
    // six; the list is made on first use. Values are not compared: the callers add only new ones.
    virtual void AddHistory(const char* text);
    // Hides a shown drop list; otherwise shows it under the frame's right end, with the focus.
    virtual void ToggleDropList();

    DropList* GetDropList();
    ButtonObject* GetDropButton();
    const std::list<std::string>& GetHistory() const { return history_; }

private:
    // The history's own text, when text is one of them; the drop list's records point at them.
    const std::string* HistoryEntry(EventParam text) const;
    void Choose(const std::string& text);

    int buttonId_ = 0;
    int listId_ = 0;
    std::list<std::string> history_; // oldest first; a list, so each text stays where its record points
};
