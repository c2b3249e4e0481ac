// Every window of the program fits a 1366 x 768 laptop screen (less a panel: 740 pixels
// of height) with all of its controls: the size it needs at least, and the size it opens
// at, in every state its own controls can put it in (option frames shown, progress bars
// shown while a step runs).
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/frmStartup.h"
#include "convert/frmConversion.h"
#include "csvview/frmCSVView.h"
#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "features/frmAppAng.h"
#include "features/frmCapture.h"
#include "features/frmCurvature.h"
#include "features/frmCuspOR.h"
#include "features/frmCuspVol.h"
#include "features/frmRake.h"
#include "gridfns/frmSurfFns.h"
#include "planes/frmEnamOut.h"
#include "planes/frmLandFind.h"
#include "planes/frmPlaneFit.h"
#include "planes/frmRotateAll.h"
#include "pointcloud/frmPtCloud.h"
#include "shell/frmAbout.h"
#include "shell/frmDefDir.h"
#include "shell/savefile.h"
#include "platform/windowfit.h"
#include "app/app_fixture.h"

namespace orv::test {
namespace {

constexpr int kScreenWidth = 1366;
constexpr int kUsableHeight = 740;

// The least size the window's layout allows.
QSize NeededSize(QWidget& w) {
    if (w.layout()) w.layout()->activate();
    return w.minimumSizeHint().expandedTo(w.minimumSize());
}

// The size the window takes on a laptop's screen: its preferred size as far as the
// screen allows, never below what it needs.
QSize LaptopSize(QWidget& w) {
    const QSize preferred = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    return preferred.boundedTo(QSize(kScreenWidth, kUsableHeight)).expandedTo(NeededSize(w));
}

// Shows every control the window hid for later (advanced settings, progress bars, the
// boxes of one option), as the window's own options would; the pages of tab strips
// stay as they are (a tab strip needs the room of its largest page anyway).
void ShowEveryHiddenControl(QWidget& w) {
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isHidden() || c->isWindow()) continue;
        if (qobject_cast<QStackedWidget*>(c->parentWidget())) continue;
        c->setVisible(true);
    }
}

struct WindowCase {
    const char* name;
    std::function<QWidget*()> open;
    bool ownedByTest = false;  // else the registry of tool windows or the engine owns it
};

class WindowSize : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        frameBefore_ = WindowFrame();
        NoteWindowFrame(kFrame);
    }
    void TearDown() override {
        NoteWindowFrame(frameBefore_);
        engine::QuitAllInstances();
        AppTest::TearDown();
    }

    // A window manager's frame: a 30-pixel title bar and thin borders.
    static constexpr QMargins kFrame{1, 30, 1, 1};
    QMargins frameBefore_;

    // Saves a picture of the window at its needed size into the build folder, for a
    // reviewer.
    static void Screenshot(QWidget& w, const char* name) {
#ifdef ORV_SCREENSHOT_DIR
        const QString out = QStringLiteral(ORV_SCREENSHOT_DIR);
        QDir().mkpath(out);
        w.resize(LaptopSize(w));
        w.show();
        w.grab().save(out + "/" + name + ".png");
#else
        (void)w;
        (void)name;
#endif
    }

    std::vector<WindowCase> Cases() {
        return {
            {"frmStartup", [] { return new frmStartup; }, true},
            {"frmConversion", [] { return &LoadToolWindow<frmConversion>(); }},
            {"frmSurfFns", [] { return &LoadToolWindow<frmSurfFns>(); }},
            {"frmCSVView", [] { return &LoadToolWindow<frmCSVView>(); }},
            {"frmPtCloud", [] { return &LoadToolWindow<frmPtCloud>(); }},
            {"frmAppAng", [] { return &LoadToolWindow<frmAppAng>(); }},
            {"frmCapture", [] { return &LoadToolWindow<frmCapture>(); }},
            {"frmCurvature", [] { return &LoadToolWindow<frmCurvature>(); }},
            {"frmCuspOR", [] { return &LoadToolWindow<frmCuspOR>(); }},
            {"frmCuspVol", [] { return &LoadToolWindow<frmCuspVol>(); }},
            {"frmRake", [] { return &LoadToolWindow<frmRake>(); }},
            {"frmEnamOut", [] { return &LoadToolWindow<frmEnamOut>(); }},
            {"frmPlaneFit", [] { return &LoadToolWindow<frmPlaneFit>(); }},
            {"frmRotateAll", [] { return &LoadToolWindow<frmRotateAll>(); }},
            {"frmLandFind", [] { return &LoadToolWindow<frmLandFind>(); }},
            {"frmDefDir", [] { return &LoadToolWindow<frmDefDir>(); }},
            {"frmAbout", [] { return &LoadToolWindow<frmAbout>(); }},
            {"frmSaveFile",
             [] {
                 auto* d = new frmSaveFile;
                 d->Form_Load();
                 return d;
             },
             true},
            {"EngineWindow",
             [] {
                 auto app = engine::CreateInstance(engine::kProgIdV8);
                 return engine::InstanceWindow(app.get());
             }},
        };
    }
};

TEST_F(WindowSize, EveryWindowFitsALaptopScreenInEveryState) {
    for (const WindowCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        NoteWindowFrame(kFrame);  // as measured on the windows shown before
        QWidget* w = c.open();
        ASSERT_NE(w, nullptr);
        const QSize needed = NeededSize(*w);
        EXPECT_LE(needed.width(), kScreenWidth) << needed.width() << " x " << needed.height();
        EXPECT_LE(needed.height(), kUsableHeight) << needed.width() << " x " << needed.height();
        // Shown, the window's outside, the window manager's frame included, lies within
        // the screen's available area, unless its controls need more.
        w->show();
        ASSERT_NE(w->screen(), nullptr);
        const QSize area = w->screen()->availableGeometry().size();
        EXPECT_LE(w->width(),
                  std::max(area.width() - kFrame.left() - kFrame.right(), needed.width()));
        EXPECT_LE(w->height(),
                  std::max(area.height() - kFrame.top() - kFrame.bottom(), needed.height()));
        Screenshot(*w, c.name);

        ShowEveryHiddenControl(*w);
        const QSize full = NeededSize(*w);

        EXPECT_LE(full.width(), kScreenWidth) << "all shown: " << full.width() << " x "
                                              << full.height();
        EXPECT_LE(full.height(), kUsableHeight) << "all shown: " << full.width() << " x "
                                                << full.height();
        w->hide();
        if (c.ownedByTest) delete w;
    }
}

// Showing the advanced settings makes the window taller; hiding them gives the height
// back.
TEST_F(WindowSize, PointCloudsShrinkBackWhenTheAdvancedSettingsHide) {
    auto& w = LoadToolWindow<frmPtCloud>();
    w.show();
    const QSize opened = w.size();
    w.chkDefaultSet->setChecked(false);
    EXPECT_FALSE(w.Frame8->isHidden());
    EXPECT_GE(w.width(), NeededSize(w).width());
    EXPECT_GE(w.height(), NeededSize(w).height());
    EXPECT_LE(w.height(), kUsableHeight);
    w.chkDefaultSet->setChecked(true);
    EXPECT_TRUE(w.Frame8->isHidden());
    EXPECT_EQ(w.size(), opened);
}

}  // namespace
}  // namespace orv::test
