#pragma once
// Point files of the point-cloud tools: reading x, y, z (or x, y, z, t) per line, the
// mould mirror, and the three ways the tools write points. No window: the callers show
// what these return or throw.
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// A cloud as read, in file order; `t` holds the fourth value of each point when four
// values per point were asked for, and is empty otherwise.
struct PointCloud {
    std::vector<XYZPoint> points;
    std::vector<double> t;
};

// Reads one point per line, `valuesPerPoint` (3 or 4) numbers separated by commas,
// blanks or tabs. Lines holding nothing but separators are passed over (a trailing empty
// line is common). Throws UserError naming the file and the line when a line holds a
// text that is not a number or another count of numbers, and when the file cannot be
// read; nothing is returned from a half-read file. `kind` names the file in messages
// ("point file"). Reports to `progress` as it reads; stops with OperationCancelled.
PointCloud ReadPointText(const std::string& path, int valuesPerPoint, Progress& progress,
                         const std::string& kind = "point file");
PointCloud ReadPointText(const std::string& path, int valuesPerPoint = 3,
                         const std::string& kind = "point file");

// Refuses a cloud without a point, naming its file: UserError "The <kind> "<path>" holds
// no points; nothing was written from it." (A file of blank lines reads as no points.)
void RequirePoints(const std::vector<XYZPoint>& points, const std::string& path,
                   const std::string& kind = "point file");

// Scans of a negative impression: x and z change sign, y stays.
void MirrorForMould(std::vector<XYZPoint>& points);

// How a point file is written:
//   Print: print zones of 14 columns, each number with a blank in front when not
//          negative and one after it (" .5 ");
//   Comma: comma-separated write form (".5,-2,3").
// Both end lines with CR LF.
enum class PointFileForm { Print, Comma };

// One line per point, x, y, z, to `path` through a temporary file (nothing half-written
// is left under the name). Throws UserError naming the file when it cannot be written.
// The lines are made before anything is written: they report the points done to
// `progress` (when given), and a stop asked for there ends the write with
// OperationCancelled, the file as it was.
void WritePointFile(const std::string& path, const std::vector<XYZPoint>& points,
                    PointFileForm form, Progress* progress = nullptr);

// The text of one x, y, z line in `form` (with its CR LF), appended to `out`.
void AppendPointLine(std::string& out, const XYZPoint& p, PointFileForm form);

}  // namespace orv
