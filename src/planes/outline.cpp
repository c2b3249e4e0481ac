#include "planes/outline.h"

#include <cmath>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/geometry.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/textio.h"

namespace orv {

std::vector<SliceRow> ReadSliceFile(const std::string& path) {
    std::vector<SliceRow> rows;
    std::vector<double> v;
    try {
        LineReader in(path, "slice file");
        for (std::string_view line; in.Next(line);) {
            if (!ParseNumberLine(line, v) || v.size() < 3)
                throw UserError("Line " + std::to_string(in.LineNumber()) + " of the slice file " +
                                path + " is not a slice row (x, y, z, distance): \"" +
                                std::string(line.substr(0, 80)) + "\". Slice the grid again.");
            SliceRow r;
            r.x = v[0];
            r.y = v[1];
            r.z = v[2];
            if (v.size() > 3) r.dist = v[3];
            if (v.size() > 4) r.extra = v[4];
            rows.push_back(r);
        }
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + ". Slice the grid first.");
    }
    return rows;
}

double OutlineTurnAngle(double U0, double V0) {
    const double len = std::sqrt(U0 * U0 + V0 * V0);
    if (!(len > 0))
        throw UserError(
            "The occlusal vector stands at right angles to the facet plane, so it has no "
            "direction within the plane to turn the outlines to. Digitise the occlusal vector "
            "again.");
    return ArcCos(V0 / len);
}

std::vector<std::vector<Vec3>> TransformOutlines(const std::vector<std::vector<SliceRow>>& segs,
                                                 const Vec3& N, const Vec3& occ, bool upper) {
    const Vec3 o = AlignToVector(occ, N);
    // The unsigned angle between (U0, V0) and (0, 1), turned by the same rotation
    // whichever side U0 lies on: u' = cos t u + sin t v, v' = -sin t u + cos t v. A
    // projected vector with U0 > 0 therefore does not end on +v. Kept as it stands: the
    // published outlines were made with it and must stay comparable.
    const double t = OutlineTurnAngle(o.x, o.y);
    const double c = std::cos(t), s = std::sin(t);
    std::vector<std::vector<Vec3>> out;
    out.reserve(segs.size());
    for (const auto& seg : segs) {
        std::vector<Vec3> pts;
        pts.reserve(seg.size());
        for (const SliceRow& r : seg) {
            Vec3 f;
            if (!(r.z > kSliceBlank)) f = AlignToVector({r.x, r.y, r.z}, N);
            Vec3 g{c * f.x + s * f.y, -s * f.x + c * f.y, f.z};
            if (upper) g.y = -g.y;
            g = {g.x + 0.0, g.y + 0.0, g.z + 0.0};  // no "-0" in the files
            pts.push_back(g);
        }
        out.push_back(std::move(pts));
    }
    return out;
}

void WriteOutlineFiles(const std::string& stem, const std::vector<std::vector<Vec3>>& segs) {
    std::ostringstream uv, uvw;
    WriteForm a(uv), b(uvw);
    for (const auto& seg : segs) {
        for (const Vec3& p : seg) {
            a.Num(p.x).Num(p.y).EndLine();
            b.Num(p.x).Num(p.y).Num(p.z).EndLine();
        }
        a.Num(99999).EndLine(true);
        b.Num(99999).EndLine(true);
    }
    WriteWholeFile(stem + "Out.csv", uv.str(), "outline file");
    WriteWholeFile(stem + "OutZ.csv", uvw.str(), "outline file");
}

}  // namespace orv
