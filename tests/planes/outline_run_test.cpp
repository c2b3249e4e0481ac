// The enamel outlines without their window, in both dialects: the outlines asked for
// through a prompt that saves the digit files as the user would, closed and sliced through
// the topography, and the slices turned and written as the outline files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "planes/outline.h"
#include "planes/outline_run.h"
#include "platform/core/errors.h"
#include "shared/textio.h"
#include "support/recording_feedback.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class EnamelOutlineRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        WritePlaneGrid("m1.grd", plane);
    }
    EnamelOutlinesOptions Options(const std::string& count) const {
        return {.grid = dir.file("m1.grd"),
                .folder = dir.str() + "/",
                .stem = dir.file("m1"),
                .countText = count,
                .lastRun = 0};
    }
    // The user's answers, outline by outline: the points saved, or nullptr for Cancel.
    OutlinePrompt Answers(std::vector<const char*> points) {
        return [this, points](int i, const std::string& digitFile, const std::string& copy) {
            asked.push_back(digitFile);
            const char* p = points.at(static_cast<std::size_t>(i - 1));
            if (!p) return false;
            dir.write(digitFile, p);
            std::filesystem::copy_file(dir.file(digitFile), copy,
                                       std::filesystem::copy_options::overwrite_existing);
            return true;
        };
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> all;
        for (const std::string& f : Files())
            all[f] = dir.read(f);
        return all;
    }
    std::vector<std::string> Paths(std::initializer_list<const char*> names) const {
        std::vector<std::string> v;
        for (const char* n : names)
            v.push_back(dir.file(n));
        return v;
    }
    static constexpr const char* kSquare = "2,2\r\n6,2\r\n6,5\r\n2,5\r\n";
    static constexpr const char* kTriangle = "7,1\r\n9,1\r\n8,3\r\n";
    const Plane plane{0.5, -0.25, 3};
    SurferRef app;
    RecordingFeedback feedback;
    std::vector<std::string> asked;
};

// Two outlines, a quadrilateral and a triangle: each closed by its first point and sliced
// along the surface; the files are told once they are all in place.
TEST_P(EnamelOutlineRun, EachOutlineIsClosedAndSlicedAlongTheSurface) {
    EXPECT_EQ(RunEnamelOutlines(app, Options("2"), Answers({kSquare, kTriangle}), feedback), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"digit1.dat", "digit2.dat"}));
    EXPECT_EQ(dir.read("m1S1_crp.dat"), kSquare);
    EXPECT_EQ(SplitLines(dir.read("m1S1_crp.bln")).size(), 6u);  // the count and 4 + 1 points
    EXPECT_EQ(SplitLines(dir.read("m1S2_crp.bln")).size(), 5u);
    const std::vector<SliceRow> rows = ReadSliceFile(dir.file("m1S1_crsl.dat"));
    ASSERT_GT(rows.size(), 8u);
    for (const SliceRow& r : rows)
        EXPECT_NEAR(r.z, plane(r.x, r.y), 1e-6) << r.x << " " << r.y;
    EXPECT_NEAR(rows.back().dist, 14, 1e-6);  // once around the 4 by 3 quadrilateral
    EXPECT_EQ(feedback.written, Paths({"m1S1_crp.dat", "m1S1_crp.bln", "m1S1_crsl.dat",
                                       "m1S2_crp.dat", "m1S2_crp.bln", "m1S2_crsl.dat"}));
}

// Cancel at the second of three prompts keeps the first outline; at the first, none.
TEST_P(EnamelOutlineRun, CancelKeepsTheOutlinesFinishedBeforeIt) {
    EXPECT_EQ(
        RunEnamelOutlines(app, Options("3"), Answers({kSquare, nullptr, kTriangle}), feedback), 1);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(feedback.written, Paths({"m1S1_crp.dat", "m1S1_crp.bln", "m1S1_crsl.dat"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("m1S2_crp.dat")));
    feedback.written.clear();
    const auto before = Contents();
    EXPECT_EQ(RunEnamelOutlines(app, Options("1"), Answers({nullptr}), feedback), 0);
    EXPECT_TRUE(feedback.written.empty());
    EXPECT_EQ(Contents(), before);
}

// What ends a run before its files are in place leaves the last run's outlines whole:
// a count that is no whole number or a missing grid before any prompt, an outline of two
// points after it was digitised (naming its digit file and the outlines the transform still
// reads), a stop during a slice.
TEST_P(EnamelOutlineRun, ARefusalOrAStopLeavesTheLastRunWhole) {
    ASSERT_EQ(RunEnamelOutlines(app, Options("2"), Answers({kSquare, kTriangle}), feedback), 2);
    const auto before = Contents();
    struct Case {
        const char* what;
        std::string count;
        std::vector<const char*> points;
        std::size_t asked;    // prompts shown
        std::string message;  // empty: a stop
    };
    const Case cases[] = {
        {"no whole number", "1.5", {}, 0, "\"1.5\" is no number of enamel segments"},
        {"no number", "abc", {}, 0, "\"abc\" is no number of enamel segments"},
        {"none", "0", {}, 0, "\"0\" is no number of enamel segments"},
        {"too many", "1001", {}, 0, "\"1001\" is no number of enamel segments"},
        {"two points",
         "2",
         {"1,1\r\n4,1\r\n4,4\r\n", "7,1\r\n9,1\r\n"},
         2,
         "holds 2 points; an area needs at least 3. Digitise the area again. Nothing of this "
         "run was written; the transform still reads the 2 outline(s) of the last run."},
        {"a stop in the second slice", "2", {kSquare, kTriangle}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        RecordingFeedback run;
        EnamelOutlinesOptions o = Options(c.count);
        o.lastRun = 2;
        OutlinePrompt prompt = Answers(c.points);
        if (c.message.empty())
            prompt = [&, inner = prompt](int i, const std::string& d, const std::string& copy) {
                if (i == 2) run.Cancel();  // Esc while the second outline is digitised
                return inner(i, d, copy);
            };
        try {
            RunEnamelOutlines(app, o, prompt, run);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_FALSE(c.message.empty());
        } catch (const OperationCancelled&) {
            EXPECT_TRUE(c.message.empty());
        }
        EXPECT_EQ(asked.size(), c.asked);
        EXPECT_TRUE(run.written.empty());
        // The digit files are the user's; the outline files are the last run's.
        auto now = Contents();
        for (const char* d : {"digit1.dat", "digit2.dat"}) {
            now.erase(d);
        }
        auto last = before;
        for (const char* d : {"digit1.dat", "digit2.dat"})
            last.erase(d);
        EXPECT_EQ(now, last);
    }
    // The grid gone: refused before the prompt.
    std::filesystem::remove(dir.file("m1.grd"));
    asked.clear();
    try {
        RunEnamelOutlines(app, Options("1"), Answers({kSquare}), feedback);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("The topography grid " + dir.file("m1.grd")),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(asked.empty());
}

// The two outlines' slices in the frame of their own plane: every point has the plane's
// height above its parallel through the origin, each segment ends with "99999,", and the
// jaw is asked only when none was chosen; "Upper" turns every v.
TEST_P(EnamelOutlineRun, TheTransformWritesBothFilesAndAsksTheJawOnlyWhenNoneIsChosen) {
    ASSERT_EQ(RunEnamelOutlines(app, Options("2"), Answers({kSquare, kTriangle}), feedback), 2);
    const std::size_t r1 = ReadSliceFile(dir.file("m1S1_crsl.dat")).size();
    const std::size_t r2 = ReadSliceFile(dir.file("m1S2_crsl.dat")).size();
    OutlineTransformOptions o{.stem = dir.file("m1"),
                              .segments = 2,
                              .plane = {plane.a, plane.b, plane.c},
                              .occ = {0, -1, 0},
                              .upper = std::nullopt};
    int questions = 0;
    auto ask = [&questions] {
        ++questions;
        return false;
    };
    RecordingFeedback transform;
    const OutlineTransformResult lower = RunOutlineTransform(o, ask, transform);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(lower.upper);
    EXPECT_EQ(transform.written, Paths({"m1Out.csv", "m1OutZ.csv"}));
    for (const char* name : {"m1Out.csv", "m1OutZ.csv"}) {
        const std::vector<std::string> lines = SplitLines(dir.read(name));
        ASSERT_EQ(lines.size(), r1 + r2 + 2) << name;
        EXPECT_EQ(lines[r1], "99999,");
        EXPECT_EQ(lines.back(), "99999,");
    }
    const double w0 = plane.c / std::sqrt(plane.a * plane.a + plane.b * plane.b + 1);
    const NumberList down = ReadNumberListFile(dir.file("m1OutZ.csv"));
    for (std::size_t k = 0; k < r1; ++k)
        EXPECT_NEAR(down.values[3 * k + 2], w0, 1e-9);

    o.upper = true;
    const OutlineTransformResult upper = RunOutlineTransform(o, ask, transform);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(upper.upper);
    const NumberList up = ReadNumberListFile(dir.file("m1OutZ.csv"));
    ASSERT_EQ(up.values.size(), down.values.size());
    EXPECT_EQ(up.values[0], down.values[0]);
    EXPECT_EQ(up.values[1], -down.values[1]);

    // A vector at right angles to the plane has no direction within it: refused before
    // the question, the files as they were.
    const auto before = Contents();
    o.upper = std::nullopt;
    o.occ = PlaneUnitNormal(plane.a, plane.b);
    EXPECT_THROW(RunOutlineTransform(o, ask, transform), UserError);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, EnamelOutlineRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
