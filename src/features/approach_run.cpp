/*
 * Runs the crest profile through the engine and refuses an empty slice or an all-blank one with a
 * UserError. It then computes the angles, writes their table beside the slice and tells `feedback`
 * the table's path.
 */
#include "features/approach_run.h"

#include "platform/core/errors.h"
#include "shared/files.h"

namespace orv {

ApproachAngleResult RunApproachAngle(const SurferRef& app, const ApproachAngleOptions& o,
                                     RunFeedback& feedback) {
    const std::string slicePath = CrestSlicePath(o.crest.stem);
    const std::vector<SliceRow> slice = RunCrestProfile(app, o.crest, feedback);
    if (slice.empty())
        throw UserError("The slice " + slicePath +
                        " holds no row: the crest does not cross the "
                        "grid. Digitise the crest on the grid.");
    ApproachAngleResult r;
    r.angles = ComputeApproachAngles(slice, o.occ);
    // Blank rows are counted by ComputeApproachAngles, so this check can only follow it.
    if (r.angles.blankRows == static_cast<int>(slice.size()))
        throw UserError("No point of the crest in " + o.crest.crestFile + " lies on the grid " +
                        o.crest.gridPath +
                        ": every row of the slice is blank. Digitise the crest on the grid.");
    r.table = ApproachTableName(slicePath);
    // Written only after both checks, so a refused crest leaves no table behind.
    WriteWholeFile(r.table, ApproachTableText(r.angles), "approach angle table");
    feedback.Wrote(r.table);
    return r;
}

}  // namespace orv
