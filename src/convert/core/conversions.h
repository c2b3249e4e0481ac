#pragma once
// The conversions that need no grid engine, one plain function each: the window reads its
// controls, calls one of these and shows what it returns. Each names its input in every
// message, refuses an output that would replace its input, and writes its output whole
// or not at all.
#include <string>

#include "convert/core/pointconvert.h"

namespace orv {

// "Examine": the point count and the x and y ranges of a point text (records of three
// numbers, wherever the line ends fall; minima from 100000, maxima from -100000).
struct PointFileSummary {
    long long count = 0;
    PlaneBounds bounds;
};
PointFileSummary ExaminePointFile(const std::string& path);

// x, y, z text of a regular grid: "Tiff text" to a VRML ElevationGrid, CSV text to a
// VRML ElevationGrid or a GeoTIFF.
void ConvertTiffTextToVrml(const std::string& in, const std::string& out);
void ConvertCsvToVrml(const std::string& in, const std::string& out);
void ConvertCsvToGeoTiff(const std::string& in, const std::string& out);

// A Picza file to its Full CSV (the scan resampled onto the window's nodes) or Part CSV
// (the points read); `unit` per count (0.025 for millimetres, 25 for micrometres).
enum class PiczaCsvForm { Full, Part };
void ConvertPiczaToCsv(const std::string& in, const std::string& out, double unit,
                       PiczaCsvForm form);
// The unit per Picza count of the "Convert to WRL options": micrometres with "µm", else
// millimetres.
double PiczaUnit(bool micrometres);

// The pixel sizes of a grey-level matrix: voxel sizes as typed, or fields of view over the
// matrix's columns and rows; the height scale is the typed height over 255 unless the
// values in the file are heights themselves.
struct GreyMatrixScale {
    bool fieldOfView = false;  // x, y, z are fields of view, else voxel sizes
    double x = 0, y = 0, z = 0;
    bool useZ = false;  // the file's values are heights
};
// A grey-level matrix read and its node spacings worked out, ready to be gridded. Throws
// UserError for pixel sizes that are not positive and for a matrix of fewer than two rows
// or columns.
struct GreyMatrixPlan {
    TextMatrix matrix;
    double xInt = 0, yInt = 0, zScale = 1;
    bool useZ = false;
    double XMax() const { return (matrix.nc - 1) * xInt; }
    double YMax() const { return (matrix.nr - 1) * yInt; }
};
GreyMatrixPlan PlanGreyMatrix(const std::string& in, const GreyMatrixScale& scale);

}  // namespace orv
