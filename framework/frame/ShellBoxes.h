// ShellBoxes: what the root object asks for when it opens one of its boxes (the information box,
// the box for the reason of a forced quit, another player's quit request). GameFrame makes the box
// from it (GameFrame::MakeInfoBox and the others), then shows, places and raises it and plays its
// sound. Plain data; user-interface thread.
#pragma once

#include <optional>
#include <string>

#include "engine/core/EventRecord.h"

// An information box (style flags: 0x1 a cancel button, 0x4 the countdown cancels, 0x10 an icon,
// 0x20 the icon animated). Empty images are the box's defaults; a link, when given, opens first
// when OK is chosen.
struct InfoBoxSpec {
    std::string text;
    std::optional<EventRecord> ok;
    std::optional<EventRecord> cancel;
    int seconds = 0;
    int style = 0;
    std::string icon;
    std::string okImage;
    std::string cancelImage;
    std::string linkUrl;
    int linkKind = 0;
};

// The box in which the player writes the reason of a forced quit: OK sends ok with param1 a text
// block (NewEventText) that the receiver frees, cancel sends cancel.
struct ForceQuitBoxSpec {
    std::string text;
    std::string title;
    EventRecord ok{};
    EventRecord cancel{};
    int lines = 3;
    int maxLength = 60; // bytes of the reason
};

// Another player asks to leave: agree and refuse are the two answers; the countdown refuses.
struct QuitRequestBoxSpec {
    std::string name;
    std::string reason;
    std::string picture; // resource name of the player's 32 x 32 character picture
    EventRecord agree{};
    EventRecord refuse{};
    int seconds = 30;
};
