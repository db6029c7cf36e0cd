// Text drawn with a bitmap font: each character is a frame (or the left half of a frame) of a skin
// image, found in a glyph map, and the glyphs are drawn side by side onto the object's face
// canvas. GBK text is walked by characters: a byte from 0x81 up starts a double-byte character
// (a lone one at the end stands on its own).
//
// The object's own position is an anchor: the face is aligned on it, left, right or centred, and
// follows it when the object moves. Characters without a glyph leave gaps. Glyph views point into
// the paint module's images, which the map does not own.
// User-interface thread.
#pragma once

#include <cstdint>
#include <map>

#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"

class CanvasObject;

class ImageTextObject : public CompositeObject {
public:
    // Bits of the flags given to Create.
    static constexpr std::uint32_t kAlignLeft = 0x1;     // the anchor is the face's left edge
    static constexpr std::uint32_t kAlignRight = 0x4;    // the anchor is its right edge (without kAlignLeft)
    static constexpr std::uint32_t kShowSuffix = 0x8;    // (image number) the suffix is shown
    static constexpr std::uint32_t kProportional = 0x10; // each glyph as wide and high as its view,
                                                         // centred on the line; else fixed cells

    ImageTextObject() = default;
    ~ImageTextObject() override = default;

    // Cells of cellWidth (a double-byte character; a single-byte one has half) by cellHeight; the
    // face canvas becomes the main element.
    virtual void Create(int cellWidth, int cellHeight, std::uint32_t flags);
    // The glyph of the key text's character: its first byte for a text of fewer than two bytes (0
    // for an empty one), else the first two bytes as lead x 256 + trail. Replaces one there before.
    virtual void AddGlyph(const char* key, const ImageView* view);
    // Character n of the text becomes frame n of the image, while frames last; a single-byte
    // character in fixed cells shows the frame's left half. Nothing for an image not found.
    virtual void AddGlyphs(const char* characters, const char* imageName);
    // Sizes the face to the text, draws it and aligns the face on the anchor.
    virtual void SetText(const char* text);
    // Draws the glyphs of the text onto the canvas from x (mode 0x1), from x less a quarter (0x2)
    // or half (otherwise) of the text's length in bytes x (cell width + spacing).
    virtual void DrawGlyphs(CanvasObject* canvas, double x, double y, const char* text, int mode);
    virtual void Align();
    // Pixels after each glyph (half of them after a single-byte one in fixed cells), from the next
    // SetText on.
    virtual void SetSpacing(int spacing) { spacing_ = spacing; }

    // Moves the anchor and the face, then aligns the face again.
    void MoveBy(double dx, double dy) override;

    CanvasObject* GetFace();
    std::uint32_t GetTextFlags() const { return flags_; }

protected:
    void SetTextFlags(std::uint32_t flags) { flags_ = flags; }

private:
    struct Character {
        std::uint32_t key = 0;
        bool wide = false;
    };
    // The character at *pos, which moves past it.
    static Character NextCharacter(const char* text, std::size_t length, std::size_t* pos);
    const ImageView* FindGlyph(std::uint32_t key) const;
    bool Proportional() const { return (flags_ & kProportional) != 0; }
    std::int64_t MeasureWidth(const char* text) const;

    int faceId_ = 0;
    std::map<std::uint32_t, ImageView> glyphs_;
    std::uint32_t flags_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int spacing_ = 0;
};
