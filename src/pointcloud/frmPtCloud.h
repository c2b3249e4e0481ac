#pragma once
// "Point Clouds": batch tools over a list of point files: joining, tip calibration,
// enamel thickness, blanking outlines, undercut removal, coloured VRML. The handlers read
// the controls and call the plain functions of pointcloud/core.
#include <QWidget>
#include <string>
#include <vector>

#include "platform/filelists.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;

class frmPtCloud : public QWidget {
    Q_OBJECT
  public:
    explicit frmPtCloud(QWidget* parent = nullptr);

    void Form_Load();
    void cmbFileType_Click();
    void chkDefaultSet_Click();
    void cmdExit_Click();
    void cmdAddFilename_Click();
    void cmdClearFilenames_Click();
    void cmdJoinFiles_Click();
    void cmdTipCal_Click();
    void cmbTipNo_Click();
    void cmdEnamThickCalc_Click();
    void cmdCreateBlankingFile_Click();
    void CreateBlankingFile();
    void cmdRemoveUndercuts_Click();
    void RemoveUndercuts();
    void cmdPointsToWrl_Click();

    QLabel* lblBanner;  // description
    QLineEdit* Text2;
    QPushButton* DirC;
    QLabel* Label2;
    DirListBox* Dir2;
    DriveListBox* Drive2;
    FileListBox* File2;
    FilePicker* picker;
    QComboBox* cmbFileType;
    QPushButton* cmdAddFilename;
    QPushButton* cmdClearFilenames;
    QLabel* txtNoFiles;
    QPushButton* cmdExit;
    QPushButton* cmdTipCal;
    QLineEdit* txtTipCalX;
    QLineEdit* txtTipCalY;
    QLineEdit* txtTipCalZ;
    QComboBox* cmbTipNo;
    QPushButton* cmdJoinFiles;
    QCheckBox* chkReZero;
    // Remove undercuts
    QGroupBox* fraUndercuts;
    QPushButton* cmdRemoveUndercuts;
    QProgressBar* pbarPtsPrcd;
    QLabel* txtNoPts;
    QLabel* txtNoPtsPrcd;
    QLineEdit* txtSearchRadius;
    QCheckBox* chkDefaultSet;
    QCheckBox* chkWriteRej;
    QCheckBox* chkMould;
    QGroupBox* Frame8;
    QLineEdit* txtBinSize;
    QLineEdit* txtSearchRadiusInc;
    QCheckBox* chkFindNeigh;
    QRadioButton* optThresh;
    QLineEdit* txtThresh;
    QRadioButton* optProp;
    QLineEdit* txtProp;
    // Blanking outline
    QGroupBox* fraOutline;
    QPushButton* cmdCreateBlankingFile;
    QLineEdit* txtBlnBinSize;
    QCheckBox* chkBlankedAreaPts;
    // Enamel thickness and coloured VRML
    QGroupBox* fraThickness;
    QPushButton* cmdEnamThickCalc;
    QLineEdit* txtBinSizeE;
    QPushButton* cmdPointsToWrl;
    QRadioButton* optXYZT;
    QRadioButton* optXYZ;
    QCheckBox* chkOnlyPolyPts;

    // The list of chosen files, counted from 0 here; the count shows in txtNoFiles.
    std::vector<std::string> PtFilePath, PtFileDir, PtFileBase, PtFileDirBase, PtFileExt,
        PtOutName, PtRejName;
    int CurrentFile = 0;  // the file the per-file procedures work on

  private:
    int FileCount() const;  // read back from txtNoFiles, as every tool does
};

}  // namespace orv
