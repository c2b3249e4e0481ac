/*
 * Each conversion first refuses an output path that would replace its input. It then reads the
 * input and builds the whole output in memory before handing it to WriteWholeFile or WriteGeoTiff,
 * so a failure while reading or building leaves no output. ExaminePointFile streams numbers across
 * lines and counts every complete triple. PlanGreyMatrix turns the typed scale into node spacings
 * before checking them.
 */
#include "convert/core/conversions.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "convert/core/geotiff.h"
#include "convert/core/gridexport.h"
#include "convert/core/matrixvrml.h"
#include "convert/core/nametext.h"
#include "convert/core/picza.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"

namespace orv {

PointFileSummary ExaminePointFile(const std::string& path) {
    PointFileSummary s;
    PlaneBounds& b = s.bounds;
    // Records of three numbers, wherever the line ends fall.
    std::vector<double> pending;
    LineReader in(path, "point file");
    for (std::string_view line; in.Next(line);) {
        // AppendNumberLine adds this line's numbers to `pending`; only the NotANumber and
        // EmptyField statuses stop the reading, and the message gives the line number.
        const auto scan = AppendNumberLine(line, pending);
        if (scan.status == NumberLineScan::NotANumber || scan.status == NumberLineScan::EmptyField)
            throw UserError("The point file \"" + path + "\" holds text that is no number (line " +
                            std::to_string(in.LineNumber()) + ").");
        std::size_t k = 0;
        // Only whole triples are taken, and z is read past but never bounded. Lines "1 2" then "3
        // 4" leave pending as 1, 2, 3, 4, which gives the point (1, 2) and keeps 4 for the next
        // line. One or two numbers left at the end of the file are never counted.
        for (; k + 3 <= pending.size(); k += 3) {
            const double x = pending[k], y = pending[k + 1];
            ++s.count;
            if (x < b.xmin) b.xmin = x;
            if (y < b.ymin) b.ymin = y;
            if (x > b.xmax) b.xmax = x;
            if (y > b.ymax) b.ymax = y;
        }
        // Dropping the consumed prefix keeps `pending` to at most two values between lines.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return s;
}

void ConvertTiffTextToVrml(const std::string& in, const std::string& out) {
    RefuseReplacingInput(out, in);
    WriteWholeFile(out, TiffTextVrml(ReadNodeLines(in), in), "VRML file");
}

void ConvertCsvToVrml(const std::string& in, const std::string& out) {
    RefuseReplacingInput(out, in);
    WriteWholeFile(out, CsvVrml(PlaceGridNodes(ReadNodeLines(in), in), in), "VRML file");
}

void ConvertCsvToGeoTiff(const std::string& in, const std::string& out) {
    RefuseReplacingInput(out, in);
    WriteGeoTiff(PlaceGridNodes(ReadNodeLines(in), in), out);
}

void ConvertPiczaToCsv(const std::string& in, const std::string& out, double unit,
                       PiczaCsvForm form) {
    RefuseReplacingInput(out, in);
    const PiczaScan scan = ReadPicza(in);
    WriteWholeFile(out,
                   form == PiczaCsvForm::Part ? PiczaPartCsv(scan, unit) : PiczaFullCsv(scan, unit),
                   "CSV file");
}

// 0.025 per count for millimetres, and 0.025 × 1000 = 25 for micrometres.
double PiczaUnit(bool micrometres) {
    return 0.025 * (micrometres ? 1000 : 1);
}

GreyMatrixPlan PlanGreyMatrix(const std::string& in, const GreyMatrixScale& scale) {
    GreyMatrixPlan p;
    p.matrix = ReadTextMatrix(in);
    const TextMatrix& m = p.matrix;
    // A field of view is divided by the count of columns or rows, not by the count of gaps. A
    // field of 10 over 400 columns gives 0.025, and XMax is then 399 × 0.025 = 9.975.
    if (scale.fieldOfView) {
        p.xInt = scale.x / m.nc;
        p.yInt = scale.y / m.nr;
    } else {
        p.xInt = scale.x;
        p.yInt = scale.y;
    }
    p.useZ = scale.useZ;
    // With useZ the file's values are heights, and zScale keeps its default of 1.
    if (!scale.useZ) p.zScale = scale.z / 255;
    // Written as !(v > 0) so that NaN is refused along with zero and negative sizes.
    if (!(p.xInt > 0) || !(p.yInt > 0))
        throw UserError("The pixel sizes must be positive numbers.", "Input voxel sizes");
    if (m.nc < 2 || m.nr < 2)
        throw UserError("The text matrix \"" + in +
                        "\" needs at least two rows and two columns to make a grid.");
    return p;
}

}  // namespace orv
