#pragma once
// The cusp volume window's engine pipelines as plain functions: the check that the basal
// plane lies on the topography's lattice, the cusp blanked out of the topography with its
// heights above the plane, and the volumes above the raised planes with their table. The
// window reads its boxes into the options, runs the digitising prompt, calls, and shows
// the result.
#include <string>
#include <vector>

#include "platform/core/runfeedback.h"
#include "surfer/connection.h"

namespace orv {

// The plane grid must lie on the topography's lattice: the topography less the plane,
// into a grid of the run's own that is removed afterwards. A plane the engine cannot
// take away from the topography (another lattice, a grid that cannot be read) is refused
// with the engine's message, naming both grids (UserError). The subtraction reports into
// `feedback` and stops when it asks to (OperationCancelled); nothing is written beside
// the grids.
struct CuspPlaneCheckOptions {
    std::string topoGrid, planeGrid, planeFormula;
};
void RunCuspPlaneCheck(const SurferRef& app, const CuspPlaneCheckOptions& o,
                       RunFeedback& feedback);

// The cusp outlined in `outline` (a digitised point file of at least three points),
// blanked out of the topography and measured above the basal plane:
//  1. `outline` copied to `stem`points.dat, and `stem`points.bln written from it as one
//     closed polygon blanking outside (flag 0);
//  2. the topography blanked outside it into `stem`b.grd;
//  3. that grid less the plane into `stem`btmp.grd;
//  4. the lowest and highest height of that grid.
// A tip that does not stand above the plane leaves no cusp to measure (the plane is not
// the tooth's basal plane, or the outline holds no height): refused with a UserError
// naming the plane and the tip's height. The four files are made aside and put in place
// together once every step succeeded: a refusal, a failure or a stop leaves the files of
// an earlier run whole; `feedback` is told of them once they are in place. Its progress
// takes the blanking as its first half and the subtraction as its second.
struct CuspBlankOptions {
    std::string topoGrid, planeGrid;
    std::string planeFormula;  // the plane's formula file, as the refusal names the plane
    std::string outline;  // the digitised outline (the grid folder's digit.dat)
    std::string stem;     // the grid's folder and base name, then the cusp code
    std::string optionalText{};  // in the plane's names, for the refusal (CuspPlaneAdvice)
};
struct CuspBlankResult {
    std::string blankedGrid, heightGrid;  // `stem`b.grd, `stem`btmp.grd
    double zMin = 0, zMax = 0;            // the heights above the plane
};
CuspBlankResult RunCuspBlank(const SurferRef& app, const CuspBlankOptions& o,
                             RunFeedback& feedback);

// The volume and the positive surface area of the blanked cusp above N + 1 copies of the
// basal plane (`intervals` N, with N + 1 rounded half to even), the first raised to `tip`
// and each next one vertical step lower (CuspVerticalStep of the plane's slopes and
// `interval`), and the cusp volume table of them written to `table`. The plane grids are
// "Plane1.grd", "Plane2.grd", ... in a folder of the run's own, removed afterwards, or
// kept in `keepIn` (a folder with its separator) together with the table.
// Refused with a UserError naming the plane, nothing written: N outside 0 to 10000; a tip
// not above the plane (no cusp rises above it); no volume above any level (the plane is
// not the cusp's basal plane). The progress steps by engine call (two a plane); a stop
// writes nothing. `feedback` is told of the table and the kept planes once they are in
// place.
struct CuspVolumeOptions {
    std::string blankedGrid, planeGrid;
    std::string planeFormula;  // the plane's formula file, as the refusals name the plane
    double slopeA = 0, slopeB = 0;  // the plane's x and y slopes
    double tip = 0;            // the tip's height above the plane
    std::string tipText;       // "Max to use" as typed, for the table
    double intervals = 0;      // N
    double interval = 0;       // the interval along the tilted plane
    std::string divisorText;   // "Divide TL by" as typed, for the table
    std::string table;         // the table's path
    std::string keepIn;        // empty: the plane grids are not kept
    std::string optionalText{};  // in the plane's names, for the refusals (CuspPlaneAdvice)
};
struct CuspVolumeResult {
    int planes = 0;                      // N + 1
    double verticalStep = 0;             // the height between two planes
    std::vector<double> volumes, areas;  // plane by plane, from the tip down
};
CuspVolumeResult RunCuspVolumes(const SurferRef& app, const CuspVolumeOptions& o,
                                RunFeedback& feedback);

}  // namespace orv
