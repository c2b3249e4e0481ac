// The fields and statistics of the texture analyses on a few fixed surfaces, compared bit
// for bit with the outputs recorded under tests/data/texture: a change in any result, in
// any cell, shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/recorded.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"
#include "texture_helpers.h"

namespace orv {
namespace {

using test::Hex;

// A reproducible value in [0, 1) for every cell (the raw engine output is fixed by the
// standard; the library's distributions are not).
class Noise {
  public:
    Noise(int nx, int ny, std::uint64_t seed) : nx_(nx) {
        std::mt19937_64 gen(seed);
        values_.resize(static_cast<std::size_t>(nx) * ny);
        for (double& v : values_)
            v = static_cast<double>(gen() >> 11) * 0x1.0p-53;
    }
    double operator()(int i, int j) const {
        return values_[static_cast<std::size_t>(j - 1) * nx_ + (i - 1)];
    }

  private:
    int nx_;
    std::vector<double> values_;
};

struct Case {
    std::string name;
    int nx, ny;
    double xInt;
    bool useMinSlope;
    double minSlope;
    std::function<double(int, int, const Noise&)> height;
    bool cellByCell;  // otherwise the fields are kept as fingerprints
};

std::vector<Case> Cases() {
    return {
        {"tilted plane", 13, 11, 0.1, false, 10,
         [](int i, int j, const Noise&) { return 0.25 * i - 0.125 * j + 3; }, true},
        {"bumpy", 23, 19, 0.05, false, 10,
         [](int i, int j, const Noise& n) {
             return 0.5 * n(i, j) + 0.01 * (i - 11) * (i - 11) - 0.02 * (j - 9) * (j - 9);
         },
         true},
        // Single empty cells, an empty block and an empty stretch of the first row.
        {"bumpy with holes", 21, 17, 0.05, true, 20,
         [](int i, int j, const Noise& n) {
             if (n(i, j) < 0.05 || (i >= 12 && i <= 14 && j >= 5 && j <= 7) || (j == 1 && i < 8))
                 return kEmptyZ;
             return 2 * n(i, j) + 0.03 * i * j;
         },
         true},
        // Whole-number steps: flat cells (no orientation), components exactly 0,
        // orientations on category limits.
        {"terraces", 15, 13, 1, false, 10,
         [](int i, int j, const Noise&) { return static_cast<double>((i / 3 + j / 4) % 3); },
         true},
        // The smallest sizes the operator works on.
        {"three columns", 3, 9, 0.2, true, 5,
         [](int i, int j, const Noise& n) { return n(i, j) * j; }, true},
        {"three rows", 9, 3, 0.2, false, 10,
         [](int i, int j, const Noise& n) { return n(i, j) * i; }, true},
        // Heights so large the gradient overflows: slopes of 90, orientations of NaN.
        {"cliffs", 9, 7, 0.1, false, 10,
         [](int i, int j, const Noise& n) {
             return n(i, j) < 0.15 ? 1e200 * n(i, j) : (n(i, j) < 0.3 ? -1e308 : n(i, j) + i - j);
         },
         true},
        // Large enough for the work to be shared among threads.
        {"large bumpy with holes", 301, 283, 0.01, true, 15,
         [](int i, int j, const Noise& n) {
             if (n(i, j) < 0.02) return kEmptyZ;
             const double x = (i - 150) / 150.0, y = (j - 140) / 140.0;
             return 1 - x * x - 0.5 * y * y + 0.05 * n(i, j);
         },
         false},
    };
}

void WriteField(std::string& out, const char* name, const ZField& f, bool cellByCell) {
    out += std::string(name) + " " + std::to_string(f.nx) + " x " + std::to_string(f.ny);
    if (!cellByCell) {
        char text[40];
        std::snprintf(text, sizeof text, " fingerprint %016llx\n",
                      static_cast<unsigned long long>(test::Fingerprint(f.z.data(), f.z.size())));
        out += text;
        return;
    }
    out += "\n";
    for (int j = 1; j <= f.ny; ++j) {
        out += "  row " + std::to_string(j) + ":";
        for (int i = 1; i <= f.nx; ++i)
            out += " " + Hex(f(i, j));
        out += "\n";
    }
}

void WriteSummary(std::string& out, const std::string& what, const AspectSlopeFields& f,
                  AspectSlopeMode mode, double k) {
    out += what + " k=" + std::to_string(static_cast<int>(k)) + ":";
    try {
        const AspectSlopeStats st = SummariseAspectSlope(f, mode, k, k);
        const SampleStats& s = st.sample;
        out += " n " + std::to_string(st.n) + " mean " + Hex(s.SampleMean) + " sd " +
               Hex(s.SampleSD) + " min " + Hex(s.SampleMin) + " max " + Hex(s.SampleMax) +
               " median " + Hex(s.SampleMed) + " q1 " + Hex(s.Sample1Q) + " q3 " +
               Hex(s.Sample3Q) + "\n";
        for (const CategoryRow& row : st.categories)
            out += "  category " + Hex(row.start) + " " + Hex(row.count) + "\n";
    } catch (const UserError&) {
        out += " refused\n";
    }
}

std::string Outputs(const Case& c) {
    const Noise noise(c.nx, c.ny, 1234 + c.nx * 7 + c.ny);
    const XYZMatrix work = test::MakeGrid(
        c.nx, c.ny, c.xInt, [&](int i, int j) { return c.height(i, j, noise); });
    const AspectSlopeFields f = ComputeAspectSlopeFields(
        work, {.xInt = c.xInt, .useMinSlope = c.useMinSlope, .minSlope = c.minSlope});
    std::string out = "case " + c.name + "\n";
    WriteField(out, "gradient", f.gradient, c.cellByCell);
    WriteField(out, "slope", f.slope, c.cellByCell);
    WriteField(out, "orientation", f.aspect, c.cellByCell);
    WriteField(out, "angularity", f.angularity, c.cellByCell);
    for (double k : {1.0, 7.0, 9.0})
        WriteSummary(out, "slope", f, AspectSlopeMode::Slope, k);
    for (double k : {1.0, 8.0, 36.0})
        WriteSummary(out, "orientation", f, AspectSlopeMode::Orientation, k);
    WriteSummary(out, "angularity", f, AspectSlopeMode::Angularity, 1);
    const SurfaceStats s = MeasureSurface(work, c.xInt, 1.5 * c.xInt, -0.75);
    out += "surface area " + Hex(s.surfaceArea) + " planar area " + Hex(s.planarArea) +
           " volume " + Hex(s.volume) + "\n";
    return out;
}

TEST(RecordedOutputs, TextureFieldsAndStatistics) {
    std::string all;
    for (const Case& c : Cases())
        all += Outputs(c);
    test::ExpectRecorded(all, "texture/recorded_outputs.txt");
}

}  // namespace
}  // namespace orv
