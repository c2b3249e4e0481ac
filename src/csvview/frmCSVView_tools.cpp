// The CSV viewer's patch count, kernel filters, folder batch and multi-tooth files: the
// controls and thin handlers around the plain functions of texture/patch_count,
// texture/filters, texture/tooth_stats, csvview/multitooth and csvview/batch.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "csvview/batch.h"
#include "csvview/frmCSVView.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "platform/core/msgbox.h"
#include "platform/filelists.h"
#include "platform/modal.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "platform/vrmlview.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numtext.h"
#include "shell/controls.h"
#include "shell/savefile.h"
#include "shell/settings.h"
#include "texture/filters.h"

namespace orv {

namespace {

// The teeth of a read that lost points outside their grid, and how many each lost; empty
// when none did. Lists the first ten teeth.
std::string SkippedPointsText(const MultiToothReadReport& r, const std::string& path,
                              GridSizeRule rule) {
    // A read that skipped nothing gives an empty string, which the caller takes to mean there is
    // no message to show.
    if (r.skippedPoints == 0) return {};
    // Uses the singular for exactly one: 1 point, but 3 points.
    auto points = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " point" : " points"); };
    // The wording follows the rule: with Default24 the points lay outside cells 1 to 24, and with
    // any other rule outside their own tooth's grid.
    std::string text = points(r.skippedPoints) + " of " + path +
                       (rule == GridSizeRule::Default24
                            ? " lie outside the cells 1 to 24 of \"Default (24 × 24)\""
                            : " lie outside their tooth's grid") +
                       " and were left out: ";
    // At most ten teeth are named. With 13 teeth losing points, ten are listed and the text ends
    // with "and 3 more teeth".
    const std::size_t shown = std::min<std::size_t>(r.skippedByTooth.size(), 10);
    for (std::size_t k = 0; k < shown; ++k)
        text += (k ? ", tooth " : "tooth ") + std::to_string(r.skippedByTooth[k].tooth) + " (" +
                points(r.skippedByTooth[k].points) + ")";
    if (r.skippedByTooth.size() > shown)
        text += " and " + std::to_string(r.skippedByTooth.size() - shown) + " more teeth";
    return text + ".";
}

// Parses a text box's contents with Val; the form reads its numeric settings through this.
double ValOf(const QLineEdit* t) {
    return Val(Str(t->text()));
}

// Runs `fn` when the scope ends, whatever way it is left.
template <class Fn>
class AtExit {
  public:
    // Holds its own copy of the function to run.
    explicit AtExit(Fn fn) : fn_(std::move(fn)) {}
    // The destructor runs the function however the scope ends: normally, by return, or by an
    // exception passing through.
    ~AtExit() { fn_(); }
    // Copying is refused, so the function runs once, from the one object that holds it.
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    Fn fn_;
};

// True only for finite whole numbers: 8 passes, while 8.5, infinity and NaN do not.
bool IsWhole(double v) {
    return std::isfinite(v) && v == std::floor(v);
}

// The eleven parameter boxes describe `tooth`.
void ShowToothParams(const std::array<QLineEdit*, 12>& boxes, const Tooth& tooth) {
    // Boxes and parameters are numbered 1 to 11; element 0 of the box array is not used.
    for (int k = 1; k <= 11; ++k)
        boxes[static_cast<std::size_t>(k)]->setText(QStr(FormatGeneral(tooth.params[k])));
}

// No tooth is shown: its number and parameter boxes are empty.
void ClearToothShown(frmCSVView& w) {
    // Clears the tooth number and all eleven parameter boxes, reached through the form's members.
    w.txtCurrTooth->clear();
    for (int k = 1; k <= 11; ++k)
        w.txtParam[static_cast<std::size_t>(k)]->clear();
}

// The settings file of the multi-tooth export folder, found as the program's settings.
std::filesystem::path ExportDirSettingsPath() {
    // Looks the file name up through SettingsFilePath, the same way as the program's own settings.
    return SettingsFilePath("OrvelMultiTooth.ini");
}

}  // namespace

// ------------------------------------------------------------------------------------
// Controls

void frmCSVView::BuildToolsUi() {
    // Each maker creates a control, stores it in the member passed by reference and returns it, so
    // a single call both fills the member and places the control.
    auto button = [this](QPushButton*& b, const char* name, const QString& text) {
        return b = MakeButton(this, name, text);
    };
    auto check = [this](QCheckBox*& c, const char* name, const QString& text, bool on) {
        return c = MakeCheck(this, name, text, on);
    };
    auto option = [this](QRadioButton*& o, const char* name, const QString& text) {
        return o = MakeOption(this, name, text, false);
    };
    // Text boxes are capped at 56 wide by default; a width of 0 or less leaves them uncapped.
    auto edit = [this](QLineEdit*& e, const char* name, const QString& text, int width = 56) {
        e = MakeText(this, name, text);
        if (width > 0) e->setMaximumWidth(width);
        return e;
    };
    // Labels get a minimum width of 48, so a value written into them later has room.
    auto label = [this](QLabel*& l, const char* name, const QString& text = {}) {
        l = MakeLabel(this, name, text);
        l->setMinimumWidth(48);
        return l;
    };

    // ---- frame "OPC (Clumping)" ----
    {
        // The OPC frame's grid must already be there; the cast needs it to be a QGridLayout.
        auto* g = qobject_cast<QGridLayout*>(fraClump->layout());
        g->addWidget(button(cmdProcClump, "cmdProcClump", "Curr. file"), 0, 0);
        g->addWidget(button(cmdProcClumpAllFiles, "cmdProcClumpAllFiles", "All files"), 0, 1);
        g->addWidget(option(optClumpAspectSlope, "optClumpAspectSlope", "Orientation/slope"), 1, 0);
        g->addWidget(option(optClumpContour, "optClumpContour", "Contour"), 1, 1);
        g->addWidget(option(optClumpCurrentView, "optClumpCurrentView", "Current view"), 1, 2);
        MakeOptionGroup(this, {optClumpAspectSlope, optClumpContour, optClumpCurrentView});
        optClumpAspectSlope->setChecked(true);
        // Current view stays disabled; ProcClump refuses it with a message if it is checked.
        optClumpCurrentView->setEnabled(false);
        g->addWidget(MakeLabel(this, nullptr, "Min. patch"), 2, 0);
        g->addWidget(edit(txtMinClumpSize, "txtMinClumpSize", "2"), 2, 1);
        // With OPC rotation ticked, ProcClump sets OPCRMode and repeats the count the number of
        // times given in txtNoOPCRot.
        g->addWidget(check(chkOPCR, "chkOPCR", "OPC rotation (OPCR)", true), 3, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. OPCR rot."), 3, 1);
        g->addWidget(edit(txtNoOPCRot, "txtNoOPCRot", "8"), 3, 2);
        g->addWidget(MakeLabel(this, nullptr, "No. patches"), 4, 0);
        g->addWidget(label(lblNoClumps, "lblNoClumps"), 4, 1);
        g->addWidget(MakeLabel(this, nullptr, "Patch divers."), 5, 0);
        g->addWidget(label(lblPDClumped, "lblPDClumped"), 5, 1);
        g->addWidget(label(lblClumpNameID, "lblClumpNameID"), 6, 0, 1, 3);
        g->addWidget(check(chkClumpSingResFile, "chkClumpSingResFile",
                           "Save all results to single file", true),
                     7, 0, 1, 3);
        g->addWidget(check(chkClumpSaveImage, "chkClumpSaveImage", "Save patch image", true), 8, 0,
                     1, 3);
    }

    // ---- tab "Filters": frame "Proc" ----
    fraProc = MakeFrame(this, "fraProc", "Proc");
    {
        // The first row holds the Proc2 and LaPlacian buttons and the kernel size list; the two
        // cusp frames sit below it.
        auto* g = new QGridLayout(fraProc);
        g->addWidget(button(cmdIProc2, "cmdIProc2", "Proc2"), 0, 0);
        g->addWidget(button(cmdILaPlacian, "cmdILaPlacian", "LaPlacian"), 0, 1);
        cmbKernelSize = MakeCombo(this, "cmbKernelSize", {"3 x 3", "5 x 5", "7 x 7"});
        // With no entry chosen the list's current text is empty, and that text is what
        // cmdIProc2_Click passes to PeakWindowSize.
        cmbKernelSize->setCurrentIndex(-1);  // none chosen
        g->addWidget(cmbKernelSize, 0, 2);
        // Minimum cusp height offers none, an absolute value or a proportion, with absolute chosen
        // at the start; cmdIProc2_Click multiplies the proportion by WorkZMax.
        auto* fmin = MakeFrame(this, "fraCMin", "Min cusp detect");
        auto* gm = new QGridLayout(fmin);
        gm->addWidget(option(optCMinNA, "optCMinNA", "NA"), 0, 0);
        gm->addWidget(option(optCMinAbs, "optCMinAbs", "Abs"), 1, 0);
        gm->addWidget(edit(txtCMinAbs, "txtCMinAbs", "0.1"), 1, 1);
        gm->addWidget(option(optCMinProp, "optCMinProp", "Prop"), 2, 0);
        gm->addWidget(edit(txtCMinProp, "txtCMinProp", "0.1"), 2, 1);
        MakeOptionGroup(this, {optCMinNA, optCMinAbs, optCMinProp});
        optCMinAbs->setChecked(true);
        // Difference between cusps has the same three choices and the same starting choice as the
        // minimum height.
        auto* fdiff = MakeFrame(this, "fraCDiff", "Diff b/w cusps");
        auto* gd = new QGridLayout(fdiff);
        gd->addWidget(option(optCDiffNA, "optCDiffNA", "NA"), 0, 0);
        gd->addWidget(option(optCDiffAbs, "optCDiffAbs", "Abs"), 1, 0);
        gd->addWidget(edit(txtCDiffAbs, "txtCDiffAbs", "0.1"), 1, 1);
        gd->addWidget(option(optCDiffProp, "optCDiffProp", "Prop"), 2, 0);
        gd->addWidget(edit(txtCDiffProp, "txtCDiffProp", "0.1"), 2, 1);
        MakeOptionGroup(this, {optCDiffNA, optCDiffAbs, optCDiffProp});
        optCDiffAbs->setChecked(true);
        g->addWidget(fmin, 1, 0, 1, 2);
        g->addWidget(fdiff, 1, 2);
    }
    {
        auto* v = new QVBoxLayout(tabFilters);
        v->addWidget(fraProc);
        v->addStretch(1);
    }

    // ---- tab "Multi-tooth" ----
    auto* multi = qobject_cast<QVBoxLayout*>(tabMultiTooth->layout());
    fraMultiTooth = MakeFrame(this, "fraMultiTooth", "Multi-tooth files");
    {
        auto* g = new QGridLayout(fraMultiTooth);
        g->addWidget(button(cmdReadMultiCSV, "cmdReadMultiCSV", "Read multi- tooth file"), 0, 0);
        g->addWidget(button(cmdViewMultiCSV, "cmdViewMultiCSV", "View multi-teeth"), 0, 1);
        // When ticked, a read splits a file that has more teeth than this maximum; when not
        // ticked, it refuses such a file.
        g->addWidget(check(chkSplitMTAIF, "chkSplitMTAIF", "Split file to max:", true), 1, 0);
        g->addWidget(edit(txtMTAIF, "txtMTAIF", "10000"), 1, 1);
        g->addWidget(MakeLabel(this, nullptr, "Number of teeth in file:"), 2, 0);
        g->addWidget(label(lblNoTeeth, "lblNoTeeth", "0"), 2, 1);
        g->addWidget(option(optViewTeethAll, "optViewTeethAll", "View all teeth"), 3, 0);
        g->addWidget(option(optViewTeethSubset, "optViewTeethSubset", "View teeth:"), 4, 0);
        auto* range = new QHBoxLayout;
        range->addWidget(edit(txtViewTeethStart, "txtViewTeethStart", QString()));
        range->addWidget(MakeLabel(this, nullptr, "to"));
        range->addWidget(edit(txtViewTeethEnd, "txtViewTeethEnd", QString()));
        g->addLayout(range, 4, 1);
        g->addWidget(option(optViewTeethOne, "optViewTeethOne", "View tooth:"), 5, 0);
        g->addWidget(edit(txtViewTeethOne, "txtViewTeethOne", QString()), 5, 1);
        MakeOptionGroup(this, {optViewTeethAll, optViewTeethSubset, optViewTeethOne});
        optViewTeethAll->setChecked(true);
        g->addWidget(MakeLabel(this, nullptr, "Pause between teeth:"), 6, 0);
        g->addWidget(edit(txtPause, "txtPause", "0.002"), 6, 1);
        g->addWidget(check(chkZScaleAllT, "chkZScaleAllT", "Use same gray scale for all teeth",
                           false),
                     7, 0, 1, 2);
        g->addWidget(MakeLabel(this, nullptr, "Tooth number:"), 8, 0);
        g->addWidget(label(txtCurrTooth, "txtCurrTooth"), 8, 1);
        // The slider covers a single tooth until a read sets its range to the number of teeth.
        sldToothNo = new QSlider(Qt::Horizontal, this);
        sldToothNo->setObjectName("sldToothNo");
        sldToothNo->setRange(1, 1);
        sldToothNo->setTickPosition(QSlider::TicksBelow);
        g->addWidget(sldToothNo, 9, 0, 1, 2);
        auto* params = new QGridLayout;
        // Eleven read-only parameter boxes, four to a row, each under its number: boxes 1 to 4 use
        // grid rows 0 and 1, boxes 5 to 8 rows 2 and 3, and boxes 9 to 11 rows 4 and 5.
        for (int k = 1; k <= 11; ++k) {
            const std::string name = "txtParam" + std::to_string(k);
            params->addWidget(MakeLabel(this, nullptr, QString::number(k)), (k - 1) / 4 * 2,
                              (k - 1) % 4);
            // txtParam is indexed from 1, so box k shows parameter k.
            txtParam[k] = MakeText(this, nullptr, QString());
            txtParam[k]->setObjectName(QStr(name));
            txtParam[k]->setReadOnly(true);
            txtParam[k]->setMaximumWidth(72);
            params->addWidget(txtParam[k], (k - 1) / 4 * 2 + 1, (k - 1) % 4);
        }
        g->addLayout(params, 10, 0, 1, 2);
    }
    fraOutput = MakeFrame(this, "fraOutput", "Output");
    {
        auto* g = new QGridLayout(fraOutput);
        g->addWidget(MakeLabel(this, nullptr, "Multi-tooth"), 0, 0);
        g->addWidget(button(cmdOutputMultiCSV, "cmdOutputMultiCSV", "csv"), 0, 1);
        g->addWidget(button(cmdOutputMultiTIF, "cmdOutputMultiTIF", "tif"), 0, 2);
        cmdOutputMultiTIF->setEnabled(false);  // no action
        g->addWidget(MakeLabel(this, nullptr, "Single tooth"), 1, 0);
        g->addWidget(button(cmdOutputSingleCSV, "cmdOutputSingleCSV", "csv"), 1, 1);
        g->addWidget(button(cmdOutputSingleTIF, "cmdOutputSingleTIF", "tif"), 1, 2);
        g->addWidget(button(cmdOutputSingleWRL, "cmdOutputSingleWRL", "wrl"), 1, 3);
    }
    // Counting teeth and extracting a sample; lblMultiStatus, spanning the frame, reports what
    // these buttons and the exports wrote.
    fraToothCount = MakeFrame(this, "fraToothCount", "Tooth counts");
    {
        auto* g = new QGridLayout(fraToothCount);
        g->addWidget(button(cmdCTFiles, "cmdCTFiles", "CTFiles"), 0, 0);
        g->addWidget(check(chkCTFilesAll, "chkCTFilesAll", "All files", false), 0, 1);
        g->addWidget(label(txtTempCTFiles, "txtTempCTFiles"), 0, 2);
        g->addWidget(button(cmdCTFExtract, "cmdCTFExtract", "Extract"), 1, 0);
        g->addWidget(edit(txtCTFENo, "txtCTFENo", "1000"), 1, 1);
        g->addWidget(label(txtExtractTotal, "txtExtractTotal"), 1, 2);
        g->addWidget(label(txtExtractCurr, "txtExtractCurr"), 1, 3);
        lblMultiStatus = MakeLabel(this, "lblMultiStatus");
        lblMultiStatus->setWordWrap(true);
        g->addWidget(lblMultiStatus, 2, 0, 1, 4);
    }
    multi->insertWidget(0, fraMultiTooth);
    multi->insertWidget(1, fraOutput);
    multi->insertWidget(2, fraToothCount);
    {
        // fraCalcStats already has a grid. This adds the MaxHt and LaPlac checks in rows 4 and 5
        // and puts the sort options in column 1.
        auto* g = qobject_cast<QGridLayout*>(fraCalcStats->layout());
        g->addWidget(MakeLabel(this, nullptr, "Sort"), 0, 1);
        g->addWidget(check(chkCSMaxHt, "chkCSMaxHt", "MaxHt", true), 4, 0);
        g->addWidget(check(chkCSLaP, "chkCSLaP", "LaPlac", false), 5, 0);
        // the sort options sit in the rows of the figures they choose
        g->addWidget(option(optCSSASort, "optCSSASort", "Option2"), 1, 1);
        g->addWidget(option(optCSVolSort, "optCSVolSort", "Option3"), 2, 1);
        g->addWidget(option(optCSSAVolRatSort, "optCSSAVolRatSort", "Option4"), 3, 1);
        g->addWidget(option(optCSMaxHtSort, "optCSMaxHtSort", "Option1"), 4, 1);
        g->addWidget(option(optCSLaPSort, "optCSLaPSort", "Option5"), 5, 1);
        MakeOptionGroup(this, {optCSMaxHtSort, optCSSASort, optCSVolSort, optCSSAVolRatSort,
                               optCSLaPSort});
        optCSMaxHtSort->setChecked(true);
        // The captions move into tooltips and the options keep no text, so the column stays
        // narrow; MaxHt is the starting sort key.
        for (QRadioButton* o :
             {optCSMaxHtSort, optCSSASort, optCSVolSort, optCSSAVolRatSort, optCSLaPSort}) {
            o->setToolTip(o->text());
            o->setText(QString());  // narrow: only the round mark shows
        }
        g->addWidget(button(cmdCalcStatsAll, "cmdCalcStatsAll", "All teeth"), 6, 0);
        g->addWidget(check(chkCSSort, "chkCSSort", "Sort", true), 6, 1);
        g->addWidget(check(chkCSShowSorted, "chkCSShowSorted", "Show sorted", true), 7, 1);
        g->addWidget(button(cmdCSSort, "cmdCSSort", "Sort"), 7, 0);
        g->addWidget(button(Command1, "Command1", "Orig Order"), 8, 0);
    }
}

void frmCSVView::ConnectToolHandlers() {
    // Connects a button to a member handler through a pointer to member, so each line below names
    // only the button and its handler.
    auto click = [this](QPushButton* b, void (frmCSVView::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
    };
    click(cmdProcClump, &frmCSVView::cmdProcClump_Click);
    click(cmdProcClumpAllFiles, &frmCSVView::cmdProcClumpAllFiles_Click);
    click(cmdProcAspectSlopeAllFiles, &frmCSVView::cmdProcAspectSlopeAllFiles_Click);
    click(cmdProcContourAllFiles, &frmCSVView::cmdProcContourAllFiles_Click);
    click(cmdCalcSAVolStatsAllFiles, &frmCSVView::cmdCalcSAVolStatsAllFiles_Click);
    click(cmdILaPlacian, &frmCSVView::cmdILaPlacian_Click);
    click(cmdIProc2, &frmCSVView::cmdIProc2_Click);
    click(cmdReadMultiCSV, &frmCSVView::cmdReadMultiCSV_Click);
    click(cmdViewMultiCSV, &frmCSVView::cmdViewMultiCSV_Click);
    click(cmdOutputMultiCSV, &frmCSVView::cmdOutputMultiCSV_Click);
    click(cmdOutputSingleCSV, &frmCSVView::cmdOutputSingleCSV_Click);
    click(cmdOutputSingleTIF, &frmCSVView::cmdOutputSingleTIF_Click);
    click(cmdOutputSingleWRL, &frmCSVView::cmdOutputSingleWRL_Click);
    click(cmdCTFiles, &frmCSVView::cmdCTFiles_Click);
    click(cmdCTFExtract, &frmCSVView::cmdCTFExtract_Click);
    click(cmdCalcStatsAll, &frmCSVView::cmdCalcStatsAll_Click);
    click(cmdCSSort, &frmCSVView::cmdCSSort_Click);
    connect(chkZScaleAllT, &QCheckBox::clicked, this, [this] { chkZScaleAllT_Click(); });
    // Any change of the slider shows the tooth it points to; code that moves the slider blocks its
    // signals to avoid that.
    connect(sldToothNo, &QSlider::valueChanged, this, [this] { sldToothNo_Scroll(); });
    // Typing a start or end tooth checks the subset option, so View shows the range that was
    // typed.
    connect(txtViewTeethStart, &QLineEdit::textChanged, this,
            [this] { optViewTeethSubset->setChecked(true); });
    connect(txtViewTeethEnd, &QLineEdit::textChanged, this,
            [this] { optViewTeethSubset->setChecked(true); });
    // The patch count's name follows the options it is made of.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             chkUseMinSlope, chkVoidHoriz, optClumpAspectSlope, optClumpContour, optContourScaleR,
             optContourScaleZ})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateClumpNameID(); });
    for (QLineEdit* t : {txtAspectNoCat, txtContourScaleR, txtContourScaleZ, txtMinClumpSize,
                         txtMinSlope})
        connect(t, &QLineEdit::textChanged, this, [this] { UpdateClumpNameID(); });
}

// ------------------------------------------------------------------------------------
// Orientation patch count

void frmCSVView::UpdateClumpNameID() {
    // There is nothing to update before the label has been made.
    if (!lblClumpNameID) return;
    // For example, orientation with 6 categories and minimum patch 3 gives cl_asp6_3; with min
    // slope 15 it gives cl_asp6_3_15, and with void horizontal too, cl_asp6_3_15vh.
    const std::string minPatch = Str(txtMinClumpSize->text());
    std::string name;
    if (optClumpAspectSlope->isChecked()) {
        name = "cl_asp" + Str(txtAspectNoCat->text()) + "_" + minPatch;
        if (chkUseMinSlope->isChecked()) {
            name += "_" + Str(txtMinSlope->text());
            if (chkVoidHoriz->isChecked()) name += "vh";
        }
    } else if (optClumpContour->isChecked() && optContourScaleZ->isChecked()) {
        // Contour names keep the scale's text as typed: factor 1.5 with minimum patch 2 gives
        // cl_con1.5_2.
        name = "cl_con" + Str(txtContourScaleZ->text()) + "_" + minPatch;
    } else if (optClumpContour->isChecked() && optContourScaleR->isChecked()) {
        name = "cl_cor" + Str(txtContourScaleR->text()) + "_" + minPatch;
    } else {
        // With neither orientation nor a contour scale chosen, the label keeps its old name.
        return;
    }
    lblClumpNameID->setText(QStr(name));
}

void frmCSVView::cmdProcClump_Click() {
    ProcClump();
}

// Runs the whole count under one RunHandler. The result is true only when every part, the files
// included, finished.
bool frmCSVView::ProcClump() {
    bool ok = false;
    RunHandler("OPC", [&] {
        BusyCursor busy;
        // Current view is refused with a message rather than an error, and the count returns
        // false.
        if (optClumpCurrentView->isChecked()) {
            busy.Restore();
            MsgBox("This option is not enabled", MsgButtons::OK);
            return;
        }
        RequireWorkMatrix("OPC");
        double repeats = 1;
        if (chkOPCR->isChecked()) {
            // OPCRMode is set here and is not cleared by this method.
            OPCRMode = true;
            repeats = ValOf(txtNoOPCRot);
        }
        // A repeat count that is not whole would repeat one number of times and divide
        // by another: refused before anything runs.
        if (!(repeats >= 1 && IsWhole(repeats)))
            throw UserError("\"No. OPCR rot.\" must be a whole number of at least 1.", "OPC");
        const bool contour = optClumpContour->isChecked();
        const bool voidHoriz = chkVoidHoriz->isChecked();
        const double noCat = ValOf(txtAspectNoCat);
        // Checking the orientation classing with rotation 1 before any step runs catches bad
        // category settings while nothing has yet been changed.
        if (!contour) OrientationClassing(noCat, repeats, 1, voidHoriz);  // refuses bad settings
        // The minimum patch is rounded half to even: 2.5 becomes 2 and 3.5 becomes 4.
        const std::int64_t minPatch = CLngHalfEven(ValOf(txtMinClumpSize));

        // The classes: orientation or contour bands in the result field. A refused step
        // has shown its message; then nothing is counted or written.
        if (contour) {
            // ProcContour and AspectSlopeCalc each run under their own handler and show their own
            // refusal; a false return ends the count with ok still false.
            if (!ProcContour()) return;
        } else {
            // ProcMode is set first so that the run which follows makes orientation classes,
            // whatever mode is checked.
            ProcMode = AspectSlopeMode::Orientation;
            if (!AspectSlopeCalc()) return;
        }
        // Copies the result field's z values cell by cell into a field of the same shape, which is
        // the input the count classes.
        ZField values(ProcXLines(), ProcYLines());
        for (std::size_t i = 0; i < ProcGrid.cells.size(); ++i)
            values.z[i] = ProcGrid.cells[i].z;
        // The band limits are taken from the result field now, before any layer is written, and
        // the contour classing uses them for every repeat.
        const double bandMin = ProcZMin, bandMax = ProcZMax;
        // Makes the classing for rotation `rot`: contour bands ignore the rotation, while the
        // orientation classes use it.
        auto classing = [&](int rot) {
            return contour ? ContourClassing(bandMin, bandMax, voidHoriz)
                           : OrientationClassing(noCat, repeats, rot, voidHoriz);
        };
        OPCRResult r;
        {
            // The progress feedback lasts only through the count and ends before the layers are
            // shown and the files written.
            StepFeedback progress(stepStatus, "OPC", pbarProgress);
            // The cast is exact because `repeats` was checked to be a whole number.
            r = CountPatchesRepeated(values, WorkGrid, static_cast<int>(repeats), classing, minPatch,
                                     progress);
        }

        // The layers as the image boxes show them: x and y of the result field.
        auto show = [&](const PatchLayers& L) {
            // Copies each of the seven layers into its clump matrix with the x and y of the result
            // field; a cell with no label gets kEmptyZ.
            for (int k = 1; k <= 7; ++k) {
                XYZMatrix& layer = EnsureClumpLayer(k);
                for (int y = 1; y <= L.ny; ++y)
                    for (int x = 1; x <= L.nx; ++x) {
                        const std::int32_t v = L.at(k - 1, x, y);
                        layer(x, y) = XYZPoint{ProcGrid(x, y).x, ProcGrid(x, y).y,
                                               v == kNoLabel ? kEmptyZ : static_cast<double>(v)};
                    }
            }
            // Four of the seven layers are drawn: layers 1 and 2 into boxes 1 and 2, layer 5 into
            // box 3 and layer 7 into box 4.
            DisplayResultsIPicBox(1, 1);
            DisplayResultsIPicBox(2, 2);
            DisplayResultsIPicBox(5, 3);  // the last sweep's input
            DisplayResultsIPicBox(7, 4);  // leaves the accepted patches in picBoxU
        };

        // The output name is built from the same settings as the label's name, with the category
        // count rounded half to even.
        PatchNameOptions n;
        n.contour = contour;
        n.contourByRange = optContourScaleR->isChecked();
        n.useMinSlope = chkUseMinSlope->isChecked();
        n.voidHoriz = voidHoriz;
        const std::string name =
            PatchAnalysisName(n, static_cast<int>(CLngHalfEven(noCat)), minPatch,
                              ValOf(txtContourScaleZ), Str(txtContourScaleR->text()),
                              Str(txtMinSlope->text()));

        // Repeat 1 gives the files and the image; the boxes and labels keep the last.
        show(r.firstLayers);
        // The files are written from the first repeat, together with AllFilesNext and
        // ClumpSummary; the writer returns the folder and the patch pixel count used below.
        const PatchFiles files =
            WritePatchFiles(CSVFile.Dir, CSVFile.Base, name, ProcGrid, r.firstLayers, r.first,
                            chkClumpSingResFile->isChecked(), AllFilesNext, ClumpSummary);
        // The bitmap is saved while the first repeat's layers are still drawn, so it matches the
        // files just written.
        if (chkClumpSaveImage->isChecked())
            SaveScratch(files.folder + CSVFile.Base + "-" + name + ".bmp");
        if (r.repeats > 1) show(r.lastLayers);
        lblNoClumps->setText(QString::number(r.last.NoClumps));
        lblPDClumped->setText(QStr(FormatGeneral(RoundHalfEven(r.last.PatchDiversityClump, 3))));
        // The OPCR summary is written only with the single results file, from the figures of all
        // repeats and the pixel count the patch files returned.
        if (chkClumpSingResFile->isChecked())
            WriteOPCRSummary(CSVFile.Dir, CSVFile.Base, name, r, files.PixelsInClumps, AllFilesNext,
                             OPCRSummary);
        // Reached only when every part finished; any early return or error leaves ok false.
        ok = true;
    });
    return ok;
}

// ------------------------------------------------------------------------------------
// Kernel filters

void frmCSVView::cmdILaPlacian_Click() {
    // Replaces the result field with the Laplacian of the work field, and clears the aspect-slope
    // flag and the result type so the field is no longer marked as an orientation/slope result.
    RunHandler("LaPlacian", [&] {
        RequireWorkMatrix("LaPlacian");
        BusyCursor busy;
        ProcGrid = LaplacianResult(WorkGrid);
        ProcIsAspectSlope = false;
        ProcType.clear();
        DisplayResultsPPicBox();
    });
}

void frmCSVView::cmdIProc2_Click() {
    RunHandler("Proc2", [&] {
        RequireWorkMatrix("Proc2");
        BusyCursor busy;
        // The window size comes from the kernel list's text, which is empty when no size is
        // chosen.
        const int size = PeakWindowSize(Str(cmbKernelSize->currentText()));
        // The options are tested in the order NA, Prop, Abs.
        if (optCDiffNA->isChecked())
            CuspDiff = 0;
        else if (optCDiffProp->isChecked())
            CuspDiff = ValOf(txtCDiffProp) * WorkZMax;
        else if (optCDiffAbs->isChecked())
            CuspDiff = ValOf(txtCDiffAbs);
        // The minimum height is chosen the same way. A proportion is taken of the work field's
        // maximum z: 0.1 with a maximum of 2.5 gives 0.25.
        if (optCMinNA->isChecked())
            MinCuspHeight = 0;
        else if (optCMinProp->isChecked())
            MinCuspHeight = ValOf(txtCMinProp) * WorkZMax;
        else if (optCMinAbs->isChecked())
            MinCuspHeight = ValOf(txtCMinAbs);
        // Peaks are found in the work field using both thresholds and its z limits; CuspDiff and
        // MinCuspHeight stay set in members afterwards.
        ProcGrid = PeakDetect(WorkGrid, size, CuspDiff, MinCuspHeight, WorkZMin, WorkZMax);
        ProcIsAspectSlope = false;
        ProcType.clear();
        DisplayResultsPPicBox();
    });
}

// ------------------------------------------------------------------------------------
// Batch over a folder

void frmCSVView::cmdProcClumpAllFiles_Click() {
    // The chosen analysis is kept as a string, which ProcessAllFiles compares for each file.
    AllFilesAnalysis = "Clump";
    ProcessAllFiles();
}
void frmCSVView::cmdProcAspectSlopeAllFiles_Click() {
    AllFilesAnalysis = "AspectSlope";
    ProcessAllFiles();
}
void frmCSVView::cmdProcContourAllFiles_Click() {
    AllFilesAnalysis = "Contour";
    ProcessAllFiles();
}
void frmCSVView::cmdCalcSAVolStatsAllFiles_Click() {
    AllFilesAnalysis = "CalcStats";
    ProcessAllFiles();
}

void frmCSVView::ProcessAllFiles() {
    RunHandler("All files", [&] {
        BusyCursor busy;
        const std::string folder = Str(File1->Path());
        const std::vector<std::string> names = BatchFileNames(folder);
        // AllFilesMode and AllFilesNext are set for the batch, and `reset` puts them back on every
        // way out, errors and early returns included.
        AllFilesMode = true;
        AllFilesNext = 0;
        AtExit reset([this] {
            AllFilesNext = 0;
            AllFilesMode = false;
        });
        // An empty folder ends the batch at once, with only the reset running.
        if (names.empty()) return;
        StepFeedback progress(stepStatus, "All files", pbarProgress);
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Progress counts the files done before this one: the third of ten shows 2 of 10.
            progress.Step(static_cast<std::int64_t>(k), static_cast<std::int64_t>(names.size()));
            Text1->setText(QStr(names[k]));
            // The read counter is noted before the read, so an unchanged count after it shows that
            // the file was not read.
            const std::int64_t reads = CSVReads;
            cmdReadCSV_Click();
            // A file that could not be read has shown its message: the batch stops there
            // rather than analyse the file before it again under this one's name.
            if (CSVReads == reads) return;
            // An AllFilesAnalysis that matches none of the four only reads each file.
            bool ok = true;
            if (AllFilesAnalysis == "Clump")
                ok = ProcClump();
            else if (AllFilesAnalysis == "AspectSlope")
                ok = ProcAspectSlope();
            else if (AllFilesAnalysis == "Contour")
                ok = ProcContour();
            else if (AllFilesAnalysis == "CalcStats")
                ok = CalcSAVolStats();
            // A refused analysis has shown its own message, and the batch stops at that file.
            if (!ok) return;
            // After the first file the line reads "the results of 1 file", and after the third
            // "the results of 3 files".
            progress.Wrote(QString("the results of %1 file%2")
                               .arg(k + 1)
                               .arg(k == 0 ? "" : "s"));
            // The first file runs with AllFilesNext 0 and every later file with -1; the writers
            // receive this value as an argument.
            AllFilesNext = -1;
            repaint();
        }
        // Sets the bar to all files done.
        progress.Step(static_cast<std::int64_t>(names.size()),
                      static_cast<std::int64_t>(names.size()));
    });
}

// ------------------------------------------------------------------------------------
// Multi-tooth files: reading and browsing

void frmCSVView::cmdReadMultiCSV_Click() {
    // Reads the named file as a multi-tooth file: it counts the teeth, refuses or splits the file,
    // reads it, reports what was lost, then shows the first tooth.
    RunHandler("Read multi- tooth file", [&] {
        BusyCursor busy;
        chkOrigModelFile->setChecked(true);
        const std::string name = Str(Text1->text());
        // A wildcard pattern or an empty name in Text1 means no file was picked.
        if (name == "*.dat" || name == "*.csv" || name.empty()) {
            busy.Restore();
            MsgBox("Choose csv filename", MsgButtons::OK, "Filename");
            return;
        }
        const std::string dir = DirWithSep(Str(Dir1->Path()));
        const std::string path = dir + name;
        // The maximum is rounded half to even: 0.4 rounds to 0 and is refused, and a value that is
        // not a number fails the test too.
        const double maxTeeth = RoundHalfEven(ValOf(txtMTAIF));
        if (!(maxTeeth >= 1))
            throw UserError("\"Split file to max:\" must be at least 1 tooth.", "Multi-tooth file");
        TeethStatsDone = false;  // the statistics describe the teeth of another read

        StepFeedback progress(stepStatus, "Read multi- tooth file", pbarProgress);
        // Counting is a pass of its own before any tooth is stored; the empty and split tests
        // below use its totals.
        const ToothFileCount count = CountToothFile(path, progress);
        CSVFile = NamesOfCSVFile(dir, name);
        NoTeeth = count.NoTeeth();
        // Nothing shown of the file read before stays: its tooth, its figures, its counts.
        ClearResults();
        ClearToothShown(*this);
        // An empty file empties the store and sets the count to 0, so no earlier teeth remain to
        // browse.
        if (count.lines == 0) {
            MultiTeeth = MultiToothStore{};
            NoTeeth = 0;
            throw UserError("The multi-tooth file " + path + " is empty: it holds no tooth.",
                            "Multi-tooth file");
        }
        // With more teeth than the maximum, the store is emptied. With split unticked the read is
        // refused with a message; with split ticked the file is split using the maximum.
        if (static_cast<double>(NoTeeth) > maxTeeth) {
            MultiTeeth = MultiToothStore{};
            const std::string max = FormatGeneral(maxTeeth);
            if (!chkSplitMTAIF->isChecked()) {
                busy.Restore();
                MsgBox("More than" + max + " teeth in file; file must be split", MsgButtons::OK);
                return;
            }
            SplitToothFile(path, CSVFile.Dir, CSVFile.Base, static_cast<std::int64_t>(maxTeeth),
                           progress);
            // The pieces are written beside the file: the list shows them.
            File1->Refresh();
            busy.Restore();
            MsgBox("File split - use split files for viewing.", MsgButtons::OK);
            return;
        }

        // The default and minimum grid options pick their rules; any other choice keeps CSV.Rule
        // as it was.
        GridSizeRule rule = CSV.Rule;  // "Other": the rule of the last gridding
        if (optDefaultGridSize->isChecked()) rule = GridSizeRule::Default24;
        if (optMinGridSize->isChecked() || optMinGridSize1->isChecked())
            rule = GridSizeRule::Minimum;
        MultiToothStore store;
        MultiToothReadReport report;
        // A stop during the read keeps the teeth read so far in the store before passing the stop
        // on.
        try {
            ReadMultiToothFile(path, count, rule, store, report, progress);
        } catch (const OperationCancelled&) {
            MultiTeeth = std::move(store);  // the teeth read so far stay
            throw;
        }
        MultiTeeth = std::move(store);
        // The single-file state's rule, spacing, bounds and geometry follow the last tooth the
        // read reported.
        CSV.Rule = rule;
        CSV.Spacing = report.lastSpacing;
        CSV.Bounds = report.lastBounds;
        CSV.Geometry = report.lastGeometry;
        // The busy cursor ends before the report boxes, which wait for the user.
        busy.Restore();
        // Teeth without a spacing were still gridded, with 10000, and are only reported here.
        if (report.noSpacing > 0)
            MsgBox("Error: no spacing was found for " + std::to_string(report.noSpacing) +
                       (report.noSpacing == 1 ? " tooth" : " teeth") + " of " + path +
                       "; gridded with the spacing 10000.",
                   MsgButtons::OK);
        if (report.tooLarge > 0)
            MsgBox(std::to_string(report.tooLarge) + (report.tooLarge == 1 ? " tooth" : " teeth") +
                       " of " + path + " need more than 24 x 24 cells and were not stored. " +
                       "Choose the grid size \"Default (24 × 24)\" for teeth on 1 to 24.",
                   MsgButtons::OK, "Multi-tooth file");
        if (const std::string skipped = SkippedPointsText(report, path, rule); !skipped.empty())
            MsgBox(skipped, MsgButtons::OK, "Multi-tooth file");

        lblNoTeeth->setText(QString::number(NoTeeth));
        txtCurrTooth->clear();
        // Setting start and end fires their textChanged, which checks the subset option; All is
        // checked after them to undo that.
        txtViewTeethStart->setText("1");
        txtViewTeethEnd->setText(QString::number(NoTeeth));
        optViewTeethAll->setChecked(true);
        {
            // The slider's signals are blocked while its range and value change, so
            // sldToothNo_Scroll does not run. A file with no teeth still gets the range 1 to 1.
            const QSignalBlocker block(sldToothNo);
            sldToothNo->setRange(1, static_cast<int>(std::max<std::int64_t>(NoTeeth, 1)));
            sldToothNo->setTickInterval(SliderTickFrequency(NoTeeth));
            sldToothNo->setValue(1);
        }
        // A preset range of tooth 1 to 1 makes the view below show the first tooth rather than the
        // range set on the form.
        ViewFirstTooth = 1;
        ViewLastTooth = 1;
        ViewRangePreset = true;
        cmdViewMultiCSV_Click();
    });
}

void frmCSVView::cmdViewMultiCSV_Click() {
    RunHandler("View multi-teeth", [&] {
        BusyCursor busy;
        // The preset applies to this one call only and is cleared on every way out.
        AtExit clearPreset([this] { ViewRangePreset = false; });
        double first = ViewFirstTooth, last = static_cast<double>(ViewLastTooth);
        if (!ViewRangePreset) {
            // Without a preset, the range comes from the view option: all teeth, the start and end
            // boxes, or a single tooth.
            if (optViewTeethAll->isChecked()) {
                first = 1;
                last = static_cast<double>(NoTeeth);
            } else if (optViewTeethSubset->isChecked()) {
                first = ValOf(txtViewTeethStart);
                last = ValOf(txtViewTeethEnd);
            } else {
                first = last = ValOf(txtViewTeethOne);
            }
        }
        // Teeth of the store only (after a split or a refused read it holds none).
        const BrowseRange range = BrowseRangeOf(first, last, MultiTeeth.NoTeeth());
        if (!range.ok) return;
        StepFeedback progress(stepStatus, "View multi-teeth", pbarProgress);
        for (std::int64_t t = range.first; t <= range.last; ++t) {
            // Progress counts the teeth of the range already shown.
            progress.Step(t - range.first, range.last - range.first + 1);
            CurrTooth = static_cast<int>(t);
            txtCurrTooth->setText(QString::number(t));
            // Tooth numbers start at 1, while the store's vector starts at 0.
            const Tooth& tooth = MultiTeeth.teeth[static_cast<std::size_t>(t - 1)];
            ShowToothParams(txtParam, tooth);
            // A gridded tooth is copied into the single-file state and viewed; a tooth without a
            // grid clears the picture.
            if (tooth.gridded) {
                CopyMultiCSVtoCSV();
                cmdViewCSV_Click();
            } else {
                ClearPicBox();
            }
        }
    });
}

// A current tooth outside the store leaves the single-file state as it was.
void frmCSVView::CopyMultiCSVtoCSV() {
    if (CurrTooth < 1 || CurrTooth > MultiTeeth.NoTeeth()) return;
    const Tooth& t = MultiTeeth.teeth[static_cast<std::size_t>(CurrTooth - 1)];
    CSV.Grid = t.grid;
    // With the same gray scale, every tooth takes the z limits of all teeth; otherwise each tooth
    // takes its own.
    if (chkZScaleAllT->isChecked()) {
        CSV.Bounds.ZMin = MultiTeeth.AllTeethZMin;
        CSV.Bounds.ZMax = MultiTeeth.AllTeethZMax;
    } else {
        CSV.Bounds.ZMin = t.zMin;
        CSV.Bounds.ZMax = t.zMax;
    }
}

// Toggling the gray scale copies the current tooth again, and redraws only when the single file's
// view is showing.
void frmCSVView::chkZScaleAllT_Click() {
    RunHandler("Use same gray scale for all teeth", [&] {
        if (CurrTooth < 1 || CurrTooth > MultiTeeth.NoTeeth()) return;
        CopyMultiCSVtoCSV();
        if (CSVViewState.Shown) cmdViewCSV_Click();
    });
}

void frmCSVView::sldToothNo_Scroll() {
    // The slider shows one tooth: first and last are both its value, preset so the view ignores
    // the view options.
    ViewFirstTooth = sldToothNo->value();
    ViewLastTooth = sldToothNo->value();
    ViewRangePreset = true;
    cmdViewMultiCSV_Click();
}

// ------------------------------------------------------------------------------------
// Multi-tooth exports

std::string frmCSVView::MultiToothExportDir() const {
    // The folder is the first non-empty line of the settings file, since an empty line leaves
    // `folder` empty for the next line; a file that cannot be read counts as having no line.
    std::string folder;
    try {
        std::error_code ec;
        if (std::filesystem::is_regular_file(ExportDirSettingsPath(), ec)) {
            ForEachFileLine(ExportDirSettingsPath().string(), "settings file",
                            [&](std::string_view line) {
                                if (folder.empty()) folder = std::string(line);
                            });
        }
    } catch (const TextFileError&) {
        folder.clear();
    }
    // Without a setting, the exports go beside the multi-tooth file.
    if (folder.empty()) folder = CSVFile.Dir;
    if (!IsDirectory(folder))
        throw UserError("The multi-tooth export folder " + folder +
                            " does not exist. Set an existing folder as the first line of " +
                            ExportDirSettingsPath().string() +
                            ", or leave it empty to export beside the multi-tooth file.",
                        "Output");
    return DirWithSep(folder);
}

const Tooth& frmCSVView::ToothOnView(const std::string& step) {
    // The shown number is rounded only to test its range; for example, "3" with 2 teeth stored is
    // refused.
    const double shown = std::round(Val(Str(txtCurrTooth->text())));
    if (!(shown >= 1 && shown <= static_cast<double>(MultiTeeth.NoTeeth())))
        throw UserError("Read a multi-tooth file and show a tooth first.", step);
    // CurrTooth follows the tooth shown, rounded half to even.
    CurrTooth = static_cast<int>(CLngHalfEven(Val(Str(txtCurrTooth->text()))));
    return MultiTeeth.teeth[static_cast<std::size_t>(CurrTooth - 1)];
}

void frmCSVView::cmdOutputMultiCSV_Click() {
    RunHandler("Output", [&] {
        if (MultiTeeth.NoTeeth() == 0)
            throw UserError("Read a multi-tooth file first: there are no teeth to write.",
                            "Output");
        BusyCursor busy;
        const std::string dir = MultiToothExportDir();
        StepFeedback progress(stepStatus, "Output", pbarProgress);
        std::int64_t written = 0;
        // Every gridded tooth is written to a file of its own in the export folder; ungridded
        // teeth are skipped and not counted.
        for (std::int64_t t = 1; t <= MultiTeeth.NoTeeth(); ++t) {
            progress.Step(t - 1, MultiTeeth.NoTeeth());
            CurrTooth = static_cast<int>(t);
            const Tooth& tooth = MultiTeeth.teeth[static_cast<std::size_t>(t - 1)];
            if (!tooth.gridded) continue;
            // OutCSVFile ends up naming the last file written.
            OutCSVFile = dir + ToothFileName(tooth) + ".csv";
            WriteToothCSV(OutCSVFile, tooth);
            ++written;
            progress.Wrote(QString("%1 tooth file%2 in %3")
                               .arg(written)
                               .arg(written == 1 ? "" : "s")
                               .arg(QStr(dir)));
        }
        lblMultiStatus->setText(QStr("Wrote " + std::to_string(written) + " tooth files to " + dir));
    });
}

void frmCSVView::cmdOutputSingleCSV_Click() {
    RunHandler("Output", [&] {
        const Tooth& tooth = ToothOnView("Output");
        BusyCursor busy;
        // A tooth with no grid writes nothing and gives no message.
        if (!tooth.gridded) return;
        OutCSVFile = MultiToothExportDir() + ToothFileName(tooth) + ".csv";
        WriteToothCSV(OutCSVFile, tooth);
    });
}

void frmCSVView::cmdOutputSingleTIF_Click() {
    RunHandler("Output", [&] {
        const Tooth& tooth = ToothOnView("Output");
        BusyCursor busy;
        if (!tooth.gridded) return;
        const std::string path = MultiToothExportDir() + ToothFileName(tooth) + ".bmp";
        // The grey levels come row by row, XLines to a row, so pixel (c, r) takes level r × XLines
        // + c.
        const std::vector<std::uint8_t> grey = ToothGreyLevels(tooth);
        QImage img(tooth.XLines(), tooth.YLines(), QImage::Format_RGB32);
        for (int r = 0; r < tooth.YLines(); ++r)
            for (int c = 0; c < tooth.XLines(); ++c) {
                const int g = grey[static_cast<std::size_t>(r) * tooth.XLines() + c];
                img.setPixel(c, r, qRgb(g, g, g));
            }
        // The picture is cleared to the tooth's size and shown before SaveScratch writes it to
        // `path`.
        picBoxU->Cls(tooth.XLines(), tooth.YLines());
        picBoxU->SetImage(img);
        SaveScratch(path);
    });
}

void frmCSVView::cmdOutputSingleWRL_Click() {
    RunHandler("Output", [&] {
        const Tooth& tooth = ToothOnView("Output");
        BusyCursor busy;
        if (!tooth.gridded) return;
        const std::string path = MultiToothExportDir() + ToothFileName(tooth) + ".wrl";
        WriteTextFile(path, ToothVrmlText(tooth, path));
        // One viewer window of our own, reused by every click.
        if (!ToothVrmlWindow) {
            ToothVrmlWindow = new QWidget(this, Qt::Window);
            ToothVrmlWindow->setObjectName("frmToothVrml");
            ToothVrmlViewer = new VrmlViewer(ToothVrmlWindow);
            ToothVrmlViewer->setObjectName("ToothVrmlViewer");
            auto* v = new QVBoxLayout(ToothVrmlWindow);
            v->addWidget(ToothVrmlViewer);
            ToothVrmlWindow->resize(480, 400);
        }
        ToothVrmlWindow->setWindowTitle(QStr("Tooth - " + ToothFileName(tooth)));
        // The file stays written even when the viewer cannot load it.
        if (!ToothVrmlViewer->LoadFile(QStr(path)))
            throw UserError("The VRML file " + path + " was written but could not be shown.",
                            "Output");
        ToothVrmlViewer->Fit();
        ToothVrmlWindow->show();
        ToothVrmlWindow->raise();
    });
}

// ------------------------------------------------------------------------------------
// Tooth counts and samples

void frmCSVView::cmdCTFiles_Click() {
    // Counts the teeth of the picked file, or of every data set file when All files is ticked,
    // adding each count to ToothCount.csv in the folder.
    RunHandler("CTFiles", [&] {
        BusyCursor busy;
        chkOrigModelFile->setChecked(true);
        std::vector<std::string> names;
        if (chkCTFilesAll->isChecked()) {
            names = DataSetFileNames();
        } else {
            const std::string name = Str(Text1->text());
            if (name == "*.dat" || name == "*.csv" || name.empty()) {
                busy.Restore();
                MsgBox("Choose csv filename", MsgButtons::OK, "Filename");
                return;
            }
            names.push_back(name);
        }
        const std::string dir = DirWithSep(Str(Dir1->Path()));
        StepFeedback progress(stepStatus, "CTFiles", pbarProgress);
        for (const std::string& name : names) {
            Text1->setText(QStr(name));
            // CSVFile follows each file counted, so it names the last one when the loop ends.
            CSVFile = NamesOfCSVFile(dir, name);
            // A count of its own: the teeth of the file read into the store stay as they are.
            const ToothFileCount c = CountTeethToList(dir, name, progress);
            txtTempCTFiles->setText(QString::number(c.NoTeeth()));
            // Recorded after each file, so a stop during the next file names the counts already
            // written.
            progress.Wrote(QStr("the counts of the files before it in " + dir + "ToothCount.csv"));
        }
        lblMultiStatus->setText(QStr("Added " + std::to_string(names.size()) +
                                     (names.size() == 1 ? " count" : " counts") + " to " + dir +
                                     "ToothCount.csv"));
    });
}

void frmCSVView::cmdCTFExtract_Click() {
    RunHandler("Extract", [&] {
        BusyCursor busy;
        chkOrigModelFile->setChecked(true);
        const std::string dir = DirWithSep(Str(Dir1->Path()));
        StepFeedback progress(stepStatus, "Extract", pbarProgress);
        // The sample size is read as a number. The result gives the sample file, its number of
        // teeth and whether a sample of that name was replaced.
        const SampleResult r = ExtractToothSample(dir, ValOf(txtCTFENo), progress);
        OutCSVFile = r.sampleFile;
        txtExtractCurr->setText(QString::number(r.teeth));
        lblMultiStatus->setText(
            QStr("Wrote a sample of " + std::to_string(r.teeth) + " teeth to " + r.sampleFile +
                 (r.replaced ? " (replacing the earlier sample of that name)" : "")));
    });
}

// ------------------------------------------------------------------------------------
// Statistics of the teeth and their sort

void frmCSVView::cmdCalcStatsAll_Click() {
    RunHandler("All teeth", [&] {
        if (MultiTeeth.NoTeeth() == 0)
            throw UserError("Read a multi-tooth file first: there are no teeth to measure.",
                            "All teeth");
        // The save dialog closes before any measuring starts; a cancelled dialog ends the handler
        // with nothing done.
        std::optional<std::string> path;
        {
            frmSaveFile dlg(this);
            dlg.SetFolder(Dir1->Path());
            dlg.txtFileName->setText("testcalc.csv");
            ShowModal(dlg);
            path = dlg.Chosen();
        }
        if (!path) return;
        BusyCursor busy;
        ToothStatsOptions o;
        // The ticked figures decide what is measured, written and kept for sorting.
        o.maxHt = chkCSMaxHt->isChecked();
        o.sa = chkCSSA->isChecked();
        o.vol = chkCSVol->isChecked();
        o.saVolRat = chkCSSAVolRat->isChecked();
        // MinCuspHeight is set from the cusp frame, tested in the order NA, Abs, Prop, and passed
        // in with the options.
        if (optCMinNA->isChecked())
            MinCuspHeight = 0;
        else if (optCMinAbs->isChecked())
            MinCuspHeight = ValOf(txtCMinAbs);
        else if (optCMinProp->isChecked())
            MinCuspHeight = ValOf(txtCMinProp);
        o.minCuspHeight = MinCuspHeight;
        const std::size_t n = static_cast<std::size_t>(MultiTeeth.NoTeeth());
        std::vector<ToothStats> stats(n);
        std::int64_t withEmpty = 0;
        StepFeedback progress(stepStatus, "All teeth", pbarProgress);
        for (std::size_t t = 0; t < n; ++t) {
            // Progress moves every 256 teeth: at 0, 256, 512 and so on.
            if (t % 256 == 0) progress.Step(static_cast<std::int64_t>(t), static_cast<std::int64_t>(n));
            const Tooth& tooth = MultiTeeth.teeth[t];
            stats[t] = MeasureTooth(tooth.grid, tooth.zMax, o);
            // Teeth with empty cells are counted for the status line.
            if (stats[t].hadEmptyCells) ++withEmpty;
        }
        WriteToothStatsTable(*path, o, stats);
        // Refills a sort list from the stats only when its figure was measured. An unmeasured list
        // keeps its old contents, which cmdCSSort_Click detects by their size.
        auto list = [&](bool on, std::vector<double>& l, auto get) {
            if (!on) return;
            l.assign(n, 0);
            for (std::size_t t = 0; t < n; ++t)
                l[t] = get(stats[t]);
        };
        list(o.maxHt, MaxHtList, [](const ToothStats& s) { return s.MaxHt; });
        list(o.sa, TotalSAList, [](const ToothStats& s) { return s.TotalSA; });
        list(o.vol, TotalVolList, [](const ToothStats& s) { return s.TotalVol; });
        // A tooth with no ratio stands as infinity in the ratio list.
        list(HasRatio(o), TotalSAVolRatList, [](const ToothStats& s) {
            return s.TotalSAVolRat ? *s.TotalSAVolRat : std::numeric_limits<double>::infinity();
        });
        // Marks the lists as describing the teeth now stored, which the sort requires.
        TeethStatsDone = true;
        lblMultiStatus->setText(QStr(
            "Wrote " + *path +
            (withEmpty > 0 ? "; empty cells of " + std::to_string(withEmpty) +
                                 (withEmpty == 1 ? " tooth were" : " teeth were") +
                                 " left out of its area and volume"
                           : std::string())));
        // With Sort ticked, the teeth are sorted straight after.
        if (chkCSSort->isChecked()) cmdCSSort_Click();
    });
}

void frmCSVView::cmdCSSort_Click() {
    RunHandler("Sort", [&] {
        // Does nothing unless Sort is ticked and the statistics were computed for these teeth.
        if (!chkCSSort->isChecked() || !TeethStatsDone) return;
        std::vector<double>* keys = nullptr;
        // The checked sort option picks the list used as the key.
        if (optCSMaxHtSort->isChecked()) keys = &MaxHtList;
        if (optCSSASort->isChecked()) keys = &TotalSAList;
        if (optCSVolSort->isChecked()) keys = &TotalVolList;
        if (optCSSAVolRatSort->isChecked()) keys = &TotalSAVolRatList;
        if (!keys) return;  // "LaPlac": no key
        const std::size_t n = static_cast<std::size_t>(MultiTeeth.NoTeeth());
        // A list whose length differs from the number of teeth was not computed for these teeth.
        if (keys->size() != n)
            throw UserError("The statistic chosen for the sort was not computed for these teeth: "
                            "tick it and run \"All teeth\" first.",
                            "Sort");
        BusyCursor busy;
        // SortOrder gives 1-based tooth numbers in sorted order, hence the minus 1 below.
        const std::vector<std::int64_t> order = SortOrder(*keys);
        // Show sorted reorders the teeth, and every list of full length in the same way, so entry
        // k of each list still describes tooth k.
        if (chkCSShowSorted->isChecked()) {
            std::vector<Tooth> teeth(n);
            for (std::size_t k = 0; k < n; ++k)
                teeth[k] = std::move(MultiTeeth.teeth[static_cast<std::size_t>(order[k] - 1)]);
            MultiTeeth.teeth = std::move(teeth);
            for (std::vector<double>* l : {&MaxHtList, &TotalSAList, &TotalVolList,
                                           &TotalSAVolRatList}) {
                if (l->size() != n) continue;
                std::vector<double> sorted(n);
                for (std::size_t k = 0; k < n; ++k)
                    sorted[k] = (*l)[static_cast<std::size_t>(order[k] - 1)];
                *l = std::move(sorted);
            }
        }
        // Whether or not the teeth were reordered, the view goes back to tooth 1, and the slider
        // is moved under a signal block.
        CurrTooth = 1;
        txtCurrTooth->setText("1");
        {
            const QSignalBlocker block(sldToothNo);
            sldToothNo->setValue(1);
        }
        // The boxes describe the tooth now shown, the first of the new order.
        if (n > 0) ShowToothParams(txtParam, MultiTeeth.teeth[0]);
        if (n > 0 && MultiTeeth.teeth[0].gridded) {
            CopyMultiCSVtoCSV();
            cmdViewCSV_Click();
        }
    });
}

}  // namespace orv
