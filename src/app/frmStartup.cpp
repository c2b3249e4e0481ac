/*
 * Builds the main window and routes its actions: each menu item opens a tool window through the
 * tool window registry, File > New unloads some of them, and the Surfer version items set the
 * engine dialect. The constructor builds the menus, then the panel, then gives the Surfer
 * connection a link of callbacks that read this window's version checks and PID fields, and
 * finally runs Form_Load. The destructor empties that link, so the connection keeps no callbacks
 * into a destroyed window. Form_Load and the two version handlers keep the version checks and the
 * connection's version string in step. Clicking a category label colours it red and shows its
 * description.
 */
#include "app/frmStartup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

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
#include "platform/core/errors.h"
#include "platform/modal.h"
#include "pointcloud/frmPtCloud.h"
#include "shell/controls.h"
#include "shell/frmAbout.h"
#include "shell/frmDefDir.h"
#include "shell/settings.h"
#include "app/toolwindows.h"
#include "surfer/connection.h"

namespace orv {

namespace {
// The description texts, one for each category label. ShowCategory puts them into lblDescrip.
const char* const kConversionText =
    "Converts files between formats, e.g. comma-delimited files (*.csv), Surfer grid "
    "(*.grd), tiff text files (*.txt) and VRML files (*.wrl).";
const char* const kToothText =
    "Allows the calculation of several important functional features by interfacing with "
    "Surfer.";
const char* const kOutlinesText =
    "Traces the enamel outlines from teeth in Surfer and translates the for use in 'Kelvora'.";
const char* const kPlaneText =
    "Fits planes to points on teeth and allows comparison between plane surface and tooth "
    "surface.";
const char* const kTransformText =
    "Performs some transformations on topographic data not carried out in Surfer.";
const char* const kLandmarkText =
    "Captures landmark data from teeth in Surfer and performs translations and measures of "
    "variance and accuracy.";

// The item's object name is the same as the member that holds it, so the item can be found by that
// name.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// Both the menu and the action that opens it in the bar carry the name, so a lookup by name finds
// either one.
QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

// Connects a menu item to a handler run under the one error policy.
template <class F>
void OnTriggered(QAction* a, QObject* ctx, F f) {
    // The caption is read when the item is triggered, not when it is connected, and its '&'
    // mnemonic markers are removed before it is passed as the handler's name: "S&tart Surfer"
    // becomes "Start Surfer". Because ctx is the connection's context, the connection ends when
    // the window is destroyed.
    QObject::connect(a, &QAction::triggered, ctx,
                     [a, f] { RunHandler(a->text().remove('&').toStdString(), f); });
}
}  // namespace

// Order matters here: the link callbacks and Form_Load read mnuSurf6, mnuSurf8 and the PID
// widgets, so the menus and the panel must exist before either is set up.
frmStartup::frmStartup(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmStartup");
    setWindowTitle("The Orvelin");
    BuildMenus();
    BuildPanel();

    // Each callback captures this and reads the widgets each time it is called, so the connection
    // always sees the current checks and text, not a copy taken at start-up.
    MainWindowLink link;
    link.surf6Checked = [this] { return mnuSurf6->isChecked(); };
    link.surf8Checked = [this] { return mnuSurf8->isChecked(); };
    link.useSurferPID = [this] { return chkSurferPID->isChecked(); };
    link.surferPIDText = [this] { return txtSurferPID->text().toStdString(); };
    Surfer().link = std::move(link);

    // The settings are read through the same handler wrapper as the menu items, under the name
    // "Start-up".
    RunHandler("Start-up", [this] { Form_Load(); });
}

frmStartup::~frmStartup() {
    // Clears the callbacks that capture this window.
    Surfer().link = {};
}

void frmStartup::BuildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = AddMenu(bar, "mnuFile", "&File");
    mnuNew = AddItem(mnuFile, "mnuNew", "&New");
    mnuDefDir = AddItem(mnuFile, "mnuDefDir", "&Set default directory");
    // The version submenu hangs under File rather than under the bar, so AddMenu does not fit it;
    // it is named the same way by hand.
    mnuSurfVers = mnuFile->addMenu("Surfer &version");
    mnuSurfVers->setObjectName("mnuSurfVers");
    mnuSurfVers->menuAction()->setObjectName("mnuSurfVers");
    mnuSurf6 = AddItem(mnuSurfVers, "mnuSurf6", "Surfer6");
    mnuSurf8 = AddItem(mnuSurfVers, "mnuSurf8", "Surfer8");
    // The two items are not in an action group. Clicking a checkable item toggles it before
    // triggered fires, so the click handlers set both checks explicitly. Clicking the
    // already-checked Surfer8 toggles it off, and mnuSurf8_Click then checks it again.
    mnuSurf6->setCheckable(true);
    mnuSurf8->setCheckable(true);
    // Surfer8 starts checked, which matches the "SurferV8" default that Form_Load uses when the
    // settings give no version.
    mnuSurf8->setChecked(true);
    mnuStartSurfer = AddItem(mnuFile, "mnuStartSurfer", "S&tart Surfer");
    mnuExit = AddItem(mnuFile, "mnuExit", "E&xit");

    mnuUtilities = AddMenu(bar, "mnuUtilities", "&Utilities");
    mnuConversion = AddItem(mnuUtilities, "mnuConversion", "&File format conversion");
    mnuSurfFns = AddItem(mnuUtilities, "mnuSurfFns", "&Surfer Functions");
    mnuCSVView = AddItem(mnuUtilities, "mnuCSVView", "&CSV viewer");
    mnuPtCloud = AddItem(mnuUtilities, "mnuPtCloud", "&Point clouds");

    mnuToothFeat = AddMenu(bar, "mnuToothFeat", "&Tooth features");
    mnuAppAng = AddItem(mnuToothFeat, "mnuAppAng", "&Approach angle");
    mnuCapture = AddItem(mnuToothFeat, "mnuCapture", "&Capture area");
    mnuCurvSlice = AddItem(mnuToothFeat, "mnuCurvSlice", "C&urvature");
    mnuCuspOR = AddItem(mnuToothFeat, "mnuCuspOR", "Cusp &occlusion relief");
    mnuCuspVol = AddItem(mnuToothFeat, "mnuCuspVol", "Cusp &volume");
    mnuRake = AddItem(mnuToothFeat, "mnuRake", "&Rake angle");

    mnuOutlines = AddMenu(bar, "mnuOutlines", "&Outlines");
    mnuEnamel = AddItem(mnuOutlines, "mnuEnamel", "Enamel ridge outlines");
    mnuPlane = AddMenu(bar, "mnuPlane", "&Plane");
    mnuPlaneFit = AddItem(mnuPlane, "mnuPlaneFit", "&Plane fit");
    mnuTransform = AddMenu(bar, "mnuTransform", "Trans&form");
    mnuRotate = AddItem(mnuTransform, "mnuRotate", "&Rotate");
    mnuLandmarks = AddMenu(bar, "mnuLandmarks", "&Landmarks");
    mnuLandFind = AddItem(mnuLandmarks, "mnuLandFind", "&Land find");
    mnuHelp = AddMenu(bar, "mnuHelp", "&Help");
    mnuAbout = AddItem(mnuHelp, "mnuAbout", "&About");

    OnTriggered(mnuNew, this, [this] { mnuNew_Click(); });
    OnTriggered(mnuDefDir, this, [this] { mnuDefDir_Click(); });
    OnTriggered(mnuSurf6, this, [this] { mnuSurf6_Click(); });
    OnTriggered(mnuSurf8, this, [this] { mnuSurf8_Click(); });
    OnTriggered(mnuStartSurfer, this, [this] { mnuStartSurfer_Click(); });
    OnTriggered(mnuExit, this, [this] { mnuExit_Click(); });
    OnTriggered(mnuConversion, this, [this] { mnuConversion_Click(); });
    OnTriggered(mnuSurfFns, this, [this] { mnuSurfFns_Click(); });
    OnTriggered(mnuCSVView, this, [this] { mnuCSVView_Click(); });
    OnTriggered(mnuPtCloud, this, [this] { mnuPtCloud_Click(); });
    OnTriggered(mnuAppAng, this, [this] { mnuAppAng_Click(); });
    OnTriggered(mnuCapture, this, [this] { mnuCapture_Click(); });
    OnTriggered(mnuCurvSlice, this, [this] { mnuCurvSlice_Click(); });
    OnTriggered(mnuCuspOR, this, [this] { mnuCuspOR_Click(); });
    OnTriggered(mnuCuspVol, this, [this] { mnuCuspVol_Click(); });
    OnTriggered(mnuRake, this, [this] { mnuRake_Click(); });
    OnTriggered(mnuEnamel, this, [this] { mnuEnamel_Click(); });
    OnTriggered(mnuPlaneFit, this, [this] { mnuPlaneFit_Click(); });
    OnTriggered(mnuRotate, this, [this] { mnuRotate_Click(); });
    OnTriggered(mnuLandFind, this, [this] { mnuLandFind_Click(); });
    OnTriggered(mnuAbout, this, [this] { mnuAbout_Click(); });
}

void frmStartup::BuildPanel() {
    auto* central = new QWidget(this);
    central->setObjectName("central");
    setCentralWidget(central);

    // Each category label is a ClickLabel owned by the central widget. The pointing-hand cursor
    // marks it as clickable.
    auto makeCategory = [central](const char* name, const QString& text) {
        auto* l = new ClickLabel(text, central);
        l->setObjectName(name);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    Label2 = makeCategory("Label2", "Click on name for a description:");
    // Label2 is made the same way so that it can be clicked, but it gets the plain cursor.
    // Clicking it clears the selection instead of choosing a category.
    Label2->setCursor(Qt::ArrowCursor);
    lblConversion = makeCategory("lblConversion", "Conversion");
    lblTooth = makeCategory("lblTooth", "Tooth features");
    lblOutlines = makeCategory("lblOutlines", "Outlines");
    lblPlane = makeCategory("lblPlane", "Plane");
    lblTransform = makeCategory("lblTransform", "Transform");
    lblLandmark = makeCategory("lblLandmark", "Landmark");

    auto* box = new QFrame(central);
    box->setObjectName("DescriptionBox");
    box->setFrameShape(QFrame::Box);
    Label1 = MakeLabel(box, "Label1", "Description:");
    lblDescrip = MakeLabel(box, "lblDescrip");
    lblDescrip->setWordWrap(true);
    lblDescrip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The minimum size keeps room for the wrapped description texts.
    lblDescrip->setMinimumSize(260, 110);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(Label1);
    boxLayout->addWidget(lblDescrip, 1);

    // This check box and text field are read through link.useSurferPID and link.surferPIDText
    // whenever the connection asks.
    chkSurferPID = MakeCheck(central, "chkSurferPID", "Use Surfer PID", false);
    txtSurferPID = MakeText(central, "txtSurferPID");
    txtSurferPID->setMaximumWidth(90);

    // Layout: Label2 sits in row 0 and the column of categories in row 1, both in column 0. The
    // description box spans rows 0–1 of column 1. The PID controls fill row 2 across both columns,
    // pushed to the right by a stretch.
    auto* g = new QGridLayout(central);
    g->addWidget(Label2, 0, 0);
    auto* column = new QVBoxLayout;
    for (ClickLabel* l :
         {lblConversion, lblTooth, lblOutlines, lblPlane, lblTransform, lblLandmark}) {
        column->addWidget(l);
    }
    column->addStretch();
    g->addLayout(column, 1, 0);
    g->addWidget(box, 0, 1, 2, 1);
    auto* pid = new QHBoxLayout;
    pid->addStretch();
    pid->addWidget(chkSurferPID);
    pid->addWidget(txtSurferPID);
    g->addLayout(pid, 2, 0, 1, 2);
    // Only column 1 stretches, so the description box takes any extra width.
    g->setColumnStretch(1, 1);

    connect(Label2, &ClickLabel::clicked, this, [this] { Label2_Click(); });
    connect(lblConversion, &ClickLabel::clicked, this, [this] { lblConversion_Click(); });
    connect(lblTooth, &ClickLabel::clicked, this, [this] { lblTooth_Click(); });
    connect(lblOutlines, &ClickLabel::clicked, this, [this] { lblOutlines_Click(); });
    connect(lblPlane, &ClickLabel::clicked, this, [this] { lblPlane_Click(); });
    connect(lblTransform, &ClickLabel::clicked, this, [this] { lblTransform_Click(); });
    connect(lblLandmark, &ClickLabel::clicked, this, [this] { lblLandmark_Click(); });
    resize(520, 300);
}

// Keeps the checks, the version string and the default directory consistent with the two settings
// lines.
void frmStartup::Form_Load() {
    // A missing or short settings file leaves the window as made ("Surfer8") and the
    // default directory at the user's home folder.
    const SettingsLines s = ReadSettingsLines();
    // With a first line, the default directory is that line; without one, it is HomeFolder().
    DefaultDir() = s.line1 ? *s.line1 : HomeFolder();
    // No second line: the version becomes "SurferV8" and the checks stay as BuildMenus left them.
    if (!s.line2) {
        Surfer().version = "SurferV8";
        return;
    }
    // Any second line is kept as the version. A value other than the two known ones, e.g.
    // "SurferV7", changes no check, so Surfer8 stays checked while the version is "SurferV7".
    Surfer().version = *s.line2;
    if (Surfer().version == "SurferV6") {
        mnuSurf6->setChecked(true);
        mnuSurf8->setChecked(false);
    } else if (Surfer().version == "SurferV8") {
        mnuSurf8->setChecked(true);
        mnuSurf6->setChecked(false);
    }
}

// Only the six category labels are reset to the application palette's ButtonText colour; Label2 is
// left as it is.
void frmStartup::ResetCategoryLabels() {
    const QColor normal = QApplication::palette().color(QPalette::ButtonText);
    for (ClickLabel* l :
         {lblConversion, lblTooth, lblOutlines, lblPlane, lblTransform, lblLandmark}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, normal);
        l->setPalette(p);
    }
}

// All labels are reset before one is coloured, so at most one category is red at a time.
void frmStartup::ShowCategory(ClickLabel* label, const char* description) {
    ResetCategoryLabels();
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
    lblDescrip->setText(description);
}

void frmStartup::Label2_Click() {
    ResetCategoryLabels();
    lblDescrip->clear();
}
void frmStartup::lblConversion_Click() {
    ShowCategory(lblConversion, kConversionText);
}
void frmStartup::lblTooth_Click() {
    ShowCategory(lblTooth, kToothText);
}
void frmStartup::lblOutlines_Click() {
    ShowCategory(lblOutlines, kOutlinesText);
}
void frmStartup::lblPlane_Click() {
    ShowCategory(lblPlane, kPlaneText);
}
void frmStartup::lblTransform_Click() {
    ShowCategory(lblTransform, kTransformText);
}
void frmStartup::lblLandmark_Click() {
    ShowCategory(lblLandmark, kLandmarkText);
}

// Only these five tool windows are discarded, along with their state, and each comes back as a
// fresh window when next shown. Any other open tool windows stay loaded.
void frmStartup::mnuNew_Click() {
    UnloadToolWindow<frmCurvature>();
    UnloadToolWindow<frmCuspVol>();
    UnloadToolWindow<frmLandFind>();
    UnloadToolWindow<frmPlaneFit>();
    UnloadToolWindow<frmRake>();
}

void frmStartup::mnuDefDir_Click() {
    ShowToolWindow<frmDefDir>();
}

// The version string is set before SaveSurferVersion runs, so the value saved is the new one.
void frmStartup::mnuSurf6_Click() {
    mnuSurf6->setChecked(true);
    mnuSurf8->setChecked(false);
    Surfer().version = "SurferV6";
    SaveSurferVersion();
}

void frmStartup::mnuSurf8_Click() {
    mnuSurf6->setChecked(false);
    mnuSurf8->setChecked(true);
    Surfer().version = "SurferV8";
    SaveSurferVersion();
}

void frmStartup::mnuStartSurfer_Click() {
    StartSurferFromMenu();
}

void frmStartup::mnuExit_Click() {
    // The event loop is told to end first, and every open prompt is cancelled, so that
    // a handler waiting on one goes on with Cancel rather than with a deleted window.
    // The tool windows go without their close handling: at once when no handler is
    // waiting, otherwise once the waiting handlers have returned (at the latest when
    // the program ends).
    QCoreApplication::exit(0);
    CancelOpenPrompts();
    UnloadAllToolWindows();
    // The window is only hidden here. It is a local object in main and is destroyed after exec
    // returns.
    hide();
}

// Each of these handlers loads its tool window on first use and after that only shows and raises
// the same instance.
void frmStartup::mnuConversion_Click() {
    ShowToolWindow<frmConversion>();
}
void frmStartup::mnuSurfFns_Click() {
    ShowToolWindow<frmSurfFns>();
}
void frmStartup::mnuCSVView_Click() {
    ShowToolWindow<frmCSVView>();
}
void frmStartup::mnuPtCloud_Click() {
    ShowToolWindow<frmPtCloud>();
}
void frmStartup::mnuAppAng_Click() {
    ShowToolWindow<frmAppAng>();
}
void frmStartup::mnuCapture_Click() {
    ShowToolWindow<frmCapture>();
}
void frmStartup::mnuCurvSlice_Click() {
    ShowToolWindow<frmCurvature>();
}
void frmStartup::mnuCuspOR_Click() {
    ShowToolWindow<frmCuspOR>();
}
void frmStartup::mnuCuspVol_Click() {
    ShowToolWindow<frmCuspVol>();
}
void frmStartup::mnuRake_Click() {
    ShowToolWindow<frmRake>();
}
void frmStartup::mnuEnamel_Click() {
    ShowToolWindow<frmEnamOut>();
}
void frmStartup::mnuPlaneFit_Click() {
    ShowToolWindow<frmPlaneFit>();
}
void frmStartup::mnuRotate_Click() {
    ShowToolWindow<frmRotateAll>();
}
void frmStartup::mnuLandFind_Click() {
    ShowToolWindow<frmLandFind>();
}
void frmStartup::mnuAbout_Click() {
    ShowToolWindow<frmAbout>();
}

}  // namespace orv
