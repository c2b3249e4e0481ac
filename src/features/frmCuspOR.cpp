/*
 * Runs a two-step window that measures how far a tooth's groove profile lies from the line through
 * two points along the occlusal vector. The profile step takes the grid chosen in the file picker
 * and has the user digitise points. It slices the grid along the line through the first two points
 * and keeps the rows, with the grid's folder, stem and path, in the window's fields. The occlusal
 * vector step refuses until those rows exist. It reads the tolerance step, digitises two more
 * points and passes the kept rows to RunOcclusionRelief, which writes a CSV table beside the grid.
 * Next grid resets the inputs but keeps the last profile.
 */
#include "features/frmCuspOR.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "features/featuresteps.h"
#include "features/relief.h"
#include "features/relief_run.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"

namespace orv {

frmCuspOR::frmCuspOR(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCuspOR");
    setWindowTitle("Calculate average cusp occlusion relief");

    Label5 = MakeBanner(this, "Label5",
                        "Calculates average distance between line of occlusal vector and profile "
                        "along tooth groove (e.g. trigon groove).");
    Label2 = MakeLabel(this, "Label2", "Input grid filename (*.grd)");
    // The path label follows only a click on a file and "Dir".
    PickerBehaviour b;
    b.labelOnDriveChange = false;
    b.labelOnDirChange = false;
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd", b);

    Label7 = MakeLabel(this, "Label7", "Groove profile");
    cmdDigProf = MakeButton(this, "cmdDigProf", "Digitise groove profile");
    Label1 = MakeLabel(this, "Label1", "Occlusal vector");
    cmdDigOccVect = MakeButton(this, "cmdDigOccVect", "Digitise occlusal vector");
    Label8 = MakeLabel(this, "Label8", QString::fromUtf8("Tolerance interval (\u00b5m)"));
    Text1 = MakeText(this, "Text1", "1");
    Label10 = MakeLabel(this, "Label10", "Tolerance required");
    Label9 = MakeLabel(this, "Label9");
    cmdNextGrid = MakeButton(this, "cmdNextGrid", "Next grid");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

    auto* steps = new QGridLayout;
    int r = 0;
    steps->addWidget(Label7, r, 0);
    steps->addWidget(cmdDigProf, r++, 1);
    steps->addWidget(Label1, r, 0);
    steps->addWidget(cmdDigOccVect, r++, 1);
    steps->addWidget(Label8, r, 0);
    steps->addWidget(Text1, r++, 1);
    steps->addWidget(Label10, r, 0);
    steps->addWidget(Label9, r++, 1);
    steps->addWidget(cmdNextGrid, r, 0);
    steps->addWidget(cmdExit, r++, 1);
    // The status line spans both columns under the step rows, and the stretch on the row below
    // pushes all rows to the top.
    steps->addWidget(stepStatus, r++, 0, 1, 2);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);


    OnEvent(cmdDigProf, &QPushButton::clicked, this, "Digitise groove profile",
            [this] { cmdDigProf_Click(); });
    OnEvent(cmdDigOccVect, &QPushButton::clicked, this, "Digitise occlusal vector",
            [this] { cmdDigOccVect_Click(); });
    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmCuspOR::cmdDigProf_Click() {
    BusyCursor busy;
    // The Surfer connection is taken again on each profile run and kept in ReliefSurfer; the
    // occlusal step passes no connection to its run.
    ReliefSurfer = AttachSurfer();
    const std::string name = Str(Text2->text());
    // "*.grd" is the pattern the picker's text starts with and that Next grid puts back, so it
    // means no grid has been chosen yet.
    if (name == "*.grd" || name.empty()) throw UserError("Choose grid filename", "Filename");
    // A new profile replaces the last one, also when this step ends early.
    ProfileRows.clear();
    HaveProfile = false;
    const std::string dir = DirWithSep(Str(Label3->text()));
    const std::string base = BaseLessExt4(name);
    const std::string grid = dir + name;
    // The stem is the grid's path without its extension; the profile run names its output files
    // from it, and the occlusal step later rebuilds it from ReliefDir and ReliefBase.
    const std::string stem = dir + base;
    // The prompt takes any number of points; the profile is the line through the first two.
    stepStatus->Say("Only the first two points digitised define the groove profile.");
    // The copy of the groove line is only read here: a private file.
    const PrivateTempFolder work;
    const auto pts = GetDigitisedPoints("Use 'Digitise' to define profile of groove.",
                                        DigitFileName(), dir, work.File("Profp.dat"), 2, grid);
    // A cancelled prompt ends the step with the profile already cleared, so the occlusal step
    // refuses, while the Relief fields keep the previous grid.
    if (!pts) return;
    // The folder, base and grid are stored only once points exist, so they always describe the
    // grid that the next profile rows come from.
    ReliefDir = dir;
    ReliefBase = base;
    ReliefGrid = grid;
    {
        // The slice shows its progress here, and a stop says here what the step wrote.
        StepFeedback progress(stepStatus, "Digitise groove profile");
        ProfileRows =
            RunReliefProfile(ReliefSurfer, {.grid = grid, .stem = stem, .points = *pts}, progress);
    }
    // This is set only after the slice has returned its rows, so a slice that throws leaves
    // HaveProfile false and the rows empty.
    HaveProfile = true;
    const XYPoint& a = (*pts)[0];
    const XYPoint& b = (*pts)[1];
    stepStatus->Say(QStr(
        "Groove profile: " + std::to_string(ProfileRows.size()) + " rows along the line from (" +
        FormatGeneral(a.x) + ", " + FormatGeneral(a.y) + ") to (" + FormatGeneral(b.x) + ", " +
        FormatGeneral(b.y) + "), the first two of the " + std::to_string(pts->size()) +
        " points digitised (only those two define the profile)."));
}

void frmCuspOR::cmdDigOccVect_Click() {
    BusyCursor busy;
    if (!HaveProfile)
        throw UserError("Run \"Digitise groove profile\" first: the relief is measured along "
                        "the groove profile.");
    // The negated test also refuses NaN, and isfinite refuses infinity, so for example "0", "-2"
    // and "inf" are refused while "0.5" passes.
    const double step = Val(Str(Text1->text()));
    if (!(step > 0) || !std::isfinite(step))
        throw UserError("The tolerance interval \"" + Str(Text1->text()) +
                        "\" is no step to widen the search by. Type a number above 0, such as 1.");
    // The profile's folder and stem are used, not the picker's current text, so the points file
    // and the table land beside the profile's grid even if another file is picked in between.
    const std::string stem = ReliefDir + ReliefBase;
    const std::string table = stem + "_corresults.csv";
    const auto pts =
        GetDigitisedPoints("Use 'Digitise' to define two points along occlusal vector.",
                           DigitFileName("1"), ReliefDir, stem + "_ovp.dat", 2, ReliefGrid);
    if (!pts) return;
    OcclusionReliefResult r;
    std::vector<std::string> written;
    {
        StepFeedback progress(stepStatus, "Digitise occlusal vector");
        progress.Wrote(stem + "_ovp.dat");  // the prompt's copy of the two points
        r = RunOcclusionRelief({.rows = ProfileRows,
                                .p1 = (*pts)[0],
                                .p2 = (*pts)[1],
                                .step = step,
                                .table = table,
                                .goOnWhenFar =
                                    [&busy](const std::string& warning) {
                                        // The busy cursor is put back before the modal box so the
                                        // user sees a normal pointer. Only OK lets the run go on,
                                        // so Cancel stops it.
                                        busy.Restore();
                                        return MsgBox(warning, MsgButtons::OKCancel,
                                                      "Cusp occlusion relief") == MsgResult::OK;
                                    }},
                               progress);
        // The list of files written is copied out before the feedback object leaves scope, because
        // the status line below needs it.
        written = progress.Written();
    }
    // The required tolerance is shown whether or not the table was written.
    Label9->setText(QStr(FormatGeneral(r.match.t)));
    const std::string matched = ReliefMatchText(r.match, r.distances) + ".";
    // How far each matched row lies from its point, whether the table was written or not.
    stepStatus->Say(QStr(r.written
                             ? DoneLine(written) + " " + matched
                             : "The table " + std::filesystem::path(table).filename().string() +
                                   " was not written. " + matched));
}

void frmCuspOR::cmdNextGrid_Click() {
    // The picker text goes back to the pattern and the interval back to its default of 1, so the
    // profile step refuses until a new grid is chosen.
    Text2->setText("*.grd");
    Text1->setText("1");
    Label9->clear();
}

void frmCuspOR::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
