/*
 * Turns a result matrix into an image of packed colours, keeping per pixel the computed level and,
 * for plain and contour results, the value's position between the field's minimum and maximum.
 * RenderResult finds zMin and zMax over the non-empty cells, then draws each cell by its result
 * kind with the last grid row at the top. Cells that are empty or cannot be drawn stay black with
 * no value. The other functions map a mode to a result kind, size an image box to the grid's
 * proportions and build image name suffixes.
 */
#include "texture/render.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "shared/geometry.h"
#include "shared/numtext.h"

namespace orv {
namespace {

// Fills value and frac for pixels that carry none.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Rgb {
    int r, g, b;
};

// A computed level becomes a channel value: nearest whole number, halves to even,
// kept within 0..255.
int Channel(double level) {
    // 127.5 and 128.5 both give 128, 300 gives 255, and -3 and NaN give 0.
    if (!(level > 0)) return 0;  // also NaN
    const double v = RoundHalfEven(level);
    return v > 255 ? 255 : static_cast<int>(v);
}

// Alpha is always 255 in the top byte, followed by red, green and blue: {255, 0, 0} packs to
// 0xFFFF0000.
std::uint32_t Pack(Rgb c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(c.r) << 16) |
           (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};

// Indexed by class 1..8; entry 0 is never read because class 0 is drawn grey.
constexpr Rgb kClass8[9] = {
    {0, 0, 0},    {255, 255, 0}, {0, 255, 255}, {0, 0, 255},   {0, 255, 0},
    {0, 103, 52}, {255, 0, 255}, {255, 0, 0},   {103, 52, 52},
};
constexpr Rgb kClass4[5] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

}  // namespace

// Any mode outside the four cases falls through to Plain.
ResultKind ResultKindFor(AspectSlopeMode mode) {
    switch (mode) {
        case AspectSlopeMode::Slope:
            return ResultKind::Slope;
        case AspectSlopeMode::Orientation:
            return ResultKind::Aspect;
        case AspectSlopeMode::Angularity:
            return ResultKind::Angular;
        case AspectSlopeMode::ShadedRelief:
            return ResultKind::ShadedRelief;
    }
    return ResultKind::Plain;
}

// Returns 0 for -1 (below the min slope, drawn grey), a class from 1 up for 0..360 degrees, and -1
// (not drawn) for values outside 0..360 or for a count other than 8 or 4.
int OrientationClass(double z, int categories) {
    if (z == -1) return 0;
    if (categories == 8) {
        // Class 1 straddles north: 0..22.5, plus above 337.5 up to 360. The other classes are
        // 45-degree sectors that include their upper end: z = 100 lies in (67.5, 112.5] and gets
        // class 3, and z = 67.5 gets class 2.
        if ((z >= 0 && z <= 22.5) || (z > 337.5 && z <= 360)) return 1;
        const double upper[] = {67.5, 112.5, 157.5, 202.5, 247.5, 292.5, 337.5};
        double lower = 22.5;
        for (int c = 0; c < 7; ++c) {
            if (z > lower && z <= upper[c]) return c + 2;
            lower = upper[c];
        }
        return -1;
    }
    if (categories == 4) {
        if ((z >= 0 && z <= 45) || (z > 315 && z <= 360)) return 1;
        if (z > 45 && z <= 135) return 2;
        if (z > 135 && z <= 225) return 3;
        if (z > 225 && z <= 315) return 4;
        return -1;
    }
    return -1;
}

RenderedImage RenderResult(const XYZMatrix& proc, const RenderOptions& opt, const ZField* gradient,
                           const ZField* aspect) {
    const int nx = proc.nx, ny = proc.ny;
    if (opt.kind == ResultKind::ShadedRelief) {
        // Checked before drawing. The orientation field is optional; without it the cell's own z
        // serves as the orientation.
        if (!gradient || gradient->nx != nx || gradient->ny != ny)
            throw std::invalid_argument("RenderResult: shaded relief needs the gradient field");
        if (aspect && (aspect->nx != nx || aspect->ny != ny))
            throw std::invalid_argument("RenderResult: the orientation field differs in size");
    }

    RenderedImage img;
    img.width = nx;
    img.height = ny;
    const std::size_t count = static_cast<std::size_t>(nx) * ny;
    img.pixels.assign(count, Pack(kBlack));
    img.value.assign(count, kNone);
    img.frac.assign(count, kNone);

    // Only non-empty cells widen the range.
    for (const XYZPoint& c : proc.cells) {
        if (c.z == kEmptyZ) continue;
        if (c.z < img.zMin) img.zMin = c.z;
        if (c.z > img.zMax) img.zMax = c.z;
    }
    const double zMin = img.zMin, zMax = img.zMax;

    // The orientation classes: the "No. categ." number decides, 8 or 4; any other
    // number draws every cell black.
    int categories = 0;
    if (opt.aspectCategories == 8) categories = 8;
    if (opt.aspectCategories == 4) categories = 4;

    // The light, in radians.
    const double Z = (90 - opt.light.altitude) * kPi / 180;
    const double Az = opt.light.azimuth * kPi / 180;
    const double cosZ = std::cos(Z), sinZ = std::sin(Z);
    const double b = opt.light.b, wL = opt.light.w;

    for (int i = 1; i <= ny; ++i) {
        // With ny = 3, image row 1 shows grid row 3 and image row 3 shows grid row 1; px indexes
        // the image, cell indexes the grid.
        const int r = ny + 1 - i;  // the last grid row is drawn at the top
        for (int p = 1; p <= nx; ++p) {
            const std::size_t px = static_cast<std::size_t>(i - 1) * nx + (p - 1);
            const std::size_t cell = static_cast<std::size_t>(r - 1) * nx + (p - 1);
            const double z = proc.cells[cell].z;
            Rgb colour = kBlack;
            double value = kNone;

            switch (opt.kind) {
                case ResultKind::ShadedRelief: {
                    const double G = gradient->z[cell];
                    // A cell is drawn when either z or the gradient is present, and a missing
                    // orientation counts as 0 degrees.
                    if (z == kEmptyZ && G == kEmptyZ) break;
                    double a = aspect ? aspect->z[cell] : z;
                    if (a == kEmptyZ) a = 0;
                    const double S = G * kPi / 180;  // the ratio stands where degrees would
                    const double A = a * kPi / 180;
                    const double cosS = std::cos(S);
                    const double L = cosZ * cosS + sinZ * std::sin(S) * std::cos(Az - A);
                    // A negative base with a non-whole b gives NaN, which the test below turns
                    // into 0.
                    const double R = std::pow(2 * L * cosS - cosZ, b);
                    double v = 255 * (wL * L + (1 - wL) * R);
                    if (!(v > 0)) v = 0;  // also where the power has no real value
                    const int ch = Channel(v);
                    colour = {ch, ch, ch};
                    value = v;
                    break;
                }
                case ResultKind::Slope: {
                    if (z == kEmptyZ) break;
                    // Slope is scaled to the maximum: z = zMax gives 255 and z = zMax / 2 gives
                    // 127.5.
                    const double v = zMax != 0 ? 255 * z / zMax : 0;
                    if (opt.useMinSlope) {
                        // z is read as a tangent and turned into degrees, so z = 1 gives 45. Cells
                        // steeper than minSlope are green; the rest are red, brighter the flatter
                        // they are.
                        const double s = std::atan(z) * 180 / kPi;
                        if (s > opt.minSlope)
                            colour = {0, Channel(v), 0};
                        else
                            colour = {Channel(255 - v), 0, 0};
                    } else {
                        colour = {0, Channel(v), 0};
                    }
                    value = v;
                    break;
                }
                case ResultKind::Angular: {
                    if (z == kEmptyZ) break;
                    // Only z of 89 or more shows: 89.5 gives 127.5, drawn as 128; 90 gives 255,
                    // and higher values clip at 255.
                    const double v = z < 89 ? 0 : (z - 89) * 255;
                    colour = {0, Channel(v), 0};
                    value = v;
                    break;
                }
                case ResultKind::Aspect: {
                    if (z == kEmptyZ || categories == 0) break;
                    const int cls = OrientationClass(z, categories);
                    if (cls < 0) break;
                    colour = cls == 0 ? kGrey : (categories == 8 ? kClass8[cls] : kClass4[cls]);
                    // The value packs the colour as red + 256 × green + 65536 × blue, so (255,
                    // 255, 0) gives 65535.
                    value = colour.r + 256.0 * colour.g + 65536.0 * colour.b;
                    break;
                }
                case ResultKind::Contour:
                case ResultKind::Plain: {
                    if (z == kEmptyZ) break;
                    // A field holding a single value gives f = 0 everywhere.
                    const double f = zMax != zMin ? (z - zMin) / (zMax - zMin) : 0;
                    img.frac[px] = f;
                    double v;
                    // Contour levels start above black: with zMin 1 and zMax 4, z = 1 gives 255 ×
                    // 0.25 / 1.25 = 51 and z = 4 gives 255.
                    if (opt.kind == ResultKind::Contour)
                        v = zMax != 0 ? 255 * (f + 1 / zMax) / (1 + 1 / zMax) : 255;
                    else
                        v = 255 * f;
                    const int ch = Channel(v);
                    colour = {ch, ch, ch};
                    value = v;
                    break;
                }
            }
            img.pixels[px] = Pack(colour);
            img.value[px] = value;
        }
    }
    return img;
}

ViewSize ResultViewSize(int cols, int rows, int boxSize) {
    ViewSize s;
    if (cols <= 0 || rows <= 0) return s;
    // 300 columns, 200 rows and box 400 give q = 1.5 and a 400 by 266 view; a non-positive count
    // returns the default size.
    const double q = static_cast<double>(cols) / rows;
    if (q >= 1) {
        s.width = boxSize;
        s.height = static_cast<int>(std::floor(boxSize / q));
    } else {
        s.width = static_cast<int>(std::floor(boxSize * q));
        s.height = boxSize;
    }
    return s;
}

std::string AspectSlopeImageSuffix(AspectSlopeMode selected, const std::string& aspectNoCatText,
                                   const std::string& slopeNoCatText, bool useMinSlope,
                                   const std::string& minSlopeText) {
    // Orientation with "8" and min slope "10" gives "-asp8_10"; angularity and shaded relief never
    // carry the min slope part.
    const std::string minPart = useMinSlope ? "_" + minSlopeText : std::string();
    switch (selected) {
        case AspectSlopeMode::Orientation:
            return "-asp" + aspectNoCatText + minPart;
        case AspectSlopeMode::Slope:
            return "-sl" + slopeNoCatText + minPart;
        case AspectSlopeMode::Angularity:
            return "-ang";
        case AspectSlopeMode::ShadedRelief:
            return "-sr";
    }
    return {};
}

std::string ContourImageSuffix(ContourScale scale, const std::string& factorText,
                               const std::string& levelsText) {
    // Any scale other than XYInterval takes the levels form.
    return scale == ContourScale::XYInterval ? "-con" + factorText : "-cor" + levelsText;
}

}  // namespace orv
