/*
 * Turns landmark trial files into slice lines, matches the slice rows back to the landmarks, and
 * sums up the trials. TrialList collects the trial paths one add at a time, and CountLandmarks
 * fixes the landmark count m from the first trial. ReadTrialLandmarks then takes m points from
 * each trial, WriteTrialLine writes them as an open line to slice along, and MatchTrial finds each
 * landmark's height and distance in the slice rows. ComputeLandmarkStats reduces a LandmarkRun to
 * means, variances and distances, which the text builders format and the listing helpers check for
 * unmatched or blank heights.
 */
#include "planes/landmarks.h"

#include <cmath>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

void TrialList::Add(const std::string& folder, const std::string& name, long long count) {
    if (count < 1) throw UserError("Please enter number of blanking files", "Dat files");
    // Position 1 on a first add or the first after Restart, else one past the last. Example: count
    // 3 and currTrial 3 gives next 4, which is refused. Every check runs before any field changes,
    // so a refused add leaves the list as it was.
    const int next = firstTrial ? 1 : currTrial + 1;
    if (next > count)
        throw UserError("The list holds " + std::to_string(count) + " trial" +
                            (count == 1 ? "" : "s") +
                            " and all of them are added. Raise \"No. "
                            "of data files\" to add more, or press Reset to start a new list.",
                        "Dat files");
    if (count > 100000)
        throw UserError("A list of " + std::to_string(count) +
                            " trials is more than can be "
                            "digitised; enter the number of trial files.",
                        "Dat files");
    // The count is read again at every add. Because next never exceeds count, currTrial always
    // stays within numTrials.
    numTrials = static_cast<int>(count);
    currTrial = next;
    if (firstTrial) {
        files.assign(numTrials, std::string());
        firstTrial = false;
    } else {
        // Lowering the count drops the entries beyond it; raising it adds empty slots that
        // Complete reports until they are filled.
        files.resize(numTrials);
    }
    dir = folder;
    // The folder already ends in its separator, so joining the two strings gives the full path.
    files[currTrial - 1] = folder + name;
}

const std::vector<std::string>& TrialList::Complete() const {
    // After Restart the old entries still sit in files, but firstTrial makes them count as no list
    // at all.
    if (firstTrial || files.empty())
        throw UserError("No trial file has been added. Add the trial files first.", "Dat files");
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].empty())
            throw UserError("Trial " + std::to_string(i + 1) + " of " +
                                std::to_string(files.size()) +
                                " has not been added. Add every trial, or lower \"No. of data "
                                "files\" and add again after Reset.",
                            "Dat files");
    return files;
}

int CountLandmarks(const std::string& firstTrial) {
    std::int64_t lines = 0, landmarks = 0;
    try {
        // Counted only as far as the bound: a huge file is refused as soon as it passes it.
        // Blank lines at the end (an editor's closing line end) hold no landmark; blank
        // lines between landmarks still count.
        LineReader in(firstTrial, "file");
        // The bound lets one extra line be read, so a file longer than kMaxLandmarks ends with
        // lines at kMaxLandmarks + 1 and is refused below.
        for (std::string_view line; lines <= kMaxLandmarks && in.Next(line);) {
            ++lines;
            // landmarks keeps the number of the last non-blank line. Example: "1,2", "", "3,4", ""
            // gives 4 lines and 3 landmarks.
            if (line.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) landmarks = lines;
        }
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + ". Choose the trial files again.");
    }
    if (lines > kMaxLandmarks)
        throw UserError("The first trial file " + firstTrial + " holds more than " +
                        std::to_string(kMaxLandmarks) +
                        " lines, more landmarks than a trial can list. Choose the trial files "
                        "again.");
    return static_cast<int>(landmarks);
}

std::vector<XYPoint> ReadTrialLandmarks(const std::string& path, int m) {
    const NumberList list = ReadNumberListFile(path);
    // Not ok with badLine 0 means nothing could be read. A bad line instead keeps the values
    // before it, which are checked against the count below.
    if (!list.ok && list.badLine == 0)
        throw UserError("The trial file " + path + " cannot be read.");
    // Values are taken in x,y pairs, so m landmarks need 2m values; any values beyond them are
    // ignored.
    if (static_cast<long long>(list.values.size()) < 2LL * m)
        throw UserError(
            "The trial file " + path + " holds " + std::to_string(list.values.size() / 2) +
            " landmarks" +
            (list.ok ? ""
                     : " before line " + std::to_string(list.badLine) + ", which is not a point,") +
            " but the first trial holds " + std::to_string(m) +
            ". Every trial must list the same landmarks.");
    std::vector<XYPoint> pts(m);
    for (int j = 0; j < m; ++j)
        pts[j] = {list.values[2 * j], list.values[2 * j + 1]};
    return pts;
}

void WriteTrialLine(const std::string& blnPath, const std::vector<XYPoint>& landmarks) {
    WriteBlankingLine(blnPath, landmarks, 0, false, BlnForm::Comma);
}

TrialMatch MatchTrial(const std::vector<XYPoint>& landmarks, const std::vector<SliceRow>& slice) {
    TrialMatch t;
    t.z.resize(landmarks.size());
    t.dist.resize(landmarks.size());
    // Doubles are compared exactly, and the first matching row wins. rows grows only on a match,
    // so it can be shorter than landmarks.
    for (std::size_t j = 0; j < landmarks.size(); ++j) {
        for (const SliceRow& r : slice) {
            if (r.x == landmarks[j].x && r.y == landmarks[j].y) {
                t.z[j] = r.z;
                t.dist[j] = r.dist;
                t.rows.push_back(r);
                break;
            }
        }
    }
    // Sums the 3-D segment lengths of every consecutive row pair, whether or not matched; a slice
    // of zero or one rows gives 0.
    for (std::size_t k = 1; k < slice.size(); ++k) {
        const double dx = slice[k].x - slice[k - 1].x, dy = slice[k].y - slice[k - 1].y;
        const double h = std::sqrt(dx * dx + dy * dy);
        const double dz = slice[k].z - slice[k - 1].z;
        t.pathLen3D += std::sqrt(h * h + dz * dz);
    }
    return t;
}

void WriteSliceMatchFile(const std::string& path, const TrialMatch& t) {
    std::ostringstream s;
    WriteForm w(s);
    // Only matched rows are written, in landmark order.
    for (const SliceRow& r : t.rows)
        w.Num(r.x).Num(r.y).Num(r.z).EndLine();
    WriteWholeFile(path, s.str(), "slice match file");
}

void WriteLandmarkHeightFile(const std::string& path, const std::vector<XYPoint>& landmarks,
                             const TrialMatch& t) {
    std::ostringstream s;
    WriteForm w(s);
    // t.z must have one entry per landmark, as MatchTrial on the same landmarks gives.
    for (std::size_t j = 0; j < landmarks.size(); ++j) {
        w.Num(landmarks[j].x).Num(landmarks[j].y);
        if (t.z[j])
            w.Num(*t.z[j]);
        else
            w.Empty();
        w.EndLine();
    }
    WriteWholeFile(path, s.str(), "landmark height file");
}

std::string LandmarkHeightFileName(const std::string& trialPath) {
    // Example: "t1.dat" becomes "t1z.dat". A path shorter than four characters is dropped whole,
    // leaving "z.dat".
    return trialPath.substr(0, trialPath.size() >= 4 ? trialPath.size() - 4 : 0) + "z.dat";
}

LandmarkStats ComputeLandmarkStats(const LandmarkRun& run) {
    LandmarkStats s;
    const int n = s.n = run.Trials();
    const int m = s.m = run.Landmarks();
    // Every later loop relies on each lm[i] holding m points and each match[i] holding m heights
    // and distances.
    if (n < 1 || m < 2)
        throw UserError(
            "The statistics need at least 2 landmarks in each trial; the trials "
            "hold " +
                std::to_string(m) + ". Digitise at least two landmarks.",
            "Landmark");
    // Unmatched values count as 0 in every sum below.
    auto zOf = [&](int i, int j) { return run.match[i].z[j].value_or(0.0); };
    auto dOf = [&](int i, int j) { return run.match[i].dist[j].value_or(0.0); };
    s.xMean.assign(m, 0);
    s.yMean.assign(m, 0);
    s.zMean.assign(m, 0);
    for (int j = 0; j < m; ++j) {
        double sx = 0, sy = 0, sz = 0;
        for (int i = 0; i < n; ++i) {
            sx += run.lm[i][j].x;
            sy += run.lm[i][j].y;
            sz += zOf(i, j);
        }
        s.xMean[j] = sx / n;
        s.yMean[j] = sy / n;
        s.zMean[j] = sz / n;
    }
    s.xVar.resize(m);
    s.xSd.resize(m);
    s.yVar.resize(m);
    s.ySd.resize(m);
    s.zVar.resize(m);
    s.zSd.resize(m);
    s.aveVar.resize(m);
    s.aveSd.resize(m);
    // With one trial the vectors resized above keep empty optionals, which the table writes as
    // empty fields.
    if (n != 1) {
        for (int j = 0; j < m; ++j) {
            double qx = 0, qy = 0, qz = 0, r2 = 0;
            for (int i = 0; i < n; ++i) {
                const double dx = run.lm[i][j].x - s.xMean[j];
                const double dy = run.lm[i][j].y - s.yMean[j];
                const double dz = zOf(i, j) - s.zMean[j];
                qx += dx * dx;
                qy += dy * dy;
                qz += dz * dz;
                r2 += dx * dx + dy * dy + dz * dz;
            }
            s.xVar[j] = qx / (n - 1);
            s.yVar[j] = qy / (n - 1);
            s.zVar[j] = qz / (n - 1);
            s.xSd[j] = std::sqrt(*s.xVar[j]);
            s.ySd[j] = std::sqrt(*s.yVar[j]);
            s.zSd[j] = std::sqrt(*s.zVar[j]);
            // Divided by the number of landmarks (not by 3), as the stored tables are.
            s.aveVar[j] = r2 / (static_cast<double>(n - 1) * m);
            s.aveSd[j] = std::sqrt(*s.aveVar[j]);
        }
    }
    // A full symmetric m x m matrix with a zero diagonal, holding the 3-D distances between mean
    // landmarks.
    s.meanDist.assign(m, std::vector<double>(m, 0.0));
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) {
            const double dx = s.xMean[a] - s.xMean[b], dy = s.yMean[a] - s.yMean[b];
            const double h = std::sqrt(dx * dx + dy * dy);
            const double dz = s.zMean[a] - s.zMean[b];
            s.meanDist[a][b] = std::sqrt(h * h + dz * dz);
        }
    s.distMean.assign(m, 0);
    s.distSd.resize(m);
    // The mean and SD over the trials of each landmark's distance along its slice.
    for (int t = 0; t < m; ++t) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += dOf(i, t);
        s.distMean[t] = sum / n;
        if (n != 1) {
            double q = 0;
            for (int i = 0; i < n; ++i)
                q += (dOf(i, t) - s.distMean[t]) * (dOf(i, t) - s.distMean[t]);
            s.distSd[t] = std::sqrt(q / (n - 1));
        }
    }
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += run.match[i].pathLen3D;
    s.pathMean = sum / n;
    if (n != 1) {
        double q = 0;
        for (int i = 0; i < n; ++i)
            q += (run.match[i].pathLen3D - s.pathMean) * (run.match[i].pathLen3D - s.pathMean);
        s.pathSd = std::sqrt(q / (n - 1));
    }
    // The chain over consecutive mean landmarks. Example: m 3 gives meanDist[0][1] +
    // meanDist[1][2].
    for (int w = 0; w + 1 < m; ++w)
        s.S += s.meanDist[w][w + 1];
    return s;
}

namespace {
WriteForm& NumOrEmpty(WriteForm& w, const std::optional<double>& v) {
    // An empty field keeps the columns aligned where a value needs two trials.
    return v ? w.Num(*v) : w.Empty();
}
}  // namespace

std::string LandmarkTableText(const LandmarkStats& s) {
    std::ostringstream o;
    WriteForm w(o);
    w.Text(
         "Landmark, x_mean, x_variance, x_sd, y_mean, y_variance, y_sd, z_mean, z_variance, "
         "z_sd, ave_variance, ave_sd")
        .EndLine();
    for (int j = 0; j < s.m; ++j) {
        w.Text(std::to_string(j + 1)).Num(s.xMean[j]);
        NumOrEmpty(w, s.xVar[j]);
        NumOrEmpty(w, s.xSd[j]).Num(s.yMean[j]);
        NumOrEmpty(w, s.yVar[j]);
        NumOrEmpty(w, s.ySd[j]).Num(s.zMean[j]);
        NumOrEmpty(w, s.zVar[j]);
        NumOrEmpty(w, s.zSd[j]);
        NumOrEmpty(w, s.aveVar[j]);
        NumOrEmpty(w, s.aveSd[j]).EndLine();
    }
    w.Text("Direct distances between means of landmarks").EndLine();
    // Each pair is written once with a < b; m 3 gives 1-2, 1-3 and 2-3.
    for (int a = 0; a < s.m; ++a)
        for (int b = a + 1; b < s.m; ++b)
            w.Text(std::to_string(a + 1)).Text("to").Num(b + 1).Num(s.meanDist[a][b]).EndLine();
    // The "±" is the single byte of the program's code page, as the stored tables hold it.
    w.Text("Mean \xB1 SD 2D distances between landmarks").EndLine();
    // Starts at t 1, so landmark 1's own distance is not written; row t is labelled as from
    // landmark 1 to landmark t+1.
    for (int t = 1; t < s.m; ++t) {
        w.Text("1     to").Num(t + 1).Num(s.distMean[t]);
        NumOrEmpty(w, s.distSd[t]).EndLine();
    }
    w.Text("Mean \xB1 SD 3D distances along surface between first and last landmarks").EndLine();
    w.Text("1     to  ").Num(s.m).Num(s.pathMean);
    NumOrEmpty(w, s.pathSd).EndLine();
    w.Text("Mean 3D distances between all landmarks from first to last landmark").EndLine();
    w.Num(s.S).EndLine();
    return o.str();
}

std::string ToothLengthText(const LandmarkStats& s) {
    std::ostringstream o;
    // at() throws when there are fewer than two landmarks. Halves round to even at three decimals,
    // so 2.0625 gives 2.062.
    WriteForm(o).Num(RoundHalfEven(s.meanDist.at(0).at(1), 3)).EndLine();
    return o.str();
}

std::string PlaneDistanceBlock(const LandmarkStats& s, const std::string& line,
                               const PlaneCoefs& plane) {
    // z = a*x + b*y + c rewritten as -a*x - b*y + z = c, giving the normal and constant used
    // below.
    const double Nx = -plane.a, Ny = -plane.b, Nz = 1, Nc = plane.c;
    std::ostringstream o;
    PrintForm p(o);
    p.Text("Formula for surface: Nx*x + Ny*y + Nz*z = Nc").EndLine();
    p.Text("Nx").Zone().Text("Ny").Zone().Text("Nz").Zone().Text("Nc").EndLine();
    p.Num(Nx).Zone().Num(Ny).Zone().Num(Nz).Zone().Num(Nc).EndLine();
    p.Text("Formula for surface: z = Zx*x + Zy*y + Zc").EndLine();
    p.Text("z(x,y) = (").Zone().Num(plane.a).Zone().Text(" * x) + (").Zone().Num(plane.b);
    p.Zone().Text(" * y) + (").Zone().Num(plane.c).Zone().Text(")").EndLine();
    p.Text(line).EndLine();
    p.Text("Distance of Point from plane").EndLine();
    const double len = std::sqrt(Nx * Nx + Ny * Ny + Nz * Nz);
    for (int j = 0; j < s.m; ++j) {
        // The point-to-plane distance |N.p - Nc| / |N|. Example: the plane z = 5 gives N (0,0,1)
        // and len 1, so a mean landmark at z 8 lies 3 from it.
        const double d = std::abs(Nx * s.xMean[j] + Ny * s.yMean[j] + Nz * s.zMean[j] - Nc) / len;
        p.Text(std::to_string(j + 1)).Zone().Num(d).EndLine();
    }
    return o.str();
}

namespace {
template <class Pred>
std::vector<std::string> ListLandmarks(const LandmarkRun& run, Pred pick) {
    std::vector<std::string> out;
    for (int i = 0; i < run.Trials(); ++i)
        for (std::size_t j = 0; j < run.match[i].z.size(); ++j)
            if (pick(run.match[i].z[j]))
                out.push_back("trial " + std::to_string(run.place.empty() ? i + 1 : run.place[i]) +
                              ", landmark " + std::to_string(j + 1));
    return out;
}
}  // namespace

std::vector<std::string> UnmatchedLandmarks(const LandmarkRun& run) {
    return ListLandmarks(run, [](const std::optional<double>& z) { return !z; });
}

std::vector<std::string> BlankLandmarks(const LandmarkRun& run) {
    // These heights also enter ComputeLandmarkStats unchanged.
    return ListLandmarks(run, [](const std::optional<double>& z) { return z && *z > kSliceBlank; });
}

}  // namespace orv
