#pragma once
// The grid functions window on a folder of test grids, with the engine in process.
#include <QLineEdit>
#include <memory>
#include <set>

#include "engine/grid/gridfile.h"
#include "gridfns/frmSurfFns.h"
#include "platform/core/busy.h"
#include "shell/controls.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {

class SurfFnsTest : public SurferTest {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        w = std::make_unique<frmSurfFns>();
        w->Form_Load();
        w->Dir2->SetPath(QStr(dir.str()));
    }
    void TearDown() override {
        w.reset();
        EXPECT_EQ(BusyCursorDepth(), 0);
        SurferTest::TearDown();
    }

    // What a click on the file does: the name box shows it.
    void Choose(const std::string& name) { w->Text2->setText(QStr(name)); }

    // Whether the node nearest (x, y) of a grid file is blank.
    static bool BlankAt(const engine::Grid& g, double x, double y) {
        const int c = static_cast<int>(std::lround((x - g.xMin) / g.dx()));
        const int r = static_cast<int>(std::lround((y - g.yMin) / g.dy()));
        return g.at(c, r) >= 1e37;
    }

    // The names of the files in the test folder.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }

    std::unique_ptr<frmSurfFns> w;
};

}  // namespace orv::test
