#pragma once
// Multi-tooth point files: many simulated teeth one after another, each as two
// parameter lines (a leading field passed over and parameter 11; parameters 1 to 10),
// its x, y, z point lines and an end line, any line containing "666". The last tooth
// may lack its end line. Plain functions: counting, reading into the store, splitting,
// tooth counts and samples, and the exports of single teeth.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csvview/core/csvgrid.h"
#include "platform/core/progress.h"
#include "platform/core/runfeedback.h"
#include "shared/setaside.h"
#include "texture/matrix.h"

namespace orv {

// Every tooth's grid fits 24 x 24 cells.
inline constexpr int kToothCells = 24;

// True for an end line.
bool IsToothEndLine(std::string_view line);

// True when the file begins as a multi-tooth file does: a first line of two fields, the
// second a number (the leading field and parameter 11), and a second of ten numbers.
// False when it cannot be read.
bool LooksLikeMultiToothFile(const std::string& path);

// The count pass: lines of the file, and each tooth's end line (numbered from 1; a last
// tooth without one ends at the line after the last). Line ends as everywhere: LF, CR LF
// or a lone CR.
struct ToothFileCount {
    std::int64_t lines = 0;
    std::int64_t teeth = 0;
    // For the first million teeth (a file of more is only split): each tooth's end line,
    // and the byte offsets in the file where its block (its parameter and point lines)
    // begins and where its end line begins (the file's size for a tooth without one).
    std::vector<std::int64_t> endLine;
    std::vector<std::int64_t> blockBegin, blockEnd;
    std::int64_t bytes = 0;  // the file's size when counted
    std::int64_t NoTeeth() const { return teeth; }
};
// Goes through the file once, in chunks: memory stays within a few megabytes whatever the
// file's size. Throws UserError naming the file when the count does not fit the free
// memory `availableBytes` (0: not known; the first form asks the system), when the file
// is no single-byte text or has a line longer than the line reader's bound. A file of
// nothing but blanks and line ends counts no tooth (a last block without an end line is
// a tooth only when it holds something).
ToothFileCount CountToothFile(const std::string& path, Progress& progress);
ToothFileCount CountToothFile(const std::string& path, Progress& progress,
                              std::uint64_t availableBytes);

struct Tooth {
    std::array<double, 12> params{};  // 1..11 used
    std::int64_t pointCount = 0;      // its point lines
    bool gridded = false;             // more than 3 points, spacing and grid fitted the store
    std::string notRead;              // why its lines could not be read (it was set aside)
    XYZMatrix grid;                   // XLines x YLines cells (empty when not gridded)
    double zMin = 0, zMax = 0;
    int XLines() const { return grid.nx; }
    int YLines() const { return grid.ny; }
};

// Why a tooth has no grid, as the browser says it ("it has 3 points; a tooth is gridded
// from 4 on"); empty for a gridded tooth.
std::string ToothNoGridReason(const Tooth& t);

struct MultiToothStore {
    std::vector<Tooth> teeth;  // tooth t at teeth[t - 1]
    double AllTeethZMin = 1e10, AllTeethZMax = -1e10;
    std::int64_t NoTeeth() const { return static_cast<std::int64_t>(teeth.size()); }
};

// What a read tells the user, once per read.
struct MultiToothReadReport {
    std::int64_t noSpacing = 0;   // teeth gridded with the "not found" spacing
    std::int64_t tooLarge = 0;    // teeth whose grid does not fit 24 x 24: not stored
    std::int64_t skippedPoints = 0;  // points outside their tooth's grid, left out
    struct Skipped {
        std::int64_t tooth = 0, points = 0;  // tooth number from 1
    };
    std::vector<Skipped> skippedByTooth;  // the teeth that lost points, in file order
    // The teeth whose lines could not be read ("tooth 7"), each with its reason, in file
    // order: each stays in the store without a grid, and the read goes on.
    std::vector<SetAside> aside;
    CSVSpacing lastSpacing;       // of the last gridded tooth
    CSVGridGeometry lastGeometry;
    CSVBounds lastBounds;
};

// The spacings of one tooth's points in file order: y from consecutive points of equal
// x, the least positive step (a zero or negative step is never a spacing); x the least
// positive step between consecutive points, or when there is none the least magnitude
// of the negative steps (a file written with x falling). Compared at 6 decimals, kept
// at 10; kNoSpacing where none.
CSVSpacing ToothSpacing(const std::vector<XYZPoint>& points);

// Grids one tooth: `rule` Default24 (1..24) or Minimum (the points' extent with one
// empty cell on every side); each point goes to column 1 + floor((x - start) / xInt)
// (likewise rows), a later point replacing an earlier one; cells left (0, 0, 0) become
// empty. Points outside the grid are left out and counted.
XYZMatrix GridOneTooth(const std::vector<XYZPoint>& points, const CSVBounds& bounds,
                       const CSVSpacing& spacing, GridSizeRule rule, CSVGridGeometry& geometry,
                       std::int64_t& skipped);

// Reads the teeth of a counted file into a new store. The heights of each tooth are
// negated and moved to a lowest height of 0 (the "Original model file" rule). Teeth are
// parsed and gridded side by side. A tooth that lacks its two parameter lines or whose
// parameter or point line does not hold its numbers is set aside (report.aside, naming
// the file and line) and stays in the store without a grid: one bad tooth costs neither
// the teeth after it nor the file. When every tooth is bad (a file of one tooth too) the
// file is refused with the first tooth's message (UserError; the store is then left
// empty), as it is for a count of no tooth. Reports per tooth; stops with
// OperationCancelled when asked to, and then `store` holds the teeth read so far (in
// order, a gap-free prefix).
void ReadMultiToothFile(const std::string& path, const ToothFileCount& count, GridSizeRule rule,
                        MultiToothStore& store, MultiToothReadReport& report, Progress& progress);

// Cuts a file of more than `maxTeeth` teeth into <dir><base>-1.csv, -2.csv, ...: the
// lines copied unchanged with CR LF ends; a piece ends at the end line of its
// maxTeeth-th tooth, which is not written. Each piece is told to `feedback` once in
// place. Returns the number of pieces.
int SplitToothFile(const std::string& path, const std::string& dir, const std::string& base,
                   std::int64_t maxTeeth, RunFeedback& feedback);

// Tick spacing of the tooth slider: 10 ^ (round(log10(n)) - 1), rounded half to even.
int SliderTickFrequency(std::int64_t noTeeth);

// The browse range: first as typed, last as a whole number; none when the range is
// outside 1..noTeeth, reversed, or its rounded start lies below the typed one.
struct BrowseRange {
    std::int64_t first = 0, last = 0;
    bool ok = false;
};
BrowseRange BrowseRangeOf(double first, double last, std::int64_t noTeeth);

// ---- tooth counts and samples ----

// The 15 files of the simulated data set, in counting order.
std::vector<std::string> DataSetFileNames();

// Counts one file and appends `"name",lines,teeth` to <dir>ToothCount.csv (created
// when missing). Returns the count (lines and teeth).
ToothFileCount CountTeethToList(const std::string& dir, const std::string& name,
                                Progress& progress);
// The same for each of `names` in turn (`onFile` told each name first): a file that
// cannot be counted is set aside (named by its path, with its reason) and the others are
// counted; a single file's failure, and a stop, are thrown as they are. The list is told
// to `feedback` once a line is in it.
struct ToothCounts {
    std::int64_t lastTeeth = 0;  // of the last file counted
    std::size_t counted = 0;
    std::vector<SetAside> aside;
};
ToothCounts CountTeethToList(const std::string& dir, const std::vector<std::string>& names,
                             RunFeedback& feedback,
                             const std::function<void(const std::string&)>& onFile = {});

struct ToothCountRecord {
    std::string name;
    std::int64_t lines = 0, teeth = 0;
};
// The records of a tooth count list. Throws UserError naming the file and line.
std::vector<ToothCountRecord> ReadToothCountList(const std::string& path);

// Draws the sample of `sampleSize` teeth described by <dir>dentsim_e1000_ToothCount.csv
// and adds it to the end of <dir>dentsim_e<N>.csv and of the position list
// <dir>dentsim_e<N>_pos.csv (made when missing), both whole or not at all: the sample is
// drawn into temporaries first, and a failure leaves an earlier sample intact. Each file gives
// round(N * teeth / total) teeth (halves to even), drawn as distinct numbers with the
// program's generator, each draw after WarmUpRandom. The warm-ups read the local clock,
// or `clock` when given: the sample then follows from the generator's state alone
// (tests). Refused (UserError, nothing written) when N is not a whole number of at least
// 1 or exceeds the total, a file's share exceeds its teeth, a listed file is missing or
// holds fewer teeth than its count. Returns the number of teeth written.
struct SampleResult {
    std::string sampleFile, positionFile;
    std::int64_t teeth = 0;
    bool appended = false;  // a sample file of that name existed: this one follows it
};
struct WarmUpClock {
    int dayOfMonth = 1, minute = 0, second = 0;
};
SampleResult ExtractToothSample(const std::string& dir, double sampleSize, Progress& progress,
                                std::optional<WarmUpClock> clock = std::nullopt);
// The same, the two files told to `feedback` once the sample is in them.
SampleResult ExtractToothSample(const std::string& dir, double sampleSize, RunFeedback& feedback);

// ---- exports of single teeth ----

// "P" and the eleven codes of the tooth's parameters joined by "_" (no folder, no
// extension).
std::string ToothFileName(const Tooth& t);
// One line x,y,z per cell, rows from 1, columns from 1 within a row.
void WriteToothCSV(const std::string& path, const Tooth& t);
// Grey levels of the tooth's bitmap, top row first (the last grid row), width XLines:
// round(255 * (z - zMin) / (zMax - zMin)), empty cells and a flat tooth 0.
std::vector<std::uint8_t> ToothGreyLevels(const Tooth& t);
// The VRML 2.0 elevation grid of one tooth (spacing and scale 1, empty cells at zMin).
std::string ToothVrmlText(const Tooth& t, const std::string& path);

}  // namespace orv
