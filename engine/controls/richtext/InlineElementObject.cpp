/*
 * Wraps one sprite so that it can stand in a line of rich text. Each creation call makes the
 * sprite, sizes it, makes it the main element and sets the words copied in its place. For a button
 * the sprite's pointer events come back to OnEvent, which changes the frame and, on a click, hands
 * the URL to the box. The box is kept as an id and looked up at the click, so a box that has gone
 * is simply passed over.
 */
#include "engine/controls/richtext/InlineElementObject.h"

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/SpriteObject.h"

namespace {

constexpr int kMainLink = 0x1BC0EB;
constexpr int kButtonCodes[] = {VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_LBUTTON_DOWN,
                                VELORIN_EVENT_CLICK};

} // namespace

SpriteObject* InlineElementObject::MakeSprite(const ImageView& image, int width, int height)
{
    SpriteObject* sprite = CreateSprite(&image);
    if (sprite == nullptr) {
        return nullptr;
    }
    // Each side falls back by itself: 40 x 0 asked of an image of 100 x 50 gives 40 x 50.
    sprite->SetSize(width > 0 ? width : image.width, height > 0 ? height : image.height);
    sprite->Invalidate();
    SetMainElement(sprite, kMainLink);
    return sprite;
}

int InlineElementObject::CreatePicture(ImageView image, int width, int height)
{
    // The result is not looked at: the id is returned even when no sprite could be made, so it
    // does not prove that there is a picture.
    MakeSprite(image, width, height);
    copyText_ = "[\xCD\xBC\xC6\xAC]"; // [图片]
    return GetId();
}

int InlineElementObject::CreateAnimation(const char* imageName, int width, int height)
{
    ImageView image;
    GetImage(&image, imageName != nullptr ? imageName : "", 0);
    if (SpriteObject* sprite = MakeSprite(image, width, height)) {
        AddFrameTask(sprite, 0, -1, 0, 0, nullptr);
    }
    copyText_ = "[\xB6\xAF\xBB\xAD]"; // [动画]
    return GetId();
}

int InlineElementObject::CreateButton(const char* imageName, int ownerBoxId, int width, int height)
{
    ownerBox_ = ownerBoxId;
    ImageView image;
    GetImage(&image, imageName != nullptr ? imageName : "", 0);
    SpriteObject* sprite = CreateSprite(&image);
    if (sprite != nullptr) {
        sprite->SetSize(width > 0 ? width : image.width, height > 0 ? height : image.height);
        sprite->Invalidate();
        for (int code : kButtonCodes) {
            // The sprite's event arrives here under the same code, which is what the cases in
            // OnEvent match.
            sprite->SubscribeTo(code, GetId(), code, 0, 0);
        }
        // Only enabled objects are picked by the pointer; without this the subscriptions above
        // would bring nothing.
        sprite->SetEnabled(true);
        SetMainElement(sprite, kMainLink);
    }
    copyText_ = "[\xB0\xB4\xC5\xA5]"; // [按钮]
    return GetId();
}

SpriteObject* InlineElementObject::GetSprite()
{
    // Null when the main element is not a sprite, as before a creation call; ShowFrame then does
    // nothing.
    return dynamic_cast<SpriteObject*>(GetMainElement());
}

void InlineElementObject::ShowFrame(int frame)
{
    if (SpriteObject* sprite = GetSprite()) {
        sprite->SetFrame(frame);
        sprite->Invalidate();
    }
}

int InlineElementObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    switch (record->code) {
    case VELORIN_EVENT_MOUSE_ENTER:
        RequestHandCursor(*this);
        ShowFrame(1);
        return 0;
    case VELORIN_EVENT_MOUSE_LEAVE:
        RequestArrowCursor(*this);
        ShowFrame(0);
        return 0;
    case VELORIN_EVENT_LBUTTON_DOWN:
        ShowFrame(2);
        return 0;
    case VELORIN_EVENT_CLICK:
        // After a click the pointer is still over the button, so it returns to the hover frame and
        // not to frame 0.
        ShowFrame(1);
        // The box opens the URL at its next update; it keeps its own copy of the text meanwhile.
        if (auto* box = FindPart<RichTextObject>(*this, ownerBox_)) {
            box->QueueUrl(url_);
        }
        return 0;
    case VELORIN_EVENT_ENABLED:
        ShowFrame(1);
        SetEnabled(true);
        Invalidate();
        return 0;
    case VELORIN_EVENT_DISABLED:
        ShowFrame(3);
        SetEnabled(false);
        Invalidate();
        return 0;
    case RichTextObject::kBoxResizedEvent:
        // The parameters carry the view size of the box, not the size of this object.
        OnBoxResized(static_cast<int>(record->param1), static_cast<int>(record->param2));
        return 0;
    default:
        return CompositeObject::OnEvent(record);
    }
}

void InlineElementObject::OnBoxResized(int, int) {}

void InlineElementObject::SetUrl(const char* url)
{
    url_ = url != nullptr ? url : "";
}

void InlineElementObject::ShowElement(int)
{
    Show();
    Invalidate();
}

void InlineElementObject::HideElement()
{
    Hide();
    Invalidate();
}

void InlineElementObject::SetClip(RECT clip)
{
    SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    Invalidate();
}

void InlineElementObject::SetCopyText(const char* text)
{
    copyText_ = text != nullptr ? text : "";
}

int InlineElementObject::GetMainId()
{
    BaseObject* main = GetMainElement();
    // The main element can be this object itself; 0 then says that there is no separate one.
    return main != this ? main->GetId() : 0;
}
