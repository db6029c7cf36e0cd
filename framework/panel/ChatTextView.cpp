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
#include "net/ZekLog.h"
#include "platform/Process.h"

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
    bool handled = RichTextObject::ParseStyleTag(tag);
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
    return handled;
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
    // A local target is opened only when it is the screenshots' folder; any other one, which a
    // player's line could carry, goes the way of a web page, which refuses it.
    if (IsOwnFolder(target)) {
        std::string error;
        if (platform::StartProgram("xdg-open", {target}, &error)) {
            return;
        }
        ZekLog("the screenshot folder could not be opened: %s", error.c_str());
    }
    if (CGameApp* app = GetApp()) {
        app->OpenWebPage(target, 1);
    }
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
