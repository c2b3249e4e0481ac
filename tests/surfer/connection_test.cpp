// The version keyword, the attach and create steps, Start Surfer and the short pause.
#include <QApplication>
#include <chrono>

#include "platform/core/events.h"
#include "support/scripted_msgbox.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

TEST_F(SurferTest, ProgIdFollowsTheMenuAndSetsTheKeyword) {
    Surfer().version = "SurferV8";
    menuVersion = 6;
    EXPECT_EQ(GetSurferProgID(), "Surfer.APP");
    EXPECT_EQ(Surfer().version, "SurferV6");
    menuVersion = 8;
    EXPECT_EQ(GetSurferProgID(), "Surfer.Application");
    EXPECT_EQ(Surfer().version, "SurferV8");
    menuVersion = 0;  // neither checked: nothing changes
    EXPECT_EQ(GetSurferProgID(), "");
    EXPECT_EQ(Surfer().version, "SurferV8");
}

TEST_F(SurferTest, AttachFindsTheRunningEngineOrStartsOne) {
    struct Case {
        int version;
        bool createNew;
        bool visible;
        int docs;  // documents of the instance after the step
    };
    const Case cases[] = {
        {8, false, true, 1},  // started because none ran: opens with a plot document
        {8, true, true, 1},   // created: a plot document added
        {6, false, true, 1},
        {6, true, true, 0},  // version 6: nothing added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.createNew ? " create" : " attach"));
        UseVersion(c.version);
        SurferRef app = AttachSurfer(c.createNew);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->Version(), c.version);
        EXPECT_EQ(app->Visible(), c.visible);
        EXPECT_EQ(app->DocumentsCount(), c.docs);
        // A second attach finds the same instance.
        EXPECT_EQ(AttachSurfer(false), app);
        engine::QuitAllInstances();
    }
}

TEST_F(SurferTest, AttachWithoutPlotDocumentForTheRotationWindow) {
    SurferRef app = AttachSurfer(true, false);
    EXPECT_TRUE(app->Visible());
    EXPECT_EQ(app->DocumentsCount(), 0);
}

TEST_F(SurferTest, StartSurferCreatesAnInstanceOfTheChosenVersion) {
    StartSurferFromMenu();
    auto eight = engine::RunningInstance(engine::kProgIdV8);
    ASSERT_NE(eight, nullptr);
    EXPECT_TRUE(eight->Visible());
    EXPECT_EQ(eight->ActiveDocument()->Name(), "Plot1");
    EXPECT_TRUE(engine::InstanceWindow(eight.get())->isVisible());

    UseVersion(6);
    StartSurferFromMenu();
    auto six = engine::RunningInstance(engine::kProgIdV6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->DocumentsCount(), 0);
    // Later attaches find the instance it started.
    EXPECT_EQ(AttachSurfer(false), six);

    UseVersion(0);
    ScriptedMsgBox box;
    box.Expect("Surfer version");
    StartSurferFromMenu();
}

TEST_F(SurferTest, PauseShortKeepsTheEventsGoing) {
    int pumped = 0;
    SetEventPump([&] { ++pumped; });
    const auto start = std::chrono::steady_clock::now();
    PauseShort();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    SetEventPump([] { QApplication::processEvents(); });
    EXPECT_GE(took.count(), 0.2);
    EXPECT_GT(pumped, 0);
}

}  // namespace
}  // namespace orv::test
