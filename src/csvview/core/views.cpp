/*
 * Turns the viewer's matrices into what it shows and writes: grey views, the cell under the mouse
 * and its readout texts, the VRML preview text and the choice whether to show it, the refusal
 * message, and point-list exports. Matrices are indexed from 1 as (column, row), while pictures
 * count rows from 0 at the top, so each drawing or lookup flips the row. Files go through
 * WriteTextFile, which commits only a complete write. The quarter turns are built from Transposed
 * plus one of the two mirrors, so both mirrors must keep moving only heights.
 */
#include "csvview/core/views.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

double ScaledHeight(double z, double zmin, double zmax) {
    // An empty range would divide by zero, so every cell gets 0 then.
    if (z == kEmptyZ || zmax == zmin) return 0;
    return (z - zmin) / (zmax - zmin);
}

std::uint32_t GreyRgb(double grey) {
    double g = RoundHalfEven(grey);
    // The negated test also catches NaN, which no ordinary comparison would clip.
    if (!(g >= 0)) g = 0;  // NaN too
    if (g > 255) g = 255;
    const auto v = static_cast<std::uint32_t>(g);
    // Opaque alpha, with the same level in red, green and blue.
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

GreyView DrawGreyView(const XYZMatrix& m, double zmin, double zmax,
                      const GreyThreshold& threshold) {
    GreyView v;
    v.width = m.nx;
    v.height = m.ny;
    const std::size_t n = static_cast<std::size_t>(m.nx) * m.ny;
    v.pixels.assign(n, 0xFF000000u);
    v.z.assign(n, 0);
    v.frac.assign(n, 0);
    v.grey.assign(n, 0);
    for (int py = 0; py < m.ny; ++py) {
        // Picture row 0 shows the last matrix row: with ny = 4, py 0 reads row 4 and py 3 reads
        // row 1.
        const int row = m.ny - py;
        for (int px = 0; px < m.nx; ++px) {
            const XYZPoint& cell = m(px + 1, row);
            const std::size_t k = v.At(px, py);
            const bool empty = cell.z == kEmptyZ;
            // An empty cell is stored as zmin, so the threshold compares it as zmin and colours it
            // green whenever zmin <= value.
            v.z[k] = empty ? zmin : cell.z;
            v.frac[k] = empty ? 0 : ScaledHeight(cell.z, zmin, zmax);
            v.grey[k] = 255 * v.frac[k];
            v.pixels[k] =
                threshold.on && v.z[k] <= threshold.value ? kGreenRgb : GreyRgb(v.grey[k]);
        }
    }
    return v;
}

bool SquareCells(double xInt, double yInt) {
    // A zero yInt gives infinity or NaN, and both fail the range test.
    const double ratio = xInt / yInt;
    return ratio > 0.999 && ratio < 1.001;
}

CellUnderMouse CellAt(int x, int y, int cols, int rows, int w, int h) {
    CellUnderMouse c;
    if (cols <= 0 || rows <= 0 || w <= 0 || h <= 0) return c;
    // Whole-number arithmetic: (x + 1) cols / w is exact at the cell borders.
    auto index = [](long long pos, long long count, long long size) {
        // Done in long long so (pos + 1) * count cannot overflow int. With w = 100 and cols = 10,
        // x = 8 gives 9*10/100 = 0, column 1, and x = 9 gives 1, column 2; a pos below -1 gives
        // column 1.
        long long k = 1 + (pos + 1 >= 0 ? (pos + 1) * count / size : 0);
        return static_cast<int>(std::clamp<long long>(k, 1, count));
    };
    c.column = index(x, cols, w);
    c.pictureRow = index(y, rows, h);
    // The picture counts rows from the top and the matrix from the bottom: with 5 rows, picture
    // row 1 is matrix row 5.
    c.matrixRow = rows - c.pictureRow + 1;
    return c;
}

Readout ReadoutFor(const XYZMatrix& m, const CellUnderMouse& cell,
                   std::optional<double> viewValue) {
    Readout r;
    // With no matrix every text stays empty.
    if (m.Empty()) return r;
    const XYZPoint& p = m(cell.column, cell.matrixRow);
    const bool empty = p.z == kEmptyZ;
    r.X = FormatGeneral(cell.column);
    r.Y = FormatGeneral(cell.matrixRow);
    if (empty) {
        r.Z = "-";
    } else if (viewValue && std::isfinite(*viewValue)) {
        r.Z = FormatGeneral(RoundHalfEven(*viewValue));
    }
    r.XR = FormatGeneral(RoundHalfEven(p.x, 3));
    r.YR = FormatGeneral(RoundHalfEven(p.y, 3));
    r.ZR = empty ? "-" : FormatGeneral(RoundHalfEven(p.z, 3));
    return r;
}

std::string VrmlSceneHead(const VrmlScene& scene) {
    const std::string q = "\"";
    const char* nl = "\r\n";
    std::ostringstream o;
    o << "#VRML V2.0 utf8" << nl;
    if (!scene.comment.empty()) o << scene.comment << nl;
    o << nl;
    o << "NavigationInfo {" << nl;
    o << "  type [    " << q << "EXAMINE" << q << "," << q << "ANY" << q << " ] }" << nl << nl;
    o << "Background { skyColor [ 1 1 1, 1 1 1, 1 1 1 ]" << nl;
    o << "  skyAngle [ 1.309, 1.571 ]" << nl;
    o << "  groundColor [ 1 1 1, 1 1 1 ]" << nl;
    o << "  groundAngle 1.57 }" << nl << nl;
    o << "DirectionalLight {" << nl;
    o << "  direction -1 -1 -1" << nl;
    o << "  intensity 0.25 }" << nl << nl;
    o << "Viewpoint {" << nl;
    o << "  description " << q << "Start" << q << nl;
    o << "  position " << scene.position << nl;
    o << "  orientation " << scene.orientation << " }" << nl << nl;
    o << "Transform {" << nl;
    o << "   scale " << scene.scale << " " << scene.scale << " " << scene.scale << nl;
    o << "   children [" << nl;
    o << "      Shape {" << nl;
    o << "         appearance Appearance {" << nl;
    o << "            material Material {" << nl;
    o << "               diffuseColor 0 0.25 1.0" << nl;
    o << "               shininess 0.2 } }" << nl;
    o << "         geometry ElevationGrid {" << nl;
    o << "            xDimension " << PrintedForm(scene.xDimension) << nl;
    o << "            zDimension " << PrintedForm(scene.zDimension) << nl;
    o << "            xSpacing " << scene.xSpacing << nl;
    o << "            zSpacing " << scene.zSpacing << nl;
    o << "            creaseAngle 30" << nl;
    o << "            height [" << nl;
    return o.str();
}

std::string VrmlPreviewText(const VrmlPreviewInput& in, Progress& progress) {
    double xInt = in.xInt, yInt = in.yInt;
    // Only both being zero means no read yet; a single zero spacing is kept as it is.
    if (xInt == 0 && yInt == 0) xInt = yInt = 1;
    // Spacings of at most 1 are scaled up by 10, coarser ones down to 0.01, and the viewpoint is
    // placed in those scaled units.
    const bool fine = xInt <= 1;
    const double scale = fine ? 10 : 0.01;
    const double sx = (in.readXLines - 1) * xInt * scale;
    const double sy = (in.readYLines - 1) * yInt * scale;
    // The viewpoint sits over the middle of the scaled extent, offset by 8 units on each ground
    // axis and 8 units above zMax.
    const double px = 8 * scale + sx / 2;
    const double ph = scale * (in.zMax + 8);
    const double pz = 8 * scale + sy / 2;
    auto pos = [](double v) { return StrForm(RoundHalfEven(v, 3)); };
    // Without a grid both counts are 0, so no height row is written and the grid is never
    // dereferenced.
    const int nx = in.grid ? in.grid->nx : 0;
    const int ny = in.grid ? in.grid->ny : 0;

    std::ostringstream o;
    o << VrmlSceneHead({.comment = "",
                        .position = pos(px) + " " + pos(ph) + " " + pos(pz),
                        .orientation = "-0.3 0.60 0.3 1.080",
                        .scale = fine ? "10" : "0.01",
                        .xDimension = nx,
                        .zDimension = ny,
                        .xSpacing = FormatGeneral(RoundHalfEven(xInt, 4)),
                        .zSpacing = FormatGeneral(RoundHalfEven(yInt, 4))});
    for (int j = 1; j <= ny; ++j) {
        // Reported before each row; the header says a stop request ends the write with
        // OperationCancelled.
        progress.Step(j - 1, ny);
        std::string line;
        for (int k = 1; k <= nx; ++k) {
            // Columns go from last to first: k = 1 reads column nx.
            const double z = (*in.grid)(nx - k + 1, j).z;
            line += PrintedForm(z == kEmptyZ ? in.zMin : z);
        }
        o << line << "\r\n";
    }
    o << "] } } ] }\r\n";
    return o.str();
}

PreviewDecision DecidePreview(int cols, int rows, std::size_t maxPoints, std::size_t maxTriangles,
                              std::uint64_t availableBytes) {
    const double nodes = static_cast<double>(cols) * rows;
    // Two triangles to a cell; the max with 0 keeps a grid of 0 columns or rows from giving a
    // negative count.
    const double triangles = 2.0 * std::max(cols - 1, 0) * std::max(rows - 1, 0);
    const std::string grid = "a grid of " + std::to_string(cols) + " x " + std::to_string(rows) +
                             " nodes (" + FormatGeneral(nodes) + ")";
    const std::string rest =
        ". The grid itself is read whole: its views and the analyses use every node.";
    PreviewDecision d;
    // Counts are compared as doubles, so cols x rows cannot overflow.
    if (nodes > static_cast<double>(maxPoints) || triangles > static_cast<double>(maxTriangles)) {
        d.shown = false;
        d.why = "The 3-D preview is not shown: it shows at most " +
                FormatGeneral(static_cast<double>(maxPoints)) + " nodes, and this is " + grid +
                rest;
    } else if (const double need = nodes * kPreviewBytesPerNode;
               availableBytes > 0 && need > static_cast<double>(availableBytes)) {
        // The memory test is made only when free memory is known (availableBytes above 0) and the
        // node limits have passed.
        d.shown = false;
        d.why = "The 3-D preview is not shown: showing " + grid + " takes about " +
                Megabytes(need) + " and only " + Megabytes(static_cast<double>(availableBytes)) +
                " of memory is free" + rest;
    }
    return d;
}

std::string PreviewRefusal(const std::string& readerError, const std::string& previewPath,
                           const std::string& shown) {
    std::string reason = readerError;
    if (!previewPath.empty()) {
        // "<file>: <why>" is the viewer's own form; its memory message names the file
        // inside the sentence.
        if (reason.rfind(previewPath + ": ", 0) == 0) reason.erase(0, previewPath.size() + 2);
        // After the leading "<path>: " is gone, every later mention of the private copy inside the
        // sentence becomes "the preview".
        for (std::size_t at; (at = reason.find(previewPath)) != std::string::npos;)
            reason.replace(at, previewPath.size(), "the preview");
    }
    // Trailing full stops and blanks go, so the message ends in exactly one full stop.
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    const std::string text =
        "The 3-D preview cannot show the grid" + (shown.empty() ? std::string() : " of " + shown);
    return text + (reason.empty() ? "" : ": " + reason) + ".";
}

void WriteTextFile(const std::string& path, const std::string& text) {
    AtomicFile file(path);
    {
        // The text goes to the AtomicFile's temporary path, not to `path` itself.
        std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        // A failed write throws here, before Commit, so `path` is left untouched.
        if (!out)
            throw UserError("Cannot write " + path + ". Check that the folder can be written.");
    }
    // The stream's block has closed, so the temporary file is closed before Commit.
    file.Commit();
}

void MirrorHoriz(XYZMatrix& g) {
    // Only the first nx / 2 columns swap; the middle column of an odd width stays. Only z moves,
    // so x and y stay with their places.
    for (int r = 1; r <= g.ny; ++r)
        for (int c = 1; c <= g.nx / 2; ++c)
            std::swap(g(c, r).z, g(g.nx + 1 - c, r).z);
}

void MirrorVert(XYZMatrix& g) {
    for (int r = 1; r <= g.ny / 2; ++r)
        for (int c = 1; c <= g.nx; ++c)
            std::swap(g(c, r).z, g(c, g.ny + 1 - r).z);
}

namespace {
// Whole points move here, x and y included, with t(c, r) = g(r, c) and the counts swapped.
XYZMatrix Transposed(const XYZMatrix& g) {
    XYZMatrix t(g.ny, g.nx);
    for (int r = 1; r <= t.ny; ++r)
        for (int c = 1; c <= t.nx; ++c)
            t(c, r) = g(r, c);
    return t;
}
}  // namespace

void RotateACW(XYZMatrix& g) {
    // A quarter turn is a transposition followed by one mirror; the two turns differ only in which
    // mirror they use.
    g = Transposed(g);
    MirrorHoriz(g);
}

void RotateCW(XYZMatrix& g) {
    g = Transposed(g);
    MirrorVert(g);
}

void Rotate180(XYZMatrix& g) {
    // Two quarter turns in the same direction; the column and row counts end as they began.
    RotateCW(g);
    RotateCW(g);
}

void WritePointListCSV(const std::string& path, const XYZMatrix& g) {
    std::ostringstream o;
    WriteForm w(o);
    // Empty cells are written too, with their stored x, y and z.
    for (int r = 1; r <= g.ny; ++r)
        for (int c = 1; c <= g.nx; ++c)
            w.Num(g(c, r).x).Num(g(c, r).y).Num(g(c, r).z).EndLine();
    WriteTextFile(path, o.str());
}

}  // namespace orv
