// The point chain without the window: point files gridded through the stages by the
// built-in engine in process, in both dialects, on files in a temporary folder; what the
// window would show goes to a view that records it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/pointchain.h"
#include "engine/grid/gridfile.h"
#include "platform/core/errors.h"
#include "shared/version.h"
#include "support/recording_feedback.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// What the chain told its view.
class RecordingChainView : public PointChainView {
  public:
    void StartFile(int i, int count, const std::string& baseName, bool clearCounters) override {
        started.push_back(std::to_string(i) + "/" + std::to_string(count) + " " + baseName +
                          (clearCounters ? " cleared" : ""));
    }
    void ShowSetting(Box box, const std::string& text) override { shown[box] = text; }
    void ShowCount(Counter counter, std::size_t n) override { counts[counter] = n; }
    std::unique_ptr<Progress> StageProgress(Counter) override {
        return std::make_unique<Progress>();
    }
    void OutlineFailed(const std::string& message) override { failures.push_back(message); }
    bool GoOnDespite(const std::string& warning) override {
        asked.push_back(warning);
        return goOn;
    }
    void Note(const std::string& line) override { notes.push_back(line); }

    bool goOn = true;  // the answer to the spacing warning
    std::vector<std::string> started, failures, asked, notes;
    std::map<Box, std::string> shown;
    std::map<Counter, std::size_t> counts;
};

// A round scan: the points of a lattice 0.02 apart within 0.5 of (0.5, 0.5), a dome
// z = 1 - r^2 over them; with `stray` one more point far below the disc, which leaves the
// outline's walk no way on.
std::string DiscScan(bool stray = false) {
    std::string s;
    char line[64];
    for (int r = 0; r <= 50; ++r)
        for (int c = 0; c <= 50; ++c) {
            if ((c - 25) * (c - 25) + (r - 25) * (r - 25) > 625) continue;
            const double x = c * 0.02, y = r * 0.02;
            std::snprintf(line, sizeof line, "%.2f,%.2f,%.6f\r\n", x, y,
                          1 - (x - 0.5) * (x - 0.5) - (y - 0.5) * (y - 0.5));
            s += line;
        }
    if (stray) s += "0.50,-3.00,0.5\r\n";
    return s;
}

class PointChainRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        Surfer().app = AttachSurfer(false);
    }

    // The files `names` of the test folder as the window lists them: each read from its
    // own name first.
    ConversionList List(std::initializer_list<const char*> names) const {
        ConversionList files{BaseRule::LastDotOff};
        for (const char* n : names) {
            EXPECT_EQ(files.Add(dir.str(), n), AddResult::Added) << n;
            ListedFile& f = files[files.FileCount()];
            f.InPath = f.FullName;
        }
        return files;
    }
    // The stages at default settings and the intervals the window starts with (0.03),
    // gridded by the nearest neighbour (version 6 grids by kriging whatever is chosen).
    static PointChainOptions Options(bool undercuts = true, bool outline = true) {
        PointChainOptions o;
        o.xInt = o.yInt = 0.03;
        o.algorithm = 6;
        o.removeUndercuts = undercuts;
        o.blankOutline = outline;
        return o;
    }
    PointChainResult Run(ConversionList& files, const PointChainOptions& o) {
        return RunPointChain(Surfer().app, files, o, view, progress);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    engine::Grid Read(const std::string& name) const {
        return engine::ReadGridFile(dir.file(name));
    }
    // The node of `g` nearest (x, y).
    static double At(const engine::Grid& g, double x, double y) {
        return g.at(static_cast<int>(std::lround((x - g.xMin) / g.dx())),
                    static_cast<int>(std::lround((y - g.yMin) / g.dy())));
    }

    RecordingChainView view;
    RecordingFeedback progress;
};

// Each stage hands its file to the next by name; the grid lies beside the input, blanked
// outside the outline when the outline ran. A mould scan is mirrored once (x and z
// negated), whichever stages run. The run tells every file it leaves, each once.
TEST_P(PointChainRun, StagesHandOverByNameAndTheGridLiesBesideTheInput) {
    dir.write("x.txt", DiscScan());
    struct Case {
        const char* name;
        bool undercuts, outline, mould;
        const char* grid;     // as gridded
        const char* blanked;  // the file's OutName at the end: empty when nothing blanked
        std::set<std::string> written;
    };
    const Case cases[] = {
        {"every stage",
         true,
         true,
         false,
         "x-uct84_21p.grd",
         "x-uct84_21pb.grd",
         {"x-uct84_21.txt", "x-uct84_21_rej.txt", "x-uct84_21pblnpts.bln",
          "x-uct84_21pblnptsinfo.txt", "x-uct84_21p.txt", "x-uct84_21p.grd", "x-uct84_21pb.grd"}},
        {"no stage", false, false, false, "x.grd", "", {"x.grd"}},
        {"mould, no stage", false, false, true, "xm.grd", "", {"xm.grd"}},
        {"mould, undercuts",
         true,
         false,
         true,
         "x-uct84_21mm.grd",
         "",
         {"x-uct84_21m.txt", "x-uct84_21m_rej.txt", "x-uct84_21mm.grd"}},
        {"mould, outline",
         false,
         true,
         true,
         "xpm.grd",
         "xpmb.grd",
         {"xpblnpts.bln", "xpblnptsinfo.txt", "xp.txt", "xpm.grd", "xpmb.grd"}},
        {"mould, every stage",
         true,
         true,
         true,
         "x-uct84_21mpm.grd",
         "x-uct84_21mpmb.grd",
         {"x-uct84_21m.txt", "x-uct84_21m_rej.txt", "x-uct84_21mpblnpts.bln",
          "x-uct84_21mpblnptsinfo.txt", "x-uct84_21mp.txt", "x-uct84_21mpm.grd",
          "x-uct84_21mpmb.grd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : Files())
            if (name != "x.txt") std::filesystem::remove(dir.file(name));
        view = RecordingChainView{};
        progress.written.clear();
        ConversionList files = List({"x.txt"});
        PointChainOptions o = Options(c.undercuts, c.outline);
        o.mould = c.mould;
        const PointChainResult r = Run(files, o);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.xInt, 0.03);
        EXPECT_EQ(r.yInt, 0.03);
        std::set<std::string> want = c.written;
        want.insert("x.txt");
        EXPECT_EQ(Files(), want);
        std::multiset<std::string> told;
        for (const std::string& f : progress.written)
            told.insert(std::filesystem::path(f).filename().string());
        EXPECT_EQ(told, std::multiset<std::string>(c.written.begin(), c.written.end()));
        EXPECT_EQ(files[1].OutName, dir.file(*c.blanked ? c.blanked : c.grid));
        EXPECT_EQ(view.started, std::vector<std::string>{"1/1 x cleared"});
        EXPECT_TRUE(view.asked.empty());
        EXPECT_TRUE(view.failures.empty());
        if (c.undercuts) {
            EXPECT_EQ(view.counts[PointChainView::Counter::UndercutPoints], 1961u);
        }

        // Mirrored once: x runs from the disc's right edge to 0 and the dome's top lies at -1.
        const double side = c.mould ? -1 : 1;
        const engine::Grid g = Read(c.grid);
        // The outline's fillers reach a node beyond the disc on each side.
        const int nodes = c.outline ? 37 : 34;
        EXPECT_EQ(g.nCols, nodes);
        EXPECT_EQ(g.nRows, nodes);
        EXPECT_NEAR(std::min(side * g.xMin, side * g.xMax), c.outline ? -0.03 : 0, 1e-9);
        EXPECT_NEAR(std::max(side * g.xMin, side * g.xMax), c.outline ? 1.05 : 0.99, 1e-9);
        EXPECT_NEAR(At(g, side * 0.51, 0.51), side * 1, 0.01);
        // The corner lies outside the disc: gridded, and blanked where the outline ran.
        EXPECT_LT(At(g, side * 0.99, 0.99), 1e37);
        if (*c.blanked) {
            const engine::Grid b = Read(c.blanked);
            EXPECT_GE(At(b, side * 0.99, 0.99), 1e37);
            EXPECT_GE(At(b, 0, 0), 1e37);
            EXPECT_NEAR(At(b, side * 0.51, 0.51), side * 1, 0.01);
        }
    }
}

// A file is read once; each stage hands its points to the next in memory, as its file
// holds them: the kept points are judged by the outline stage and gridded even when the
// kept-points file is spoiled in between. An Alicona export goes through every stage the
// same way, its header left out, as the same points in plain text do.
TEST_P(PointChainRun, StagesHandTheirPointsOnAsTheirFilesHoldThem) {
    dir.write("x.txt", DiscScan());
    ConversionList plain = List({"x.txt"});
    Run(plain, Options());
    std::map<std::string, std::string> expected;
    for (const std::string& name : Files())
        expected[name] = dir.read(name);

    // The outline stage starts: spoil the undercut stage's file.
    struct Spoiling : RecordingChainView {
        std::string file;
        std::unique_ptr<Progress> StageProgress(Counter counter) override {
            if (counter == Counter::OutlinePoints) std::ofstream(file) << "not a point\r\n";
            return RecordingChainView::StageProgress(counter);
        }
    } spoiling;
    spoiling.file = dir.file("x-uct84_21.txt");
    ConversionList again = List({"x.txt"});
    RunPointChain(Surfer().app, again, Options(), spoiling, progress);
    for (const char* name : {"x-uct84_21pblnpts.bln", "x-uct84_21p.txt", "x-uct84_21pb.grd"})
        EXPECT_EQ(dir.read(name), expected[name]) << name;

    for (const std::string& name : Files())
        if (name != "x.txt") std::filesystem::remove(dir.file(name));
    const std::string points = DiscScan();
    dir.write("a.txt", "{ " + std::to_string(std::count(points.begin(), points.end(), '\n')) +
                           " } points\r\n" + points);
    ConversionList alicona = List({"a.txt"});
    PointChainOptions o = Options();
    o.input = PointChainOptions::Input::Alicona;
    Run(alicona, o);
    for (const auto& [name, text] : expected) {
        if (name != "x.txt") {
            EXPECT_EQ(dir.read("a" + name.substr(1)), text) << name;
        }
    }
}

// An STL's spacing is measured over its distinct vertices, not its facets' corners (a
// vertex stands in as many facets as meet there): the STL and its own vertices as point
// text give one figure. Here 36 vertices 0.1 apart stand in one facet each and 25 vertices
// 0.3 apart in ten each, so the corners would say 0.3. The automatic intervals' refusal
// comes before any file is written, and advises the figure the spacing warning gives.
TEST_P(PointChainRun, AnStlAndItsOwnVerticesGiveOneSpacing) {
    std::vector<std::array<double, 2>> fine, coarse;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            fine.push_back({c * 0.1, r * 0.1});
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            coarse.push_back({2 + c * 0.3, r * 0.3});
    std::string stl = "solid s\r\n", text;
    auto vertex = [&](const std::array<double, 2>& v) {
        char line[80];
        std::snprintf(line, sizeof line, "      vertex %.1f %.1f 0\r\n", v[0], v[1]);
        stl += line;
    };
    auto facet = [&](const std::array<double, 2>& a, const std::array<double, 2>& b,
                     const std::array<double, 2>& c) {
        stl += "  facet normal 0 0 1\r\n    outer loop\r\n";
        vertex(a), vertex(b), vertex(c);
        stl += "    endloop\r\n  endfacet\r\n";
    };
    for (std::size_t k = 0; k < fine.size(); k += 3)
        facet(fine[k], fine[k + 1], fine[k + 2]);
    for (int repeat = 0; repeat < 10; ++repeat)
        for (std::size_t k = 0; k < coarse.size(); ++k)
            facet(coarse[k], coarse[(k + 1) % coarse.size()], coarse[(k + 2) % coarse.size()]);
    dir.write("s.stl", stl + "endsolid s\r\n");
    for (const auto& v : fine)
        text += std::to_string(v[0]) + "," + std::to_string(v[1]) + ",0\r\n";
    for (const auto& v : coarse)
        text += std::to_string(v[0]) + "," + std::to_string(v[1]) + ",0\r\n";
    dir.write("t.txt", text);

    PointChainOptions o = Options(false, false);
    o.xInt = o.yInt = 0.05;  // finer than the spacing: the warning names it
    view.goOn = false;
    for (const char* name : {"s.stl", "t.txt"}) {
        o.input =
            *name == 's' ? PointChainOptions::Input::Stl : PointChainOptions::Input::PointText;
        ConversionList files = List({name});
        EXPECT_TRUE(Run(files, o).stopped);
    }
    ASSERT_EQ(view.asked.size(), 2u);
    EXPECT_EQ(view.asked[0].rfind("The points of s.stl are about 0.1 apart.", 0), 0u)
        << view.asked[0];
    EXPECT_EQ(view.asked[0].substr(view.asked[0].find(" are ")),
              view.asked[1].substr(view.asked[1].find(" are ")));
    EXPECT_NE(view.asked[0].find("Use an interval of at least 0.11."), std::string::npos)
        << view.asked[0];

    o.input = PointChainOptions::Input::Stl;
    o.geometry = PointChainOptions::Geometry::Auto;
    ConversionList files = List({"s.stl"});
    try {
        Run(files, o);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("0.11, in \"X,Y\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"s.stl", "t.txt"}));
}

// An interval finer than the points' spacing: one file asks before anything is written,
// and No stops with nothing written; a batch asks nothing, writes the warning to a log
// beside each file and grids every file.
TEST_P(PointChainRun, ASpacingWarningAsksForOneFileAndIsLoggedInABatch) {
    dir.write("x.txt", DiscScan());
    dir.write("y.txt", DiscScan());
    PointChainOptions o = Options();
    o.xInt = o.yInt = 0.01;
    const std::string finer = "The grid interval 0.01 is finer than that";

    view.goOn = false;
    ConversionList one = List({"x.txt"});
    EXPECT_TRUE(Run(one, o).stopped);
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0].rfind("The points of x.txt are about 0.02 apart.", 0), 0u)
        << view.asked[0];
    EXPECT_NE(view.asked[0].find(finer), std::string::npos) << view.asked[0];
    EXPECT_EQ(Files(), (std::set<std::string>{"x.txt", "y.txt"}));

    // Yes goes on; the warning is the user's answer now, not a log.
    view = RecordingChainView{};
    one = List({"x.txt"});
    EXPECT_FALSE(Run(one, o).stopped);
    EXPECT_EQ(view.asked.size(), 1u);
    EXPECT_TRUE(Files().count("x-uct84_21pb.grd"));
    EXPECT_FALSE(Files().count("x_spacing.log"));

    for (const std::string& name : Files())
        if (name != "x.txt" && name != "y.txt") std::filesystem::remove(dir.file(name));
    view = RecordingChainView{};
    view.goOn = false;  // never asked
    ConversionList batch = List({"x.txt", "y.txt"});
    EXPECT_EQ(SpacingLogPath(batch[2]), dir.file("y_spacing.log"));
    const PointChainResult r = Run(batch, o);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.xInt, 0.01);
    EXPECT_TRUE(view.asked.empty());
    ASSERT_EQ(view.notes.size(), 2u);
    for (const char* base : {"x", "y"}) {
        SCOPED_TRACE(base);
        const std::string b = base;
        const std::string log = dir.read(b + "_spacing.log");
        // Each entry names the file and the version of the program that wrote it.
        EXPECT_NE(log.find("  " + dir.file(b + ".txt") + "  The Orvelin " + VersionText() + "\r\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(finer), std::string::npos) << log;
        EXPECT_NE(log.find("the undercut search radius 0.021 (the interval gives 0.006) and the "
                           "outline bin size 0.021 (the interval gives 0.015) were used."),
                  std::string::npos)
            << log;
        EXPECT_TRUE(Files().count(b + "-uct84_21pb.grd"));
    }
    EXPECT_EQ(view.notes[1],
              "File 2 of 2, y.txt: 0 of 1,961 points taken out as undercuts (0 %). Settings "
              "finer than the points' spacing (about 0.02). See " +
                  dir.file("y_spacing.log") + ".");
}

// The log is added to, never replaced: a file of the user's under its name, and the
// entries of earlier runs, stay as they were.
TEST_P(PointChainRun, ASpacingLogKeepsWhatItHeld) {
    dir.write("x.txt", DiscScan());
    dir.write("y.txt", DiscScan());
    const std::string notes = "y: scanned twice, the second scan kept";  // no line end
    dir.write("y_spacing.log", notes);
    PointChainOptions o = Options();
    o.xInt = o.yInt = 0.01;
    for (int run = 1; run <= 2; ++run) {
        ConversionList batch = List({"x.txt", "y.txt"});
        Run(batch, o);
    }
    const std::string log = dir.read("y_spacing.log");
    EXPECT_EQ(log.rfind(notes + "\r\n", 0), 0u) << log;
    const std::string entry = "  " + dir.file("y.txt") + "  The Orvelin " + VersionText() + "\r\n";
    const std::size_t first = log.find(entry);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(entry, first + entry.size()), std::string::npos)
        << "the second run's entry replaced the first:\n"
        << log;
}

// An outline that does not close: the view is told, and the file's grid is written without
// blanking under a name that says so, which the status line and the log keep after the
// message; the next file of the batch is blanked as usual.
TEST_P(PointChainRun, AnOutlineThatDoesNotCloseLeavesTheGridUnblanked) {
    dir.write("x.txt", DiscScan(true));
    dir.write("y.txt", DiscScan());
    ConversionList files = List({"x.txt", "y.txt"});
    Run(files, Options(false, true));
    const std::string said =
        "x_unblanked.grd is not blanked: the outline failed at bin size 0.045 (more than 1,000 "
        "points excluded; remove stray points in point cloud: E004).";
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_EQ(view.notes[0],
              "File 1 of 2, x.txt: " + said + " See " + dir.file("x_spacing.log") + ".");
    EXPECT_NE(dir.read("x_spacing.log").find(said + "\r\n"), std::string::npos);
    ASSERT_EQ(view.failures.size(), 1u);
    EXPECT_NE(view.failures[0].find("E004"), std::string::npos) << view.failures[0];
    EXPECT_NE(view.failures[0].find("The grid " + dir.file("x_unblanked.grd") + " of " +
                                    dir.file("x.txt") + " is written without blanking."),
              std::string::npos)
        << view.failures[0];
    EXPECT_EQ(files[1].OutName, dir.file("x_unblanked.grd"));
    EXPECT_EQ(files[2].OutName, dir.file("ypb.grd"));
    EXPECT_EQ(Files(), (std::set<std::string>{"x.txt", "x_unblanked.grd", "x_spacing.log", "y.txt",
                                              "ypblnpts.bln", "ypblnptsinfo.txt", "yp.txt",
                                              "yp.grd", "ypb.grd"}));
    // Outside the disc and the stray point, where blanking would have taken the nodes.
    const engine::Grid g = Read("x_unblanked.grd");
    EXPECT_LT(At(g, 0.99, 0.99), 1e37);
    EXPECT_LT(At(g, 0, -2), 1e37);
    EXPECT_GE(At(Read("ypb.grd"), 0.99, 0.99), 1e37);

    // A single file: the message box, then the same sentence in the status line.
    view = RecordingChainView{};
    ConversionList one = List({"x.txt"});
    Run(one, Options(false, true));
    EXPECT_EQ(view.failures.size(), 1u);
    EXPECT_EQ(view.notes, std::vector<std::string>{said});
}

// The outline's walk too long at the bin size asked for: the bin grows by a third of it
// until a walk closes, and the status line, like the outline's info file, gives the bin of
// the walk that closed. A band two points wide and 5,100 long has more than 10,000 points
// around it at bins finer than twice its spacing.
TEST_P(PointChainRun, AnOutlineBinThatGrewIsReported) {
    std::string band;
    char line[64];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5100; ++c) {
            std::snprintf(line, sizeof line, "%.2f,%.2f,1\r\n", c * 0.02, r * 0.02);
            band += line;
        }
    dir.write("x.txt", band);
    PointChainOptions o = Options(false, true);
    o.defaults = false;
    o.outlineBinSize = 0.021;
    o.outlineOffset = 0.5;
    ConversionList files = List({"x.txt"});
    Run(files, o);
    const std::string info = dir.read("xpblnptsinfo.txt");
    EXPECT_EQ(info.substr(info.find("\r\n") + 2, 5), ".028,") << info;
    EXPECT_EQ(view.notes, std::vector<std::string>{"The blanking outline closed at bin size 0.028: "
                                                   "its walk at 0.021 grew too long, so the bin "
                                                   "grew by a third."});
}

// The undercut stage says how many points it took out, of how many, and their share.
TEST_P(PointChainRun, TheUndercutStageSaysWhatItTookOut) {
    // Ten points a unit under the dome: an overhang's underside.
    std::string scan = DiscScan();
    for (int k = 0; k < 10; ++k)
        scan += "0." + std::to_string(30 + 4 * k) + ",0.5,-0.25\r\n";
    dir.write("x.txt", scan);
    ConversionList files = List({"x.txt"});
    PointChainOptions o = Options(true, false);
    o.xInt = o.yInt = 0.05;  // a radius wider than the spacing: nothing else to say
    Run(files, o);
    EXPECT_EQ(ReadPointRecords(dir.file("x-uct120_30_rej.txt")).size(), 10u);
    EXPECT_EQ(view.notes.back(), "10 of 1,971 points taken out as undercuts (1 %).");

    const struct {
        std::size_t removed, of;
        const char* said;
    } cases[] = {
        {1333, 5109, "1,333 of 5,109 points taken out as undercuts (26 %)."},
        {0, 5109, "0 of 5,109 points taken out as undercuts (0 %)."},
        {1, 1000, "1 of 1,000 points taken out as undercuts (under 1 %)."},
        {999, 1000, "999 of 1,000 points taken out as undercuts (over 99 %)."},
        {1000, 1000, "1,000 of 1,000 points taken out as undercuts (100 %)."},
        {1234567, 2000000, "1,234,567 of 2,000,000 points taken out as undercuts (62 %)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UndercutsTakenOut(c.removed, c.of), c.said);
}

// Esc between files: the run stops before the next file, and what it wrote stays.
TEST_P(PointChainRun, AStopBetweenFilesEndsTheRunBeforeTheNextFile) {
    dir.write("x.txt", DiscScan());
    dir.write("y.txt", DiscScan());
    ConversionList files = List({"x.txt", "y.txt"});
    // Asked at the report before the second file (the reads of the files report between).
    struct StopBeforeSecondFile : RecordingFeedback {
        void Report(std::int64_t done, std::int64_t total) override {
            RecordingFeedback::Report(done, total);
            if (done == 1 && total == 2) Cancel();
        }
    } stopping;
    EXPECT_THROW(RunPointChain(Surfer().app, files, Options(false, false), view, stopping),
                 OperationCancelled);
    EXPECT_EQ(stopping.written, std::vector<std::string>{dir.file("x.grd")});
    std::vector<std::pair<std::int64_t, std::int64_t>> fileSteps;
    for (const auto& r : stopping.reports)
        if (r.second == 2) fileSteps.push_back(r);
    EXPECT_EQ(fileSteps, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(stopping.reports.back(), fileSteps.back());
    EXPECT_EQ(view.started, (std::vector<std::string>{"1/2 x cleared", "2/2 y cleared"}));
    EXPECT_EQ(Files(), (std::set<std::string>{"x.txt", "y.txt", "x.grd"}));
}

// With default settings the undercut radius (half the X interval and a tenth) and the
// outline's bin (1.5 X intervals) rise to the spacing where the interval would make them
// finer, and the view shows the values used; typed settings are used as typed and shown
// nowhere.
TEST_P(PointChainRun, DefaultSettingsRiseToTheSpacingAndAreShown) {
    dir.write("x.txt", DiscScan());
    using Box = PointChainView::Box;
    struct Case {
        const char* name;
        double xInt;
        bool defaults;
        std::map<Box, std::string> shown;
        const char* note;
        const char* kept;  // the undercut stage's points
    };
    const std::string apart =
        "The points of x.txt are about 0.02 apart; with \"Use default "
        "settings\" ";
    const Case cases[] = {
        {"radius raised",
         0.03,
         true,
         {{Box::SearchRadius, "0.021"},
          {Box::UndercutBinSize, "0.021"},
          {Box::Threshold, "0.084"},
          {Box::OutlineBinSize, "0.045"}},
         "the undercut search radius 0.021 (the interval gives 0.018) was used.",
         "x-uct84_21.txt"},
        {"both raised",
         0.012,
         true,
         {{Box::SearchRadius, "0.021"},
          {Box::UndercutBinSize, "0.021"},
          {Box::Threshold, "0.084"},
          {Box::OutlineBinSize, "0.021"}},
         "the undercut search radius 0.021 (the interval gives 0.007) and the outline bin size "
         "0.021 (the interval gives 0.018) were used.",
         "x-uct84_21.txt"},
        {"none raised",
         0.1,
         true,
         {{Box::SearchRadius, "0.06"},
          {Box::UndercutBinSize, "0.06"},
          {Box::Threshold, "0.240"},
          {Box::OutlineBinSize, "0.15"}},
         "",
         "x-uct240_60.txt"},
        {"typed", 0.03, false, {}, "", "x-uct200_50.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : Files())
            if (name != "x.txt") std::filesystem::remove(dir.file(name));
        view = RecordingChainView{};
        PointChainOptions o = Options();
        // The lattice's own rows and columns: no interval to question.
        o.geometry = PointChainOptions::Geometry::MaxRows;
        o.maxRows = "51";
        o.xInt = o.yInt = c.xInt;
        o.defaults = c.defaults;
        o.undercut.radius = o.undercut.binSize = 0.05;
        o.undercut.threshold = 0.2;
        o.undercut.rule = UndercutRule::Threshold;
        o.outlineBinSize = 0.06;
        ConversionList files = List({"x.txt"});
        Run(files, o);
        EXPECT_TRUE(view.asked.empty());
        EXPECT_EQ(view.shown, c.shown);
        // What the undercut stage did comes first: nothing under this dome.
        const std::string none = "0 of 1,961 points taken out as undercuts (0 %).";
        EXPECT_EQ(view.notes,
                  std::vector<std::string>{*c.note ? none + " " + apart + c.note : none});
        EXPECT_TRUE(Files().count(c.kept)) << ::testing::PrintToString(Files());
    }
}

// A grid's name: the text to add, then for a scan the row count that sets the lattice and
// "m" for a mould; an Avizo surface takes the text to add only. A text that cannot stand
// in a file name is refused naming its box, before anything is written.
TEST_P(PointChainRun, TheGridsNameFollowsTheInputAndItsTextsAreChecked) {
    using Input = PointChainOptions::Input;
    using Geometry = PointChainOptions::Geometry;
    struct Case {
        Input input;
        Geometry geometry;
        bool mould;
        const char* maxRows;
        const char* suffix;  // null: refused naming "Max. no. rows/cols"
    } cases[] = {
        {Input::PointText, Geometry::MaxRows, true, "51", "_a51m"},
        {Input::Alicona, Geometry::MaxRows, false, "51", "_a51"},
        {Input::PointText, Geometry::Intervals, true, "51", "_am"},
        {Input::Stl, Geometry::Auto, false, "5/1", "_a"},
        {Input::Surface, Geometry::MaxRows, true, "51", "_a"},
        {Input::Surface, Geometry::MaxRows, false, "5/1", "_a"},
        {Input::PointText, Geometry::MaxRows, false, "5/1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRows);
        PointChainOptions o = Options();
        o.input = c.input;
        o.geometry = c.geometry;
        o.mould = c.mould;
        o.maxRows = c.maxRows;
        o.addToName = "_a";
        if (c.suffix) {
            EXPECT_EQ(PointChainSuffix(o), c.suffix);
            continue;
        }
        dir.write("x.txt", DiscScan());
        ConversionList files = List({"x.txt"});
        try {
            Run(files, o);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("Max. no. rows/cols"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(Files(), std::set<std::string>{"x.txt"});
        EXPECT_TRUE(view.started.empty());
    }
    PointChainOptions o = Options();
    o.addToName = "a:b";
    try {
        PointChainSuffix(o);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("Add to output filename"), std::string::npos)
            << e.what();
    }
}

// An Avizo surface is gridded at the intervals whatever lattice is chosen; with default
// settings its outline takes bins of 6 X intervals and the offset factor 0.1 (its vertices
// lie wider apart than a scan's points), and the stages' counters run on over its files.
TEST_P(PointChainRun, ASurfaceTakesItsOwnLatticeAndOutlineDefaults) {
    // A dome in millimetres, vertices 0.1 apart, in an Avizo surface's vertex block.
    std::string surf = "# HyperSurface 0.1 ASCII\r\n\r\nParameters {\r\n}\r\nVertices 121\r\n";
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 10; ++c) {
            const double x = c * 0.1, y = r * 0.1;
            char line[80];
            std::snprintf(line, sizeof line, "        %.3f %.3f %.6f\r\n", x, y,
                          1 - (x - 0.5) * (x - 0.5) - (y - 0.5) * (y - 0.5));
            surf += line;
        }
    surf += "Patches 1\r\n";
    dir.write("t.surf", surf);
    PointChainOptions o = Options();
    o.input = PointChainOptions::Input::Surface;
    o.surfCmToMm = o.surfReverseZ = false;
    o.geometry = PointChainOptions::Geometry::MaxRows;
    o.maxRows = "5";
    o.outlineOffset = 0.5;  // as typed: not used under default settings
    ConversionList files = List({"t.surf"});
    const PointChainResult r = Run(files, o);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.xInt, 0.03);  // the interval, not the rows
    EXPECT_EQ(view.shown[PointChainView::Box::OutlineBinSize], "0.18");
    EXPECT_EQ(view.shown[PointChainView::Box::OutlineOffset], ".1");
    EXPECT_EQ(view.started, std::vector<std::string>{"1/1 t"});
    EXPECT_TRUE(Files().count("t-uct440_110pb.grd")) << ::testing::PrintToString(Files());
}

INSTANTIATE_TEST_SUITE_P(Dialects, PointChainRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
