// Geometry of an object's possibly rotated rectangle: its bounding rectangle, whether two states
// occupy the same place, and whether the object touches a screen rectangle. Degrees become radians
// as angle x 3.14159 / 180; doubles become integers by truncation toward zero.
#pragma once

#include "engine/core/ObjectState.h"
#include "platform/WinTypes.h"

// Angle 0: the object's own rectangle. Any other angle: the square of half-diagonal r about the
// centre, which holds the object at every angle. Returns out.
RECT* GetStateBounds(RECT* out, const ObjectState* state);
// 1 when x, y, width, height and angle are all equal; alpha, layer and the rest do not count.
int IsSameGeometry(const ObjectState* a, const ObjectState* b);
// 1 when the object, rotated by its angle, touches rect.
int StateIntersectsRect(const RECT* rect, const ObjectState* state);
// Rotates (x, y) about the centre in screen coordinates (y downwards); direction 1 turns by the
// angle, direction 0 turns back. Angle 0 leaves the point as it is.
POINT RotatePoint(int x, int y, int centreX, int centreY, double angle, int direction);
// (bx - ax)(py - ay) - (by - ay)(px - ax)
double Cross(double ax, double ay, double bx, double by, double px, double py);
// (bx - ax)(px - ax) + (by - ay)(py - ay)
double Dot(double ax, double ay, double bx, double by, double px, double py);
