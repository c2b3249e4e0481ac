#pragma once
// "Approach angle of crest": the occlusal vector of a tooth, then the slope angles
// along a digitised crest in the frame of that vector.
#include <QWidget>
#include <string>

#include "platform/filelists.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;

class frmAppAng : public QWidget {
    Q_OBJECT
  public:
    explicit frmAppAng(QWidget* parent = nullptr);

    void Combo1_Click();
    void cmdNextCrest_Click();
    void cmdNextGrid_Click();
    void cmdExit_Click();

    QLabel* Label5;  // description
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* DirC;
    QLabel* Label3;
    DirListBox* Dir2;
    FileListBox* File2;
    DriveListBox* Drive2;
    FilePicker* picker;
    QLabel* Label8;
    QComboBox* Combo1;
    QLabel* Label4;
    QLabel* Label1;
    QRadioButton* optTribo;
    QRadioButton* optCarnass;
    QButtonGroup* grpVector;
    QPushButton* cmdOccVect;
    QLabel* Label6;
    QPushButton* cmdDigCrestLength;
    QPushButton* cmdNextCrest;
    QPushButton* cmdNextGrid;
    QPushButton* cmdExit;

    // Window state.
    std::string CrestCode;
};

}  // namespace orv
