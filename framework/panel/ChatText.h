// ChatText: what the side panel does to a text before it goes into a chat line's markup. Words that
// come from other players (their names, their messages) are shown as they stand, never read as
// markup. Free functions; any thread.
#pragma once

#include <string>
#include <string_view>

// The text as the chat markup shows it literally: '#' goes before every '#', '<' and '>'.
std::string ChatLiteral(std::string_view text);
