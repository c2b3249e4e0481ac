#pragma once
// The main window's version menu and PID box as the connection reads them, a fresh set
// of engine instances with their windows, and a tilted-plane grid in a temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "engine/ui/enginewindow.h"
#include "support/tempdir.h"
#include "surfer/connection.h"

namespace orv::test {

// z = a*x + b*y + c
struct Plane {
    double a = 0.5, b = -0.25, c = 3.0;
    double operator()(double x, double y) const { return a * x + b * y + c; }
};

class SurferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::InstallEngineWindows();
        engine::QuitAllInstances();
        UseVersion(8);
    }
    void TearDown() override {
        engine::QuitAllInstances();
        Surfer() = SurferSession{};  // the next test starts a fresh session
        engine::SetWindowFactory({});
    }

    // Checks "Surfer6" or "Surfer8" in the stand-in menu; `pidText` fills the PID box
    // and ticks "Use Surfer PID" when not empty.
    void UseVersion(int version, std::string pidText = {}) {
        menuVersion = version;
        pid = std::move(pidText);
        MainWindowLink link;
        link.surf6Checked = [this] { return menuVersion == 6; };
        link.surf8Checked = [this] { return menuVersion == 8; };
        link.useSurferPID = [this] { return !pid.empty(); };
        link.surferPIDText = [this] { return pid; };
        Surfer().link = link;
        GetSurferProgID();
    }

    // An 11 x 9 grid of the plane over [0, 10] x [0, 8], nodes one unit apart, as a
    // text grid (readable whichever instance opens it).
    std::string WritePlaneGrid(const std::string& name, const Plane& p = {}) const {
        std::ofstream f(dir.file(name), std::ios::binary);
        f.precision(17);
        f << "DSAA\r\n11 9\r\n0 10\r\n0 8\r\n"
          << std::min(p(0, 8), p(10, 0)) << " " << std::max(p(0, 8), p(10, 0)) << "\r\n";
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 11; ++c)
                f << p(c, r) << " ";
            f << "\r\n";
        }
        return dir.file(name);
    }

    int menuVersion = 8;
    std::string pid;
    TempDir dir;
};

}  // namespace orv::test
