// ChatText: what is done to a text before it goes into a chat line's markup, by the side panel and
// by the dispatcher's chat lines alike. Words that come from other players (their names, their
// messages) are shown as they stand, never read as markup. Free functions; any thread.
#pragma once

#include <string>
#include <string_view>

// The text as the chat markup shows it literally: '#' goes before every '#', '<' and '>'.
std::string ChatLiteral(std::string_view text);

// A player's chat text for the markup: its tags are shown as text, while its emoticon codes ('#'
// and two double-byte characters) still show their pictures. Every other '#' is shown as it stands.
std::string ChatPlayerText(std::string_view text);
