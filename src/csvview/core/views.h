#pragma once
// What the CSV viewer draws and writes from its matrices, as plain functions: the grey
// views (one pixel per cell, the row with the largest index at the top), the cell
// readouts under the views, the VRML preview file, mirroring and quarter turns of the
// loaded grid, and the point-list export.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csvview/core/csvgrid.h"
#include "platform/core/progress.h"
#include "texture/matrix.h"

namespace orv {

inline constexpr std::uint32_t kGreenRgb = 0xFF00FF00u;

// Grey level of a height in a view whose range is zmin..zmax: 0 for an empty cell and
// for every cell when the range is empty, else 255 (z - zmin) / (zmax - zmin).
double ScaledHeight(double z, double zmin, double zmax);
std::uint32_t GreyRgb(double grey);  // rounded half to even, clipped to 0..255

// Whether a view holds an image, and at what size it was drawn (pixels).
struct ViewState {
    bool Shown = false;
    int Width = 0, Height = 0;
    double CellPixels = 0;
};

struct GreyView {
    int width = 0, height = 0;          // columns, rows of the matrix
    std::vector<std::uint32_t> pixels;  // row-major, row 0 at the top = the last matrix row
    // Per pixel, same layout: the z drawn (an empty cell as zmin), its scaled height
    // and grey value 255 x scaled height.
    std::vector<double> z, frac, grey;
    std::size_t At(int px, int py) const { return static_cast<std::size_t>(py) * width + px; }
};

// "Threshold <=": cells at or below the value (an empty cell counting as zmin) are green.
struct GreyThreshold {
    bool on = false;
    double value = 0;
};

GreyView DrawGreyView(const XYZMatrix& m, double zmin, double zmax,
                      const GreyThreshold& threshold = {});

// The loaded-grid view draws only square cells: 0.999 < xInt / yInt < 1.001.
bool SquareCells(double xInt, double yInt);

// The cell under the mouse at pixel (x, y) of an image of w x h pixels showing a matrix
// of cols x rows: column 1 + Int((x + 1) cols / w) and picture row 1 + Int((y + 1) rows
// / h), each at most the count (and at least 1); the matrix row counts from the bottom.
struct CellUnderMouse {
    int column = 1, pictureRow = 1, matrixRow = 1;
};
CellUnderMouse CellAt(int x, int y, int cols, int rows, int w, int h);

// The texts of the six readout labels.
struct Readout {
    std::string X, Y, Z, XR, YR, ZR;
};
// `viewValue` is the value the view drew at the cell (grey level or the renderer's
// value); none shows an empty text.
Readout ReadoutFor(const XYZMatrix& m, const CellUnderMouse& cell, std::optional<double> viewValue);

// ---- VRML preview ----

// The VRML 2.0 scene the preview and a multi-tooth file's teeth are written as: a white
// background, one light, a "Start" viewpoint and a blue elevation grid.
struct VrmlScene {
    std::string comment;                // a line under the header ("# ..."); empty: none
    std::string position, orientation;  // of the viewpoint
    std::string scale;                  // the grid's, the same on the three axes
    int xDimension = 0, zDimension = 0;
    std::string xSpacing, zSpacing;
};
// The scene's text up to the opening of the heights ("height ["), lines ending CR LF. The
// caller writes one line of heights a grid row and closes with "] } } ] }".
std::string VrmlSceneHead(const VrmlScene& scene);


struct VrmlPreviewInput {
    const XYZMatrix* grid = nullptr;  // the loaded grid
    double xInt = 0, yInt = 0;        // spacings (both 0 before any read: taken as 1)
    int readXLines = 0, readYLines = 0;
    double zMin = 0, zMax = 0;  // bounds of the loaded points
};
// The preview file: an elevation grid of the loaded grid, lines ending CR LF. Heights
// row by row from row 1, each row from the last column to the first; an empty cell is
// written as zMin.
// Reports row by row; stops with OperationCancelled when asked to.
std::string VrmlPreviewText(const VrmlPreviewInput& in, Progress& progress);
// Whether the preview of a grid of `cols` x `rows` nodes is shown, decided before its
// file is written: the viewer shows at most `maxPoints` points and `maxTriangles`
// triangles (two to a cell), and the file and the viewer's scene of it take about
// kPreviewBytesPerNode a node of the memory free, `availableBytes` (0: not known).
// `why` says why not, naming the grid's size, for the viewer's status line.
inline constexpr double kPreviewBytesPerNode = 100;
struct PreviewDecision {
    bool shown = true;
    std::string why;
};
PreviewDecision DecidePreview(int cols, int rows, std::size_t maxPoints, std::size_t maxTriangles,
                              std::uint64_t availableBytes);
// The message shown when the viewer refused a preview it was given: the viewer's
// `readerError` names the file it read, the preview's private copy at
// `previewPath`, which the user never sees; the message names instead the file whose grid
// is shown (`shown`; "" when it has none) and gives the viewer's reason once, ending in
// one full stop: "The 3-D preview cannot show the grid of <shown>: <reason>."
std::string PreviewRefusal(const std::string& readerError, const std::string& previewPath,
                           const std::string& shown);
// Writes the text to `path` (complete or not at all). Throws UserError naming the file.
void WriteTextFile(const std::string& path, const std::string& text);

// ---- mirroring and quarter turns of the loaded grid ----
// Heights move among the cells; a cell's stored x and y stay with its position, and
// travel only with the transposition of the quarter turns.
void MirrorHoriz(XYZMatrix& g);
void MirrorVert(XYZMatrix& g);
void RotateACW(XYZMatrix& g);
void RotateCW(XYZMatrix& g);
void Rotate180(XYZMatrix& g);

// ---- point-list export ----
// One line x,y,z per cell (write form), rows from 1, columns from 1 within a row; an
// empty cell with its own x and y and z = 9999. Throws UserError naming the file.
void WritePointListCSV(const std::string& path, const XYZMatrix& g);

}  // namespace orv
