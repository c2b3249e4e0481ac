// The engine window: its title, the report view, and the key sequences that save and
// close a report.
#include <QApplication>
#include <QLineEdit>

#include "engine/ui/enginewindow.h"
#include "enginewindows_fixture.h"
#include "platform/keys.h"

namespace orv::test {
namespace {

using engine::EngineWindow;
using KS = EngineWindow::KeyState;

class EngineWindowTest : public EngineWindows {
  protected:
    void SetUp() override {
        EngineWindows::SetUp();
        app = V8();
        app->SetVisible(true);
        app->DocumentsAdd(engine::kDocPlot);
        app->GridData({.DataFile = WritePlaneData("pts.dat"),
                       .NumCols = 5,
                       .NumRows = 5,
                       .Algorithm = 7,
                       .ShowReport = true,
                       .OutGrid = dir.file("p.grd")});
        win = qobject_cast<EngineWindow*>(engine::InstanceWindow(app.get()));
        ASSERT_NE(win, nullptr);
    }

    // Types the keys the way a user would (Alt+F is a command, the rest text).
    void Type(const QString& keys) {
        for (const auto& k : ParseSendKeys(keys))
            win->HandleKey(k.key, k.modifiers, k.text);
    }
    std::string ReportText() const {
        return static_cast<engine::ReportDocument*>(app->ActiveDocument().get())->Text();
    }

    std::shared_ptr<engine::Application> app;
    EngineWindow* win = nullptr;
};

TEST_F(EngineWindowTest, ShowsTheReportUnderItsName) {
    EXPECT_EQ(win->windowTitle(), "Surfer - Report1");
    EXPECT_TRUE(win->ShownReportText().contains("Regression"));
    app->ActiveDocument()->Close();
    EXPECT_EQ(win->windowTitle(), "Surfer - Plot1");
    EXPECT_TRUE(win->ShownReportText().isEmpty());
}

TEST_F(EngineWindowTest, SaveToANewFileAndClose) {
    const std::string report = ReportText();
    const std::string path = dir.file("new report.txt");
    Type("%fs");
    EXPECT_EQ(win->State(), KS::SavePrompt);
    EXPECT_TRUE(win->SavePromptShown());
    Type(EscapeSendKeys(QString::fromStdString(path)) + "~");
    EXPECT_EQ(win->State(), KS::Idle);
    EXPECT_EQ(dir.read("new report.txt"), report);
    EXPECT_EQ(app->ReportSaveCount(), 1);
    Type("y");  // nothing asks: ignored
    EXPECT_EQ(win->State(), KS::Idle);
    Type("%fc");
    EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot);
}

TEST_F(EngineWindowTest, ReplacingAnExistingFileAsksFirst) {
    dir.write("Report+1%.txt", "junk\r\n");
    const std::string path = dir.file("Report+1%.txt");
    Type("%fs" + EscapeSendKeys(QString::fromStdString(path)) + "~");
    EXPECT_EQ(win->State(), KS::ConfirmReplace);
    EXPECT_TRUE(win->SaveMessage().contains("Replace"));
    EXPECT_EQ(dir.read("Report+1%.txt"), "junk\r\n");
    Type("y");
    EXPECT_EQ(dir.read("Report+1%.txt"), ReportText());
    EXPECT_EQ(app->LastReportSavePath(), path);
}

TEST_F(EngineWindowTest, BackspaceEscapeAndAFailedSave) {
    Type("%fsab{BS}c");
    EXPECT_EQ(win->SavePathEdit()->text(), "ac");
    Type("{ESC}");
    EXPECT_EQ(win->State(), KS::Idle);
    EXPECT_FALSE(win->SavePromptShown());

    // A folder that does not exist: the prompt stays with the reason; nothing counted.
    Type("%fs" + EscapeSendKeys(QString::fromStdString(dir.file("no/such/dir/r.txt"))) + "~");
    EXPECT_EQ(win->State(), KS::SavePrompt);
    EXPECT_FALSE(win->SaveMessage().isEmpty());
    EXPECT_EQ(app->ReportSaveCount(), 0);
    Type("y%fc");  // the caller's later keys still close the report
    EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot);
}

// The same sequence through the keystroke layer: activation by title, then keys sent
// to whatever child of the window has the focus.
TEST_F(EngineWindowTest, KeystrokesReachTheWindowWhereverTheFocusIs) {
    ASSERT_TRUE(AppActivate("Surfer - "));
    const std::string path = dir.file("keys.txt");
    ASSERT_TRUE(SendKeys("%fs", true));
    ASSERT_TRUE(SendKeys(EscapeSendKeys(QString::fromStdString(path)), true));
    ASSERT_TRUE(SendKeys("~", true));
    ASSERT_TRUE(SendKeys("%fc", true));
    EXPECT_EQ(app->LastReportSavePath(), path);
    EXPECT_FALSE(dir.read("keys.txt").empty());
    EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot);
}

}  // namespace
}  // namespace orv::test
