#pragma once
// "Calculate average cusp occlusion relief": the depth of a groove profile below the
// line through two points along the occlusal vector.
#include <QWidget>
#include <string>
#include <vector>

#include "planes/outline.h"
#include "platform/filelists.h"
#include "surfer/connection.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class FilePicker;
class StepStatus;

class frmCuspOR : public QWidget {
    Q_OBJECT
  public:
    explicit frmCuspOR(QWidget* parent = nullptr);

    void cmdDigProf_Click();
    void cmdDigOccVect_Click();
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
    QLabel* Label7;
    QPushButton* cmdDigProf;
    QLabel* Label1;
    QPushButton* cmdDigOccVect;
    QLabel* Label8;
    QLineEdit* Text1;
    QLabel* Label10;
    QLabel* Label9;
    QPushButton* cmdNextGrid;
    QPushButton* cmdExit;
    // The steps' progress, how a stopped one ended, and what the last one found: the
    // profile's rows, and how far each matched row lies from its point.
    StepStatus* stepStatus;

    // Window state: the grid of the last groove profile and its rows.
    SurferRef ReliefSurfer;
    std::string ReliefDir;
    std::string ReliefBase;
    std::string ReliefGrid;
    std::vector<SliceRow> ProfileRows;
    bool HaveProfile = false;
};

}  // namespace orv
