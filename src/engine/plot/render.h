#pragma once
// Drawing a plot document's page with QPainter: maps (relief hill-shaded by the light
// angles, contour lines at round levels with labels and a colour scale, image in a
// colour ramp, 3-D surface lit in its view), their axes, scale bars, and texts. Blank
// nodes are never drawn: the cells around them stay clear.
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <array>
#include <vector>

#include "engine/automation/plotmodel.h"

namespace orv::engine::plot {

// Which part of the page a target shows and how large: the page point (left, top) lands
// on the target's pixel (0, 0), and one page unit (inch) is `pixelsPerUnit` pixels; page
// y runs upwards, pixel y downwards.
struct PageView {
    double left = 0, top = 0;
    double pixelsPerUnit = 72;

    QPointF ToPixel(double px, double py) const {
        return {(px - left) * pixelsPerUnit, (top - py) * pixelsPerUnit};
    }
    // The page point under a pixel position (a mouse position in the target).
    std::array<double, 2> ToPage(QPointF pixel) const {
        return {left + pixel.x() / pixelsPerUnit, top - pixel.y() / pixelsPerUnit};
    }
    // The view that fits `box` into `size` pixels with a margin of `margin` pixels,
    // centred.
    static PageView Fit(const Box& box, QSize size, double margin = 8);
};

// Draws the part of `page` that `view` shows onto `painter`, whose device is
// `size` pixels; fills the background white and outlines the sheet.
void RenderPage(QPainter& painter, const Page& page, const PageView& view, QSize size);

// The same into a new image of `size` (ARGB32, white background).
QImage RenderPageImage(const Page& page, const PageView& view, QSize size);

// One map alone (no axes, scale bars or colour scale): for benchmarks and tests.
void RenderMap(QPainter& painter, const Map& map, const PageView& view, QSize size);

// The lines a contour map draws into `view` of `size` pixels, level by level from its
// first, each piece in the target's pixels: for checking them against another program's.
std::vector<std::vector<QLineF>> ContourLines(const Map& map, const PageView& view, QSize size);

}  // namespace orv::engine::plot
