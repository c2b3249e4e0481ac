#pragma once
// A fresh pair of engine instances over a temporary folder, and a tilted plane sampled
// at scattered points, whose grids, slices and residuals have known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "engine/grid/gridfile.h"
#include "support/tempdir.h"

namespace orv::test {

// z = a*x + b*y + c
struct Plane {
    double a = 0.5, b = -0.25, c = 3.0;
    double operator()(double x, double y) const { return a * x + b * y + c; }
};

// The call fails with an AutomationError whose message names each of `mentions`.
inline void ExpectAutomationError(const std::function<void()>& call,
                                  const std::vector<std::string>& mentions) {
    try {
        call();
        ADD_FAILURE() << "no AutomationError";
    } catch (const engine::AutomationError& e) {
        const std::string msg = e.what();
        for (const auto& m : mentions)
            EXPECT_NE(msg.find(m), std::string::npos) << msg;
    }
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::QuitAllInstances(); }
    void TearDown() override { engine::QuitAllInstances(); }

    std::shared_ptr<engine::Application> V6() { return engine::CreateInstance(engine::kProgIdV6); }
    std::shared_ptr<engine::Application> V8() { return engine::CreateInstance(engine::kProgIdV8); }

    // Scattered points of the plane over [0, 10] x [0, 8], plus the four corners, so
    // every node of a grid over that extent lies inside the data's hull.
    std::string WritePlaneData(const std::string& name, const Plane& p = {}) const {
        return WriteScatteredData(name, p, 60);
    }

    // Points of z = f(x, y) as "x,y,z" lines: the four corners of [0, 10] x [0, 8], then
    // (3.7 i mod 10, 2.3 i mod 8) for i from 1 to n - 1, leaving out those `keep` refuses.
    std::string WriteScatteredData(const std::string& name,
                                   const std::function<double(double, double)>& f, int n,
                                   const std::function<bool(double, double)>& keep = {}) const {
        std::ofstream out(dir.file(name), std::ios::binary);
        out.precision(17);
        auto put = [&](double x, double y) { out << x << "," << y << "," << f(x, y) << "\r\n"; };
        put(0, 0);
        put(10, 0);
        put(0, 8);
        put(10, 8);
        for (int i = 1; i < n; ++i) {
            const double x = std::fmod(i * 3.7, 10.0);
            const double y = std::fmod(i * 2.3, 8.0);
            if (!keep || keep(x, y)) put(x, y);
        }
        return dir.file(name);
    }

    TempDir dir;
};

}  // namespace orv::test
