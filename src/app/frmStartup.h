/*
 * Declares the main window class. Its handlers and widget pointers are public, so code outside the
 * class can call a handler directly or reach a widget.
 */
#pragma once
// The main window "The Orvelin": its menus open the tool windows, its version menu
// chooses the engine dialect, and a small panel describes the areas of work.
#include <QMainWindow>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace orv {

// Declared here only by name; its definition comes from shell/controls.h, which the source file
// includes.
class ClickLabel;

class frmStartup : public QMainWindow {
    Q_OBJECT
  public:
    // Reads the settings file (its load handler runs here).
    explicit frmStartup(QWidget* parent = nullptr);
    ~frmStartup() override;

    // The constructor calls this; a later call reads the settings again and reapplies them.
    void Form_Load();
    // Restores the six category labels to the normal text colour, without touching the
    // description.
    void ResetCategoryLabels();

    void Label2_Click();
    void lblConversion_Click();
    void lblTooth_Click();
    void lblOutlines_Click();
    void lblPlane_Click();
    void lblTransform_Click();
    void lblLandmark_Click();

    void mnuNew_Click();
    void mnuDefDir_Click();
    // Each sets both version checks and the version string, then saves the choice.
    void mnuSurf6_Click();
    void mnuSurf8_Click();
    void mnuStartSurfer_Click();
    void mnuExit_Click();
    void mnuConversion_Click();
    void mnuSurfFns_Click();
    void mnuCSVView_Click();
    void mnuPtCloud_Click();
    void mnuAppAng_Click();
    void mnuCapture_Click();
    void mnuCurvSlice_Click();
    void mnuCuspOR_Click();
    void mnuCuspVol_Click();
    void mnuRake_Click();
    void mnuEnamel_Click();
    void mnuPlaneFit_Click();
    void mnuRotate_Click();
    void mnuLandFind_Click();
    void mnuAbout_Click();

    // Menus and items.
    QMenu* mnuFile;
    QAction* mnuNew;
    QAction* mnuDefDir;
    QMenu* mnuSurfVers;
    // The connection reads these checks through its link callbacks.
    QAction* mnuSurf6;
    QAction* mnuSurf8;
    QAction* mnuStartSurfer;
    QAction* mnuExit;
    QMenu* mnuUtilities;
    QAction* mnuConversion;
    QAction* mnuSurfFns;
    QAction* mnuCSVView;
    QAction* mnuPtCloud;
    QMenu* mnuToothFeat;
    QAction* mnuAppAng;
    QAction* mnuCapture;
    QAction* mnuCurvSlice;
    QAction* mnuCuspOR;
    QAction* mnuCuspVol;
    QAction* mnuRake;
    QMenu* mnuOutlines;
    QAction* mnuEnamel;
    QMenu* mnuPlane;
    QAction* mnuPlaneFit;
    QMenu* mnuTransform;
    QAction* mnuRotate;
    QMenu* mnuLandmarks;
    QAction* mnuLandFind;
    QMenu* mnuHelp;
    QAction* mnuAbout;

    // The description panel.
    ClickLabel* Label2;
    ClickLabel* lblConversion;
    ClickLabel* lblTooth;
    ClickLabel* lblOutlines;
    ClickLabel* lblPlane;
    ClickLabel* lblTransform;
    ClickLabel* lblLandmark;
    QLabel* Label1;
    QLabel* lblDescrip;
    // The connection reads these through its link callbacks every time it asks, not once at
    // start-up.
    QCheckBox* chkSurferPID;
    QLineEdit* txtSurferPID;

  private:
    // Called only by the constructor, in the order BuildMenus then BuildPanel.
    void ShowCategory(ClickLabel* label, const char* description);
    void BuildMenus();
    void BuildPanel();
};

}  // namespace orv
