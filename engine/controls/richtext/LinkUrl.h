// Which links a rich text box opens. Links come in the markup of texts that other players can
// shape, so only plain web addresses go to the browser: http or https, at most 2 KB, without
// control characters or spaces (the address is one argument of the opener, never a shell command,
// and cannot be read as an option).
#pragma once

#include <cstddef>
#include <string_view>

constexpr std::size_t kMaxLinkUrlBytes = 2048;

bool IsOpenableUrl(std::string_view url);
