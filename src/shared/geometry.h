#pragma once
// Small geometric procedures; all stateless.

namespace orv {

// The program's value of pi, for every conversion between degrees and radians: the
// short value it has always used. Stored tables and published figures depend on it (a
// right angle reads 90.0000000000001).
inline constexpr double kPi = 3.14159265358979;

double ArcCos(double x);  // radians; arguments beyond [-1, 1] are clamped
double Log10(double x);   // log(x)/log(10); NaN for x <= 0
// Unsigned angle in degrees between two plane vectors; 180 for opposite, 360 (not 0)
// for vectors pointing the same way; converts with kPi. A zero vector gives NaN.
double AngleDeg2D(double x1, double y1, double x2, double y2);
// The z component of the cross product of two vectors.
double CrossZ(double x1, double y1, double z1, double x2, double y2, double z2);
double UnitX(double x, double y);
double UnitY(double x, double y);

// Int(q) for a quotient of a length over a spacing meant to divide it: a quotient within
// a relative 1e-9 of a whole number counts as that number. In doubles 0.7 / 0.1 is
// 6.999999999999999, and Int alone would lose a node; a quotient truly between two
// whole numbers rounds down as Int does.
double IntOfSpacing(double q);
// The nodes from `min` to `max` at `spacing`: IntOfSpacing((max - min) / spacing) + 1.
double NodeCount(double min, double max, double spacing);

}  // namespace orv
