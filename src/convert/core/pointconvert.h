#pragma once
// Scanner point files and ASCII STL on their way to a grid: reading the records, the
// distinct vertices of an STL surface, the mould mirror, automatic intervals of text on
// a regular grid and the grid's geometry. Plain functions without Qt.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// Comma-separated x, y, z lines (CR LF) of the conversion window's point files.
std::string CommaPointLines(const std::vector<XYZPoint>& points);

// The lines of CommaPointLines and the points as a read of them gives them back. The
// lines hold 15 significant digits, so a coordinate computed by a stage (a filler point,
// a surface's vertex in millimetres) or read with more digits comes back rounded: the
// stage after it works on what the file holds, and a run started from that file gives
// the same result.
struct CommaPointText {
    std::string text;
    std::vector<XYZPoint> points;
};
CommaPointText CommaPointLinesAsRead(std::vector<XYZPoint> points);

// Records of three numbers x, y, z separated by commas, blanks, tabs or line ends (a
// record may run over lines). With `skipFirstLine` the first line (a header) is passed
// over; `maxRecords` >= 0 stops after that many. A text that is no number, or numbers
// that do not make whole records, give a UserError naming the file and the line. With a
// `progress` the read reports the bytes read of the file's size and stops with
// OperationCancelled when it is cancelled.
std::vector<XYZPoint> ReadPointRecords(const std::string& path, bool skipFirstLine = false,
                                       long long maxRecords = -1, Progress* progress = nullptr);

// The point count of an Alicona export's first line: the number starting two characters
// after the line's first "{" (leading-number rule); 0 when there is none.
long long AliconaPointCount(std::string_view firstLine);

// The coordinate texts of the vertex lines of an ASCII STL file: lines whose trimmed
// text begins with "vertex", less their first seven characters. A binary STL, or a file
// without vertex lines, gives a UserError naming the file. Reports the bytes read to
// `progress`, when given, and stops when it is cancelled.
std::vector<std::string> StlVertexTexts(const std::string& path, Progress* progress = nullptr);

// An ASCII STL file read once for the STL stage: the text of its vertex file (each vertex
// line's coordinate text followed by CR LF) and the vertices as that file reads back,
// repeats included. A vertex line that does not hold three numbers gives a UserError
// naming the file and the line; a file the memory left does not hold is refused before
// its lines are read. Reports its read to `progress`, when given, and stops when it is
// cancelled.
struct StlVertexRead {
    std::string vertexText;
    std::vector<XYZPoint> vertices;
};
StlVertexRead ReadStlVertices(const std::string& stlPath, Progress* progress = nullptr);

// The vertices of ReadStlVertices alone.
std::vector<XYZPoint> StlVertices(const std::string& stlPath, Progress* progress = nullptr);

// The vertices without exact repeats (x, y and z equal), in the order of a visit of
// 500 x 500 bins over the x-y extent, column by column and within a column row by row,
// each bin's vertices in file order. Bins hold as many vertices as arrive. A cloud
// without extent in x or y, a vertex that is not finite, or an extent too wide for a
// finite bin width give a UserError naming `path`. Near-linear time however the vertices
// spread over the bins; reports to `progress` and stops with OperationCancelled when
// asked to.
std::vector<XYZPoint> DistinctVertices(const std::vector<XYZPoint>& vertices,
                                       const std::string& path, Progress& progress);

// The STL stage: the vertex texts to `vPath`, read back, and the distinct vertices to
// `vtPath` as comma-separated lines. Returns the distinct vertices. The reads and the
// duplicate removal report to `progress` (when given) and stop when it is cancelled.
std::vector<XYZPoint> WriteStlVertexFiles(const std::string& stlPath, const std::string& vPath,
                                          const std::string& vtPath, Progress* progress = nullptr);

// The STL stage in the two parts between which a conversion checks the points' spacing:
// the file read once and its distinct vertices found (ReadStlVertices and
// DistinctVertices, reporting to `progress`), with the texts of the vertex file and the
// distinct vertex file and those vertices as the latter reads back; then the two files
// written. WriteStlVertexFiles is the one after the other.
struct StlStage {
    std::string vertexText;   // the vertex file ("v")
    CommaPointText distinct;  // the distinct vertex file ("vt") and its points
};
StlStage PrepareStlStage(const std::string& stlPath, Progress* progress = nullptr);
void WriteStlStage(const StlStage& stage, const std::string& vPath, const std::string& vtPath);

// Scans of a negative impression: x and z change sign, a blank height (1e37 or more)
// keeps its value.
void MirrorMould(std::vector<XYZPoint>& points);

// Smallest x and y spacings of points listed on a regular grid, row by row or column by
// column, found in the first thousand or so points (each rounded to 8 decimals, halves to
// even); 1000000 where none is found.
struct Intervals {
    double x = 1000000, y = 1000000;
};
Intervals AutoIntervals(const std::vector<XYZPoint>& points);

// x and y bounds with the start values 100000 / -100000.
struct PlaneBounds {
    double xmin = 100000, xmax = -100000, ymin = 100000, ymax = -100000;
};
PlaneBounds PointBounds(const std::vector<XYZPoint>& points);

struct GridGeometry {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double numCols = 0;  // left as a real number in the interval modes
    long long numRows = 0;
    double xInt = 0, yInt = 0;
};
// "Grid intervals" and "Auto calculate intervals": the bounds snapped to the intervals.
GridGeometry GeometryFromIntervals(const PlaneBounds& b, double xInt, double yInt);
// "Max. no. rows/cols": `m` nodes along the longer side, the interval to 3 decimals.
// Throws UserError for m below 2.
GridGeometry GeometryFromMaxRows(const PlaneBounds& b, double maxRows);

}  // namespace orv

namespace orv {

// The vertex block of an Avizo surface file: the first line beginning "Vertices" gives
// the count after its ninth character, the next lines one vertex each. Lines may end in
// LF, CR LF or CR. `cmToMm` multiplies by 10, `reverseZ` negates x and z. A file without
// a "Vertices" line, a count of 0 or a block shorter than its count give a UserError
// naming the file. Reports the bytes read to `progress`, when given, and stops when it is
// cancelled. With `crLfCopy` the whole file is read, and every line of it is appended
// there with CR LF (the text of WithCrLf), so that one read serves both.
std::vector<XYZPoint> ReadSurfVertices(const std::string& path, bool cmToMm, bool reverseZ,
                                       Progress* progress = nullptr,
                                       std::string* crLfCopy = nullptr);

// The text of a file with every line ended by CR LF, whatever its line ends were.
std::string WithCrLf(const std::string& path);

}  // namespace orv

namespace orv {

// A text matrix of grey levels: one image row per line, values parted by tabs (blanks and
// commas accepted), a tab at the end of a line allowed. Throws UserError naming the file
// when it is empty, when a value is no number, or when a row's length differs from the
// first row's.
struct TextMatrix {
    int nc = 0, nr = 0;
    std::vector<double> v;           // row by row from the file's first line
    double at(int c, int r) const {  // both from 1
        return v[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nc) +
                 static_cast<std::size_t>(c - 1)];
    }
};
TextMatrix ReadTextMatrix(const std::string& path);

// The point file of a grey-level matrix: x = (c - 1) xint, y = (r - 1) yint, from the
// file's last line at y = 0; z = value * zs (or the value itself when `useZ`).
std::vector<XYZPoint> GreyMatrixPoints(const TextMatrix& m, double xint, double yint, double zs,
                                       bool useZ);

}  // namespace orv
