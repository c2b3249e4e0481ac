#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/core/errors.h"
#include "shared/geometry.h"
#include "support/scripted_msgbox.h"
#include "support/tempdir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(ArcCos, FormulaValuesAndClampedLimits) {
    struct Case {
        double x, want;
    } cases[] = {
        {0, kPi / 2},
        {0.5, kPi / 3},
        {-0.5, 2 * kPi / 3},
        {1, 0},
        {-1, kPi},
        {std::sqrt(0.5), kPi / 4},
        // a cosine that rounding carried just beyond the limits
        {1 + 1e-15, 0},
        {-1 - 1e-15, kPi},
        {5, 0},
        {-5, kPi},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(orv::ArcCos(c.x), c.want, 1e-14) << c.x;
    EXPECT_EQ(orv::ArcCos(1), 0.0);
    EXPECT_TRUE(std::isnan(orv::ArcCos(std::nan(""))));
}

TEST(Log10, NaturalLogRatioAndNonPositive) {
    EXPECT_NEAR(orv::Log10(100), 2, 1e-15);
    EXPECT_NEAR(orv::Log10(2), 0.30102999566398120, 1e-15);
    EXPECT_EQ(orv::Log10(1), 0.0);
    for (double x : {0.0, -1.0, -1e-300})
        EXPECT_TRUE(std::isnan(orv::Log10(x))) << x;
}

TEST(AngleDeg2D, ShortPiRightAngleAndTheLimits) {
    const double right = orv::AngleDeg2D(1, 0, 0, 1);
    EXPECT_GT(right, 90.0);  // the short value of pi lifts it just above 90
    EXPECT_NEAR(right, 90.0000000000001, 1e-12);
    EXPECT_EQ(orv::AngleDeg2D(1, 1, -1, 1), right);
    EXPECT_EQ(orv::AngleDeg2D(1, 0, -1, 0), 180.0);
    EXPECT_EQ(orv::AngleDeg2D(1, 0, 2, 0), 360.0);  // same way: 360, not 0
    EXPECT_EQ(orv::AngleDeg2D(-3, 4, -6, 8), 360.0);
    EXPECT_NEAR(orv::AngleDeg2D(1, 0, 1, 1), 45.0, 1e-12);
    EXPECT_NEAR(orv::AngleDeg2D(1, 0, 1, -1), 45.0, 1e-12);  // unsigned
    EXPECT_NEAR(orv::AngleDeg2D(1, 0, -1, 1), 135.0, 1e-12);
}

TEST(AngleDeg2D, ZeroVectorHasNoAngle) {
    EXPECT_TRUE(std::isnan(orv::AngleDeg2D(0, 0, 1, 0)));
    EXPECT_TRUE(std::isnan(orv::AngleDeg2D(1, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(orv::UnitX(0, 0)));
    EXPECT_TRUE(std::isnan(orv::UnitY(0, 0)));
}

TEST(VectorHelpers, CrossProductUnitVectorAndLength) {
    struct Case {
        double a[3], b[3], cross[3];
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orv::CrossX(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.cross[0]);
        EXPECT_EQ(orv::CrossY(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.cross[1]);
        EXPECT_EQ(orv::CrossZ(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.cross[2]);
    }
    EXPECT_DOUBLE_EQ(orv::UnitX(3, 4), 0.6);
    EXPECT_DOUBLE_EQ(orv::UnitY(3, 4), 0.8);
    EXPECT_DOUBLE_EQ(orv::UnitY(0, -2), -1);
    EXPECT_DOUBLE_EQ(orv::Length3D(2, 3, 6), 7);
    EXPECT_DOUBLE_EQ(orv::Length3D(0, 0, 0), 0);
}

TEST(ConvertLineEnds, LineEndsToCrLfAndToLf) {
    struct Case {
        const char* name;
        std::string in;
        int toCRLF;
        std::string want;
    } cases[] = {
        {"LF to CR LF", "a\nb", 1, "a\r\nb"},
        {"LF lines to CR LF", "a\nb\n", 1, "a\r\nb\r\n"},
        // each line gets exactly one CR LF: a CR LF text is not run together
        {"CR LF stays CR LF", "a\r\nb\r\n", 1, "a\r\nb\r\n"},
        {"mixed to CR LF", "a\r\nb\nc\rd", 1, "a\r\nb\r\nc\r\nd"},
        {"blank lines kept", "a\n\nb\n", 1, "a\r\n\r\nb\r\n"},
        {"CR LF to LF", "a\r\nb\r\n", 0, "a\nb\n"},
        {"last line gets LF", "a\r\nb", 0, "a\nb\n"},
        {"CR to LF", "a\rb\r", 0, "a\nb\n"},
        {"LF stays LF", "a\nb\n", 0, "a\nb\n"},
        {"empty", "", 1, ""},
        {"empty to LF", "", 0, ""},
        {"other bytes untouched", "x\t\xE9,1.5\n", 1, "x\t\xE9,1.5\r\n"},
    };
    orv::test::TempDir dir;
    for (const auto& c : cases) {
        orv::test::ScriptedMsgBox box;  // any message fails the case
        dir.write("in.txt", c.in);
        orv::ConvertLineEnds(dir.file("in.txt"), dir.file("out.txt"), c.toCRLF, false);
        EXPECT_EQ(dir.read("out.txt"), c.want) << c.name;
        EXPECT_EQ(dir.read("in.txt"), c.in) << c.name;
    }
}

TEST(ConvertLineEnds, LongTextAcrossReadBlocks) {
    std::string in, want;
    for (int i = 0; i < 30000; ++i) {
        const std::string line = std::to_string(i) + ",1.25,-3";
        in += line + (i % 2 ? "\r\n" : "\n");
        want += line + "\r\n";
    }
    orv::test::TempDir dir;
    dir.write("big.surf", in);
    orv::test::ScriptedMsgBox box;
    orv::ConvertLineEnds(dir.file("big.surf"), dir.file("bigdos.txt"), 1, false);
    EXPECT_EQ(dir.read("bigdos.txt"), want);
}

TEST(ConvertLineEnds, ReplacesLongerOutputAndDeletesInputWhenAsked) {
    orv::test::TempDir dir;
    dir.write("in.txt", "a\nb");
    dir.write("out.txt", std::string(1000, 'Z') + "\r\nold content\r\n");
    orv::test::ScriptedMsgBox box;
    orv::ConvertLineEnds(dir.file("in.txt"), dir.file("out.txt"), 1, true);
    EXPECT_EQ(dir.read("out.txt"), "a\r\nb");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "in.txt"));
    // no temporary file is left behind
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(ConvertLineEnds, OntoItselfKeepsTheFile) {
    orv::test::TempDir dir;
    dir.write("same.txt", "a\nb\n");
    orv::test::ScriptedMsgBox box;
    orv::ConvertLineEnds(dir.file("same.txt"), dir.file("same.txt"), 1, true);
    EXPECT_EQ(dir.read("same.txt"), "a\r\nb\r\n");
}

TEST(ConvertLineEnds, FailureThrowsErrorAndNumberAndLeavesNoOutput) {
    orv::test::TempDir dir;
    orv::test::ScriptedMsgBox box;  // the caller that owns a window reports, not this
    auto message = [](auto&& convert) -> std::string {
        try {
            convert();
        } catch (const orv::UserError& e) {
            return e.what();
        }
        return "(no error)";
    };
    const std::string missing = message(
        [&] { orv::ConvertLineEnds(dir.file("missing.txt"), dir.file("out.txt"), 1, false); });
    EXPECT_EQ(missing.rfind("Error: ", 0), 0u) << missing;
    EXPECT_NE(missing.find("\r\nNumber: "), std::string::npos) << missing;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.txt"));

    dir.write("in.txt", "a\nb");
    const std::string noFolder = message([&] {
        orv::ConvertLineEnds(dir.file("in.txt"), dir.file("no/such/folder/out.txt"), 1, true);
    });
    EXPECT_NE(noFolder.find("\r\nNumber: "), std::string::npos) << noFolder;
    EXPECT_EQ(dir.read("in.txt"), "a\nb");  // not deleted after a failed copy
}

}  // namespace
