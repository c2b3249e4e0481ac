#pragma once
// "Surfer Functions": one grid operation at a time over a list of chosen grids, and
// the plotting of grids that other windows call.
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "gridfns/batchlist.h"
#include "gridfns/blanking.h"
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

class BusyCursor;
class FilePicker;

class frmSurfFns : public QWidget {
    Q_OBJECT
  public:
    explicit frmSurfFns(QWidget* parent = nullptr);

    // ---- handlers
    void Form_Load();
    void cmbFileType_Click();
    void cmdRefreshDir_Click();
    void cmdAddFilename_Click();
    void cmdAddAllFilenames_Click();
    void cmdClearFilenames_Click();
    void cmdPlotGrid_Click();
    void cmdBlank_Click();
    void cmdExit_Click();

    // ---- plotting, public for the windows that plot through this one
    // Attaches SurferApp for a batch ("Start new Surfer (v8)" creates a new instance).
    void PrepareSurfer();
    // Draws the grid as a map of `PlotType` (1 relief, 2 contour, 3 image, 4 3-D surface)
    // on the tile of FileIndex, with the options of "Plot output".
    void PlotSurfer(const std::string& GridFilename, int PlotType);
    // View presets: "Above" (straight down, orthographic) and "Default".
    void cmdPresetA_Click();
    void cmdPresetD_Click();
    // The map type the four options of "Plot output" choose: 1 to 4.
    int PlotTypeChosen() const;

    // ---- state
    BatchFileList FileList;
    // The batch loop's counter, kept between runs; 0 until a run or a plot sets it.
    // PlotSurfer places its map on tile FileIndex.
    int FileIndex = 0;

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
    // "Digitise and blank area".
    QGroupBox* fraBlank;
    QRadioButton* optBlankOutside;
    QRadioButton* optBlankInside;
    QRadioButton* optBlankMultiInside;
    QRadioButton* optBlankMultiTeeth;
    QButtonGroup* grpBlankMode;
    QCheckBox* chkMultiBlankRegrid;
    QCheckBox* chkBlankUseBlnFile;
    QLabel* lblBlankDelChar;
    QLineEdit* txtBlankDelChar;
    QGroupBox* fraTeeth;
    std::array<QCheckBox*, kTeethBoxes> chkTeeth;
    QPushButton* cmdBlank;
    // "Plot output".
    QGroupBox* fraPlotOutput;
    QCheckBox* chkPlotSurfer;
    QRadioButton* optRelief;
    QRadioButton* optContour;
    QRadioButton* optImage;
    QRadioButton* opt3DSurface;
    QButtonGroup* grpPlotType;
    QCheckBox* chkLabelSurfer;
    QCheckBox* chkShowAxes;
    QLineEdit* txtNoInPlotRow;
    QLineEdit* txtPlotSpacX;
    QLineEdit* txtPlotSpacY;
    QGroupBox* fraView;
    QLineEdit* txtRot;
    QLineEdit* txtTilt;
    QGroupBox* fraLighting;
    QLineEdit* txtAzimuth;
    QLineEdit* txtZenith;
    QGroupBox* fraProjection;
    QRadioButton* optProjP;
    QRadioButton* optProjO;
    QButtonGroup* grpProjection;
    QGroupBox* fraScaleBar;
    QCheckBox* chkScaleBar;
    QLineEdit* txtScaleBar;
    QLineEdit* txtScaleBarCycles;
    QPushButton* cmdPresetD;
    QPushButton* cmdPresetA;
    QPushButton* cmdPlotGrid;
    QPushButton* cmdExit;

    // How one file's work ends a batch run.
    enum class Next { Go, StopKeepList, StopClearList };

  private:
    // The common skeleton of the batch operations: hourglass, PrepareSurfer, the chosen
    // file added when the list is empty, `work` for FileIndex 1 .. FileCount, the list
    // emptied at the end (always, or when "Clear filenames after fn" is ticked). `check`
    // runs once the list is settled, before any file: a UserError it throws ends the
    // run with nothing done and the list kept.
    // `work` may restore the normal pointer (through `busy`) before a message.
    void RunBatch(bool clearAlways, const std::function<void()>& check,
                  const std::function<Next(int i, BusyCursor& busy)>& work);
    // Adds the chosen file as "Add filename" does (the pointer restored before a
    // refusal); false when nothing was added.
    bool AddChosenFile(BusyCursor& busy);
    void ShowFileCount();
};

}  // namespace orv
