// Painter: draws shapes, pictures and text onto one frame. Shapes are filled with a paint (a
// colour or a gradient) and blended over what is there; text is laid out and drawn by the
// engine's own text renderer on a canvas of the frame's size and then blended over the frame in
// its paint, with an optional outline and shadow. One thread.
#pragma once

#include <string_view>

#include "Picture.h"
#include "Shapes.h"

class TextRenderer;

// How a shape or text is filled. Colours are straight-alpha 0xAARRGGBB.
struct Paint {
    enum class Kind { Solid, Vertical, Horizontal, Radial };
    Kind kind = Kind::Solid;
    Argb from = 0;   // solid colour; the gradient's start (top, left or centre)
    Argb to = 0;     // the gradient's end (bottom, right or edge)
    float start = 0; // y or x of the start; radial: the centre x
    float end = 1;   // y or x of the end; radial: the centre y
    float radius = 1;

    static Paint Solid(Argb colour) { return {Kind::Solid, colour, colour}; }
    static Paint Vertical(Argb top, Argb bottom, float y0, float y1) { return {Kind::Vertical, top, bottom, y0, y1}; }
    static Paint Horizontal(Argb left, Argb right, float x0, float x1)
    {
        return {Kind::Horizontal, left, right, x0, x1};
    }
    static Paint Radial(Argb centre, Argb edge, float cx, float cy, float r)
    {
        return {Kind::Radial, centre, edge, cx, cy, r};
    }
    Argb At(float x, float y) const;
};

struct TextLook {
    const char* face = nullptr; // GBK face name; null: the label face
    int size = 12;
    int weight = 400;
    Paint fill = Paint::Solid(0xFF000000);
    Argb outline = 0; // with outlineWidth > 0: a ring of that many pixels around each stroke
    int outlineWidth = 0;
    Argb shadow = 0; // alpha above 0: a copy offset by (shadowDx, shadowDy) under the text
    int shadowDx = 1;
    int shadowDy = 1;
};

class Painter {
public:
    Painter(Frame& frame, TextRenderer& text) : frame_(frame), text_(text) {}

    // Every pixel becomes the colour (no blending).
    void Clear(Argb colour);
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1);
    void Fill(const Shape& shape, Argb colour) { Fill(shape, Paint::Solid(colour)); }
    // Blends the colour over one pixel with the coverage (0 to 1); pixels outside are ignored.
    void Blend(int x, int y, Argb colour, float coverage);
    // The picture's frame with its top-left corner at (x, y), blended over.
    void Draw(const Frame& source, int x, int y, float opacity = 1);
    // The frame scaled into the rectangle (bilinear), blended over.
    void DrawScaled(const Frame& source, float x, float y, float w, float h);
    // Brightens and darkens the visible pixels by a fixed pseudo-random grain of the amount (0 to 1).
    void Grain(unsigned seed, float amount);

    // GBK text whose first line starts at (x, y) (its top); the engine's layout rules, no wrapping.
    void Text(int x, int y, std::string_view text, const TextLook& look);
    // The same, its middle at (cx, cy).
    void TextCentred(float cx, float cy, std::string_view text, const TextLook& look);
    // The width the engine gives the text at the size: half the size (rounded up) a single-byte
    // character and the size a double-byte one.
    static int TextWidth(std::string_view text, int size);

    Frame& Target() { return frame_; }
    TextRenderer& Renderer() { return text_; }

private:
    Frame& frame_;
    TextRenderer& text_;
};
