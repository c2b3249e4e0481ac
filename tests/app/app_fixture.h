#pragma once
// The main window's tests: the window tests' set-up with the engine's windows installed
// as the program has them, and no tool window left over from an earlier test.
#include "app/toolwindows.h"
#include "engine/automation/registry.h"
#include "engine/ui/enginewindow.h"
#include "shell/shell_fixture.h"

namespace orv::test {

class AppTest : public ShellTest {
  protected:
    void SetUp() override {
        engine::InstallEngineWindows();
        ShellTest::SetUp();
    }
    void TearDown() override {
        UnloadAllToolWindows();
        ShellTest::TearDown();
        engine::SetWindowFactory({});
    }
};

}  // namespace orv::test
