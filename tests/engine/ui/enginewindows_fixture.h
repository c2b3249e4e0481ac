#pragma once
// The engine tests' set-up with the engine's windows installed, as the program runs it.
#include "engine/automation/engine_fixture.h"
#include "engine/ui/enginewindow.h"

namespace orv::test {

class EngineWindows : public EngineTest {
  protected:
    void SetUp() override {
        engine::InstallEngineWindows();
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::SetWindowFactory({});
    }
};

}  // namespace orv::test
