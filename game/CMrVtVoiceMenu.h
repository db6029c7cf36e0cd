// CMrVtVoiceMenu: the menu of the voice phrases, a popup menu on a background of three skin
// pieces (top, a stretched middle, bottom) 200 pixels wide, its items one below the other inside
// it. Unlike the engine's menu it does not hide when it loses the keyboard focus: the player closes
// it with its close button or the "语音" button.
//
// User-interface thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/controls/PopupMenuObject.h"

class CMrVtVoiceMenuItem;

class CMrVtVoiceMenu : public PopupMenuObject {
public:
    static constexpr int kWidth = 200;

    CMrVtVoiceMenu() = default;
    ~CMrVtVoiceMenu() override = default;

    // Keeps the item size and font size; a canvas of w x h with the colour key as its transparent
    // colour becomes the main element; topmost.
    void Create(int itemWidth, int itemHeight, int fontSize, COLORREF colourKey) override;
    // A new phrase item on a white face, at the menu's depth + 0.01, following the menu; the menu
    // is laid out again. The item.
    LinkButtonObject* AddItem(const char* text, const EventRecord* notify, COLORREF textColour) override;
    // The background for n items, 200 x (n x item height + 62), and the items on it.
    void Layout() override;
    LinkButtonObject* GetItem(int index) override;
    LinkButtonObject* FindItem(const char* text) override;

    std::vector<CMrVtVoiceMenuItem*> PhraseItems();

protected:
    std::unique_ptr<LinkButtonObject> NewItem() override;

private:
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int fontSize_ = kDefaultFontSize;
    std::vector<int> itemIds_;
};
