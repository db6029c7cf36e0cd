/*
 * Turns a text into a row of images on one canvas, the face. AddGlyph and AddGlyphs fill a map
 * from character codes to image views; SetText then measures the text, resizes and clears the
 * face, draws the glyphs and aligns the result on the object's position. Measuring, drawing and
 * AddGlyphs all step through the bytes with NextCharacter, so they agree on where a character
 * starts. Create has to come first: without a face SetText draws nothing.
 */
#include "engine/controls/ImageTextObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/controls/ControlHelpers.h"
#include "engine/render/ImageRef.h"
#include "engine/scene/CanvasObject.h"

namespace {

constexpr unsigned char kLeadByte = 0x81;

} // namespace

void ImageTextObject::Create(int cellWidth, int cellHeight, std::uint32_t flags)
{
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    flags_ = flags;
    CanvasObject* face = CreateCanvas(cellWidth, cellHeight, CanvasObject::kColourKey);
    if (face == nullptr) {
        return;
    }
    faceId_ = face->GetId();
    SetMainElement(face, LinkFlags::kDecoration);
}

void ImageTextObject::AddGlyph(const char* key, const ImageView* view)
{
    if (key == nullptr || view == nullptr) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(key);
    std::uint32_t code = bytes[0];
    // The key has to match what NextCharacter builds, or FindGlyph would miss it: the bytes B0 A1
    // give 0xB0A1. Testing the first byte before the second keeps an empty text from being read
    // past its end.
    if (bytes[0] != 0 && bytes[1] != 0) {
        code = code * 256 + bytes[1];
    }
    glyphs_[code] = *view;
}

void ImageTextObject::AddGlyphs(const char* characters, const char* imageName)
{
    ImageView view;
    GetImage(&view, imageName, 0);
    if (view.record == nullptr || characters == nullptr) {
        return;
    }
    ImageRef ref;
    ref.SetView(&view);
    const int frames = ref.GetFrameCount();
    const int w = view.width;
    const std::size_t length = std::strlen(characters);
    std::size_t pos = 0;
    for (int k = 0; pos < length && k < frames; ++k) {
        const std::size_t at = pos;
        const Character c = NextCharacter(characters, length, &pos);
        view.currentFrame = k;
        // The width is worked out afresh from w each time, because the same view serves every
        // character and a halved width would otherwise carry over to the next one.
        view.width = c.wide || Proportional() ? w : w / 2;
        const char key[3] = {characters[at], c.wide ? characters[at + 1] : '\0', '\0'};
        AddGlyph(key, &view);
    }
}

void ImageTextObject::SetText(const char* text)
{
    CanvasObject* face = GetFace();
    if (face == nullptr || text == nullptr) {
        return;
    }
    // The cap is applied while the width is still 64 bits wide, so a very long text cannot
    // overflow the int; glyphs past the cap fall outside the face.
    const int width = static_cast<int>(std::min<std::int64_t>(MeasureWidth(text), CanvasObject::kMaxSide));
    face->Resample(width, cellHeight_);
    face->SetSize(width, cellHeight_);
    face->Clear();
    DrawGlyphs(face, 0.0, 0.0, text, 1);
    Align();
}

void ImageTextObject::DrawGlyphs(CanvasObject* canvas, double x, double y, const char* text, int mode)
{
    if (canvas == nullptr || text == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    // Counts bytes, not characters. Four bytes with cells of 20 and no spacing give a span of 80,
    // while in fixed cells they draw only 40 wide; a quarter of the span, 20, therefore centres
    // the text on x, and half of it ends the text there.
    const std::int64_t span = static_cast<std::int64_t>(length) * (std::int64_t{cellWidth_} + spacing_);
    if ((mode & 0x1) == 0) {
        x -= static_cast<double>((mode & 0x2) != 0 ? span / 4 : span / 2);
    }
    for (std::size_t pos = 0; pos < length;) {
        const Character c = NextCharacter(text, length, &pos);
        const ImageView* glyph = FindGlyph(c.key);
        const int cell = c.wide ? cellWidth_ : cellWidth_ / 2;
        const int gap = c.wide ? spacing_ : spacing_ / 2;
        if (glyph == nullptr) {
            // The missing character still takes up its cell, so those after it are not drawn over
            // its place.
            x += cell + gap;
            continue;
        }
        int left = static_cast<int>(x);
        int top = static_cast<int>(y);
        int w = cell;
        int h = cellHeight_;
        if (Proportional()) {
            // Centres the glyph on the line: a cell height of 30 and a glyph height of 20 put its
            // top 5 below y.
            top = static_cast<int>(cellHeight_ / 2 + y - glyph->height / 2);
            w = glyph->width;
            h = glyph->height;
            x += glyph->width + spacing_;
        } else {
            x += cell + gap;
        }
        // A size of 0 would mean the whole canvas to DrawImage: an empty glyph draws nothing.
        if (w >= 1 && h >= 1) {
            canvas->DrawImage(glyph, left, top, w, h, 0, 0, 1.0);
        }
    }
}

void ImageTextObject::Align()
{
    CanvasObject* face = GetFace();
    if (face == nullptr) {
        return;
    }
    // The anchor is the object's own position, not the face's, which the composite would answer.
    const double ax = StateRef().x;
    const double ay = StateRef().y;
    const double w = face->GetWidth();
    // SetPos takes the centre of the face, hence the half widths. With the anchor at 100 and a
    // face 60 wide, the centre goes to 130 for left and 70 for right alignment.
    if ((flags_ & kAlignLeft) != 0) {
        face->SetPos(ax + w / 2, ay);
    } else if ((flags_ & kAlignRight) != 0) {
        face->SetPos(ax - w / 2, ay);
    } else {
        face->SetPos(ax, ay);
    }
    face->Invalidate();
}

void ImageTextObject::MoveBy(double dx, double dy)
{
    CompositeObject::MoveBy(dx, dy);
    // Align sets an absolute position computed from the moved anchor, so a shift the base call
    // gave the face is replaced, not added to.
    Align();
}

CanvasObject* ImageTextObject::GetFace()
{
    return FindPart<CanvasObject>(*this, faceId_);
}

ImageTextObject::Character ImageTextObject::NextCharacter(const char* text, std::size_t length, std::size_t* pos)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t at = *pos;
    if (bytes[at] >= kLeadByte && at + 1 < length) {
        *pos += 2;
        return Character{bytes[at] * 256u + bytes[at + 1], true};
    }
    *pos += 1;
    return Character{bytes[at], false};
}

const ImageView* ImageTextObject::FindGlyph(std::uint32_t key) const
{
    const auto it = glyphs_.find(key);
    return it != glyphs_.end() ? &it->second : nullptr;
}

std::int64_t ImageTextObject::MeasureWidth(const char* text) const
{
    const std::size_t length = std::strlen(text);
    std::int64_t width = 0;
    for (std::size_t pos = 0; pos < length;) {
        const Character c = NextCharacter(text, length, &pos);
        // Spacing counts only between characters, not after the last. In fixed cells of 20 with
        // spacing 4, a single-byte character followed by a double-byte one measures 10 + 2 + 20 =
        // 32.
        const bool more = pos < length;
        if (Proportional()) {
            const ImageView* glyph = FindGlyph(c.key);
            width += glyph != nullptr ? glyph->width : (c.wide ? cellWidth_ : cellWidth_ / 2);
            width += more ? spacing_ : 0;
        } else {
            width += c.wide ? cellWidth_ : cellWidth_ / 2;
            width += more ? (c.wide ? spacing_ : spacing_ / 2) : 0;
        }
    }
    // A negative spacing can outweigh the glyphs, and a canvas width must not be below 0.
    return std::max<std::int64_t>(width, 0);
}
