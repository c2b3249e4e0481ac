#pragma once
// The main window's tests: the window tests' set-up, and no tool window left over from
// an earlier test.
#include "app/toolwindows.h"
#include "shell/shell_fixture.h"

namespace orv::test {

class AppTest : public ShellTest {
  protected:
    void TearDown() override {
        UnloadAllToolWindows();
        ShellTest::TearDown();
    }
};

}  // namespace orv::test
