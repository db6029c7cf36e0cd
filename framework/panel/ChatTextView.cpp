#include "framework/panel/ChatTextView.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/controls/richtext/TextElement.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr int kChatFontSize = 12;
// Bytes of an emoticon code after its '#': two GBK characters.
constexpr std::size_t kCodeBytes = 4;

} // namespace

void ChatTextView::ResetStyle()
{
    // The face is the box's default between appended texts: each append ends in the style it began with.
    Style& style = CurrentStyle();
    style.colour = 0;
    style.fontSize = kChatFontSize;
    style.styleFlags &= ~(ElementFlags::kBold | ElementFlags::kItalic | ElementFlags::kUnderline);
}

bool ChatTextView::ParseStyleTag(std::string_view tag)
{
    if (FindMarkupKey(tag, "notify") != std::string_view::npos) {
        return true;
    }
    // "url=l" is the link run's other spelling: the box's own "url=" key must not also make a
    // link to "l" of it. A longer value ("url=lq.example") is an ordinary address.
    std::string withoutAlias;
    std::string_view boxTag = tag;
    bool linkRun = FindMarkupKey(tag, "e=l") != std::string_view::npos;
    if (const std::size_t alias = FindLinkRunAlias(tag); alias != std::string_view::npos) {
        withoutAlias = std::string(tag.substr(0, alias)) + std::string(tag.substr(alias + 5));
        boxTag = withoutAlias;
        linkRun = true;
    }
    bool handled = RichTextObject::ParseStyleTag(boxTag);
    Style& style = CurrentStyle();
    const std::size_t twips = FindMarkupKey(tag, "s=");
    if (twips != std::string_view::npos && FindMarkupKey(tag, "size=") == std::string_view::npos) {
        const std::int64_t size = static_cast<std::int64_t>(MarkupNumber(tag, twips + 2)) * 96 / 1440;
        if (size > 0) {
            style.fontSize = static_cast<int>(std::min<std::int64_t>(size, GetMaxFontSize()));
            handled = true;
        }
    }
    // Bold text grows by a pixel with every tag that reaches this point, handled or not.
    if ((style.styleFlags & ElementFlags::kBold) != 0) {
        style.fontSize = std::min(style.fontSize + 1, GetMaxFontSize());
    }
    if (linkRun) {
        AddLinkRun();
        handled = true;
    }
    return handled;
}

std::size_t ChatTextView::FindLinkRunAlias(std::string_view tag)
{
    for (std::size_t at = FindMarkupKey(tag, "url=l"); at != std::string_view::npos; at = tag.find("url=l", at + 1)) {
        const std::size_t end = at + 5;
        if (end == tag.size() || tag[end] == ';' || tag[end] == ',') {
            return at;
        }
    }
    return std::string_view::npos;
}

void ChatTextView::AddLinkRun()
{
    // The run is the text up to the next "<>", and only when no other tag begins or ends before
    // it; without links, or without such a run, the text that follows is read as ever.
    if ((GetBoxFlags() & RichTextFlags::kLinksActive) == 0) {
        return;
    }
    const std::string_view rest = ScanRemainder();
    const std::size_t open = rest.find('<');
    if (open == std::string_view::npos || open + 1 >= rest.size() || rest[open + 1] != '>' ||
        rest.substr(0, open).find('>') != std::string_view::npos) {
        return;
    }
    const std::string_view run = rest.substr(0, open);
    AddHyperlink(run, run, {});
    // The "<>" closes the run, not the style of the appended text.
    SkipAfterTag(open + 2);
}

bool ChatTextView::ParseObjectTag(std::string_view tag)
{
    if (tag.find('#') == std::string_view::npos) {
        return RichTextObject::ParseObjectTag(tag);
    }
    if (tag.size() < 1 + kCodeBytes) {
        return false;
    }
    const std::string code(tag.substr(1, kCodeBytes));
    const std::string name = kEmoticonPrefix + code;
    ImageView image;
    GetImage(&image, name.c_str(), 0);
    if (image.width <= 0 || !IsRegistered()) {
        return false;
    }
    auto owned = std::make_unique<InlineElementObject>();
    InlineElementObject* object = owned.get();
    AddObject(std::move(owned));
    if (!object->IsRegistered()) {
        return false;
    }
    object->CreateAnimation(name.c_str(), 0, 0);
    object->SetCopyText(("#" + code).c_str());
    AppendElement(MakeObjectElement(object));
    return true;
}

bool ChatTextView::IsOwnFolder(const std::string& target)
{
    CGameApp* app = GetApp();
    return app != nullptr && !target.empty() && target == app->GetTempDir();
}

void ChatTextView::OpenUrl(const char* url)
{
    if (url == nullptr) {
        return;
    }
    const std::string target = url;
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    // A local target is opened only when it is the screenshots' folder; any other one, which a
    // player's line could carry, goes the way of a web page, which refuses it.
    if (IsOwnFolder(target)) {
        app->OpenFolder(target);
        return;
    }
    // The line's sender wrote the address (a notice comes over plain http): never signed.
    app->OpenWebPage(target, 0);
}

void ChatTextView::OnFocusLost()
{
    RichTextObject::OnFocusLost();
    ClearSelection();
}

void ChatTextView::DrawBackgroundImage(ImageView image, int x, int y, int w, int h)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        DrawStretched(*background, image, x, y, w, h);
        background->Invalidate();
    }
}
