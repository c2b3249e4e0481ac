/*
 * Writes the CSV tables of slope, orientation, angularity and surface-area runs into one subfolder
 * per kind under the csv directory. Every table is written through WriteTable, which fills the
 * temporary path of an AtomicFile and then commits it. Batch summaries go through
 * WriteSummaryLine: the first file creates the table with its header, and each later file appends
 * one complete row. The SummaryTable keeps its path between calls, so every file of a batch must
 * pass the same object. Header helpers and value helpers write matching columns, and a summary
 * puts a "File" column in front of both.
 */
#include "texture/tables.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/errors.h"
#include "shared/files.h"

namespace orv {
namespace {

// The body writes into the temporary file inside its own block, so the stream is closed before
// Commit runs. A failed open, write or commit becomes a UserError that names the table's path.
void WriteTable(const std::string& path, const std::function<void(WriteForm&)>& body) {
    AtomicFile file(path);
    {
        std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
        if (!out) throw UserError("Cannot create the table " + path + ".");
        WriteForm w(out);
        body(w);
        // The flush must come before the state check, so that an error while writing buffered data
        // is caught here rather than lost.
        out.flush();
        if (!out) throw UserError("Cannot write the table " + path + ".");
    }
    try {
        file.Commit();
    } catch (const std::exception& e) {
        throw UserError("Cannot write the table " + path + ": " + e.what());
    }
}

// Writes seven values in header order after Info and NoPts: mean, SD, min, max, median, first and
// third quartile.
void StatsLine(WriteForm& w, const SampleStats& s) {
    w.Num(s.SampleMean).Num(s.SampleSD).Num(s.SampleMin).Num(s.SampleMax).Num(s.SampleMed);
    w.Num(s.Sample1Q).Num(s.Sample3Q);
}

void SlopeHeader(WriteForm& w) {
    w.Text("Info").Text("NoPts").Text("SlopeMean").Text("SlopeSD").Text("SlopeMin");
    w.Text("SlopeMax").Text("SlopeMed").Text("Slope1Q").Text("Slope3Q").EndLine();
}

void AngularityHeader(WriteForm& w) {
    w.Text("Info").Text("NoPts").Text("AngularityMean").Text("AngularitySD");
    w.Text("AngularityMin").Text("AngularityMax").Text("AngularityMed");
    w.Text("Angularity1Q").Text("Angularity3Q").EndLine();
}

void SAVolHeader(WriteForm& w) {
    w.Text("Info").Text("SurfaceArea").Text("PlanarArea").Text("ReliefIndex").Text("Volume");
    w.Text("SAVolRatio").EndLine();
}

// An absent ratio (planar area or volume of 0) leaves an empty cell, so the later columns stay
// under their headers.
void NumOrEmpty(WriteForm& w, std::optional<double> v) {
    if (v)
        w.Num(*v);
    else
        w.Empty();
}

void SAVolValues(WriteForm& w, const SurfaceStats& s) {
    w.Text("SAVol").Num(s.surfaceArea).Num(s.planarArea);
    NumOrEmpty(w, s.ReliefIndex());
    w.Num(s.volume);
    NumOrEmpty(w, s.SAVolRatio());
    w.EndLine();
}

}  // namespace

// The returned folder ends in a separator, so callers append the file name directly. An existing
// folder is left as it is. If creation fails, or the path is still not a directory, a UserError is
// thrown with the system message when one exists.
std::string EnsureResultFolder(const std::string& csvDir, const std::string& name) {
    const std::string folder = DirWithSep(csvDir) + name;
    if (!IsDirectory(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !IsDirectory(folder))
            throw UserError("Cannot create the result folder " + folder +
                            (ec ? ": " + ec.message() : std::string()) + ".");
    }
    return DirWithSep(folder);
}

std::string WriteSummaryLine(SummaryTable& table, const std::string& firstPath, int allFilesNext,
                             const std::function<void(WriteForm&)>& header,
                             const std::function<void(WriteForm&)>& row) {
    if (allFilesNext == 0 || table.path.empty()) {
        // The first file of a batch (or a later one whose first never kept a path):
        // a new table with its header.
        table.path = firstPath;
        WriteTable(table.path, [&](WriteForm& w) {
            header(w);
            row(w);
        });
        return table.path;
    }
    // The line is made whole first and added in one write, so that a line that cannot
    // be added is taken back whole.
    std::ostringstream line;
    WriteForm w(line);
    row(w);
    // A later file adds only its row, without a header, to the table the batch's first file
    // created.
    FileAppend(table.path, "summary table").Add(line.str());
    return table.path;
}

namespace {
// The category counts under their header: the category's start (or centre), its count.
void CategoryLines(WriteForm& w, const char* firstHeader, const std::vector<CategoryRow>& rows) {
    // The category table has one header line and then one "start count" line per CategoryRow, in
    // the order SummariseAspectSlope produced them.
    w.Text(firstHeader).Text("NoPts").EndLine();
    for (const CategoryRow& c : rows)
        w.Num(c.start).Num(c.count).EndLine();
}
}  // namespace

std::string WriteAspectSlopeStats(const std::string& csvDir, const std::string& csvBase,
                                  const AspectSlopeStats& st) {
    switch (st.kind) {
        // The slope table has a header, one statistics row, a blank line and then the IntStart
        // bins.
        case AspectSlopeMode::Slope: {
            const std::string path =
                EnsureResultFolder(csvDir, "slope") + csvBase + "slopestats.csv";
            WriteTable(path, [&](WriteForm& w) {
                SlopeHeader(w);
                w.Text("Slope").Num(st.n);
                StatsLine(w, st.sample);
                w.EndLine();
                w.EndLine();
                CategoryLines(w, "IntStart", st.categories);
            });
            return path;
        }
        // An orientation table has no sample statistics, only its labels and the category counts
        // under IntCentre. With k = 8, the first category starts at 0 and the next at 45.
        case AspectSlopeMode::Orientation: {
            const std::string path =
                EnsureResultFolder(csvDir, "orient") + csvBase + "orientstats.csv";
            WriteTable(path, [&](WriteForm& w) {
                w.Text("Info").EndLine();
                w.Text("Orient").EndLine();
                w.EndLine();
                CategoryLines(w, "IntCentre", st.categories);
            });
            return path;
        }
        case AspectSlopeMode::Angularity: {
            const std::string path =
                EnsureResultFolder(csvDir, "angularity") + csvBase + "angularitystats.csv";
            WriteTable(path, [&](WriteForm& w) {
                AngularityHeader(w);
                w.Text("Angularity").Num(st.n);
                StatsLine(w, st.sample);
                w.EndLine();
            });
            return path;
        }
        // Shaded relief has no table; the empty path returned tells the caller nothing was
        // written.
        case AspectSlopeMode::ShadedRelief:
            break;
    }
    return {};
}

std::string WriteAspectSlopeSummary(const std::string& csvDir, const std::string& csvBase,
                                    const AspectSlopeStats& st, int allFilesNext,
                                    SummaryTable& table) {
    const bool slope = st.kind == AspectSlopeMode::Slope;
    // Only slope and angularity have a batch summary; any other kind returns an empty path and
    // leaves `table` unchanged.
    if (!slope && st.kind != AspectSlopeMode::Angularity) return {};
    // The batch table carries no csvBase, and its "00" prefix sets it apart from the per-file
    // tables in the same folder.
    const std::string first = slope
                                  ? EnsureResultFolder(csvDir, "slope") + "00slopestats.csv"
                                  : EnsureResultFolder(csvDir, "angularity") + "00angularstats.csv";
    return WriteSummaryLine(
        table, first, allFilesNext,
        [&](WriteForm& w) {
            // The summary header is "File" followed by the per-file header, which matches the row
            // that begins with csvBase.
            w.Text("File");
            if (slope) {
                SlopeHeader(w);
            } else {
                AngularityHeader(w);
            }
        },
        [&](WriteForm& w) {
            w.Text(csvBase).Text(slope ? "Slope" : "Angularity").Num(st.n);
            StatsLine(w, st.sample);
            w.EndLine();
        });
}

// Writes one "x y value" line per cell that has a value, taking x and y from `work`; this indexes
// `work` by the field's columns and rows, so both must have the same size.
std::string WriteAspectSlopeData(const std::string& csvDir, const std::string& csvBase,
                                 const XYZMatrix& work, const AspectSlopeFields& f,
                                 AspectSlopeMode selected, Progress& progress) {
    const ZField* field = nullptr;
    std::string path;
    switch (selected) {
        case AspectSlopeMode::Slope:
            field = &f.slope;
            path = EnsureResultFolder(csvDir, "slope") + csvBase + "slopedata.csv";
            break;
        case AspectSlopeMode::Orientation:
            field = &f.aspect;
            path = EnsureResultFolder(csvDir, "orient") + csvBase + "orientdata.csv";
            break;
        case AspectSlopeMode::Angularity:
            field = &f.angularity;
            path = EnsureResultFolder(csvDir, "angularity") + csvBase + "angularitydata.csv";
            break;
        case AspectSlopeMode::ShadedRelief:
            return {};
    }
    WriteTable(path, [&](WriteForm& w) {
        for (int r = 1; r <= field->ny; ++r) {
            // Reports progress once per row, as the number of rows finished out of ny.
            progress.Step(r - 1, field->ny);
            for (int c = 1; c <= field->nx; ++c) {
                const double v = (*field)(c, r);
                // Border cells and cells with an empty neighbour hold kEmptyZ and are left out, so
                // the file lists only computed cells.
                if (v == kEmptyZ) continue;
                const XYZPoint& p = work(c, r);
                w.Num(p.x).Num(p.y).Num(v).EndLine();
            }
        }
    });
    return path;
}

std::string WriteSAVolStats(const std::string& csvDir, const std::string& csvBase,
                            const SurfaceStats& s) {
    // The per-file surface table has one header line and one "SAVol" line.
    const std::string path = EnsureResultFolder(csvDir, "savol") + csvBase + "savolstats.csv";
    WriteTable(path, [&](WriteForm& w) {
        SAVolHeader(w);
        SAVolValues(w, s);
    });
    return path;
}

std::string WriteSAVolSummary(const std::string& csvDir, const std::string& csvBase,
                              const SurfaceStats& s, int allFilesNext, SummaryTable& table) {
    const std::string first = EnsureResultFolder(csvDir, "savol") + "00savolstats.csv";
    return WriteSummaryLine(
        table, first, allFilesNext,
        [](WriteForm& w) {
            w.Text("File");
            SAVolHeader(w);
        },
        [&](WriteForm& w) {
            w.Text(csvBase);
            SAVolValues(w, s);
        });
}

}  // namespace orv
