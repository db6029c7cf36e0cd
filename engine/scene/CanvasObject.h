// An object that owns its pixels: a 32-bit buffer (words 0xAARRGGBB, rows top-down) on which the
// program draws pixels, lines, rectangles and images, shown through the canvas's own image record.
// Colours come in as COLORREF (0x00BBGGRR) and are converted with the record's colour key, so that
// drawing in the key colour makes pixels transparent. Text is drawn by the object module's shared
// renderer in the canvas's own text style, which also gives lines and rectangles their colour.
//
// Coordinates are canvas pixels from the top-left corner. Every operation that changes pixels marks
// the record changed; only Create, Resample, MakeKeyTransparent and the operations said so below
// also invalidate the object, after the others the caller invalidates it to have the change shown.
// Pixel writes outside the canvas are ignored; reads and rectangles are clamped to it.
//
// The canvas owns its record: the destructor hands it to the paint module to be freed.
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ImageRef.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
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
    // The object and its buffer become width x the height the text needs at that width.
    virtual void FitHeightToText(const char* text, int width);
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
    // Size, weight and face (cut to 31 bytes on a character boundary).
    virtual void SetFont(int size, int weight, const char* face);
    // Character and line spacing, each kept as it is when negative.
    virtual void SetSpacing(int character, int line);
    virtual void SetItalic(int italic) { style_.italic = italic; }
    virtual void SetUnderline(int underline) { style_.underline = underline; }
    virtual void SetMargins(int left, int right);
    virtual void SetTextStyle(const TextStyle& style) { style_ = style; }
    // Draws the text (GBK, with the renderer's tags) from (x, y) in the canvas's style, through
    // the shared renderer, whose own style is the same before and after.
    virtual void DrawText(int x, int y, const char* text);
    // The text with its middle at (cx, cy), its width counted from the canvas's size and spacing.
    virtual void DrawTextCentred(int cx, int cy, const char* text);
    // The text broken into lines between the margins, each centred across the canvas, the first
    // centred at y + size / 2; the last line that fits ends in dots when text is left over.
    virtual void DrawCentredLines(const char* text, int y);
    // The first 255 bytes of the text (whole characters) fitted into the canvas at the size (0:
    // the size follows the canvas) and margins (0: chosen from the size); the canvas takes the
    // fitted style.
    virtual void DrawFittedText(const char* text, int size, int margin1, int margin2);
    virtual COLORREF GetTextColour() { return style_.colour; }
    // The height the text needs laid out at that width in the canvas's style; 0 without a renderer.
    virtual int MeasureTextHeight(const char* text, int width);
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
    virtual TextStyle* GetTextStyle(TextStyle* out);

    // The shared text renderer handed over by Create (not owned); null without one.
    TextRenderer* GetRenderer() const { return renderer_; }
    // Resample followed by Clear, for a canvas that is drawn anew after a resize: the old pixels
    // are not scaled into the new buffer, only to be cleared (most of a resize's time). The size
    // stays when it cannot be had, as with Resample; the canvas is cleared either way.
    void ResizeCleared(int width, int height);

    // A drawing session: while one is open the canvas's text calls keep the renderer's lock and
    // its own style saved once, instead of taking the lock and saving the style again per call
    // (a rich text box draws each glyph with a call of its own). Sessions nest.
    class DrawingSession {
    public:
        explicit DrawingSession(CanvasObject& canvas);
        ~DrawingSession();
        DrawingSession(const DrawingSession&) = delete;
        DrawingSession& operator=(const DrawingSession&) = delete;

    private:
        CanvasObject& canvas_;
        TextRenderer* renderer_; // the one locked, when this session is the outermost
    };

private:
    int BufferWidth() const;
    int BufferHeight() const;
    bool Inside(int x, int y) const;
    void Put(int x, int y, DWORD pixel);
    class RendererStyle;
    struct CentredLine {
        std::string text;
        std::int64_t width = 0; // of its characters; tags have none
    };
    // Bytes a tag's body may have, and the most bytes DrawFittedText draws.
    static constexpr std::size_t kTagSearchBytes = 256;
    static constexpr std::size_t kMaxFittedText = 255;

    // The width DrawTextCentred gives a character of `bytes` bytes.
    int CharacterWidth(std::size_t bytes) const;
    // The lines DrawCentredLines draws from y on. Holds the renderer, which recognises the tags.
    std::vector<CentredLine> BreakCentredLines(const char* text, int y);
    // Bytes of a tag the renderer recognises at pos ("<" to ">"), else 0. Under the renderer's lock.
    std::size_t TagLength(std::string_view text, std::size_t pos);
    struct Character {
        std::size_t pos = 0;
        std::size_t bytes = 1;
    };
    // The characters of the line, its tags left out. Under the renderer's lock.
    std::vector<Character> Characters(std::string_view line);
    std::int64_t MeasureLine(std::string_view line);
    // The line's end replaced by ".." or "...", whole characters only.
    void ShortenWithDots(std::string& line);
    // Draws one piece of a composite image: nothing for a height or width below 1.
    void DrawPiece(const ImageView& piece, int x, int y, int w, int h);
    void DrawSliced(ImageView view, bool vertical);
    // The inclusive rectangle ordered and clamped to the canvas; false when nothing is left.
    bool ClampInclusive(int& x1, int& y1, int& x2, int& y2) const;

    // Heap-held so that it can be handed to the paint module whole at the end.
    std::unique_ptr<ImageRecord> record_;
    ImageRef image_;
    TextStyle style_;
    TextRenderer* renderer_ = nullptr;
    int sessionDepth_ = 0;
    TextStyle sessionSaved_; // the renderer's style when the outermost session began
    COLORREF background_ = kColourKey;
};
