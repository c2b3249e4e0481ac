#pragma once
// "Find capture area enclosed by crest": the occlusal vector, the three points that cap
// the capture area, and the area between a digitised crest and that cap.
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

class frmCapture : public QWidget {
    Q_OBJECT
  public:
    explicit frmCapture(QWidget* parent = nullptr);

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
    QRadioButton* optTribo;
    QRadioButton* optCarnass;
    QButtonGroup* grpVector;
    QLabel* Label1;
    QPushButton* cmdOccVect;
    QLabel* Label7;
    QPushButton* cmdDigCBound;
    QLabel* Label6;
    QPushButton* cmdDigCrestLength;
    QPushButton* cmdNextCrest;
    QPushButton* cmdNextGrid;
    QPushButton* cmdExit;

    // Window state.
    std::string CrestCode;
};

}  // namespace orv
