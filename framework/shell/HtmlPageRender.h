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
// most: into the first bytes of `target` when it is given (the block the worker's parent handed
// over, whose bytes then are the image's and the page's own image stays null), else into a sealed
// block of its own. Null with *error when the page is refused (over the renderer's budget), cannot
// be read, or its image does not fit the target.
std::unique_ptr<HtmlRenderedPage> RenderHtmlPage(const HtmlPageRequest& request, const HtmlPictures& pictures,
                                                 TextRenderer& text, std::string* error,
                                                 platform::SealedBlock* target = nullptr);
