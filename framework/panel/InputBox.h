// InputBox: an amount field in the skin's frame "InputBoxBkg": an InputEdit centred on a canvas
// that shows the frame image drawn in nine pieces (the corners kept, the edges and the middle
// stretched to the box's size), the frame's inside filled with the edit's background. A width or
// height of 0 is the image's.
//
// Parts: a transparent canvas is the main element; the frame canvas and the edit are its children,
// owned by it, the frame 0.1 and the edit 0.2 in front of the box.
// User-interface thread.
#pragma once

#include <string>

#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"

class CanvasObject;
class InputEdit;

class InputBox : public CompositeObject {
public:
    // The edit's background.
    static constexpr COLORREF kEditBackground = 0xDCF0E6;
    // The edit's height, unless it is hit-tested by its pixels.
    static constexpr int kEditHeight = 14;

    InputBox() = default;
    ~InputBox() override = default;

    // The frame and the edit, which takes the keyboard focus.
    int OnCreate() override;
    // Both sides, then Layout; nothing when either is negative.
    void SetSize(double w, double h) override;

    virtual void SetWidth(int w);
    virtual void SetHeight(int h);
    virtual void Layout();
    virtual void Focus();
    virtual void Clear();
    // Appends the text, then takes the focus.
    virtual void AppendText(const char* text);
    // A copy of the edit's plain text.
    virtual std::string GetText();
    // Fills the rectangle [x1, x2) x [y1, y2) of the frame canvas; nothing for the colour key.
    virtual void FillFrame(int x1, int y1, int x2, int y2, COLORREF colour);

    // In bytes; 0 or less: no limit.
    void SetMaxLength(int bytes);
    void SetEditFlags(int flags);
    int GetEditFlags();

    InputEdit* GetEdit();
    CanvasObject* GetFrameCanvas();
    CanvasObject* GetMainCanvas();

protected:
    // The frame, the edit and the drop button follow the main canvas and go with it, but keep their
    // own size when it is resized.
    static constexpr int kPartLink = 0x1980A2 | LinkFlags::kOwned;

    // The main and frame canvases of the frame image's size and an edit of editWidth x editHeight,
    // linked and placed; false when the canvases could not be made.
    bool BuildParts(int editWidth, int editHeight);
    // Looks the frame image up; its view.
    const ImageView& LoadFrameImage();
    const ImageView& FrameImage() const { return image_; }
    int Width() const { return width_ > 0 ? width_ : image_.width; }
    int Height() const { return height_ > 0 ? height_ : image_.height; }
    // The main and frame canvases take w x h at the box's place; the frame is cleared.
    void SizeCanvases(int w, int h);

private:
    ImageView image_;
    int width_ = 0;
    int height_ = 0;
    int frameId_ = 0;
    int editId_ = 0;
};
