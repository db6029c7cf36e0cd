// HtmlCanvasPainter: how a web view's page is drawn for the client: text through the engine's text
// renderer in the client's own face, boxes and pictures into a block of pixels. Text width follows
// the renderer's fixed rules (a single-byte character half the size, a double-byte one the size),
// so a page is laid out without pixels and drawn later into whichever block is given. Pictures are
// those the view had decoded when the page was laid out, by address: the painter keeps them with
// the document it measured, so that what is drawn is what was laid out. It works in the page
// worker (HtmlPageRender.h), beside the document; one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/HtmlDocument.h"

class TextRenderer;

// A decoded picture, 0xAARRGGBB rows top down.
struct HtmlPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Decoded pictures by address. A picture is not changed once decoded, so painters laid out at
// different times share it.
using HtmlPictures = std::map<std::string, std::shared_ptr<const HtmlPicture>>;

class HtmlCanvasPainter : public platform::HtmlPainter {
public:
    explicit HtmlCanvasPainter(HtmlPictures pictures) : pictures_(std::move(pictures)) {}

    // Where Draw goes from now on: width x height words 0xAARRGGBB, rows top down, the text drawn
    // by the renderer. Null pixels or renderer draw nothing (measuring still works).
    void SetTarget(std::uint32_t* pixels, int width, int height, TextRenderer* text);

    int TextWidth(std::string_view utf8, const platform::HtmlFont& font) override;
    void DrawText(int x, int y, std::string_view utf8, const platform::HtmlFont& font, std::uint32_t colour) override;
    void FillRect(int x, int y, int width, int height, std::uint32_t colour) override;
    bool ImageSize(const std::string& url, int* width, int* height) override;
    void DrawImage(const std::string& url, int x, int y, int width, int height) override;
    void SetClip(int x, int y, int width, int height) override;
    void ClearClip() override;

    // The page's text as the renderer draws it: GBK, with '<' (which would open one of the
    // renderer's tags) as its full-width form.
    static std::string RendererText(std::string_view utf8);

private:
    struct Clip {
        int left, top, right, bottom;
    };
    // The clip within the canvas.
    Clip Bounds() const;
    static void Blend(std::uint32_t& pixel, std::uint32_t colour);

    const HtmlPictures pictures_;
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    TextRenderer* text_ = nullptr;
    bool clipped_ = false;
    Clip clip_{};
};
