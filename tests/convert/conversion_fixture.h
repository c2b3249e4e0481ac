/*
 * Builds each conversion test on a fresh frmConversion window whose file list points at the
 * SurferTest folder `dir`. Teardown destroys the window and then requires the busy-cursor depth to
 * be back at zero, so a handler that leaves the cursor busy fails its test. Helpers pick the file
 * types, type a file name, list the folder's files and count a file's lines.
 */
#pragma once
// The conversion window loaded over a temporary folder, with the engine running in the
// test, and the helpers its tests share.
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "convert/frmConversion.h"
#include "platform/core/busy.h"
#include "platform/filelists.h"
#include "shell/controls.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {

class Conversion : public SurferTest {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        w = std::make_unique<frmConversion>();
        w->Form_Load();
        // Runs after Form_Load, so it replaces whatever folder the load chose with the test's own
        // folder.
        w->File1->SetPath(QStr(dir.str()));
    }
    void TearDown() override {
        // The window is destroyed before the busy check, so anything its teardown releases is
        // counted first.
        w.reset();
        EXPECT_EQ(BusyCursorDepth(), 0);
        SurferTest::TearDown();
    }
    void Types(const char* from, const char* to) {
        w->cmbFromFileType->setCurrentText(from);
        // Only the From list gets its click handler run by hand; the To list is just set, and a
        // null `to` leaves it as the handler left it.
        w->cmbFromFileType_Click();
        if (to) w->cmbToFileType->setCurrentText(to);
    }
    void Choose(const std::string& name) { w->Text1->setText(QStr(name)); }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    static std::size_t LineCount(const std::string& path) {
        // Binary mode keeps "\r\n" untranslated; getline counts "a\nb\n" and "a\nb" both as 2
        // lines.
        std::ifstream in(path, std::ios::binary);
        std::size_t n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n;
    }

    std::unique_ptr<frmConversion> w;
};

}  // namespace orv::test
