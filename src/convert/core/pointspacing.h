#pragma once
// How far apart a cloud's points lie, and what that asks of the settings that work at a
// scale of their own: the grid interval, the undercut search radius and the outline's
// bin size. A radius finer than the spacing leaves a point's search square holding only
// the point itself or a neighbour on the same flank, so a point under an overhang is never
// judged against the surface above it; an outline bin finer than the spacing leaves the
// outline's walk no step to the next point.
//
// The spacing is taken in x and y between points that lie side by side, not one above
// the other: where a scan's flanks are steep or overhang, points of different parts of
// the surface lie close together in x and y, and their distance in x and y is a fraction
// of the distance between the points of any one part (a quarter of it on a tooth meshed
// at 0.125 mm), too small a scale for a search square to reach the surface above an
// undercut.
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// The median, over the points, of the distance in x and y to the nearest other point
// that lies no more steeply above or below it than 45 degrees (a height difference of at
// most that distance): a point straight above another, or on a wall beside it, is not its
// neighbour in x and y. Points that have no such neighbour among their 1024 nearest in x
// and y (themselves and points at their very x and y counted) are left out, as are
// points with a coordinate that is not finite; of an even count the upper middle value
// is taken. 0 when no point has a neighbour. Over 50,000 points the median is taken over a
// fixed sample of 50,000 of them, each one's neighbour still sought among all the points:
// the same figure on every run, a distance within which 49 to 51 % of all the points have
// their nearest neighbour (bar a chance of about one in ten thousand). That is within a
// few tenths of a percent of the whole cloud's median where the distances spread
// smoothly; where they jump at the middle (a mesh whose edges come in two lengths) it may
// lie on either side of the jump.
//
// Takes the points over (move them in: they are reordered in place, not copied). Time
// about n log n however the points lie, points listed many times over included.
// Reports to `progress` and stops with OperationCancelled when it asks to; the search
// runs in parallel over the points.
double PointSpacing(std::vector<XYZPoint> points, Progress* progress = nullptr);

// The least setting a spacing asks for: the next number above `spacing` on two
// significant digits (0.0876 -> 0.088, 0.02 -> 0.021, 0.125 -> 0.13, 5.2 -> 5.3), so that
// the nearest neighbours fall inside a search square of that half-width. 0 for a spacing
// of 0 or less.
double SettingForSpacing(double spacing);

// True when `setting` lies below `spacing` by more than the rounding of its text.
bool FinerThanSpacing(double setting, double spacing);

// A spacing as messages show it: three significant digits.
std::string SpacingFigure(double spacing);

}  // namespace orv

namespace orv {

// A file's spacing against the settings a point conversion is about to use.
struct SpacingCheck {
    std::string file;      // as messages name it
    double spacing = 0;    // PointSpacing of its points
    double interval = 0;   // the typed grid interval; 0 where the interval is not typed
    bool defaults = true;  // "Use default settings": the stages' settings follow the interval
    bool undercuts = false;
    double radius = 0;  // the undercut search radius: from the interval, or as typed
    bool outline = false;
    double outlineBin = 0;  // the outline's bin size: from the interval, or as typed
};

// What the spacing makes of them. With default settings a radius or outline bin finer
// than the spacing is raised to SettingForSpacing (the others are kept to the bit); typed
// settings are kept, and so is the interval, but each one below 0.9 times the spacing is
// named in `warning` with what it does and what to do.
struct SpacingPlan {
    double radius = 0, outlineBin = 0;  // as the stages use them
    bool radiusRaised = false, binRaised = false;
    std::string warning;  // empty when nothing kept is finer than the spacing
    std::string note;     // the settings raised, for the status line; empty when none
};
// `whereToSet` says where the warning tells the user to set a radius or bin size; empty:
// the conversion window's tab, or its "Use default settings".
SpacingPlan PlanForSpacing(const SpacingCheck& c, const std::string& whereToSet = {});

}  // namespace orv
