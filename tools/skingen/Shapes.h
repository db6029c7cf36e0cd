// Shapes: what the skin is drawn with, as signed distance functions (negative inside, in pixels)
// with a box outside of which the shape surely has no pixel. Painting a shape covers each pixel
// by how far its centre lies inside the edge, which smooths every edge by one pixel.
// Plain values; one thread.
#pragma once

#include <functional>
#include <vector>

struct PointF {
    float x = 0;
    float y = 0;
};

struct Shape {
    std::function<float(float x, float y)> distance;
    float left = 0; // the box: nothing of the shape lies outside it
    float top = 0;
    float right = 0;
    float bottom = 0;
};

Shape RectShape(float left, float top, float right, float bottom);
Shape RoundRect(float left, float top, float right, float bottom, float radius);
Shape Circle(float cx, float cy, float radius);
Shape Ellipse(float cx, float cy, float rx, float ry);
// A polygon of any form (winding or not) by its corners.
Shape Polygon(std::vector<PointF> points);
// A line of the given width with round ends.
Shape Capsule(PointF a, PointF b, float width);
// A star of `points` tips between the radii, the first tip straight up.
Shape Star(float cx, float cy, float outer, float inner, int points);

// The band of the given width centred on the shape's edge.
Shape Outline(Shape shape, float width);
// The shape grown (positive) or shrunk (negative) by amount.
Shape Grow(Shape shape, float amount);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Translate(Shape shape, float dx, float dy);
// Turned by degrees (clockwise on the screen) about (cx, cy).
Shape Rotate(Shape shape, float cx, float cy, float degrees);
// Mirrored top to bottom about the line y = cy.
Shape FlipVertical(Shape shape, float cy);
