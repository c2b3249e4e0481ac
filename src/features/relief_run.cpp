/*
 * Matches the two occlusal-vector points to rows of the groove profile, builds the turned profile
 * and the match distances, and writes the relief table unless the far-match warning is declined.
 */
#include "features/relief_run.h"

#include "platform/core/errors.h"
#include "shared/files.h"

namespace orv {

OcclusionReliefResult RunOcclusionRelief(const OcclusionReliefOptions& o, RunFeedback& feedback) {
    const auto m = MatchReliefPoints(o.rows, o.p1, o.p2, o.step);
    if (!m)
        throw UserError(
            "Error - Occlusal vector points must be closer to profile.\n\rRedo occlusal vector "
            "or increase tolerance.",
            "Error");
    OcclusionReliefResult r{*m, OcclusionRelief(o.rows, m->i, m->j),
                            MatchDistances(o.rows, o.p1, o.p2, *m)};
    // A declined warning returns the result with written still false, so the caller keeps the
    // match and relief without a table on disk.
    if (const auto warning = ReliefFarWarning(r.match, r.distances, o.table))
        if (o.goOnWhenFar && !o.goOnWhenFar(*warning)) return r;
    WriteWholeFile(o.table, ReliefTableText(o.rows, r.match, r.relief), "occlusion relief table");
    feedback.Wrote(o.table);
    r.written = true;
    return r;
}

}  // namespace orv
