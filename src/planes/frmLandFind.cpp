/*
 * Takes landmark data through steps on separate tabs. Trial .dat files are listed, converted to
 * .bln files, used to slice a grid through the attached Surfer, and summarised into a results
 * table. The plane step then works on those statistics and that table together with a plane
 * formula file. Trials holds the listed files; BlnFiles and ConvertAside come from conversion, Run
 * and NotSliced from slicing, and Stats and ResultsFile from the calculation. Each step throws a
 * UserError naming the earlier button when the state it needs is missing, and slicing again drops
 * Stats.
 */
#include "planes/frmLandFind.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

#include "planes/landmarks_run.h"
#include "platform/core/busy.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textcase.h"
#include "shared/textio.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

namespace {
// A picker in its frame: the name caption, the lists and the label.
void FillFrame(QGroupBox* frame, FilePicker* p, QWidget* nameCaption, QWidget* extra = nullptr) {
    // The picker's own layout, headed by the name caption, with the optional widget below it.
    auto* v = new QVBoxLayout(frame);
    v->addLayout(p->MakeLayout(nameCaption));
    if (extra) v->addWidget(extra);
}
}  // namespace

frmLandFind::frmLandFind(QWidget* parent) : QWidget(parent) {
    setObjectName("frmLandFind");
    setWindowTitle("Landmark data");

    SSTab1 = MakeTabs(this, "SSTab1");
    tabConversion = MakeTab(SSTab1, "tabConversion", "Conversion");
    tabSlice = MakeTab(SSTab1, "tabSlice", "Slice grid");
    tabCalculate = MakeTab(SSTab1, "tabCalculate", "Calculate");
    tabPlane = MakeTab(SSTab1, "tabPlane", "Plane");

    // "Conversion".
    Frame2 = MakeFrame(tabConversion, "Frame2", "Input dat filenames");
    // Only this picker has a sixth part, DirC; the other three pass nullptr for it and give five
    // addresses.
    picker1 = MakeFilePicker(Frame2, {"Drive1", "Dir1", "File1", "Label1", "Text1", "DirC"},
                             {&Drive1, &Dir1, &File1, &Label1, &Text1, &DirC}, "*.dat", "*.dat");
    Label15 = MakeLabel(Frame2, "Label15", "Filename (*.dat)");
    Text6 = MakeText(Frame2, "Text6", "added dat filename");
    FillFrame(Frame2, picker1, Label15, Text6);
    Label14 = MakeLabel(tabConversion, "Label14", "Convert .dat files to .bln files");
    Label5 = MakeLabel(tabConversion, "Label5", "No. of data files");
    Text5 = MakeText(tabConversion, "Text5", "0");
    Command4 = MakeButton(tabConversion, "Command4", "Add .dat  filename");
    Label21 = MakeLabel(tabConversion, "Label21", "Current file");
    Label7 = MakeLabel(tabConversion, "Label7", "0/0");
    Label12 = MakeLabel(tabConversion, "Label12", "No. of landmarks");
    Label13 = MakeLabel(tabConversion, "Label13", "0");
    Command5 = MakeButton(tabConversion, "Command5", "Convert to .bln");
    Command8 = MakeButton(tabConversion, "Command8", "Exit");
    auto* c = new QGridLayout;
    int r = 0;
    c->addWidget(Label14, r++, 0, 1, 2);
    c->addWidget(Label5, r, 0);
    c->addWidget(Text5, r++, 1);
    c->addWidget(Command4, r++, 0, 1, 2);
    c->addWidget(Label21, r, 0);
    c->addWidget(Label7, r++, 1);
    c->addWidget(Label12, r, 0);
    c->addWidget(Label13, r++, 1);
    c->addWidget(Command5, r++, 0, 1, 2);
    c->addWidget(Command8, r++, 1);
    c->setRowStretch(r, 1);
    auto* t0 = new QHBoxLayout(tabConversion);
    t0->addWidget(Frame2, 1);
    t0->addLayout(c, 1);

    // "Slice grid".
    Label16 = MakeLabel(tabSlice, "Label16", "Slice grid using blanking files");
    Frame4 = MakeFrame(tabSlice, "Frame4", "Input grid filename");
    picker2 = MakeFilePicker(Frame4, {"Drive2", "Dir2", "File2", "Label2", "Text2", nullptr},
                             {&Drive2, &Dir2, &File2, &Label2, &Text2}, "*.grd", "*.grd");
    Label6 = MakeLabel(Frame4, "Label6", "Grid filename (*.grd)");
    Label9 = MakeLabel(Frame4, "Label9", "Filename *.grd");
    FillFrame(Frame4, picker2, Label6, Label9);
    Command6 = MakeButton(tabSlice, "Command6", "Slice grid");
    Command9 = MakeButton(tabSlice, "Command9", "Exit");
    auto* t1 = new QGridLayout(tabSlice);
    t1->addWidget(Label16, 0, 0, 1, 2);
    t1->addWidget(Frame4, 1, 0, 3, 1);
    t1->addWidget(Command6, 1, 1);
    t1->addWidget(Command9, 2, 1);
    t1->setRowStretch(3, 1);
    t1->setColumnStretch(0, 1);

    // "Calculate".
    Label17 = MakeLabel(tabCalculate, "Label17",
                        "Calculate variance between trials, distances between points, and write "
                        "to file");
    Frame3 = MakeFrame(tabCalculate, "Frame3", "Output results file");
    picker3 = MakeFilePicker(Frame3, {"Drive3", "Dir3", "File3", "Label3", "Text3", nullptr},
                             {&Drive3, &Dir3, &File3, &Label3, &Text3}, "*.txt", "*.txt");
    Label8 = MakeLabel(Frame3, "Label8", "Results filename *results.txt");
    Label11 = MakeLabel(Frame3, "Label11", "Filename *.txt");
    FillFrame(Frame3, picker3, Label8, Label11);
    Command3 = MakeButton(tabCalculate, "Command3", "Calculate");
    chkToothLength = MakeCheck(tabCalculate, "chkToothLength", "Generate Tooth Length file", false);
    cmdReset = MakeButton(tabCalculate, "cmdReset", "Reset");
    Command10 = MakeButton(tabCalculate, "Command10", "Exit");
    auto* t2 = new QGridLayout(tabCalculate);
    t2->addWidget(Label17, 0, 0, 1, 2);
    t2->addWidget(Frame3, 1, 0, 5, 1);
    t2->addWidget(Command3, 1, 1);
    t2->addWidget(chkToothLength, 2, 1);
    t2->addWidget(cmdReset, 3, 1);
    t2->addWidget(Command10, 4, 1);
    t2->setRowStretch(5, 1);
    t2->setColumnStretch(0, 1);

    // "Plane".
    Label19 = MakeLabel(tabPlane, "Label19", "Calculate distance of points from plane");
    Frame1 = MakeFrame(tabPlane, "Frame1", "Input plane file");
    picker4 = MakeFilePicker(Frame1, {"Drive4", "Dir4", "File4", "Label4", "Text4", nullptr},
                             {&Drive4, &Dir4, &File4, &Label4, &Text4}, "*.txt", "*.txt");
    Label10 = MakeLabel(Frame1, "Label10", "Plane formula filename *planeform.txt");
    Label20 = MakeLabel(Frame1, "Label20", "Filename *.txt");
    FillFrame(Frame1, picker4, Label10, Label20);
    Command11 = MakeButton(tabPlane, "Command11", "Find distances to plane");
    Command2 = MakeButton(tabPlane, "Command2", "Exit");
    auto* t3 = new QGridLayout(tabPlane);
    t3->addWidget(Label19, 0, 0, 1, 2);
    t3->addWidget(Frame1, 1, 0, 3, 1);
    t3->addWidget(Command11, 1, 1);
    t3->addWidget(Command2, 2, 1);
    t3->setRowStretch(3, 1);
    t3->setColumnStretch(0, 1);

    stepStatus = new StepStatus(this);

    auto* root = new QVBoxLayout(this);
    root->addWidget(SSTab1, 1);
    root->addWidget(stepStatus);

    // The trial picker leads: its drive and folder changes move the other three.
    for (FilePicker* p : {picker2, picker3, picker4})
        p->Follow(picker1);

    // The Exit buttons on all four tabs close the window in the same way.
    for (QPushButton* b : {Command2, Command8, Command9, Command10})
        OnEvent(b, &QPushButton::clicked, this, "Exit", [this] { cmdExit(); });
    OnEvent(cmdReset, &QPushButton::clicked, this, "Reset", [this] { cmdReset_Click(); });
    OnEvent(Command4, &QPushButton::clicked, this, "Add .dat filename", [this] { DatFilename(); });
    // Double-clicking a .dat file adds it, just as the button does.
    OnEvent(picker1, &FilePicker::FileDoubleClicked, this, "Add .dat filename",
            [this] { DatFilename(); });
    OnEvent(Command5, &QPushButton::clicked, this, "Convert to .bln", [this] { BlnConvert(); });
    OnEvent(Command6, &QPushButton::clicked, this, "Slice grid", [this] { SliceGrid(); });
    // Double-clicking a grid slices it straight away, with the same checks as the button.
    OnEvent(picker2, &FilePicker::FileDoubleClicked, this, "Slice grid", [this] { SliceGrid(); });
    OnEvent(Command3, &QPushButton::clicked, this, "Calculate", [this] { Calculate(); });
    OnEvent(Command11, &QPushButton::clicked, this, "Find distances to plane",
            [this] { PlaneDistances(); });
}

frmLandFind::~frmLandFind() = default;

void frmLandFind::DatFilename() {
    BusyCursor busy;
    const double count = Val(Str(Text5->text()));
    const std::string name = Str(Text1->text());
    if (EqualsNoCase(name, "*.dat") || name.empty())
        throw UserError("Choose dat filename", "Filename");
    // A count that is not finite, or whose size is 1e9 or more, becomes -1 instead of being passed
    // to CLngHalfEven. Only 0 is refused here, so -1 or a negative count reaches Trials.Add.
    const long long n = std::isfinite(count) && std::abs(count) < 1e9 ? CLngHalfEven(count) : -1;
    if (n == 0) throw UserError("Please enter number of blanking files", "Dat files");
    // The folder, the name and the count go to Trials, and the counter label then shows
    // currTrial/numTrials.
    Trials.Add(DirWithSep(Str(Label1->text())), name, n);
    Text6->setText(QStr(name));
    Label7->setText(QString::number(Trials.currTrial) + "/" + QString::number(Trials.numTrials));
}

void frmLandFind::BlnConvert() {
    BusyCursor busy;
    const auto& files = Trials.Complete();
    // The landmark count is read from the first trial only and is then used for every trial.
    const int m = CountLandmarks(files[0]);
    NumLandmarks = m;
    Label13->setText(QString::number(m));
    TrialLinesResult r;
    {
        // The feedback lives only inside this block, so it is finished before the results are kept
        // and before TellAside writes the status line.
        StepFeedback feedback(stepStatus, "Convert to .bln");
        r = RunTrialLines({.folder = Trials.dir, .trials = files, .landmarks = m}, feedback);
    }
    BlnFiles = std::move(r.blnFiles);
    ConvertAside = std::move(r.aside);
    TellAside("Convert to .bln", ConvertAside, static_cast<int>(files.size()), "converted", busy);
}

void frmLandFind::SliceGrid() {
    BusyCursor busy;
    LandSurfer = AttachSurfer();
    const std::string name = Str(Text2->text());
    if (EqualsNoCase(name, "*.grd") || name.empty())
        throw UserError("Choose grid filename", "Filename");
    const auto& files = Trials.Complete();
    // A trial added after conversion makes the two sizes differ, so the trials must be converted
    // again before slicing; fewer than 2 landmarks are refused too.
    if (BlnFiles.size() != files.size() || NumLandmarks < 2)
        throw UserError("Convert the trial files first (\"Convert to .bln\").", "Landmark");
    GridPath = DirWithSep(Str(Label2->text())) + name;
    GridBase = BaseLessExt4(name);
    // The results name is preset on the Calculate tab: for a base of m1 it becomes
    // m1calcresults.csv.
    Text3->setText(QStr(GridBase + "calcresults.csv"));
    // Each trial's slice reads the whole grid (about half a second on a 2001 x 2001 grid),
    // so many trials take a while: the progress shows here, trial by trial, and a stop
    // (between two slices) says here which slices are written.
    LandmarkSliceResult r;
    {
        StepFeedback progress(stepStatus, "Slice grid");
        r = RunLandmarkSlices(LandSurfer,
                              {.gridPath = GridPath,
                               .folder = Trials.dir,
                               .trials = files,
                               .blnFiles = BlnFiles,
                               .landmarks = NumLandmarks},
                              progress);
    }
    // The new run replaces the old one and Stats is dropped, so the plane step waits for a new
    // calculation.
    Run = std::move(r.run);
    Stats.reset();
    // The trials the statistics leave out: those set aside by the conversion, then those
    // set aside here.
    NotSliced.clear();
    // Files set aside by the conversion get a prefix saying which step set them aside, and this
    // step's own set-aside files follow after them.
    for (const SetAside& a : ConvertAside)
        NotSliced.push_back({a.file, "Set aside by \"Convert to .bln\": " + a.reason});
    NotSliced.insert(NotSliced.end(), r.aside.begin(), r.aside.end());
    TellAside("Slice grid", NotSliced, static_cast<int>(files.size()), "sliced", busy);
}

void frmLandFind::Calculate() {
    BusyCursor busy;
    const std::string name = Str(Text3->text());
    if (EqualsNoCase(name, "*.txt") || name.empty())
        throw UserError("Choose results filename", "Filename");
    if (Run.lm.empty()) throw UserError("Slice the grid first (\"Slice grid\").", "Landmark");
    // Choosing the folder itself rather than a file leaves the box equal to the picker's path, and
    // that is refused.
    if (EqualsNoCase(name, Str(Dir3->Path())))
        throw UserError("Please select output file", "Landmark");
    const std::string results = DirWithSep(Str(Label3->text())) + name;
    StepFeedback feedback(stepStatus, "Calculate");
    Stats = RunLandmarkTable(
        {.run = Run,
         .table = results,
         .toothLength = chkToothLength->isChecked() ? Trials.dir + GridBase + "_tl.txt" : ""},
        feedback);
    // ResultsFile is set only after RunLandmarkTable returns without throwing, so a failed table
    // keeps the previous path.
    ResultsFile = results;
    // A table over fewer trials than were listed says so where the user looks.
    if (!NotSliced.empty())
        stepStatus->Say(QStr(SetAsideLine("Calculate", NotSliced,
                                          Run.Trials() + static_cast<int>(NotSliced.size()),
                                          TrialWords("in the statistics"))));
    // Unmatched landmarks enter the table with height and distance 0, as stored
    // tables were computed; say so, so that nobody publishes them unknowingly.
    const auto unmatched = UnmatchedLandmarks(Run);
    const auto blank = BlankLandmarks(Run);
    if (!unmatched.empty() || !blank.empty()) {
        std::string text;
        if (!unmatched.empty()) {
            text =
                "No slice row matched these landmarks; they entered the results with height "
                "0 and distance 0:";
            for (const auto& u : unmatched)
                text += "\n" + u;
        }
        if (!blank.empty()) {
            if (!text.empty()) text += "\n\n";
            text +=
                "These landmarks lie on blank parts of the grid; they entered the results "
                "with the blank value as their height:";
            for (const auto& b : blank)
                text += "\n" + b;
        }
        // The pointer is restored because the message waits for the user.
        busy.Restore();
        MsgBox(text, MsgButtons::OK, "Landmark");
    }
}

void frmLandFind::PlaneDistances() {
    // Unlike the other steps, this one holds no busy pointer.
    const std::string name = Str(Text4->text());
    if (EqualsNoCase(name, "*.txt") || name.empty())
        throw UserError("Choose plane formula filename", "Filename");
    // Both the statistics and the results path come from Calculate, so this step cannot run before
    // it.
    if (!Stats || ResultsFile.empty())
        throw UserError("Calculate the landmark statistics first (\"Calculate\").", "Landmark");
    StepFeedback feedback(stepStatus, "Find distances to plane");
    RunPlaneDistances({.stats = *Stats,
                       .table = ResultsFile,
                       .planeFile = DirWithSep(Str(Label4->text())) + name},
                      feedback);
}

void frmLandFind::TellAside(const std::string& step, const std::vector<SetAside>& aside, int count,
                            const std::string& done, BusyCursor& busy) {
    // Nothing is said when no file was set aside. Otherwise both the status line and a message box
    // report it, and the pointer is restored before the box.
    if (aside.empty()) return;
    stepStatus->Say(QStr(SetAsideLine(step, aside, count, TrialWords(done))));
    busy.Restore();
    MsgBox(SetAsideMessage(aside, count, TrialWords(done)), MsgButtons::OK, "Landmark");
}

void frmLandFind::Form_Load() {
    // The trial list starts over with 1 in the count box. BlnFiles, Run and Stats are kept, and
    // the size check in SliceGrid catches a list that no longer matches them.
    Trials.Restart();
    Text5->setText("1");
    Label7->setText("0/0");
    Label13->setText("0");
    Text6->setText("dat filename");
}

void frmLandFind::cmdReset_Click() {
    // Reset does exactly what loading the window does.
    Form_Load();
}

void frmLandFind::cmdExit() {
    UnloadThisWindow(this);
}

}  // namespace orv
