#pragma once
// "Landmark data": repeated digitisings of landmarks (trials) turned into slice lines,
// sliced through a grid, and summarised as variances, distances and plane distances.
#include <QWidget>
#include <string>
#include <vector>

#include <memory>

#include "planes/landmarks.h"
#include "platform/filelists.h"
#include "shared/setaside.h"
#include "surfer/connection.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orv {

class BusyCursor;
class FilePicker;
class StepStatus;

class frmLandFind : public QWidget {
    Q_OBJECT
  public:
    explicit frmLandFind(QWidget* parent = nullptr);

    // Load, and "Reset": the trial list starts afresh.
    void Form_Load();
    void cmdReset_Click();
    void cmdExit();
    ~frmLandFind() override;
    // "Add .dat  filename" (and a double-click on a trial file).
    void DatFilename();
    // "Convert to .bln": every trial as an open line to slice along.
    void BlnConvert();
    // "Slice grid": each trial's line sliced through the grid; landmarks matched.
    void SliceGrid();
    // "Calculate": the landmark results table and the tooth-length file.
    void Calculate();
    // "Find distances to plane": appended to the results table.
    void PlaneDistances();

    QTabWidget* SSTab1;
    QWidget* tabConversion;
    QWidget* tabSlice;
    QWidget* tabCalculate;
    QWidget* tabPlane;

    // "Conversion": the trial files.
    QGroupBox* Frame2;
    DriveListBox* Drive1;
    DirListBox* Dir1;
    FileListBox* File1;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* DirC;
    QLabel* Label15;
    QLineEdit* Text6;
    FilePicker* picker1;
    QLabel* Label14;
    QLabel* Label5;
    QLineEdit* Text5;
    QPushButton* Command4;
    QLabel* Label21;
    QLabel* Label7;
    QLabel* Label12;
    QLabel* Label13;
    QPushButton* Command5;
    QPushButton* Command8;

    // "Slice grid".
    QLabel* Label16;
    QGroupBox* Frame4;
    DriveListBox* Drive2;
    DirListBox* Dir2;
    FileListBox* File2;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label6;
    QLabel* Label9;
    FilePicker* picker2;
    QPushButton* Command6;
    QPushButton* Command9;

    // "Calculate".
    QLabel* Label17;
    QGroupBox* Frame3;
    DriveListBox* Drive3;
    DirListBox* Dir3;
    FileListBox* File3;
    QLabel* Label3;
    QLineEdit* Text3;
    QLabel* Label8;
    QLabel* Label11;
    FilePicker* picker3;
    QPushButton* Command3;
    QCheckBox* chkToothLength;
    QPushButton* cmdReset;
    QPushButton* Command10;

    // "Plane".
    QLabel* Label19;
    QGroupBox* Frame1;
    DriveListBox* Drive4;
    DirListBox* Dir4;
    FileListBox* File4;
    QLabel* Label4;
    QLineEdit* Text4;
    QLabel* Label10;
    QLabel* Label20;
    FilePicker* picker4;
    QPushButton* Command11;
    QPushButton* Command2;
    StepStatus* stepStatus;  // progress of the long steps, and how a stopped one ended

    // Window state: the trial list, the landmarks and their matches, the statistics.
    TrialList Trials;
    int NumLandmarks = 0;
    std::vector<std::string> BlnFiles;
    SurferRef LandSurfer;
    std::string GridPath, GridBase;
    LandmarkRun Run;
    std::optional<LandmarkStats> Stats;
    std::string ResultsFile;
    // The trials the last conversion set aside, and those the last slicing left out of
    // the statistics (with the conversion's), each with its reason.
    std::vector<SetAside> ConvertAside, NotSliced;

  private:
    // The end of a step that set trials aside: the status line and a message naming each
    // with its reason.
    void TellAside(const std::string& step, const std::vector<SetAside>& aside, int count,
                   const std::string& done, BusyCursor& busy);
};

}  // namespace orv
