// Intermediate files: private names in the temporary folder, gone on every way out, and
// messages that name the user's file instead of the private copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "shared/scratch.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

bool StartsWithPrefix(const std::string& path) {
    return fs::path(path).filename().string().rfind(ScratchPrefix(), 0) == 0;
}

TEST(Scratch, FilesAndFoldersAreOwnAndGoneOnEveryWayOut) {
    std::string file, folder, inside;
    try {
        const PrivateTempFile f(".grd");
        const PrivateTempFile g(".grd");
        const PrivateTempFolder d;
        file = f.path;
        folder = d.path;
        inside = d.File("1.grd");
        EXPECT_NE(f.path, g.path);
        EXPECT_EQ(fs::path(f.path).parent_path(), fs::temp_directory_path());
        EXPECT_EQ(fs::path(f.path).extension(), ".grd");
        EXPECT_TRUE(StartsWithPrefix(f.path)) << f.path;
        EXPECT_TRUE(StartsWithPrefix(d.path)) << d.path;
        EXPECT_TRUE(fs::is_directory(d.path));
        std::ofstream(f.path) << "x";
        std::ofstream(inside) << "y";
        throw std::runtime_error("the step fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(Scratch, MessagesNameTheUsersFileUntilForgotten) {
    ForgetPrivateNames();
    const PrivateTempFile copy(".dat", "/teeth/m1.txt");
    const PrivateTempFile plain(".dat");
    const std::string text = "Cannot read " + copy.path + " nor " + copy.path + "; " + plain.path;
    EXPECT_EQ(WithUsersNames(text), "Cannot read /teeth/m1.txt nor /teeth/m1.txt; " + plain.path);
    ForgetPrivateNames();
    EXPECT_EQ(WithUsersNames(text), text);
}

}  // namespace
}  // namespace orv::test
