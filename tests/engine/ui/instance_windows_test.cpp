// The engine's window as the registry makes it for each instance: shown with the
// instance, titled after the active document, and ending the instance when closed.
#include "enginewindows_fixture.h"

namespace orv::test {
namespace {

TEST_F(EngineWindows, EachInstanceHasItsWindowShownWithIt) {
    auto attached = engine::AttachInstance(engine::kProgIdV8);
    auto created = engine::CreateInstance(engine::kProgIdV8);
    auto* win = qobject_cast<engine::EngineWindow*>(engine::InstanceWindow(created.get()));
    ASSERT_NE(win, nullptr);
    EXPECT_NE(engine::InstanceWindow(attached.get()), win);
    EXPECT_FALSE(win->isVisible());
    created->v8("Visible", {{"Value", true}});
    EXPECT_TRUE(win->isVisible());
    created->DocumentsAdd(engine::kDocPlot);
    EXPECT_EQ(win->windowTitle(), "Surfer - Plot1");

    auto six = engine::CreateInstance(engine::kProgIdV6);
    EXPECT_TRUE(engine::InstanceWindow(six.get())->isVisible()) << "version 6 shows itself";
}

TEST_F(EngineWindows, ClosingTheEngineWindowEndsTheInstance) {
    auto app = V8();
    app->SetVisible(true);
    engine::InstanceWindow(app.get())->close();
    EXPECT_FALSE(app->Running());
    EXPECT_EQ(engine::RunningInstance(engine::kProgIdV8), nullptr);
}

}  // namespace
}  // namespace orv::test
