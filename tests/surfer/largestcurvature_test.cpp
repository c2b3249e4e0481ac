// The largest directional curvature's engine members and the hooks around them, in both
// dialects. The grid functions window and the curvature window show a member's progress
// from its `before` and honour a stop in one hook or the other: a hook run a member early
// or late would move where Esc takes effect and what a stopped run leaves.
#include <filesystem>
#include <set>

#include "platform/core/progress.h"
#include "surfer/largestcurvature.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

class LargestCurvature : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        grid = WritePlaneGrid("t1.grd");
    }
    static std::set<std::string> Files(const PrivateTempFolder& f) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(f.path))
            names.insert(e.path().filename().string());
        return names;
    }

    SurferRef app;
    std::string grid;
};

// Directions 0, 70 and 140 degrees: three directional grids, then two running maxima.
// Each hook sees the files written before it: `before` a member, not yet its own.
TEST_P(LargestCurvature, EachMemberRunsBetweenItsHooksInOrder) {
    PrivateTempFolder scratch;
    std::vector<std::string> seen;
    auto tell = [&](const char* hook, int member) {
        std::string line = hook + std::to_string(member) + ":";
        for (const std::string& f : Files(scratch))
            line += " " + f;
        seen.push_back(line);
    };
    CurvatureMemberHooks hooks{.before = [&](int m) { tell("before ", m); },
                               .after = [&](int m) { tell("after ", m); }};
    const std::string last = LargestDirectionalCurvature(*app, grid, 70, 2, scratch, hooks);
    EXPECT_EQ(last, scratch.File("m1.grd"));
    EXPECT_EQ(LargestCurvatureMembers(2), 5);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "before 0:",
                        "after 0: 0.grd",
                        "before 1: 0.grd",
                        "after 1: 0.grd 1.grd",
                        "before 2: 0.grd 1.grd",
                        "after 2: 0.grd 1.grd 2.grd",
                        "before 3: 0.grd 1.grd 2.grd",
                        "after 3: 0.grd 1.grd 2.grd m0.grd",
                        "before 4: 0.grd 1.grd 2.grd m0.grd",
                        "after 4: 0.grd 1.grd 2.grd m0.grd m1.grd",
                    }));
}

// A stop thrown from a hook ends the sequence there: no later member runs.
TEST_P(LargestCurvature, AStopInAHookEndsTheSequenceThere) {
    struct Case {
        bool before;
        int member;
        std::set<std::string> left;
    };
    const Case cases[] = {
        {true, 0, {}},
        {false, 0, {"0.grd"}},
        {true, 3, {"0.grd", "1.grd", "2.grd"}},
        {false, 4, {"0.grd", "1.grd", "2.grd", "m0.grd", "m1.grd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.before ? "before " : "after ") + std::to_string(c.member));
        PrivateTempFolder scratch;
        auto stop = [&](int m) {
            if (m == c.member) throw OperationCancelled();
        };
        CurvatureMemberHooks hooks;
        (c.before ? hooks.before : hooks.after) = stop;
        EXPECT_THROW(LargestDirectionalCurvature(*app, grid, 70, 2, scratch, hooks),
                     OperationCancelled);
        EXPECT_EQ(Files(scratch), c.left);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, LargestCurvature, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
