#pragma once
// "Surfer Functions": one grid operation at a time over a list of chosen grids, and
// the plotting of grids that other windows call.
#include <QWidget>

#include "platform/filelists.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;

class frmSurfFns : public QWidget {
    Q_OBJECT
  public:
    explicit frmSurfFns(QWidget* parent = nullptr);

    void Form_Load();
    void cmbFileType_Click();
    void cmdRefreshDir_Click();
    void cmdExit_Click();

    QLabel* lblBanner;  // heading
    // File selection.
    QLabel* lblInputName;
    QLineEdit* Text2;
    QPushButton* DirC;
    QPushButton* cmdRefreshDir;
    QLabel* Label2;
    DriveListBox* Drive2;
    DirListBox* Dir2;
    FileListBox* File2;
    QComboBox* cmbFileType;
    FilePicker* picker;
    // File list.
    QPushButton* cmdAddFilename;
    QPushButton* cmdAddAllFilenames;
    QPushButton* cmdClearFilenames;
    QLabel* txtNoFiles;
    QCheckBox* chkClearFilenames;
    QCheckBox* chkStartSurfer;
    // "Plot output".
    QGroupBox* fraPlotOutput;
    QRadioButton* optRelief;
    QRadioButton* optContour;
    QRadioButton* optImage;
    QRadioButton* opt3DSurface;
    QButtonGroup* grpPlotType;
    QCheckBox* chkLabelSurfer;
    QPushButton* cmdPlotGrid;
    QPushButton* cmdExit;
};

}  // namespace orv
