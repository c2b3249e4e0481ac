// The main window: its menus, the description panel, and the opening, keeping and
// unloading of the tool windows.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include "app/app_fixture.h"
#include "app/frmStartup.h"
#include "convert/frmConversion.h"
#include "csvview/frmCSVView.h"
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
#include "platform/filelists.h"
#include "pointcloud/frmPtCloud.h"
#include "shared/version.h"
#include "shell/controls.h"
#include "shell/frmAbout.h"
#include "shell/frmDefDir.h"

namespace orv::test {
namespace {

using MainWindow = AppTest;

// Checks the menu bar against a fixed table: the order of the menus, and each item's object name
// joined to its caption.
TEST_F(MainWindow, MenusInOrderWithTheirNamesAndCaptions) {
    frmStartup w;
    EXPECT_EQ(w.windowTitle(), "The Orvelin");
    // Each menu with its items; a submenu is given by its own name.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"mnuFile&File",
         {"mnuNew&New", "mnuDefDir&Set default directory", "mnuSurfVersSurfer &version",
          "mnuStartSurferS&tart Surfer", "mnuExitE&xit"}},
        {"mnuUtilities&Utilities",
         {"mnuConversion&File format conversion", "mnuSurfFns&Surfer Functions",
          "mnuCSVView&CSV viewer", "mnuPtCloud&Point clouds"}},
        {"mnuToothFeat&Tooth features",
         {"mnuAppAng&Approach angle", "mnuCapture&Capture area", "mnuCurvSliceC&urvature",
          "mnuCuspORCusp &occlusion relief", "mnuCuspVolCusp &volume", "mnuRake&Rake angle"}},
        {"mnuOutlines&Outlines", {"mnuEnamelEnamel ridge outlines"}},
        {"mnuPlane&Plane", {"mnuPlaneFit&Plane fit"}},
        {"mnuTransformTrans&form", {"mnuRotate&Rotate"}},
        {"mnuLandmarks&Landmarks", {"mnuLandFind&Land find"}},
        {"mnuHelp&Help", {"mnuAbout&About"}},
    };
    const QList<QAction*> menus = w.menuBar()->actions();
    // The count is checked first, so the indexed loop below cannot run past the menu bar's
    // actions.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QAction* m = menus[static_cast<qsizetype>(i)];
        // Joining objectName and text compares both in one string, for example "mnuFile" +
        // "&File". The shortcut ampersand is part of the caption.
        EXPECT_EQ((m->objectName() + m->text()).toStdString(), expected[i].first);
        std::vector<std::string> items;
        // Each top-level action is expected to carry a menu. Its submenus show up here only by
        // their own entry, so the version submenu is listed separately below.
        for (QAction* a : m->menu()->actions())
            items.push_back((a->objectName() + a->text()).toStdString());
        EXPECT_EQ(items, expected[i].second);
    }
    std::vector<std::string> versions;
    for (QAction* a : w.mnuSurfVers->actions())
        versions.push_back((a->objectName() + a->text()).toStdString());
    EXPECT_EQ(versions, (std::vector<std::string>{"mnuSurf6Surfer6", "mnuSurf8Surfer8"}));
    // The window opens with exactly one of the two version items ticked, Surfer8.
    EXPECT_TRUE(w.mnuSurf8->isChecked());
    EXPECT_FALSE(w.mnuSurf6->isChecked());
}

// Clicking each category label in turn must show its description and leave only that label red.
// Clicking the prompt label then clears the text and restores every colour.
TEST_F(MainWindow, CategoryLabelShowsItsDescriptionAndAloneTurnsRed) {
    frmStartup w;
    const std::vector<std::tuple<ClickLabel*, const char*, const char*>> cases = {
        {w.lblConversion, "Conversion",
         "Converts files between formats, e.g. comma-delimited files (*.csv), Surfer grid "
         "(*.grd), tiff text files (*.txt) and VRML files (*.wrl)."},
        {w.lblTooth, "Tooth features",
         "Allows the calculation of several important functional features by interfacing with "
         "Surfer."},
        {w.lblOutlines, "Outlines",
         "Traces the enamel outlines from teeth in Surfer and translates the for use in "
         "'Kelvora'."},
        {w.lblPlane, "Plane",
         "Fits planes to points on teeth and allows comparison between plane surface and tooth "
         "surface."},
        {w.lblTransform, "Transform",
         "Performs some transformations on topographic data not carried out in Surfer."},
        {w.lblLandmark, "Landmark",
         "Captures landmark data from teeth in Surfer and performs translations and measures of "
         "variance and accuracy."},
    };
    // The colour of a label that is not chosen is compared with the application palette's
    // ButtonText.
    const QColor normal = QApplication::palette().color(QPalette::ButtonText);
    for (const auto& [label, caption, description] : cases) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(label->text(), caption);
        // The label's own signal is emitted directly, with no mouse event involved.
        emit label->clicked();
        EXPECT_EQ(w.lblDescrip->text(), description);
        // Every label is checked after each click, so a label turned red by an earlier click must
        // have been reset: exactly one is red at a time.
        for (const auto& [other, c2, d2] : cases) {
            EXPECT_EQ(other->palette().color(QPalette::WindowText),
                      other == label ? QColor(Qt::red) : normal)
                << c2;
        }
    }
    EXPECT_EQ(w.Label2->text(), "Click on name for a description:");
    EXPECT_EQ(w.Label1->text(), "Description:");
    emit w.Label2->clicked();
    EXPECT_EQ(w.lblDescrip->text(), "");
    for (const auto& [label, caption, description] : cases)
        EXPECT_EQ(label->palette().color(QPalette::WindowText), normal) << caption;
}

// Each menu item with the window it opens and that window's caption.
struct Opening {
    // A pointer to member, so one table can reach the action on whichever frmStartup the test
    // builds.
    QAction* frmStartup::*item;
    // Returns nullptr while that window is not loaded.
    std::function<QWidget*()> find;
    // nullptr means the caption is not checked. This is used for the CSV viewer.
    const char* caption;
};

// The table is built afresh on each call. Its size, 16, is used as the count of tool windows the
// menu can load, frmDefDir and frmAbout included.
std::vector<Opening> Openings() {
    return {
        {&frmStartup::mnuConversion, [] { return FindToolWindow<frmConversion>(); },
         "File Format Conversion"},
        {&frmStartup::mnuSurfFns, [] { return FindToolWindow<frmSurfFns>(); }, "Surfer Functions"},
        {&frmStartup::mnuCSVView, [] { return FindToolWindow<frmCSVView>(); }, nullptr},
        {&frmStartup::mnuPtCloud, [] { return FindToolWindow<frmPtCloud>(); }, "Point Clouds"},
        {&frmStartup::mnuAppAng, [] { return FindToolWindow<frmAppAng>(); },
         "Approach angle of crest"},
        {&frmStartup::mnuCapture, [] { return FindToolWindow<frmCapture>(); },
         "Find capture area enclosed by crest"},
        {&frmStartup::mnuCurvSlice, [] { return FindToolWindow<frmCurvature>(); }, "Curvature"},
        {&frmStartup::mnuCuspOR, [] { return FindToolWindow<frmCuspOR>(); },
         "Calculate average cusp occlusion relief"},
        {&frmStartup::mnuCuspVol, [] { return FindToolWindow<frmCuspVol>(); }, "Cusp Volume"},
        {&frmStartup::mnuRake, [] { return FindToolWindow<frmRake>(); }, "Rake angle"},
        {&frmStartup::mnuEnamel, [] { return FindToolWindow<frmEnamOut>(); }, "Enamel Outlines"},
        {&frmStartup::mnuPlaneFit, [] { return FindToolWindow<frmPlaneFit>(); }, "Fit plane"},
        {&frmStartup::mnuRotate, [] { return FindToolWindow<frmRotateAll>(); }, "Rotate"},
        {&frmStartup::mnuLandFind, [] { return FindToolWindow<frmLandFind>(); }, "Landmark data"},
        {&frmStartup::mnuDefDir, [] { return FindToolWindow<frmDefDir>(); },
         "Set Default Directory"},
        {&frmStartup::mnuAbout, [] { return FindToolWindow<frmAbout>(); }, "About"},
    };
}

TEST_F(MainWindow, EveryMenuItemOpensItsWindowOnceAndBringsTheSameOneForward) {
    frmStartup w;
    for (const Opening& o : Openings()) {
        QAction* item = w.*o.item;
        SCOPED_TRACE(item->objectName().toStdString());
        // No window may be loaded before its item is triggered. The fixture's TearDown unloads
        // every tool window, so each test starts with none.
        ASSERT_EQ(o.find(), nullptr);
        item->trigger();
        QWidget* win = o.find();
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(win->isVisible());
        EXPECT_TRUE(win->isWindow());
        if (o.caption) {
            EXPECT_EQ(win->windowTitle(), o.caption);
        }
        // Hiding and triggering again proves the item shows the loaded instance rather than making
        // a second one.
        win->hide();  // as if the user had put it behind another window
        item->trigger();
        EXPECT_EQ(o.find(), win);
        EXPECT_TRUE(win->isVisible());
    }
    // The count matches the table only if each item loaded exactly one window.
    EXPECT_EQ(LoadedToolWindowCount(), static_cast<int>(Openings().size()));
}

// Loading is the loader's work: constructing the viewer does not run its load handler
// (its light bars stay at 0 until then), so opening it from the menu runs it once.
TEST_F(MainWindow, OpeningTheCSVViewerRunsItsLoadOnce) {
    {
        // Built directly and not through the loader, and scoped so it is gone before the main
        // window is made.
        const frmCSVView bare;
        EXPECT_EQ(bare.vscSRHoriz->value(), 0);
        EXPECT_EQ(bare.vscSRVert->value(), 0);
    }
    frmStartup w;
    w.mnuCSVView->trigger();
    const frmCSVView* v = FindToolWindow<frmCSVView>();
    ASSERT_NE(v, nullptr);
    // These are the values the viewer's load handler sets. Here they show that the handler ran
    // when the menu loaded the window.
    EXPECT_EQ(v->vscSRHoriz->value(), 315);
    EXPECT_EQ(v->vscSRVert->value(), 45);
    EXPECT_EQ(v->File1->Pattern(), "*.csv;*.dat;*.txt");
}

TEST_F(MainWindow, OpeningAgainKeepsWhatWasTyped) {
    frmStartup w;
    w.mnuRake->trigger();
    frmRake* rake = FindToolWindow<frmRake>();
    ASSERT_NE(rake, nullptr);
    rake->Text2->setText("tooth1.grd");
    rake->Combo1->setCurrentText("Hypocristid");
    w.mnuRake->trigger();
    ASSERT_EQ(FindToolWindow<frmRake>(), rake);
    EXPECT_EQ(rake->Text2->text(), "tooth1.grd");
    // The window derives its crest code from the combo choice, "Hypocristid" giving "hycd". Its
    // value here shows that the same instance kept the choice.
    EXPECT_EQ(rake->CrestCode, "hycd");
}

// File New must unload exactly five windows (curvature, cusp volume, land find, plane fit, rake),
// leaving 11 of the 16 loaded.
TEST_F(MainWindow, FileNewUnloadsTheFiveWindowsAndLeavesTheOthers) {
    frmStartup w;
    for (const Opening& o : Openings())
        (w.*o.item)->trigger();
    FindToolWindow<frmPlaneFit>()->Text1->setText("typed.grd");
    FindToolWindow<frmAppAng>()->Text2->setText("kept.grd");
    // The address is kept to prove that the approach angle window survives as the same instance,
    // not merely as a reloaded one.
    QWidget* appAng = FindToolWindow<frmAppAng>();

    w.mnuNew->trigger();
    EXPECT_EQ(FindToolWindow<frmCurvature>(), nullptr);
    EXPECT_EQ(FindToolWindow<frmCuspVol>(), nullptr);
    EXPECT_EQ(FindToolWindow<frmLandFind>(), nullptr);
    EXPECT_EQ(FindToolWindow<frmPlaneFit>(), nullptr);
    EXPECT_EQ(FindToolWindow<frmRake>(), nullptr);
    EXPECT_EQ(LoadedToolWindowCount(), static_cast<int>(Openings().size()) - 5);
    EXPECT_EQ(FindToolWindow<frmAppAng>(), appAng);
    // Flush processes pending events, such as the deferred deletion of the unloaded windows,
    // before the plane fit window is opened again.
    Flush();

    // The plane fit window opens afresh with its design values.
    w.mnuPlaneFit->trigger();
    frmPlaneFit* fit = FindToolWindow<frmPlaneFit>();
    ASSERT_NE(fit, nullptr);
    // "*.grd" is the design value, so the text typed before File New is gone.
    EXPECT_EQ(fit->Text1->text(), "*.grd");
    EXPECT_EQ(FindToolWindow<frmAppAng>()->Text2->text(), "kept.grd");
}

TEST_F(MainWindow, ExitButtonAndCloseBoxUnloadTheWindow) {
    frmStartup w;
    w.mnuCuspOR->trigger();
    frmCuspOR* relief = FindToolWindow<frmCuspOR>();
    relief->Text1->setText("7");
    relief->cmdExit->click();
    EXPECT_EQ(FindToolWindow<frmCuspOR>(), nullptr);
    // Opened again at once, before the old window is deleted: a fresh window.
    w.mnuCuspOR->trigger();
    ASSERT_NE(FindToolWindow<frmCuspOR>(), nullptr);
    // "1" is the fresh window's value, not the "7" typed into the unloaded one.
    EXPECT_EQ(FindToolWindow<frmCuspOR>()->Text1->text(), "1");
    Flush();

    // The close box must unload the window the same way the Exit button does.
    FindToolWindow<frmCuspOR>()->close();
    EXPECT_EQ(FindToolWindow<frmCuspOR>(), nullptr);
    Flush();
}

TEST_F(MainWindow, LoadHandlerRunsOnceOnLoading) {
    frmStartup w;
    w.mnuLandFind->trigger();
    frmLandFind* land = FindToolWindow<frmLandFind>();
    // The values the load handler sets. The second trigger must not run it again, so the "5" typed
    // in stays.
    EXPECT_EQ(land->Text6->text(), "dat filename");
    EXPECT_EQ(land->Text5->text(), "1");
    land->Text5->setText("5");
    w.mnuLandFind->trigger();
    EXPECT_EQ(land->Text5->text(), "5");
}

// A window loaded before the main window exists stays hidden with its load-time values. The menu
// later shows that same instance.
TEST_F(MainWindow, ToolWindowCanBeLoadedWithoutShowing) {
    frmSurfFns& fns = LoadToolWindow<frmSurfFns>();
    EXPECT_FALSE(fns.isVisible());
    EXPECT_TRUE(fns.optRelief->isChecked());
    EXPECT_EQ(fns.cmbFileType->currentText(), "Surfer grid file (*.grd)");
    frmStartup w;
    w.mnuSurfFns->trigger();
    EXPECT_EQ(FindToolWindow<frmSurfFns>(), &fns);
    EXPECT_TRUE(fns.isVisible());
}

// Exit must unload every tool window and hide the main window itself.
TEST_F(MainWindow, ExitUnloadsEveryWindow) {
    frmStartup w;
    w.show();
    w.mnuRake->trigger();
    w.mnuAbout->trigger();
    w.mnuExit->trigger();
    EXPECT_EQ(LoadedToolWindowCount(), 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindow, AboutShowsTitleVersionAndTheProgramsDate) {
    frmAbout about;
    EXPECT_EQ(about.lblTitle->text(), "The Orvelin");
    EXPECT_DOUBLE_EQ(about.lblTitle->font().pointSizeF(), 13.5);
    EXPECT_EQ(about.lblVersion->text(), "Version 3.0");
    // The commit it was built from, as a result's record names it ("3.0 (<revision>)").
    const std::string revision = SourceRevision();
    // The label has two forms, depending on whether a revision was recorded. VersionText follows
    // the same rule.
    EXPECT_EQ(about.lblRevision->text().toStdString(),
              revision.empty() ? "Revision: not recorded (built from a source without git)"
                               : "Revision: " + revision);
    EXPECT_EQ(VersionText(), revision.empty() ? "3.0" : "3.0 (" + revision + ")");
    EXPECT_TRUE(about.lblCreated->text().startsWith("Created: "));
    // Only the prefix is fixed. The rest must be more than six characters long, so an empty or
    // very short date fails.
    EXPECT_GT(about.lblCreated->text().size(), QString("Created: ").size() + 6);
    EXPECT_EQ(about.Command1->text(), "OK");
}

}  // namespace
}  // namespace orv::test
