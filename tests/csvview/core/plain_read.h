#pragma once
// The CSV viewer's read done the plain way: every step weighed and every point placed
// one at a time in file order. The streamed read must give this bit for bit.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "csvview/core/gridding.h"
#include "shared/numtext.h"

namespace orv::test {

// The least step between consecutive points, weighed at 6 decimals and kept at 10.
inline CSVSpacing PlainSpacing(const std::vector<XYZPoint>& pts) {
    CSVSpacing s;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double dx = std::fabs(pts[i].x - pts[i - 1].x);
        const double dy = std::fabs(pts[i].y - pts[i - 1].y);
        if (const double d6 = RoundHalfEven(dx, 6); d6 > 0 && d6 < s.XInt)
            s.XInt = RoundHalfEven(dx, 10);
        if (const double d6 = RoundHalfEven(dy, 6); d6 > 0 && d6 < s.YInt)
            s.YInt = RoundHalfEven(dy, 10);
    }
    return s;
}

// Each point in the cell of its rounded position (halves to even), a later point
// replacing an earlier one; a cell that no point reached, or whose point is (0, 0, 0),
// is empty: its grid position and kEmptyZ. Points without a cell are counted in `outside`.
inline XYZMatrix PlainGrid(const std::vector<XYZPoint>& pts, const CSVSpacing& s,
                           const CSVGridGeometry& g, std::int64_t* outside) {
    XYZMatrix m(g.ReadXLines, g.ReadYLines);
    *outside = 0;
    for (const XYZPoint& p : pts) {
        const double c = RoundHalfEven((p.x - g.GridXStart) / s.XInt) + 1;
        const double r = RoundHalfEven((p.y - g.GridYStart) / s.YInt) + 1;
        if (c >= 1 && c <= g.ReadXLines && r >= 1 && r <= g.ReadYLines)
            m(static_cast<int>(c), static_cast<int>(r)) = p;
        else
            ++*outside;
    }
    for (int r = 1; r <= m.ny; ++r)
        for (int c = 1; c <= m.nx; ++c) {
            XYZPoint& cell = m(c, r);
            if (cell.x == 0 && cell.y == 0 && cell.z == 0)
                cell = {g.GridXStart + s.XInt * (c - 1), g.GridYStart + s.YInt * (r - 1), kEmptyZ};
        }
    return m;
}

// The points as a point list, one "x,y,z" line each, every number in the shortest text
// that reads back as the same double.
inline std::string PointListText(const std::vector<XYZPoint>& pts) {
    std::string t;
    char buf[32];
    for (const XYZPoint& p : pts) {
        const double v[] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            t.append(buf, std::to_chars(buf, buf + sizeof buf, v[k]).ptr);
            t += k < 2 ? ',' : '\n';
        }
    }
    return t;
}

}  // namespace orv::test
