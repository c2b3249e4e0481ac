/*
 * Tests RenderResult, which turns a result field into an image of opaque ARGB pixels, a per-cell
 * value array and a z range, together with the helpers that size the view and name the images.
 * Each test builds a small field with Row or MakeGrid, renders it under one ResultKind and its
 * options, and compares pixels with colours packed by Rgb. Shaded relief also needs the gradient
 * and aspect fields from ComputeAspectSlopeFields, passed by pointer beside the field that
 * ResultFieldFor derives. Pixel row 0 holds the grid's last row, so every check of placement
 * depends on that flip.
 */
#include "texture/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "texture_helpers.h"

namespace orv {
namespace {

using test::kPi;

// Packs the channels as 0xAARRGGBB with alpha fully opaque, e.g. Rgb(0, 0, 255) is 0xFF0000FF;
// each channel must be in 0..255 or it spills into its neighbour.
std::uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

using test::Row;

TEST(RenderResult, OrientationClassColours) {
    const struct {
        double z;
        std::uint32_t eight, four;
    } cases[] = {
        {0, Rgb(255, 255, 0), Rgb(255, 0, 0)},        {22.5, Rgb(255, 255, 0), Rgb(255, 0, 0)},
        {22.50001, Rgb(0, 255, 255), Rgb(255, 0, 0)}, {45, Rgb(0, 255, 255), Rgb(255, 0, 0)},
        {90, Rgb(0, 0, 255), Rgb(0, 255, 0)},         {135, Rgb(0, 255, 0), Rgb(0, 255, 0)},
        {180, Rgb(0, 103, 52), Rgb(0, 0, 255)},       {225, Rgb(255, 0, 255), Rgb(0, 0, 255)},
        {270, Rgb(255, 0, 0), Rgb(255, 255, 0)},      {315, Rgb(103, 52, 52), Rgb(255, 255, 0)},
        {337.5, Rgb(103, 52, 52), Rgb(255, 0, 0)},    {337.50001, Rgb(255, 255, 0), Rgb(255, 0, 0)},
        {360, Rgb(255, 255, 0), Rgb(255, 0, 0)},      {-1, Rgb(128, 128, 128), Rgb(128, 128, 128)},
        {kEmptyZ, Rgb(0, 0, 0), Rgb(0, 0, 0)},        {400, Rgb(0, 0, 0), Rgb(0, 0, 0)},
        {-0.5, Rgb(0, 0, 0), Rgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        const XYZMatrix proc = Row({c.z});
        const RenderedImage img8 =
            RenderResult(proc, {.kind = ResultKind::Aspect, .aspectCategories = 8});
        const RenderedImage img4 =
            RenderResult(proc, {.kind = ResultKind::Aspect, .aspectCategories = 4});
        const RenderedImage img6 =
            RenderResult(proc, {.kind = ResultKind::Aspect, .aspectCategories = 6});
        EXPECT_EQ(img8.Pixel(0, 0), c.eight) << c.z;
        EXPECT_EQ(img4.Pixel(0, 0), c.four) << c.z;
        // A class count of 6 is expected to draw every input black, empty or not.
        EXPECT_EQ(img6.Pixel(0, 0), Rgb(0, 0, 0)) << c.z;
        // For example Rgb(0, 103, 52) stores 0 + 256 * 103 + 65536 * 52 = 3434240; cells drawn
        // black hold NaN instead.
        const std::uint32_t rgb = c.eight & 0xFFFFFF;
        if (rgb != 0)  // the class colour as red + 256 green + 65536 blue
            EXPECT_EQ(img8.value[0],
                      ((rgb >> 16) & 0xFF) + 256.0 * ((rgb >> 8) & 0xFF) + 65536.0 * (rgb & 0xFF));
        else
            EXPECT_TRUE(std::isnan(img8.value[0]));
    }
}

TEST(RenderResult, LastRowIsDrawnAtTheTop) {
    // 2 columns x 3 rows; only the last row differs.
    const XYZMatrix proc = test::MakeGrid(2, 3, 1, [](int, int j) { return j == 3 ? 90.0 : 0.0; });
    // The image is nx wide and ny high; the grid's last row j = 3 lands on pixel row 0.
    const RenderedImage img = RenderResult(proc, {.kind = ResultKind::Aspect});
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 3);
    for (int px = 0; px < 2; ++px) {
        EXPECT_EQ(img.Pixel(px, 0), Rgb(0, 0, 255));
        EXPECT_EQ(img.Pixel(px, 1), Rgb(255, 255, 0));
        EXPECT_EQ(img.Pixel(px, 2), Rgb(255, 255, 0));
    }
    // Columns keep their order.
    const XYZMatrix cols = test::MakeGrid(2, 1, 1, [](int i, int) { return i == 2 ? 90.0 : 0.0; });
    const RenderedImage c = RenderResult(cols, {.kind = ResultKind::Aspect});
    EXPECT_EQ(c.Pixel(1, 0), Rgb(0, 0, 255));
}

TEST(RenderResult, RangeIgnoresEmptyCellsAndAnAllEmptyFieldIsBlack) {
    const RenderedImage img =
        RenderResult(Row({kEmptyZ, -1, 5, kEmptyZ}), {.kind = ResultKind::Plain});
    EXPECT_EQ(img.zMin, -1);
    EXPECT_EQ(img.zMax, 5);
    // With no filled cell the range keeps its starting values 1e16 and -1e16, so it stays
    // inverted.
    const RenderedImage empty = RenderResult(Row({kEmptyZ, kEmptyZ}), {.kind = ResultKind::Slope});
    EXPECT_EQ(empty.zMin, 1e16);
    EXPECT_EQ(empty.zMax, -1e16);
    for (std::uint32_t p : empty.pixels)
        EXPECT_EQ(p, Rgb(0, 0, 0));
}

TEST(RenderResult, SlopeRampAndMinimumSlope) {
    // A gradient whose arctangent is exactly 10 degrees stays red (not above the minimum).
    double ten = std::tan(10 * kPi / 180);
    // tan(10 degrees) in floating point may land on either side of 10 once turned back into
    // degrees, so the value is nudged one step at a time until the round trip is exactly 10, the
    // edge case for the minimum-slope test.
    while (std::atan(ten) * 180 / kPi > 10)
        ten = std::nextafter(ten, 0.0);
    while (std::atan(ten) * 180 / kPi < 10)
        ten = std::nextafter(ten, 1.0);
    ASSERT_EQ(std::atan(ten) * 180 / kPi, 10);
    const XYZMatrix proc = Row({ten, 0.18, 0.36, kEmptyZ});
    const RenderedImage plain = RenderResult(proc, {.kind = ResultKind::Slope});
    const RenderedImage marked =
        RenderResult(proc, {.kind = ResultKind::Slope, .useMinSlope = true, .minSlope = 10});
    // The plain ramp scales each gradient by the field's largest, 0.36, to a green level; 0.18
    // gives 127.5.
    const int v0 = static_cast<int>(std::nearbyint(255 * ten / 0.36));
    EXPECT_EQ(plain.Pixel(0, 0), Rgb(0, v0, 0));
    EXPECT_EQ(plain.Pixel(1, 0), Rgb(0, 128, 0));  // 127.5 to even
    EXPECT_EQ(plain.Pixel(2, 0), Rgb(0, 255, 0));
    EXPECT_EQ(plain.Pixel(3, 0), Rgb(0, 0, 0));
    // At or below the minimum the cell is drawn red with the inverted level 255 - v0 instead of
    // green.
    EXPECT_EQ(marked.Pixel(0, 0), Rgb(255 - v0, 0, 0));
    EXPECT_EQ(marked.Pixel(1, 0), Rgb(0, 128, 0));  // about 10.2 degrees
    EXPECT_DOUBLE_EQ(marked.value[1], 127.5);
}

// Values from 89 up to 90 are spread over green 0..255, so 89.5 gives 127.5 and then 128, and 89
// gives level 0, which is black; 88.9 stores value 0 and the empty cell NaN.
TEST(RenderResult, AngularityGreenAboveEightyNine) {
    const RenderedImage img =
        RenderResult(Row({88.9, 89.5, 90, 89, kEmptyZ}), {.kind = ResultKind::Angular});
    EXPECT_EQ(img.Pixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(img.Pixel(1, 0), Rgb(0, 128, 0));
    EXPECT_EQ(img.Pixel(2, 0), Rgb(0, 255, 0));
    EXPECT_EQ(img.Pixel(3, 0), Rgb(0, 0, 0));
    EXPECT_EQ(img.value[0], 0);
    EXPECT_TRUE(std::isnan(img.value[4]));
}

TEST(RenderResult, ShadedReliefOfALevelFieldAndTheLight) {
    const XYZMatrix work = test::MakeGrid(4, 4, 1, [](int, int) { return 1.0; });
    const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = 1});
    const XYZMatrix proc = ResultFieldFor(work, f, AspectSlopeMode::ShadedRelief);
    const RenderedImage img =
        RenderResult(proc, {.kind = ResultKind::ShadedRelief}, &f.gradient, &f.aspect);
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 4; ++px) {
            // The outer ring of cells is expected black and the level interior a grey of 45.
            const bool border = px == 0 || py == 0 || px == 3 || py == 3;
            EXPECT_EQ(img.Pixel(px, py), border ? Rgb(0, 0, 0) : Rgb(45, 45, 45))
                << px << "," << py;
        }
    // Lambert only (w = 1) with the light overhead: cos S of the gradient taken as degrees.
    const XYZMatrix tilted = test::MakeGrid(3, 3, 1, [](int i, int) { return 30.0 * i; });
    const AspectSlopeFields t = ComputeAspectSlopeFields(tilted, {.xInt = 1});
    const RenderedImage lam = RenderResult(
        ResultFieldFor(tilted, t, AspectSlopeMode::ShadedRelief),
        {.kind = ResultKind::ShadedRelief, .light = {.azimuth = 0, .altitude = 90, .b = 1, .w = 1}},
        &t.gradient, &t.aspect);
    // The gradient 30 is taken as 30 degrees: 255 cos(30 degrees), not the 8 that the
    // true slope of atan(30) would give.
    EXPECT_EQ(lam.Pixel(1, 1), Rgb(221, 221, 221));
    // value[4] is the centre cell (i = 2, j = 2) of the 3 x 3 grid: 255 cos(30 degrees) = 220.8,
    // drawn as 221.
    EXPECT_NEAR(lam.value[4], 255 * std::cos(30 * kPi / 180), 1e-9);
    // A specular base with no real power draws level 0.
    const RenderedImage nan =
        RenderResult(ResultFieldFor(tilted, t, AspectSlopeMode::ShadedRelief),
                     {.kind = ResultKind::ShadedRelief,
                      .light = {.azimuth = 90, .altitude = 0, .b = 0.5, .w = 0}},
                     &t.gradient, &t.aspect);
    // Only the colour channels are compared, with the alpha byte masked off.
    EXPECT_EQ(nan.Pixel(1, 1) & 0xFFFFFF, 0u);
}

TEST(RenderResult, ContourAndPlainGreys) {
    // Bands 0, 1 and 2 give greys in thirds of 255 (85, 170, 255), while frac holds the band over
    // the largest band, 1/2 for the middle one.
    const RenderedImage con = RenderResult(Row({0, 1, 2, kEmptyZ}), {.kind = ResultKind::Contour});
    EXPECT_EQ(con.Pixel(0, 0), Rgb(85, 85, 85));
    EXPECT_EQ(con.Pixel(1, 0), Rgb(170, 170, 170));
    EXPECT_EQ(con.Pixel(2, 0), Rgb(255, 255, 255));
    EXPECT_EQ(con.Pixel(3, 0), Rgb(0, 0, 0));
    EXPECT_DOUBLE_EQ(con.frac[1], 0.5);
    // A single band 0 has no range: drawn white rather than from a division by zero.
    const RenderedImage one = RenderResult(Row({0, 0}), {.kind = ResultKind::Contour});
    EXPECT_EQ(one.Pixel(0, 0), Rgb(255, 255, 255));
    // Plain greys run from black at the minimum to white at the maximum: 0 lies halfway between -2
    // and 2, 127.5, drawn as 128.
    const RenderedImage plain = RenderResult(Row({-2, 0, 2}), {.kind = ResultKind::Plain});
    EXPECT_EQ(plain.Pixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(plain.Pixel(1, 0), Rgb(128, 128, 128));
    EXPECT_EQ(plain.Pixel(2, 0), Rgb(255, 255, 255));
    // A field with no range draws black here, unlike the white of a single contour band.
    const RenderedImage flat = RenderResult(Row({3, 3}), {.kind = ResultKind::Plain});
    EXPECT_EQ(flat.Pixel(0, 0), Rgb(0, 0, 0));
}

TEST(RenderResult, ViewSizeAndImageNames) {
    const struct {
        int cols, rows, w, h;
    } sizes[] = {{100, 50, 249, 124}, {50, 100, 124, 249}, {10, 10, 249, 249}, {3, 1, 249, 83}};
    for (const auto& s : sizes) {
        const ViewSize v = ResultViewSize(s.cols, s.rows);
        EXPECT_EQ(v.width, s.w) << s.cols << "x" << s.rows;
        EXPECT_EQ(v.height, s.h) << s.cols << "x" << s.rows;
    }
    const struct {
        AspectSlopeMode mode;
        bool useMin;
        const char* suffix;
    } names[] = {
        {AspectSlopeMode::Orientation, false, "-asp8"},
        {AspectSlopeMode::Orientation, true, "-asp8_10"},
        {AspectSlopeMode::Slope, false, "-sl9"},
        {AspectSlopeMode::Slope, true, "-sl9_10"},
        {AspectSlopeMode::Angularity, true, "-ang"},
        {AspectSlopeMode::ShadedRelief, false, "-sr"},
    };
    // Orientation takes the first count and slope the second, each followed by "_" and the minimum
    // when it is used; angularity and shaded relief ignore the counts.
    for (const auto& n : names)
        EXPECT_EQ(AspectSlopeImageSuffix(n.mode, "8", "9", n.useMin, "10"), n.suffix);
    // An XY-interval contour names its image from the first argument with "-con" and a Z-range one
    // from the second with "-cor".
    EXPECT_EQ(ContourImageSuffix(ContourScale::XYInterval, "2", "10"), "-con2");
    EXPECT_EQ(ContourImageSuffix(ContourScale::ZRange, "2", "10"), "-cor10");
    EXPECT_EQ(ResultKindFor(AspectSlopeMode::Orientation), ResultKind::Aspect);
    EXPECT_EQ(ResultKindFor(AspectSlopeMode::ShadedRelief), ResultKind::ShadedRelief);
}

}  // namespace
}  // namespace orv
