/*
 * Builds display-list records and image references: an image is cached under its name plus
 * ".imge", looked up as a view, and the view then binds the reference.
 */
#include "tests/engine/render/PaintRecords.h"

#include "engine/core/NameKey.h"
#include "engine/render/ImageView.h"

DrawRecord Node(ImageRef* ref, double x, double y, double w, double h)
{
    DrawRecord record;
    record.state.x = x;
    record.state.y = y;
    record.state.width = w;
    record.state.height = h;
    record.state.shown = 1;
    // Only the pointer is stored, so the reference must outlive the record.
    record.image = ref;
    return record;
}

ImageRef Bound(GdiPaintModule& paint, const std::string& name)
{
    ImageView view;
    paint.GetImage(&view, name.c_str(), 0);
    ImageRef ref;
    ref.SetView(&view);
    return ref;
}

ImageRef Cached(GdiPaintModule& paint, const std::string& name, ImageRecord* record)
{
    paint.AddImageRecord(MakeNameKey(name + ".imge"), record);
    return Bound(paint, name);
}
