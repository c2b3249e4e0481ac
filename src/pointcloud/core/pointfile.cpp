/*
 * Reads point text files into a PointCloud, one point per line, and writes points back out as text
 * in one of two forms. ReadPointText pulls lines from a LineReader, has AppendNumberLine split
 * each into numbers, and checks each line's count. Any failure throws a UserError, so a caller
 * gets a whole cloud or nothing; a TextFileError from the reader is rewrapped the same way. The
 * quiet overload passes a local Progress. WritePointFile builds the whole text with
 * AppendPointLine before WriteWholeFile is called, so its progress covers only the text building.
 */
#include "pointcloud/core/pointfile.h"

#include <fstream>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/textio.h"

namespace orv {

PointCloud ReadPointText(const std::string& path, int valuesPerPoint, Progress& progress,
                         const std::string& kind) {
    PointCloud cloud;
    // AppendNumberLine appends to this buffer, so it is cleared after each accepted line and a
    // line's values are always its last scan.count entries.
    std::vector<double> numbers;
    try {
        LineReader in(path, kind);
        in.ReportTo(&progress);
        std::string_view line;
        while (in.Next(line)) {
            const NumberLineScan scan = AppendNumberLine(line, numbers);
            // Blank lines are passed over before a message is built, so they cost nothing and
            // never count as a point.
            if (scan.status == NumberLineScan::NoFields) continue;
            const auto where = "The " + kind + " \"" + path + "\", line " + std::to_string(in.LineNumber());
            if (scan.status == NumberLineScan::NotANumber)
                throw UserError(where + ": \"" + std::string(scan.badField) +
                                "\" is not a number. Each line holds the numbers of one point; "
                                "nothing was written from this file.");
            // NotANumber is tested first so that its message can quote the bad field; any other
            // failed scan is reported as an empty field.
            if (!scan.ok())
                throw UserError(where + " holds an empty field. Each line holds the numbers of "
                                        "one point; nothing was written from this file.");
            if (scan.count != static_cast<std::size_t>(valuesPerPoint))
                throw UserError(where + " holds " + std::to_string(scan.count) +
                                " numbers; each line must hold " + std::to_string(valuesPerPoint) +
                                (valuesPerPoint == 4 ? " (x, y, z, t)" : " (x, y, z)") +
                                ". Nothing was written from this file.");
            // v points at the first value this line added: numbers {1, 2, 3} with count 3 gives
            // v[0] = 1.
            const double* v = numbers.data() + numbers.size() - scan.count;
            cloud.points.push_back({v[0], v[1], v[2]});
            // t grows only with four values per point, so t then always holds exactly one entry
            // per point.
            if (valuesPerPoint == 4) cloud.t.push_back(v[3]);
            numbers.clear();
        }
    } catch (const TextFileError& e) {
        // The cloud being filled is local, so a read failure leaves the caller nothing half-read.
        throw UserError(std::string(e.what()) + "; nothing was written from it.");
    }
    return cloud;
}

PointCloud ReadPointText(const std::string& path, int valuesPerPoint, const std::string& kind) {
    Progress quiet;
    return ReadPointText(path, valuesPerPoint, quiet, kind);
}

void RequirePoints(const std::vector<XYZPoint>& points, const std::string& path,
                   const std::string& kind) {
    if (points.empty())
        throw UserError("The " + kind + " \"" + path +
                        "\" holds no points; nothing was written from it.");
}

// Negates x and z in place and leaves y; running it twice gives the points back.
void MirrorForMould(std::vector<XYZPoint>& points) {
    for (auto& p : points) {
        p.x = -p.x;
        p.z = -p.z;
    }
}

void AppendPointLine(std::string& out, const XYZPoint& p, PointFileForm form) {
    std::ostringstream s;
    // Only the print form puts a zone between the numbers; the write form puts nothing there.
    if (form == PointFileForm::Print) {
        PrintForm w(s);
        w.Num(p.x).Zone().Num(p.y).Zone().Num(p.z).EndLine();
    } else {
        WriteForm w(s);
        w.Num(p.x).Num(p.y).Num(p.z).EndLine();
    }
    out += s.str();
}

void WritePointFile(const std::string& path, const std::vector<XYZPoint>& points,
                    PointFileForm form, Progress* progress) {
    // Making the text of ten million points takes seconds.
    constexpr std::size_t kPointsPerReport = std::size_t{1} << 16;
    const auto n = static_cast<std::int64_t>(points.size());
    std::string text;
    // Forty bytes per point is only a first size; the string grows past it when the lines are
    // longer.
    text.reserve(points.size() * 40);
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Reports at points 0, 65,536, 131,072 and so on: 100,000 points report at 0 and 65,536,
        // then the closing Step(n, n).
        if (progress && k % kPointsPerReport == 0)
            progress->Step(static_cast<std::int64_t>(k), n);
        AppendPointLine(text, points[k], form);
    }
    if (progress) progress->Step(n, n);
    // The file is touched only once all the text exists.
    WriteWholeFile(path, text, "point file");
}

}  // namespace orv
