// RenderHtmlPage: the page worker's job (HtmlPageWorkerMain.cpp): a page read, laid out and drawn
// with the client's text and pictures, and what the view asks of it collected, so that the view
// needs nothing more of the page renderer. It runs the page renderer, which cannot be stopped:
// only the page worker calls it in the program (the benchmark also calls it in its own process,
// as the measure a worker is held to). One thread at a time.
#pragma once

#include <memory>
#include <string>

#include "framework/shell/HtmlCanvasPainter.h"
#include "framework/shell/HtmlPageWire.h"

class TextRenderer;

// The request's page read with the pictures (by address), laid out for its width and drawn from
// its top over a white ground into an image of its width and of its height up to the request's
// most; null with *error when the page is refused (over the renderer's budget) or cannot be read.
std::unique_ptr<HtmlRenderedPage> RenderHtmlPage(const HtmlPageRequest& request, const HtmlPictures& pictures,
                                                 TextRenderer& text, std::string* error);
