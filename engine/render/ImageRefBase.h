// ImageRefBase: what an object asks of the picture it shows, for drawing and for pixel-exact hit
// tests. User-interface thread.
#pragma once

class ImageRefBase {
public:
    ImageRefBase() = default;
    virtual ~ImageRefBase() = default;
    ImageRefBase(const ImageRefBase&) = default;
    ImageRefBase& operator=(const ImageRefBase&) = default;

    // Non-zero when nothing is to be drawn.
    virtual int IsHidden() = 0;
    // 1 when the pixel (x, y) of the shown rectangle is not transparent.
    virtual int IsOpaqueAt(int x, int y) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 1 when the reference may be drawn as it stands.
    virtual int IsValid() { return 1; }
};
