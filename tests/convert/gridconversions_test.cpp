// The grid conversions called without their window, on the engine running in the test.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <sys/resource.h>

#include "convert/gridconversions.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "support/child_process.h"
#include "surfer/connection.h"
#include "surfer/enginecalls.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// The progress of one engine member that, when the member is through, leaves the process
// room for `bytes` per file from then on: a disk that fills up after the engine's export.
class DiskFullAfterMember : public Progress {
  public:
    explicit DiskFullAfterMember(rlim_t bytes) : bytes_(bytes) {}
    ~DiskFullAfterMember() override {
        rlimit l{};
        ::getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = bytes_;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }

  private:
    rlim_t bytes_;
};

class GridToDat : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        Surfer().app = AttachSurfer(false);
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
};

// A DAT file that cannot be written whole (the disk fills up part way) leaves the one
// of an earlier conversion as it was, and no temporary beside it.
TEST_P(GridToDat, ADiskFullPartWayLeavesTheEarlierFileWhole) {
    const std::string grid = WritePlaneGrid("t1.grd", Plane{.a = 1, .b = 2, .c = 3});
    const std::string dat = dir.file("t1.dat");
    ConvertGridToDat(WritePlaneGrid("earlier.grd"), dat, false);
    std::filesystem::remove(dir.file("earlier.grd"));
    const std::string earlier = dir.read("t1.dat");
    ASSERT_GT(earlier.size(), 512u);

    const std::string fault = InChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        App().SetStatusProgress([] { return std::make_unique<DiskFullAfterMember>(256); });
        try {
            ConvertGridToDat(grid, dat, false);
        } catch (const UserError& e) {
            return e.what();
        }
        return "the conversion said nothing of the full disk";
    });
    EXPECT_NE(fault.find("The DAT file " + dat + " cannot be written"), std::string::npos)
        << fault;
    const std::string left = dir.read("t1.dat");
    EXPECT_TRUE(left == earlier) << "t1.dat holds " << left.size() << " bytes of "
                                 << earlier.size();
    EXPECT_EQ(Files(), (std::set<std::string>{"t1.grd", "t1.dat"}));

    // With room, the new conversion replaces it.
    ConvertGridToDat(grid, dat, false);
    EXPECT_NE(dir.read("t1.dat"), earlier);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, GridToDat, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
