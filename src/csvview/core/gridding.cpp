/*
 * Works out what gridding a point list needs. FindCSVBounds fixes the heights and takes the extent
 * of the points in parallel blocks. GridExtent and GridGeometry turn the bounds and spacing into a
 * column and row count, and refuse a grid past the line limit or the free memory. GridCells places
 * each point in a cell. The memory estimates share one measure of the text blocks held at once, so
 * the cell limit and the refusal message use the same figures.
 */
#include "csvview/core/gridding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

namespace {

// The title of every UserError the read raises from here.
constexpr const char* kReadTitle = "Read CSV";

}  // namespace

CSVBounds FindCSVBounds(std::vector<XYZPoint>& points, bool originalModelFile) {
    if (originalModelFile) {
        for (auto& p : points) {
            // A blank stays a blank: negated it would pass for the lowest height.
            if (std::fabs(p.z) <= 1e36) p.z = -p.z;
        }
    }
    // Least and greatest values, many points at a time (a minimum or maximum does not
    // depend on the order it is taken in). The greatest height is taken over the heights
    // that are not blank; a blank becomes the least height below.
    struct Extent {
        CSVBounds b;
        double zMaxSet = -100000;  // greatest height that is not blank
        bool blank = false;
    };
    std::vector<Extent> part;
    Extent all;
    all.b.XMin = all.b.YMin = all.b.ZMin = 100000;
    all.b.XMax = all.b.YMax = all.b.ZMax = -100000;
    // Each block holds 65536 points. For example, 200000 points make 4 blocks, and the last holds
    // 3392.
    constexpr std::size_t kBlock = 1 << 16;
    const std::size_t blocks = (points.size() + kBlock - 1) / kBlock;
    // First one Extent per thread is made from the start values in all. Then each thread folds its
    // blocks into its own slot. Then the slots are merged into all.
    parallel_for(
        blocks, [&](unsigned threads) { part.assign(threads, all); },
        [&](std::size_t block, unsigned t) {
            Extent& e = part[t];
            const std::size_t end = std::min(points.size(), (block + 1) * kBlock);
            for (std::size_t i = block * kBlock; i < end; ++i) {
                const XYZPoint& p = points[i];
                e.b.XMin = std::min(e.b.XMin, p.x);
                e.b.YMin = std::min(e.b.YMin, p.y);
                e.b.XMax = std::max(e.b.XMax, p.x);
                e.b.YMax = std::max(e.b.YMax, p.y);
                // Heights strictly between -0.0001 and 0 do not lower ZMin. A blank cannot lower
                // it either, because ZMin starts at 100000.
                if (p.z < e.b.ZMin && !(p.z > -0.0001 && p.z < 0)) e.b.ZMin = p.z;
                // Blanks are only flagged here. They take their height after the merge, once the
                // least height over all points is known.
                if (p.z > 1e36) {
                    e.blank = true;
                } else {
                    e.zMaxSet = std::max(e.zMaxSet, p.z);
                }
            }
        },
        [&](unsigned t) {
            const Extent& e = part[t];
            all.b.XMin = std::min(all.b.XMin, e.b.XMin);
            all.b.YMin = std::min(all.b.YMin, e.b.YMin);
            all.b.ZMin = std::min(all.b.ZMin, e.b.ZMin);
            all.b.XMax = std::max(all.b.XMax, e.b.XMax);
            all.b.YMax = std::max(all.b.YMax, e.b.YMax);
            all.zMaxSet = std::max(all.zMaxSet, e.zMaxSet);
            all.blank = all.blank || e.blank;
        });
    CSVBounds b = all.b;
    // ZMax comes from the heights that are not blank. The loop never updates b.ZMax, so it would
    // still hold its start value.
    b.ZMax = all.zMaxSet;
    if (all.blank) {
        for (auto& p : points)
            if (p.z > 1e36) p.z = b.ZMin;
        // This raises ZMax when every height was blank. For example, with all points blank, ZMin
        // stays 100000, the blanks become 100000, and ZMax goes from -100000 to 100000.
        b.ZMax = std::max(b.ZMax, b.ZMin);
    }
    if (originalModelFile) {
        // The shift runs after the blanks are filled, so they end at 0 with the lowest height. For
        // example, 3, 5 and a blank are negated to -3 and -5, the blank becomes -5, and the shift
        // gives 2, 0 and 0.
        for (auto& p : points)
            p.z -= b.ZMin;
        b.ZMax -= b.ZMin;
        b.ZMin = 0;
    }
    return b;
}

std::int64_t MaxGridCellsFor(std::uint64_t availableBytes, double keptBytesPerCell,
                             double textBytes) {
    // When the free memory is not known, the fixed cell limit is used instead.
    if (availableBytes == 0) return kGridCellsIfMemoryUnknown;
    // The read's memory grows with the cells from its blocks of text on.
    const double blocks = CSVGridReadBytes(0, textBytes);
    const double perCell = CSVGridReadBytes(1, textBytes) - blocks + keptBytesPerCell;
    return static_cast<std::int64_t>(
        std::max(0.0, std::floor((static_cast<double>(availableBytes) - blocks) / perCell)));
}

CSVGridExtent GridExtent(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule) {
    CSVGridExtent e;
    CSVGridGeometry& g = e.Geometry;
    // Default24 ignores the bounds but still divides by the spacing. At spacing 1 that gives 24
    // columns and rows, and at spacing 0.5 it gives 47.
    if (rule == GridSizeRule::Default24) {
        g.GridXStart = 1;
        g.GridXEnd = 24;
        g.GridYStart = 1;
        g.GridYEnd = 24;
    } else {
        // For example, x from 0 to 10 at spacing 0.5 gives -0.5..10.5, and 1 + 11 / 0.5 = 23
        // columns.
        g.GridXStart = bounds.XMin - spacing.XInt;
        g.GridXEnd = bounds.XMax + spacing.XInt;
        g.GridYStart = bounds.YMin - spacing.YInt;
        g.GridYEnd = bounds.YMax + spacing.YInt;
    }
    // The count is rounded to the nearest whole number, halves to even, so a quotient such as
    // 22.9999999 still gives 23.
    e.Columns = RoundHalfEven(1 + (g.GridXEnd - g.GridXStart) / spacing.XInt);
    e.Rows = RoundHalfEven(1 + (g.GridYEnd - g.GridYStart) / spacing.YInt);
    return e;
}

CSVGridGeometry GridGeometry(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule,
                             const std::string& path, std::uint64_t availableBytes,
                             double keptBytesPerCell, double textBytes) {
    const CSVGridExtent extent = GridExtent(bounds, spacing, rule);
    CSVGridGeometry g = extent.Geometry;
    const double nx = extent.Columns;
    const double ny = extent.Rows;
    // The test is written as !(n <= limit), so a NaN count is refused as well as an infinite one.
    auto tooMany = [&](double n) { return !(n <= kMaxGridLines); };  // NaN too
    // The size text is built once and begins both refusal messages.
    std::ostringstream size;
    size << path << ": the points would make a grid of " << FormatGeneral(nx) << " columns by "
         << FormatGeneral(ny) << " rows (spacing " << FormatGeneral(spacing.XInt) << " by "
         << FormatGeneral(spacing.YInt) << ")";
    if (tooMany(nx) || tooMany(ny)) {
        throw UserError(size.str() + ", more than the " + std::to_string(kMaxGridLines) +
                            " columns or rows a grid can have. Use a point list with a coarser "
                            "spacing; nothing was read.",
                        kReadTitle);
    }
    const double cells = nx * ny;
    // Both counts are at most 32767 here, so the product of about 1.07e9 cells at most is exact as
    // a double.
    if (cells > static_cast<double>(MaxGridCellsFor(availableBytes, keptBytesPerCell, textBytes))) {
        // The figure quoted is what the read and the kept copies would take together, beside the
        // memory that is free.
        const double needed = CSVGridReadBytes(cells, textBytes) + cells * keptBytesPerCell;
        throw UserError(size.str() + ", " + FormatGeneral(cells) + " cells. " +
                            (keptBytesPerCell > 0
                                 ? "Reading it and keeping the viewer's copies and views of it "
                                   "takes about "
                                 : "Reading it takes about ") +
                            Megabytes(needed) + " in all, and only " +
                            Megabytes(static_cast<double>(availableBytes)) +
                            " of memory is free. Close other programs or use a point list with "
                            "a coarser spacing; nothing was read.",
                        kReadTitle);
    }
    // The casts are in range, because both counts passed the line limit above.
    g.ReadXLines = static_cast<int>(nx);
    g.ReadYLines = static_cast<int>(ny);
    return g;
}

double SpacingAfterStep(double spacing, double step) {
    // A step counts only when, at 6 decimals, it is positive and less than the spacing so far; it
    // is then kept at 10 decimals. For example, from 10000, a step of 0.5000000001 is kept, while
    // 0.0000001 rounds to 0 and is ignored.
    const double d6 = RoundHalfEven(step, 6);
    return d6 > 0 && d6 < spacing ? RoundHalfEven(step, 10) : spacing;
}

XYZPoint GridCells::Empty(int column, int row) const {
    // Columns and rows count from 1 here, so column 1 lies at GridXStart.
    return {geometry.GridXStart + spacing.XInt * (column - 1),
            geometry.GridYStart + spacing.YInt * (row - 1), kEmptyZ};
}

XYZPoint GridCells::Placed(const XYZPoint& p, std::ptrdiff_t cell) const {
    // Only a point of exactly (0, 0, 0) gives way to the cell's empty point. For example, cell 7
    // in a grid 5 wide is column 3, row 2.
    if (!(p.x == 0 && p.y == 0 && p.z == 0)) return p;
    return Empty(static_cast<int>(cell % geometry.ReadXLines) + 1,
                 static_cast<int>(cell / geometry.ReadXLines) + 1);
}

namespace {

// The text a read holds at once: two blocks for each thread.
double BlocksBytes() {
    // The thread count is capped at kMaxReadStretches. For example, 8 threads give 256 KiB times 2
    // times 8, which is 4 MiB.
    return static_cast<double>(kReadBlockBytes) * 2 *
           static_cast<double>(std::min(parallel_threads(), kMaxReadStretches));
}

}  // namespace

double PointListReadBytes(double textBytes, double fields) {
    // Each field costs a third of a point, since three fields make one. The text counts at most as
    // the blocks held, so a short file counts whole.
    return fields * (static_cast<double>(sizeof(XYZPoint)) / 3.0) +
           std::min(textBytes, BlocksBytes());
}

double CSVGridReadBytes(double cells, double textBytes) {
    // Each cell costs a point, plus the byte that records whether a point went there.
    return cells * static_cast<double>(sizeof(XYZPoint) + sizeof(std::uint8_t)) +
           std::min(textBytes, BlocksBytes());
}

}  // namespace orv
