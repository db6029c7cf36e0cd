// Text put into HTML or XML that the program writes (a forwarding page, a MIME type file, an error
// page): the markup's own characters become entities, so that the text shows as it is and never
// becomes markup.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// text with &, <, > and " as &amp;, &lt;, &gt; and &quot;, fit for an element's text and a quoted
// attribute value; every other byte is kept. (The chat's rich text has markup of its own, made
// literal by EscapeMarkup in engine/controls/richtext/RichTextMarkup.h.)
std::string EscapeXml(std::string_view text);

} // namespace platform
