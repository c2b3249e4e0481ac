#pragma once
// "Point Clouds": batch tools over a list of point files: joining, tip calibration,
// enamel thickness, blanking outlines, undercut removal, coloured VRML.
#include <QWidget>

#include "platform/filelists.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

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
    QGroupBox* fraUndercuts;
    QProgressBar* pbarPtsPrcd;
    QLabel* txtNoPts;
    QLabel* txtNoPtsPrcd;
    QCheckBox* chkDefaultSet;
    QGroupBox* Frame8;
    QGroupBox* fraOutline;
    QGroupBox* fraThickness;
};

}  // namespace orv
