// An object that owns its pixels: a 32-bit buffer (words 0xAARRGGBB, rows top-down) on which the
// program draws pixels, lines, rectangles and images, shown through the canvas's own image record.
// Colours come in as COLORREF (0x00BBGGRR) and are converted with the record's colour key, so that
// drawing in the key colour makes pixels transparent.
//
// Coordinates are canvas pixels from the top-left corner. Every operation that changes pixels marks
// the record changed; only Create, Resample, MakeKeyTransparent and the operations said so below
// also invalidate the object, after the others the caller invalidates it to have the change shown.
// Pixel writes outside the canvas are ignored; reads and rectangles are clamped to it.
//
// The canvas owns its record: the destructor hands it to the paint module to be freed.
// User-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/ImageRef.h"
#include "engine/render/ImageView.h"
#include "engine/scene/BaseObject.h"
#include "platform/WinTypes.h"

struct ImageRecord;
class TextRenderer;

class CanvasObject : public BaseObject {
public:
    // The colour key of a new record, and the background that means "transparent".
    static constexpr COLORREF kColourKey = 0xFF00FF;
    // The largest side a canvas can have (the record keeps 16-bit sizes).
    static constexpr int kMaxSide = 65535;

    CanvasObject();
    ~CanvasObject() override;

    int GetType() override { return 3; }
    ImageRef* GetDrawImage() override { return &image_; }

    // A transparent (or background-filled) buffer of width x height, the object's size set to it
    // directly, the text style reset. A size below 0 counts as 0; a buffer too large to hold gives
    // an empty canvas.
    virtual void Create(int width, int height, COLORREF background, TextRenderer* renderer);
    virtual DWORD ToArgb(COLORREF colour, COLORREF key);
    // [x1, x2) x [y1, y2), clamped to the canvas, becomes the background colour.
    virtual void ClearRect(int x1, int y1, int x2, int y2);
    // Every pixel becomes the background, or 0 (transparent) when the background is the colour key.
    virtual void Clear();
    virtual void SetPixel(int x, int y, COLORREF colour);
    // The alpha byte becomes alpha x 255 (alpha taken within 0 to 1).
    virtual void SetPixelAlpha(int x, int y, double alpha);
    // The outer `thickness` rows and columns on all four sides.
    virtual void DrawBorder(COLORREF colour, int thickness);
    // Every second pixel of the outermost rows and columns, from the corners.
    virtual void DrawDottedBorder(COLORREF colour);
    // In the text colour; the end point farther along the longer axis is not drawn. Invalidates.
    virtual void DrawLine(int x1, int y1, int x2, int y2);
    // In the text colour, corners inclusive, clamped to the canvas; nothing when the clamped
    // rectangle has no width or no height. Invalidates.
    virtual void DrawRect(int x1, int y1, int x2, int y2, bool filled);
    // The outline of DrawRect, every second pixel. Invalidates.
    virtual void DrawDottedRect(int x1, int y1, int x2, int y2);
    // The view's frame scaled into (x, y, w, h); w or h 0 means the canvas's size, below 0 the view's.
    // mode and modeData are carried for callers that pass them; the blitter has no modes and every
    // caller passes 0. Then MakeKeyTransparent.
    virtual void DrawImage(const ImageView* view, int x, int y, int w, int h, int mode, int modeData, double alpha);
    // Across the canvas width: top at its height, middle stretched between, bottom at its height;
    // on a canvas too short for both ends, top in the upper half and bottom in the lower half.
    virtual void DrawThreeImages(const ImageView* top, const ImageView* middle, const ImageView* bottom);
    // The view stretched over the object's height with fixed caps at both ends.
    virtual void DrawSlicedVertical(ImageView view);
    // The same across the object's width.
    virtual void DrawSlicedHorizontal(ImageView view);
    // Colour bytes of the non-transparent pixels of the inclusive rectangle, clamped, become 255
    // minus themselves; then MakeKeyTransparent.
    virtual void InvertRect(int x1, int y1, int x2, int y2);
    // A new buffer of width x height resampled (nearest) from the old one; the object's own size is
    // not changed. Nothing for a size below 1 or too large to hold. Invalidates.
    virtual void Resample(int width, int height);
    // Pixels of the record's colour key get alpha 0. Invalidates.
    virtual void MakeKeyTransparent();
    // Moves every visible pixel towards the colour by amount (0 to 1).
    virtual void Tint(COLORREF colour, double amount);
    // Keeps each pixel's alpha only where the view's frame is not transparent; needs a mask of the
    // canvas's size (32-bit, or paletted with alpha).
    virtual void ApplyAlphaMask(const ImageView* view);
    // Halves every colour channel of the visible pixels.
    virtual void Darken();
    // Stored only; nothing is redrawn.
    virtual void SetBackground(COLORREF colour) { background_ = colour; }
    // The key colour word of the image view.
    virtual void SetKeyColour(int keyColour);
    // The record's colour key becomes colour; then MakeKeyTransparent.
    virtual void SetImageKeyColour(COLORREF colour);
    // The colour of text, lines and rectangles; the text alpha becomes alpha x 255.
    virtual void SetTextColour(COLORREF colour, double alpha);
    virtual COLORREF GetTextColour() { return textColour_; }
    virtual COLORREF GetImageKeyColour();
    virtual COLORREF GetBackground() { return background_; }
    virtual int GetViewKeyColour();
    // 0x00BBGGRR of the pixel; a point outside reads the nearest edge pixel, an empty canvas 0.
    virtual COLORREF GetPixel(int x, int y);
    // The alpha byte, read like GetPixel.
    virtual int GetPixelAlpha(int x, int y);
    virtual int GetCanvasWidth() { return image_.GetWidth(); }
    virtual int GetCanvasHeight() { return image_.GetHeight(); }
    virtual ImageView* GetImageView(ImageView* out);
    // The buffer, width x height words; null before Create or for an empty canvas.
    virtual DWORD* GetPixels();

    // The shared text renderer handed over by Create (not owned); null without one.
    TextRenderer* GetRenderer() const { return renderer_; }

private:
    int BufferWidth() const;
    int BufferHeight() const;
    bool Inside(int x, int y) const;
    void Put(int x, int y, DWORD pixel);
    // Draws one piece of a composite image: nothing for a height or width below 1.
    void DrawPiece(const ImageView& piece, int x, int y, int w, int h);
    void DrawSliced(ImageView view, bool vertical);
    // The inclusive rectangle ordered and clamped to the canvas; false when nothing is left.
    bool ClampInclusive(int& x1, int& y1, int& x2, int& y2) const;

    // Heap-held so that it can be handed to the paint module whole at the end.
    std::unique_ptr<ImageRecord> record_;
    ImageRef image_;
    COLORREF textColour_ = 0;
    int textAlpha_ = 255;
    TextRenderer* renderer_ = nullptr;
    COLORREF background_ = kColourKey;
};
