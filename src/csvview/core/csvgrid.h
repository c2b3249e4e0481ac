#pragma once
// Reading an x, y, z point list and gridding it into the loaded height matrix of the
// CSV viewer. Plain functions, no window: the viewer's "Read CSV" calls ReadCSVGrid and
// shows the messages the result asks for. The gridding itself is in gridding.h, the
// streamed read of the text in pointlist_read.h.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "csvview/core/gridding.h"
#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// Reads the numbers of a point list: separated by commas, blanks, tabs or line ends,
// three to a point, in file order (a point may run over a line end). Throws UserError
// naming the file (and the line where it can) when the file cannot be opened, holds a
// text that is not a number, holds no number, or does not hold whole points (a count
// that is not a multiple of three, or every line holding the same count that is not).
// Reports to `progress` as it reads and stops with OperationCancelled when asked to.
// With `availableBytes` (0: not known), a file whose points would take more memory than
// that (PointListReadBytes) is refused with a UserError before they are made.
std::vector<XYZPoint> ReadPointList(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes = 0);
std::vector<XYZPoint> ReadPointList(const std::string& path);

// Each point goes into the cell of its rounded position (GridCells in gridding.h), a later
// point replacing an earlier one; points outside the grid are counted in SkippedPoints.
// `rule` Unset (the "Other" size before any rule was chosen) falls back to Minimum.
// The "no spacing" case is not an error: Spacing.Found() is false and the read goes on
// with kNoSpacing, as the viewer does after its "Error" message.
// The text is never held whole (see pointlist_read.h): the grid is the only large memory
// the read takes, and its size is checked against the memory free (`availableBytes`, by
// default asked of the system; 0 when not known) before it is made, together with the
// `keptBytesPerCell` the caller goes on to take for each cell (kViewerBytesPerCell for
// the viewer's copies and views). Reports to `progress` and stops with
// OperationCancelled when asked to.
CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule,
                          Progress& progress, std::uint64_t availableBytes,
                          double keptBytesPerCell = 0);
CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule);

// The names of a file read by the viewer, from which every output beside it is named:
// the folder with its closing separator, the name less its last four characters, the
// two joined, and the full path.
struct CSVFileNames {
    std::string Dir, Base, Stem, Path;
};
CSVFileNames NamesOfCSVFile(const std::string& dirWithSep, const std::string& name);

// A read as it stood: the file (its path with links resolved, its size and the time of
// its last change) and the options it was read with. Two keys are equal while nothing
// has written to the file and the options are the same, so the grid read then is the
// grid a read now would give.
struct CSVReadKey {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
    bool originalModelFile = false;
    GridSizeRule rule = GridSizeRule::Unset;
    bool operator==(const CSVReadKey&) const = default;
};
// The key of reading `path` now with these options; none when the file cannot be found
// (the read then says why).
std::optional<CSVReadKey> ReadKeyOf(const std::string& path, bool originalModelFile,
                                    GridSizeRule rule);

}  // namespace orv
