/*
 * Draws small one-colour symbols from simple geometric shapes, scaled to whatever size the caller
 * asks for. DrawIcon turns a centre and a size into a unit grid, picks a case by icon, and builds
 * shapes that it hands to the painter's Fill. Later fills land on top of earlier ones, so the
 * order inside a case matters wherever a second tone is used. Arc supplies the curved strokes,
 * such as handles, the smile and the reset loop.
 */
#include "Icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Painter.h"
#include "Theme.h"

namespace {

// An arc of a ring from one angle to another (degrees, clockwise from straight up).
Shape Arc(float cx, float cy, float radius, float width, float from, float to)
{
    const Shape ring = Outline(Circle(cx, cy, radius), width);
    const float a0 = from * std::numbers::pi_v<float> / 180;
    const float a1 = to * std::numbers::pi_v<float> / 180;
    // The lambda copies the centre and angles because the returned shape is evaluated after Arc
    // has ended. The four numbers after it are the bounding box, widened by the stroke width.
    Shape wedge{[=](float x, float y) {
                    // Swapping the usual atan2 arguments and negating y puts zero at the top and
                    // makes angles grow clockwise, in a range of -180 to 180 degrees.
                    float a = std::atan2(x - cx, -(y - cy));
                    // Angles before the start are moved one turn on, so an arc can run past 180.
                    // For 40 to 330, a point at the far left measures -90, becomes 270 and is
                    // kept; one at 10 becomes 370 and is dropped. This needs a start within -180
                    // to 180.
                    if (a < a0) {
                        a += 2 * std::numbers::pi_v<float>;
                    }
                    const float inside = a <= a1 ? -1.0f : 1.0f;
                    // Negative means inside. The value carries only a sign, not a real distance to
                    // the cut.
                    return inside * 2;
                },
                cx - radius - width, cy - radius - width, cx + radius + width, cy + radius + width};
    return Intersect(ring, wedge);
}

} // namespace

// Size is the full side of the icon's box and cx, cy its centre. An icon value without a case
// paints nothing.
void DrawIcon(Painter& p, Icon icon, float cx, float cy, float size, Argb colour)
{
    const float s = size / 2;
    // Strokes are 13% of the size but never thinner than 1.4: size 20 gives 2.6, while size 10
    // would give 1.3 and is raised.
    const float line = std::max(1.4f, size * 0.13f);
    // Maps grid units to pixels: -1 to 1 spans the box, with y growing downwards.
    auto at = [&](float x, float y) { return PointF{cx + x * s, cy + y * s}; };
    switch (icon) {
    case Icon::Cross:
        // Both strokes go into one fill, so the crossing is painted once.
        p.Fill(Union(Capsule(at(-0.7f, -0.7f), at(0.7f, 0.7f), line), Capsule(at(0.7f, -0.7f), at(-0.7f, 0.7f), line)),
               colour);
        break;
    case Icon::Square:
        p.Fill(Outline(RectShape(cx - 0.7f * s, cy - 0.7f * s, cx + 0.7f * s, cy + 0.7f * s), line), colour);
        p.Fill(RectShape(cx - 0.7f * s, cy - 0.7f * s, cx + 0.7f * s, cy - 0.45f * s), colour);
        break;
    case Icon::Restore:
        // The window behind shows only where the one in front does not cover it.
        p.Fill(Union(Capsule(at(-0.35f, -0.8f), at(0.8f, -0.8f), line * 0.8f),
                     Capsule(at(0.8f, -0.8f), at(0.8f, 0.35f), line * 0.8f)),
               colour);
        p.Fill(Outline(RectShape(cx - 0.8f * s, cy - 0.35f * s, cx + 0.35f * s, cy + 0.8f * s), line * 0.8f), colour);
        break;
    case Icon::Minus:
        p.Fill(Capsule(at(-0.7f, 0.45f), at(0.7f, 0.45f), line), colour);
        break;
    case Icon::Gear: {
        Shape teeth = Circle(cx, cy, 0.62f * s);
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * std::numbers::pi_v<float> / 4;
            // Each tooth is a bar from the centre outwards, turned in steps of 45 degrees. Rotate
            // takes degrees, hence the conversion back.
            teeth = Union(teeth, Rotate(RectShape(cx - 0.16f * s, cy - 0.95f * s, cx + 0.16f * s, cy), cx, cy,
                                        a * 180 / std::numbers::pi_v<float>));
        }
        // The hole is cut last, because the teeth reach the centre and would otherwise fill it.
        p.Fill(Subtract(teeth, Circle(cx, cy, 0.3f * s)), colour);
        break;
    }
    case Icon::Question:
        p.Fill(Arc(cx, cy - 0.3f * s, 0.42f * s, line, -90, 150), colour);
        // Starts near the end of the hook, which at 150 degrees lies at about (0.21, 0.06), so the
        // strokes join.
        p.Fill(Capsule(at(0.18f, 0.02f), at(0, 0.25f), line), colour);
        p.Fill(Circle(cx, cy + 0.72f * s, line * 0.7f), colour);
        break;
    case Icon::Bag:
        p.Fill(RoundRect(cx - 0.75f * s, cy - 0.3f * s, cx + 0.75f * s, cy + 0.85f * s, 0.15f * s), colour);
        p.Fill(Arc(cx, cy - 0.3f * s, 0.4f * s, line * 0.8f, -90, 90), colour);
        break;
    case Icon::ArrowUp:
        // Corners run clockwise on screen, as in the other polygons of this switch.
        p.Fill(Polygon({at(0, -0.65f), at(0.75f, 0.45f), at(-0.75f, 0.45f)}), colour);
        break;
    case Icon::ArrowDown:
        p.Fill(Polygon({at(-0.75f, -0.45f), at(0.75f, -0.45f), at(0, 0.65f)}), colour);
        break;
    case Icon::ArrowLeft:
        p.Fill(Polygon({at(-0.65f, 0), at(0.45f, -0.75f), at(0.45f, 0.75f)}), colour);
        break;
    case Icon::ArrowRight:
        p.Fill(Polygon({at(0.65f, 0), at(-0.45f, 0.75f), at(-0.45f, -0.75f)}), colour);
        break;
    case Icon::Play:
        p.Fill(Polygon({at(-0.5f, -0.75f), at(0.8f, 0), at(-0.5f, 0.75f)}), colour);
        break;
    case Icon::Stop:
        p.Fill(RoundRect(cx - 0.6f * s, cy - 0.6f * s, cx + 0.6f * s, cy + 0.6f * s, 0.1f * s), colour);
        break;
    case Icon::Reset:
        p.Fill(Arc(cx, cy, 0.62f * s, line, 40, 330), colour);
        // The head sits over the arc's start at 40 degrees, about (0.40, -0.47); the gap runs from
        // there back to 330.
        p.Fill(Polygon({at(0.12f, -0.95f), at(0.62f, -0.55f), at(0.05f, -0.3f)}), colour);
        break;
    case Icon::StepBack:
        p.Fill(RectShape(cx - 0.8f * s, cy - 0.65f * s, cx - 0.55f * s, cy + 0.65f * s), colour);
        // The first triangle's base and the second one's tip meet at 0.15. StepForward mirrors
        // these numbers, so change both together.
        p.Fill(Polygon({at(-0.5f, 0), at(0.15f, -0.65f), at(0.15f, 0.65f)}), colour);
        p.Fill(Polygon({at(0.15f, 0), at(0.8f, -0.65f), at(0.8f, 0.65f)}), colour);
        break;
    case Icon::StepForward:
        p.Fill(RectShape(cx + 0.55f * s, cy - 0.65f * s, cx + 0.8f * s, cy + 0.65f * s), colour);
        p.Fill(Polygon({at(0.5f, 0), at(-0.15f, 0.65f), at(-0.15f, -0.65f)}), colour);
        p.Fill(Polygon({at(-0.15f, 0), at(-0.8f, 0.65f), at(-0.8f, -0.65f)}), colour);
        break;
    case Icon::Folder:
        p.Fill(RoundRect(cx - 0.85f * s, cy - 0.6f * s, cx - 0.1f * s, cy - 0.2f * s, 0.1f * s), colour);
        p.Fill(RoundRect(cx - 0.85f * s, cy - 0.4f * s, cx + 0.85f * s, cy + 0.7f * s, 0.12f * s), colour);
        break;
    case Icon::Smile:
        p.Fill(Outline(Circle(cx, cy, 0.8f * s), line), colour);
        p.Fill(Circle(cx - 0.3f * s, cy - 0.22f * s, line * 0.75f), colour);
        p.Fill(Circle(cx + 0.3f * s, cy - 0.22f * s, line * 0.75f), colour);
        // 180 degrees is straight down, so 110 to 250 keeps only the bottom of the ring.
        p.Fill(Arc(cx, cy + 0.02f * s, 0.42f * s, line * 0.9f, 110, 250), colour);
        break;
    case Icon::Eraser:
        p.Fill(Rotate(RoundRect(cx - 0.8f * s, cy - 0.35f * s, cx + 0.8f * s, cy + 0.35f * s, 0.12f * s), cx, cy, -35),
               colour);
        // Uses the same angle and pivot as the body, which keeps the second tone aligned with it.
        p.Fill(Rotate(RectShape(cx - 0.8f * s, cy - 0.35f * s, cx - 0.1f * s, cy + 0.35f * s), cx, cy, -35),
               theme::Shade(colour, 0.45f));
        break;
    case Icon::Camera:
        p.Fill(RoundRect(cx - 0.85f * s, cy - 0.45f * s, cx + 0.85f * s, cy + 0.7f * s, 0.15f * s), colour);
        p.Fill(RectShape(cx - 0.35f * s, cy - 0.7f * s, cx + 0.35f * s, cy - 0.4f * s), colour);
        p.Fill(Circle(cx, cy + 0.12f * s, 0.36f * s), theme::Shade(colour, 0.7f));
        // Painted over the larger circle, leaving a shaded ring 0.16 of the half size wide.
        p.Fill(Circle(cx, cy + 0.12f * s, 0.2f * s), colour);
        break;
    case Icon::Flag:
        p.Fill(Capsule(at(-0.6f, -0.8f), at(-0.6f, 0.85f), line), colour);
        p.Fill(Polygon({at(-0.55f, -0.8f), at(0.8f, -0.45f), at(-0.55f, -0.05f)}), colour);
        break;
    case Icon::Lock:
        p.Fill(RoundRect(cx - 0.7f * s, cy - 0.15f * s, cx + 0.7f * s, cy + 0.85f * s, 0.15f * s), colour);
        p.Fill(Arc(cx, cy - 0.2f * s, 0.42f * s, line, -90, 90), colour);
        p.Fill(Circle(cx, cy + 0.3f * s, 0.15f * s), theme::Shade(colour, 0.7f));
        break;
    case Icon::Speech:
        p.Fill(RoundRect(cx - 0.85f * s, cy - 0.7f * s, cx + 0.85f * s, cy + 0.45f * s, 0.3f * s), colour);
        p.Fill(Polygon({at(-0.35f, 0.3f), at(0.05f, 0.3f), at(-0.45f, 0.85f)}), colour);
        break;
    case Icon::Calendar:
        p.Fill(RoundRect(cx - 0.8f * s, cy - 0.6f * s, cx + 0.8f * s, cy + 0.8f * s, 0.15f * s), colour);
        p.Fill(RectShape(cx - 0.62f * s, cy - 0.18f * s, cx + 0.62f * s, cy + 0.62f * s), theme::Shade(colour, 0.8f));
        p.Fill(Capsule(at(-0.4f, -0.85f), at(-0.4f, -0.45f), line), colour);
        p.Fill(Capsule(at(0.4f, -0.85f), at(0.4f, -0.45f), line), colour);
        break;
    case Icon::Eye:
        // The overlap of two offset circles gives the almond outline: 0.95 - 0.55 leaves 0.4 above
        // and below the centre, so the 0.3 circle fits inside.
        p.Fill(Intersect(Circle(cx, cy + 0.55f * s, 0.95f * s), Circle(cx, cy - 0.55f * s, 0.95f * s)), colour);
        p.Fill(Circle(cx, cy, 0.3f * s), theme::Shade(colour, 0.8f));
        p.Fill(Circle(cx, cy, 0.16f * s), colour);
        break;
    case Icon::Coin:
        p.Fill(Circle(cx, cy, 0.85f * s), colour);
        p.Fill(Outline(Circle(cx, cy, 0.62f * s), line * 0.7f), theme::Shade(colour, 0.45f));
        break;
    }
}
