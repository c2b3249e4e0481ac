// Turning from one engine version to the other in the version menu: the engine of the
// version left behind stays open with its documents, but says it is not in use and
// leaves the digitising prompts to the one the toolkit now reads.
#include <QAction>

#include "app/app_fixture.h"
#include "app/frmStartup.h"
#include "engine/automation/registry.h"
#include "engine/ui/enginewindow.h"
#include "engine/ui/statuslabel.h"
#include "support/scripted_msgbox.h"
#include "surfer/connection.h"
#include "surfer/digitise.h"

namespace orv::test {
namespace {

class VersionSwitch : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        engine::QuitAllInstances();
    }
    void TearDown() override {
        engine::QuitAllInstances();
        AppTest::TearDown();
    }
    static engine::EngineWindow* WindowOf(const SurferRef& app) {
        return qobject_cast<engine::EngineWindow*>(engine::InstanceWindow(app.get()));
    }
    // What each window shows while a digitising prompt waits.
    struct Seen {
        std::string title6, title8, prompt6, prompt8;
    };
    Seen WhileAPromptWaits(const SurferRef& six, const SurferRef& eight) {
        Seen seen;
        ScriptedMsgBox box;
        box.Expect("Digitise the tip", MsgResult::Cancel, "Digitise map", [&] {
            seen = {WindowOf(six)->windowTitle().toStdString(),
                    WindowOf(eight)->windowTitle().toStdString(),
                    WindowOf(six)->PromptStatus().toStdString(),
                    WindowOf(eight)->PromptStatus().toStdString()};
        });
        EXPECT_FALSE(DigitisePromptAndCopy("Digitise the tip.", DigitFileName(), tmp.path(),
                                           tmp.file("tip.dat")));
        return seen;
    }
};

TEST_F(VersionSwitch, TheEngineNoLongerUsedSaysSoAndLeavesThePromptToTheOther) {
    frmStartup w;
    w.mnuSurf6->trigger();
    const SurferRef six = AttachSurfer();
    w.mnuSurf8->trigger();
    const SurferRef eight = AttachSurfer();
    ASSERT_NE(six, eight);
    ASSERT_NE(WindowOf(six), nullptr);
    ASSERT_NE(WindowOf(eight), nullptr);
    ASSERT_EQ(eight->Version(), 8);

    Seen seen = WhileAPromptWaits(six, eight);
    EXPECT_EQ(seen.title8, "Surfer - Plot1");
    EXPECT_NE(seen.prompt8.find("Digitise the tip."), std::string::npos) << seen.prompt8;
    EXPECT_EQ(seen.title6, "Surfer - Plot1 (Surfer6, not in use: the toolkit now works with Surfer8)");
    EXPECT_EQ(seen.prompt6, "");
    EXPECT_TRUE(WindowOf(six)->StatusMessageLabel()->text().contains("no longer used"));
    EXPECT_TRUE(six->Running()) << "its documents stay until the user closes it";

    // Back to version 6: the first engine is the one in use again.
    w.mnuSurf6->trigger();
    EXPECT_EQ(AttachSurfer(), six);
    seen = WhileAPromptWaits(six, eight);
    EXPECT_EQ(seen.title6, "Surfer - Plot1");
    EXPECT_NE(seen.prompt6.find("Digitise the tip."), std::string::npos) << seen.prompt6;
    EXPECT_EQ(seen.title8, "Surfer - Plot1 (Surfer8, not in use: the toolkit now works with Surfer6)");
    EXPECT_EQ(seen.prompt8, "");
    EXPECT_FALSE(WindowOf(six)->StatusMessageLabel()->text().contains("no longer used"));
}

}  // namespace
}  // namespace orv::test
