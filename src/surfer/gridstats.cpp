#include "surfer/gridstats.h"

#include <QCoreApplication>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "surfer/connection.h"

namespace orv {

namespace {

// Removes the export on every way out.
struct TempFile {
    std::string path;
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

std::string NewTempPath() {
    static std::atomic<int> counter{0};
    const auto dir = std::filesystem::temp_directory_path();
    return (dir / ("orvelin-gridstats-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                   std::to_string(++counter) + ".dat"))
        .string();
}

}  // namespace

GridStats ScanXYZExport(const std::string& xyzPath) {
    GridStats s;
    s.GridZMin = 1000000;
    s.GridZMax = -1000000;
    long lines = 0;
    double x1 = 0, y0 = 0;
    bool colsSet = false, anyZ = false;
    std::vector<double> v;
    LineReader in(xyzPath, "grid export");
    for (std::string_view line; in.Next(line);) {
        if (!ParseNumberLine(line, v, EmptyFields::Refuse) || v.size() < 3) continue;
        const double x = v[0], y = v[1], z = v[2];
        if (lines == 0) {
            x1 = x;
            y0 = y;
            s.GridXMin = s.GridXMax = x;
            s.GridYMin = s.GridYMax = y;
        } else if (lines == 1) {
            s.GridXInt = std::abs(x - x1);
        }
        if (y != y0 && s.GridYInt == 0) {
            s.GridYInt = RoundHalfEven(std::abs(y - y0), 6);
            s.GridNumCols = static_cast<int>(lines);
            colsSet = true;
        }
        s.GridXMin = std::min(s.GridXMin, x);
        s.GridXMax = std::max(s.GridXMax, x);
        s.GridYMin = std::min(s.GridYMin, y);
        s.GridYMax = std::max(s.GridYMax, y);
        if (z < 1e37) {
            if (!anyZ) {
                s.GridZMin = s.GridZMax = z;
                anyZ = true;
            }
            s.GridZMin = std::min(s.GridZMin, z);
            s.GridZMax = std::max(s.GridZMax, z);
        }
        ++lines;
    }
    if (lines == 0) throw UserError("The grid export " + xyzPath + " holds no nodes.");
    if (!colsSet) {
        // One row: y never changes.
        s.GridNumCols = static_cast<int>(lines);
        s.GridNumRows = 1;
    } else {
        s.GridNumRows =
            static_cast<long>(RoundHalfEven(static_cast<double>(lines) / s.GridNumCols, 0));
    }
    return s;
}

GridStats ReadGridStats(const std::string& grid) {
    SurferApp() = AttachSurfer(false);
    TempFile temp{NewTempPath()};
    if (SurferIsV6())
        SurferApp()->v6("GridConvert", {grid, temp.path, 3});
    else
        SurferApp()->v8("GridConvert", {{"InGrid", grid}, {"OutGrid", temp.path}, {"OutFmt", 4}});
    return ScanXYZExport(temp.path);
}

}  // namespace orv
