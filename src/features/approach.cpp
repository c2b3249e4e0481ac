/*
 * Builds the approach angle table from the slice rows. Each non-blank row is turned into the
 * occlusal frame, its height is smoothed by a 5-row and a 9-row window, and horizontal steps and
 * running distances are added. Then come each smoothed profile's slope angles, their circular
 * means in blocks of five rows, and the circular grand means of the absolute angles. The helpers
 * take member pointers, so one body fills both the ZM5 and the ZM9 columns. Missing values stay
 * empty optionals and print as empty fields; Or0 reads them as 0 wherever a number is needed.
 */
#include "features/approach.h"

#include <cmath>
#include <sstream>

#include "features/featuresteps.h"
#include "shared/geometry.h"
#include "shared/textio.h"

namespace orv {

namespace {

double Or0(const std::optional<double>& v) {
    return v.value_or(0.0);
}

// The slope angles of one smoothed profile on rows first..last.
void SlopeAngles(std::vector<ApproachRow>& rows, int first, int last,
                 std::optional<double> ApproachRow::*zm, std::optional<double> ApproachRow::*angR,
                 std::optional<double> ApproachRow::*angD, int& flatSteps) {
    // `first` must be at least 1 because row i - 1 is read. The callers start one row after the
    // first smoothed row (3 after 2, 5 after 4), so the previous smoothed height always exists.
    for (int i = first; i <= last; ++i) {
        const double dxy = Or0(rows[i].deltaXY);
        if (dxy == 0) {  // no horizontal step: no slope to measure
            ++flatSteps;
            continue;
        }
        // For example, a rise of 1 over a step of 1 gives atan(1) = 0.785398 rad, and 0.785398 *
        // 180 / 3.14159 gives about 45.0000 degrees.
        const double r = std::atan((Or0(rows[i].*zm) - Or0(rows[i - 1].*zm)) / dxy);
        rows[i].*angR = r;
        rows[i].*angD = r * 180 / kApproachPi;
    }
}

// The direction of the mean of unit vectors at the given angles, from the axis: the arc
// cosine of C / R, clamped at the axis. Empty when there is no angle or no mean direction.
std::optional<double> MeanDirection(const std::vector<double>& angles) {
    // Example: angles 0 and pi/2 give C = 0.5, S = 0.5 and R = 0.7071, so C / R = 0.7071 and the
    // result is pi/4. The sign of S is dropped, so results lie in 0..pi. The test !(R > 0) also
    // catches NaN.
    if (angles.empty()) return std::nullopt;
    double c = 0, s = 0;
    for (double a : angles) {
        c += std::cos(a);
        s += std::sin(a);
    }
    c /= static_cast<double>(angles.size());
    s /= static_cast<double>(angles.size());
    const double r = std::sqrt(c * c + s * s);
    if (!(r > 0)) return std::nullopt;
    return ArcCos(c / r);  // C / R of +-1 (a flat crest) gives 0 or pi, not a division by 0
}

// Block means over whole blocks of five rows from `first`, within first..last.
void BlockMeans(std::vector<ApproachRow>& rows, int first, int last,
                std::optional<double> ApproachRow::*angR,
                std::optional<double> ApproachRow::*mean) {
    // Only whole blocks count. With first 3 and last 12, the blocks are rows 3..7 and 8..12, and
    // their means go on rows 5 and 10. Rows without an angle are left out of their block, and a
    // block with no angle gets no mean.
    for (int start = first; start + 4 <= last; start += 5) {
        std::vector<double> shifted;
        for (int i = start; i < start + 5; ++i)
            if (rows[i].*angR) shifted.push_back(*(rows[i].*angR) + kApproachShift);
        // atan angles lie in (-pi/2, pi/2). The shift moves them into (0, pi), where the
        // sign-blind arc cosine keeps them apart, and the 90 degrees are taken off again. For
        // example, angles of -0.5 all become 1.0708, which gives 61.35 - 90 = about -28.65
        // degrees.
        if (auto d = MeanDirection(shifted)) rows[start + 2].*mean = *d * 180 / kApproachPi - 90;
    }
}

std::optional<double> GrandMean(const std::vector<ApproachRow>& rows, int first, int last,
                                std::optional<double> ApproachRow::*angR) {
    // Absolute values keep rising and falling slopes from cancelling. An empty range, for a short
    // slice, leaves the vector empty and the mean empty.
    std::vector<double> absAngles;
    for (int i = first; i <= last; ++i)
        if (rows[i].*angR) absAngles.push_back(std::abs(*(rows[i].*angR)));
    const auto d = MeanDirection(absAngles);
    if (!d) return std::nullopt;
    return *d * 180 / kApproachPi;
}

}  // namespace

ApproachAngles ComputeApproachAngles(const std::vector<SliceRow>& slice, const Vec3& occ) {
    ApproachAngles a;
    const int M = static_cast<int>(slice.size());
    auto& rows = a.rows;
    rows.resize(slice.size());

    for (int i = 0; i < M; ++i) {
        // A blank row keeps empty XTrans, YTrans and ZTrans, which Or0 reads as 0 in everything
        // below.
        if (IsBlankSliceRow(slice[i])) {
            ++a.blankRows;
            continue;
        }
        const Vec3 t = AlignToVector({slice[i].x, slice[i].y, slice[i].z}, occ);
        rows[i].XTrans = t.x;
        rows[i].YTrans = t.y;
        rows[i].ZTrans = t.z;
    }

    // The window i-2..i+2 stays inside 0..M-1. For M = 6, only rows 2 and 3 get a ZM5.
    for (int i = 2; i <= M - 3; ++i) {
        double sum = 0;
        for (int k = i - 2; k <= i + 2; ++k)
            sum += Or0(rows[k].ZTrans);
        rows[i].ZM5 = sum / 5;
    }
    for (int i = 4; i <= M - 5; ++i) {
        // Eight neighbours plus five times the centre make 13 shares. For example, heights of 1
        // with a centre of 2 give (8 + 10) / 13 = 1.385.
        double sum = 0;  // the centre counts five times
        for (int k = i - 4; k <= i + 4; ++k)
            sum += (k == i ? 5 : 1) * Or0(rows[k].ZTrans);
        rows[i].ZM9 = sum / 13;
    }

    // Row 0 has no row before it, so its step and running distance are 0. The guard keeps an empty
    // slice from indexing.
    if (M > 0) {
        rows[0].deltaXY = 0.0;
        rows[0].cumXY = 0.0;
    }
    for (int i = 1; i < M; ++i) {
        // A blank row's x and y count as 0, so a step to or from a blank row measures the distance
        // from the frame's origin.
        const double dx = Or0(rows[i].XTrans) - Or0(rows[i - 1].XTrans);
        const double dy = Or0(rows[i].YTrans) - Or0(rows[i - 1].YTrans);
        rows[i].deltaXY = std::sqrt(dx * dx + dy * dy);
        rows[i].cumXY = Or0(rows[i - 1].cumXY) + *rows[i].deltaXY;
    }

    SlopeAngles(rows, 3, M - 3, &ApproachRow::ZM5, &ApproachRow::ZM5AngR, &ApproachRow::ZM5AngD,
                a.flatSteps);
    int flat9 = 0;
    SlopeAngles(rows, 5, M - 5, &ApproachRow::ZM9, &ApproachRow::ZM9AngR, &ApproachRow::ZM9AngD,
                flat9);
    BlockMeans(rows, 3, M - 3, &ApproachRow::ZM5AngR, &ApproachRow::ZM5MeanAngD);
    BlockMeans(rows, 5, M - 5, &ApproachRow::ZM9AngR, &ApproachRow::ZM9MeanAngD);
    a.GrandMeanZ5 = GrandMean(rows, 3, M - 3, &ApproachRow::ZM5AngR);
    a.GrandMeanZ9 = GrandMean(rows, 5, M - 5, &ApproachRow::ZM9AngR);

    const std::string m = std::to_string(M);
    if (a.blankRows > 0)
        a.warnings.push_back(std::to_string(a.blankRows) + " of the " + m +
                             " slice rows lie off the grid or on a blanked part of it. They "
                             "have no point in the occlusal frame, and their heights count as "
                             "0 in the smoothed heights and angles.");
    if (a.flatSteps > 0)
        a.warnings.push_back(std::to_string(a.flatSteps) +
                             " slice rows lie at the place of the row before them, so they have "
                             "no slope angle; they are left out of the means.");
    // ZM5 angles need rows 3..M-3, which is empty below M = 6. For M = 6, only row 3 has one. The
    // else branch covers longer slices where every step was flat.
    if (M <= 5)
        a.warnings.push_back("The slice has " + m +
                             " rows; GrandMeanZ5 needs 6 or more and is left empty.");
    else if (!a.GrandMeanZ5)
        a.warnings.push_back("No row has a ZM5 slope angle, so GrandMeanZ5 is left empty.");
    // Likewise, ZM9 angles need rows 5..M-5, which first holds a row, row 5, at M = 10.
    if (M <= 9)
        a.warnings.push_back("The slice has " + m +
                             " rows; GrandMeanZ9 needs 10 or more and is left empty.");
    else if (!a.GrandMeanZ9)
        a.warnings.push_back("No row has a ZM9 slope angle, so GrandMeanZ9 is left empty.");
    return a;
}

std::string ApproachTableText(const ApproachAngles& a) {
    std::ostringstream s;
    s << kApproachHeader << "\r\n";
    WriteForm w(s);
    auto put = [&w](const std::optional<double>& v) {
        if (v)
            w.Num(*v);
        else
            w.Empty();
    };
    // Every row puts out the same 13 fields in header order; only row 0 adds the two grand means
    // as fields 14 and 15.
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const ApproachRow& r = a.rows[i];
        for (const auto* v :
             {&r.XTrans, &r.YTrans, &r.ZTrans, &r.deltaXY, &r.cumXY, &r.ZM5, &r.ZM5AngR, &r.ZM5AngD,
              &r.ZM5MeanAngD, &r.ZM9, &r.ZM9AngR, &r.ZM9AngD, &r.ZM9MeanAngD})
            put(*v);
        if (i == 0) {
            put(a.GrandMeanZ5);
            put(a.GrandMeanZ9);
        }
        w.EndLine();
    }
    return s.str();
}

// For example, "crest.dat" gives "cresttrs_aaresults.csv". A path of four characters or fewer
// gives the bare "trs_aaresults.csv".
std::string ApproachTableName(const std::string& slicePath) {
    const std::string stem =
        slicePath.size() > 4 ? slicePath.substr(0, slicePath.size() - 4) : std::string();
    return stem + "trs_aaresults.csv";
}

}  // namespace orv
