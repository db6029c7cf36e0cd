// The display-list records and image references that the paint module's tests draw with.
// Test thread.
#pragma once

#include <string>

#include "engine/render/DisplayList.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/ImageRef.h"
#include "engine/render/pps/ImageRecord.h"

// A display-list record drawing `ref` as a w x h object centred on (x, y), client pixels.
DrawRecord Node(ImageRef* ref, double x, double y, double w, double h);

// A reference bound to the named image of the module.
ImageRef Bound(GdiPaintModule& paint, const std::string& name);

// The record cached as the module's image `name` and a reference bound to it.
ImageRef Cached(GdiPaintModule& paint, const std::string& name, ImageRecord* record);
