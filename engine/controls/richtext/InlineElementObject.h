// InlineElementObject: an object that stands in a line of rich text like a character: a picture,
// an animation or an image button. Its main element is a sprite made by one of the creation
// operations; it carries the text that replaces it when the text is copied. An image button shows
// frame 0 normally, 1 under the pointer, 2 pressed and 3 disabled, and asks its box to open its
// URL when clicked. The box places it over its text on every redraw that finds it in view.
// User-interface thread.
#pragma once

#include <string>

#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"
#include "platform/WinTypes.h"

class SpriteObject;

class InlineElementObject : public CompositeObject {
public:
    InlineElementObject() = default;
    ~InlineElementObject() override = default;

    // Pointer events of a button, enabling, and the box's size (RichTextObject::kBoxResizedEvent).
    int OnEvent(EventRecord* record) override;

    // A sprite of the image at w x h (0: the image's own side); copies as "[图片]". The id.
    virtual int CreatePicture(ImageView image, int width, int height);
    // A sprite of the named image playing its frames without end; copies as "[动画]".
    virtual int CreateAnimation(const char* imageName, int width, int height);
    // A sprite of the named image whose pointer events reach this object; copies as "[按钮]".
    virtual int CreateButton(const char* imageName, int ownerBoxId, int width, int height);
    // The box's view size; nothing in this class.
    virtual void OnBoxResized(int width, int height);
    virtual void SetUrl(const char* url);
    // Shown from the box's redraw (time: of that redraw, not used here).
    virtual void ShowElement(int time);
    virtual void HideElement();
    virtual void SetClip(RECT clip);
    virtual void SetCopyText(const char* text);
    virtual const char* GetCopyText() { return copyText_.c_str(); }
    virtual int GetMainId();
    // Width and height truncated to integers: the box's element size.
    virtual int GetWidthInt() { return static_cast<int>(GetWidth()); }
    virtual int GetHeightInt() { return static_cast<int>(GetHeight()); }
    virtual void ReservedInlineHook() {}

    const std::string& GetUrl() const { return url_; }
    int GetOwnerBox() const { return ownerBox_; }
    SpriteObject* GetSprite();

private:
    // The sprite of the image, w x h, made the main element.
    SpriteObject* MakeSprite(const ImageView& image, int width, int height);
    void ShowFrame(int frame);

    std::string copyText_ = "[\xCE\xB4\xD6\xAA\xCE\xEF\xCC\xE5]"; // [未知物体]
    std::string url_;
    int ownerBox_ = 0;
};
