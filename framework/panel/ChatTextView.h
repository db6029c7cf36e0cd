// ChatTextView: the chat box's text, a rich text box in the chat's markup: the box's own style and
// object tags, and beside them the emoticon codes "#" + two GBK characters, shown as the image
// "qvf" + code and copied as the code. Links open web pages through the application; the one local
// target it opens is the client's own screenshot folder, so that no line of another player can
// open a file or program on this machine. Losing the focus also drops the selection.
// User-interface thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/controls/richtext/RichTextObject.h"

class ChatTextView : public RichTextObject {
public:
    ChatTextView() = default;
    ~ChatTextView() override = default;

    // Narrower than w: the image's left half, a stretched strip of 2 columns and its right half.
    void DrawBackgroundImage(ImageView image, int x, int y, int w, int h) override;
    // The box's own style keys, and beside them the chat's: "s=" a size in twips (1/1440 inch at
    // 96 pixels an inch), one pixel more for every tag read while the text is bold, and "e=l" (or
    // "url=l") before a text and "<>": that text as a link to itself.
    bool ParseStyleTag(std::string_view tag) override;
    // An emoticon code, or the box's own object tags when the tag has no '#'.
    bool ParseObjectTag(std::string_view tag) override;
    void OpenUrl(const char* url) override;
    void OnFocusLost() override;

    // Colour 0, 12 pixels, not bold, italic or underlined, "宋体".
    virtual void ResetStyle();

    // The folder a link may open on this machine: the screenshots' folder.
    static bool IsOwnFolder(const std::string& target);

private:
    // Where "url=l" stands in the tag as a key of its own (its value just "l"); npos when not.
    static std::size_t FindLinkRunAlias(std::string_view tag);
    // "e=l": the text after the tag up to a "<>" shown as a link to that same text.
    void AddLinkRun();
};
