// Turning from one engine version to the other in the version menu: the engine of the
// version left behind stays open with its documents, but says it is not in use and
// leaves the digitising prompts to the one the toolkit now reads. The same for an engine
// the user starts from the File menu while one of its version runs.
#include <QAction>

#include "app/app_fixture.h"
#include "app/frmStartup.h"
#include "engine/automation/registry.h"
#include "engine/ui/digitlist.h"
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

// File, Start Surfer with a map window open gave two windows titled "Surfer - Plot1",
// both showing the next digitising prompt, of which the steps read only the first.
TEST_F(VersionSwitch, AnEngineStartedFromTheMenuBesideARunningOneWaitsUntilItIsTheOneFound) {
    frmStartup w;
    const SurferRef first = AttachSurfer();
    ASSERT_EQ(first->Version(), 8);
    w.mnuStartSurfer->trigger();
    const auto running = engine::RunningInstances();
    ASSERT_EQ(running.size(), 2u);
    const SurferRef started = running.back();
    ASSERT_NE(started, first);
    EXPECT_EQ(AttachSurfer(), first) << "the steps go on with the engine started first";

    Seen seen = WhileAPromptWaits(started, first);  // (six, eight) stand for (started, first)
    EXPECT_EQ(seen.title8, "Surfer - Plot1");
    EXPECT_NE(seen.prompt8.find("Digitise the tip."), std::string::npos) << seen.prompt8;
    EXPECT_EQ(seen.title6,
              "Surfer - Plot1 (not in use: the toolkit works with the Surfer8 window started "
              "before it)");
    EXPECT_EQ(seen.prompt6, "");
    EXPECT_TRUE(WindowOf(started)->Digits()->Prompt().isEmpty());
    EXPECT_TRUE(WindowOf(started)->StatusMessageLabel()->text().contains("ask for no points"));
    EXPECT_FALSE(started->InUse());

    // Once the first is closed, an attach finds the started one: it is in use at once.
    first->Quit();
    EXPECT_TRUE(started->InUse());
    EXPECT_EQ(WindowOf(started)->windowTitle(), "Surfer - Plot1");
    EXPECT_TRUE(WindowOf(started)->StatusMessageLabel()->text().isEmpty());
    EXPECT_EQ(AttachSurfer(), started);

    // Started with none running, it is the one found; a window that starts its own engine
    // for its steps uses it, beside the one found.
    engine::QuitAllInstances();
    w.mnuStartSurfer->trigger();
    ASSERT_EQ(engine::RunningInstances().size(), 1u);
    EXPECT_TRUE(engine::RunningInstances().front()->InUse());
    const SurferRef own = AttachSurfer(/*createNew=*/true);
    EXPECT_TRUE(own->InUse());
    EXPECT_TRUE(engine::RunningInstances().front()->InUse());
}

}  // namespace
}  // namespace orv::test
