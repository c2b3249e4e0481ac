#pragma once
// The pixels of a result field: one pixel per cell, in view orientation (the row with
// the largest index at the top), colours as 0xAARRGGBB (compatible with QRgb). The
// window only shows the buffer and saves it as a bitmap under the name ImageSuffix gives.
#include <cstdint>
#include <string>
#include <vector>

#include "texture/contour.h"
#include "texture/field.h"
#include "texture/matrix.h"
#include "texture/slope_orient.h"

namespace orv {

// The kind of result the field holds, which chooses its colouring.
enum class ResultKind {
    Aspect,        // orientation classes (8 or 4 categories), grey for -1
    Slope,         // green ramp of the gradient ratio (red below "Min slope" when on)
    Angular,       // green above 89 degrees
    ShadedRelief,  // the light below over the gradient and orientation fields
    Contour,       // grey, band 0 not black
    Plain,         // grey ramp (the kernel filters)
};

ResultKind ResultKindFor(AspectSlopeMode mode);

// The shaded-relief light, the four numbers of "Horiz", "Vert", "b" and "w".
struct ShadeLight {
    double azimuth = 315;  // degrees
    double altitude = 45;  // degrees above the horizon
    double b = 5;          // exponent of the specular term
    double w = 0;          // weight of the Lambert term; 1 - w weighs the specular term
};

struct RenderOptions {
    ResultKind kind = ResultKind::Plain;
    // "No. categ." of the orientation converted as a whole text; 8 and 4 colour the
    // classes, any other number (or NaN for a text that is not a number) draws black.
    double aspectCategories = 8;
    bool useMinSlope = false;
    double minSlope = 10;
    ShadeLight light{};
};

struct RenderedImage {
    int width = 0;   // columns of the field
    int height = 0;  // rows of the field
    // Row-major, row 0 at the top = the field's last row.
    std::vector<std::uint32_t> pixels{};
    double zMin = 1e16;   // least z over the non-empty cells (-1 takes part)
    double zMax = -1e16;  // greatest
    // Per pixel, same layout: the level or colour number each pixel was drawn from
    // (red + 256 green + 65536 blue for orientation classes); NaN where nothing.
    std::vector<double> value{};
    // Per pixel: (z - zMin) / (zMax - zMin) for contour and plain results; NaN elsewhere.
    std::vector<double> frac{};
    std::uint32_t Pixel(int px, int py) const {
        return pixels[static_cast<std::size_t>(py) * width + px];
    }
};

// Draws `proc`. For ShadedRelief, `gradient` and `aspect` are the fields of the run
// (gradient also serves as the shade companion); they may be null for other kinds.
// Where a level is undefined (a range of 0, a specular base with no real power) the
// pixel is drawn as level 0 of its kind, except a contour of the single band 0, which
// is drawn white.
RenderedImage RenderResult(const XYZMatrix& proc, const RenderOptions& opt,
                           const ZField* gradient = nullptr, const ZField* aspect = nullptr);

// Orientation class of a value for 8 or 4 categories: 1..8 (1..4), 0 for -1, -1 for
// anything else (drawn black).
int OrientationClass(double z, int categories);

// Drawn size of the result view: the longer side `boxSize` pixels, the other side by the
// column-to-row ratio, rounded down.
struct ViewSize {
    int width = 0, height = 0;
};
ViewSize ResultViewSize(int cols, int rows, int boxSize = 249);

// The part of a saved image's name between the stem and ".bmp". The texts are used as
// typed. Orientation "-asp8" (or "-asp8_10" with "Min slope"), slope "-sl9" ("-sl9_10"),
// angularity "-ang", shaded relief "-sr" (their own names, so that they never replace an
// orientation or slope image).
std::string AspectSlopeImageSuffix(AspectSlopeMode selected, const std::string& aspectNoCatText,
                                   const std::string& slopeNoCatText, bool useMinSlope,
                                   const std::string& minSlopeText);
// "-con" + factor text or "-cor" + levels text.
std::string ContourImageSuffix(ContourScale scale, const std::string& factorText,
                               const std::string& levelsText);

}  // namespace orv
