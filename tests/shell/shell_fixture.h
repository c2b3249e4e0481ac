#pragma once
// Common set-up of the window tests: the settings file in a temporary folder and
// deferred deletions flushed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "shell/settings.h"
#include "support/tempdir.h"
#include "surfer/connection.h"

namespace orv::test {

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetSettingsPathForTests(tmp.file("Orvel.ini"));
        Surfer().version = "SurferV8";
        DefaultDir().clear();
    }
    void TearDown() override {
        Flush();
        SetSettingsPathForTests({});
    }
    // Runs the deletions that unloading a window schedules.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Writes the settings file byte for byte.
    void WriteIni(const std::string& bytes) { tmp.write("Orvel.ini", bytes); }
    std::string ReadIni() const { return tmp.read("Orvel.ini"); }

    TempDir tmp;
};

}  // namespace orv::test
