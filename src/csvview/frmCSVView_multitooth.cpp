// The tab "Multi-tooth" of the CSV viewer: reading, browsing and exporting the teeth of a
// multi-tooth file, tooth counts and samples, and the statistics of the teeth.
#include "csvview/frmCSVView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <limits>
#include <system_error>

#include "csvview/frmCSVView_parts.h"
#include "csvview/images_run.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/filelists.h"
#include "platform/modal.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "platform/vrmlview.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numtext.h"
#include "shared/setaside.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "shell/savefile.h"
#include "shell/settings.h"

namespace orv {

namespace {

// The teeth of a read that lost points outside their grid, and how many each lost; empty
// when none did. Lists the first ten teeth.
std::string SkippedPointsText(const MultiToothReadReport& r, const std::string& path,
                              GridSizeRule rule) {
    // Returns an empty text when no point was skipped; the caller shows a message only for a
    // non-empty result.
    if (r.skippedPoints == 0) return {};
    // Singular or plural by the count: 1 gives "1 point", 3 gives "3 points".
    auto points = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " point" : " points"); };
    // Only the Default24 rule names the fixed cells 1 to 24; every other rule speaks of each
    // tooth's own grid.
    std::string text = points(r.skippedPoints) + " of " + path +
                       (rule == GridSizeRule::Default24
                            ? " lie outside the cells 1 to 24 of \"Default (24 × 24)\""
                            : " lie outside their tooth's grid") +
                       " and were left out: ";
    // At most ten teeth are named. With 14 entries in skippedByTooth, `shown` is 10 and the tail
    // below adds "and 4 more teeth".
    const std::size_t shown = std::min<std::size_t>(r.skippedByTooth.size(), 10);
    // The first entry starts with "tooth " and later ones with ", tooth ", so the list reads
    // "tooth 3 (2 points), tooth 7 (1 point)".
    for (std::size_t k = 0; k < shown; ++k)
        text += (k ? ", tooth " : "tooth ") + std::to_string(r.skippedByTooth[k].tooth) + " (" +
                points(r.skippedByTooth[k].points) + ")";
    // The tail appears only when entries were cut; ten or fewer entries end straight with the full
    // stop.
    if (r.skippedByTooth.size() > shown)
        text += " and " + std::to_string(r.skippedByTooth.size() - shown) + " more teeth";
    return text + ".";
}

// The message of teeth set aside: each with its reason, the first ten of many.
std::string TeethSetAsideMessage(const std::vector<SetAside>& aside, int count,
                                 const BatchWords& words) {
    // With ten set-aside teeth or fewer, the shared SetAsideMessage lists them all; only longer
    // lists are cut here.
    constexpr std::size_t kListed = 10;
    if (aside.size() <= kListed) return SetAsideMessage(aside, count, words);
    std::string m = "Not " + words.done + ": " + std::to_string(aside.size()) + " of " +
                    std::to_string(count) + " " + words.many + "; the first " +
                    std::to_string(kListed) + ":\r\n";
    // Each listed tooth gets its file line, then its reason, with a blank CRLF line before each
    // entry.
    for (std::size_t k = 0; k < kListed; ++k)
        m += "\r\n" + aside[k].file + ":\r\n" + aside[k].reason + "\r\n";
    // The closing line counts the teeth that were done, not the set-aside ones past the tenth.
    // With count 50 and 12 set aside, rest is 38: "The other 38 teeth were read."
    const std::size_t rest = static_cast<std::size_t>(count) - aside.size();
    return m + "\r\nThe other " + std::to_string(rest) + " " +
           (rest == 1 ? words.one + " was " : words.many + " were ") + words.done + ".";
}

// The eleven parameter boxes describe `tooth`.
void ShowToothParams(const std::array<QLineEdit*, 12>& boxes, const Tooth& tooth) {
    // Index 0 of the twelve-slot array is not touched. Boxes 1 to 11 match params[1] to params[11]
    // one to one.
    for (int k = 1; k <= 11; ++k)
        boxes[static_cast<std::size_t>(k)]->setText(QStr(FormatGeneral(tooth.params[k])));
}

// No tooth is shown: its number and parameter boxes are empty.
void ClearToothShown(frmCSVView& w) {
    // Empties the tooth number and the eleven parameter boxes, so no figures of an earlier tooth
    // remain.
    w.txtCurrTooth->clear();
    for (int k = 1; k <= 11; ++k)
        w.txtParam[static_cast<std::size_t>(k)]->clear();
}

// Runs `pressed` when the mouse is pressed on `w` (a label has no click of its own).
void OnMousePress(QWidget* w, std::function<void()> pressed) {
    // A local filter class, so each call can carry its own callback.
    class Filter : public QObject {
      public:
        Filter(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}

      protected:
        bool eventFilter(QObject*, QEvent* e) override {
            // Only a press fires the callback; release, move and other events pass by.
            if (e->type() == QEvent::MouseButtonPress) f_();
            // Returning false lets the press go on to the widget, so the callback adds to the
            // widget's own handling rather than replacing it.
            return false;
        }

      private:
        std::function<void()> f_;
    };
    // The filter is parented to the watched widget, so Qt deletes it together with that widget.
    w->installEventFilter(new Filter(w, std::move(pressed)));
}

// The settings file of the multi-tooth export folder, found as the program's settings.
std::filesystem::path ExportDirSettingsPath() {
    // The file name is resolved where SettingsFilePath puts the program's settings, so this folder
    // setting lives beside them.
    return SettingsFilePath("OrvelMultiTooth.ini");
}

}  // namespace


using namespace csvui;

// ------------------------------------------------------------------------------------
// Controls

void frmCSVView::BuildMultiToothTab() {
    // Each maker stores the new control in its member pointer and returns it for the layout; edits
    // are capped at 56 pixels unless a width is given.
    const ControlMakers make{this};

    // ---- tab "Multi-tooth" ----
    // frame "Calculate stats"
    make.group(fraCalcStats, "fraCalcStats", "Calculate stats");
    {
        // The grid takes fraCalcStats as parent, so fraCalcStats->layout() returns it later; the
        // block at the end of this method adds the sort column through that call.
        auto* g = new QGridLayout(fraCalcStats);
        g->addWidget(MakeLabel(this, nullptr, "Calc"), 0, 0);
        g->addWidget(make.check(chkCSSA, "chkCSSA", "SA", true), 1, 0);
        g->addWidget(make.check(chkCSVol, "chkCSVol", "Vol", true), 2, 0);
        g->addWidget(make.check(chkCSSAVolRat, "chkCSSAVolRat", "SA/Vol", true), 3, 0);
    }
    // Only the stats frame and a stretch go in now. The three other frames are inserted above at
    // indexes 0 to 2, so from top to bottom the tab reads: Multi-tooth files, Output, Tooth
    // counts, Calculate stats, stretch.
    auto* multi = new QVBoxLayout(tabMultiTooth);
    multi->addWidget(fraCalcStats);
    multi->addStretch(1);
    fraMultiTooth = MakeFrame(this, "fraMultiTooth", "Multi-tooth files");
    {
        auto* g = new QGridLayout(fraMultiTooth);
        g->addWidget(make.button(cmdReadMultiCSV, "cmdReadMultiCSV", "Read multi- tooth file"), 0, 0);
        g->addWidget(make.button(cmdViewMultiCSV, "cmdViewMultiCSV", "View multi-teeth"), 0, 1);
        // When ticked, a file with more teeth than the box below is split into pieces instead of
        // being refused.
        g->addWidget(make.check(chkSplitMTAIF, "chkSplitMTAIF", "Split file to max:", true), 1, 0);
        g->addWidget(make.edit(txtMTAIF, "txtMTAIF", "10000"), 1, 1);
        g->addWidget(MakeLabel(this, nullptr, "Number of teeth in file:"), 2, 0);
        g->addWidget(make.label(lblNoTeeth, "lblNoTeeth", "0"), 2, 1);
        g->addWidget(make.option(optViewTeethAll, "optViewTeethAll", "View all teeth"), 3, 0);
        g->addWidget(make.option(optViewTeethSubset, "optViewTeethSubset", "View teeth:"), 4, 0);
        auto* range = new QHBoxLayout;
        range->addWidget(make.edit(txtViewTeethStart, "txtViewTeethStart", QString()));
        range->addWidget(MakeLabel(this, nullptr, "to"));
        range->addWidget(make.edit(txtViewTeethEnd, "txtViewTeethEnd", QString()));
        g->addLayout(range, 4, 1);
        g->addWidget(make.option(optViewTeethOne, "optViewTeethOne", "View tooth:"), 5, 0);
        g->addWidget(make.edit(txtViewTeethOne, "txtViewTeethOne", QString()), 5, 1);
        // The three view choices exclude one another; "View all teeth" starts chosen.
        MakeOptionGroup(this, {optViewTeethAll, optViewTeethSubset, optViewTeethOne});
        optViewTeethAll->setChecked(true);
        g->addWidget(MakeLabel(this, nullptr, "Pause between teeth:"), 6, 0);
        g->addWidget(make.edit(txtPause, "txtPause", "0.002"), 6, 1);
        g->addWidget(make.check(chkZScaleAllT, "chkZScaleAllT", "Use same gray scale for all teeth",
                           false),
                     7, 0, 1, 2);
        QLabel* toothNumber = MakeLabel(this, nullptr, "Tooth number:");
        g->addWidget(toothNumber, 8, 0);
        g->addWidget(make.label(txtCurrTooth, "txtCurrTooth"), 8, 1);
        // A click on the tooth's number, or on its caption, gives the slider the keys.
        for (QLabel* l : {toothNumber, txtCurrTooth})
            OnMousePress(l, [this] { txtCurrTooth_Click(); });
        // The range starts at 1 to 1 and is widened to the tooth count after each read.
        sldToothNo = new QSlider(Qt::Horizontal, this);
        sldToothNo->setObjectName("sldToothNo");
        sldToothNo->setRange(1, 1);
        sldToothNo->setTickPosition(QSlider::TicksBelow);
        g->addWidget(sldToothNo, 9, 0, 1, 2);
        auto* params = new QGridLayout;
        // The eleven boxes sit in four columns, each caption row above its box row. For k = 6:
        // (6-1)/4*2 = 2 and (6-1)%4 = 1, so the caption goes to row 2, column 1 and the box to row
        // 3, column 1; k = 9 to 11 fill rows 4 and 5.
        for (int k = 1; k <= 11; ++k) {
            const std::string name = "txtParam" + std::to_string(k);
            params->addWidget(MakeLabel(this, nullptr, QString::number(k)), (k - 1) / 4 * 2,
                              (k - 1) % 4);
            // Only indexes 1 to 11 are filled here, matching the loops of ShowToothParams and
            // ClearToothShown.
            txtParam[k] = MakeText(this, nullptr, QString());
            txtParam[k]->setObjectName(QStr(name));
            // Read-only: the boxes only show the parameters of the tooth on view.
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
        g->addWidget(make.button(cmdOutputMultiCSV, "cmdOutputMultiCSV", "csv"), 0, 1);
        g->addWidget(make.button(cmdOutputMultiTIF, "cmdOutputMultiTIF", "tif"), 0, 2);
        cmdOutputMultiTIF->setEnabled(false);  // no action
        g->addWidget(MakeLabel(this, nullptr, "Single tooth"), 1, 0);
        g->addWidget(make.button(cmdOutputSingleCSV, "cmdOutputSingleCSV", "csv"), 1, 1);
        g->addWidget(make.button(cmdOutputSingleTIF, "cmdOutputSingleTIF", "tif"), 1, 2);
        g->addWidget(make.button(cmdOutputSingleWRL, "cmdOutputSingleWRL", "wrl"), 1, 3);
    }
    fraToothCount = MakeFrame(this, "fraToothCount", "Tooth counts");
    {
        auto* g = new QGridLayout(fraToothCount);
        g->addWidget(make.button(cmdCTFiles, "cmdCTFiles", "CTFiles"), 0, 0);
        g->addWidget(make.check(chkCTFilesAll, "chkCTFilesAll", "All files", false), 0, 1);
        g->addWidget(make.label(txtTempCTFiles, "txtTempCTFiles"), 0, 2);
        g->addWidget(make.button(cmdCTFExtract, "cmdCTFExtract", "Extract"), 1, 0);
        g->addWidget(make.edit(txtCTFENo, "txtCTFENo", "1000"), 1, 1);
        g->addWidget(make.label(txtExtractTotal, "txtExtractTotal"), 1, 2);
        g->addWidget(make.label(txtExtractCurr, "txtExtractCurr"), 1, 3);
        lblMultiStatus = MakeLabel(this, "lblMultiStatus");
        lblMultiStatus->setWordWrap(true);
        g->addWidget(lblMultiStatus, 2, 0, 1, 4);
    }
    // The insert indexes put these three frames before the stats frame added first.
    multi->insertWidget(0, fraMultiTooth);
    multi->insertWidget(1, fraOutput);
    multi->insertWidget(2, fraToothCount);
    {
        // The grid made for fraCalcStats above; the cast gives back that same grid.
        auto* g = qobject_cast<QGridLayout*>(fraCalcStats->layout());
        g->addWidget(MakeLabel(this, nullptr, "Sort"), 0, 1);
        // MaxHt and LaPlac go under the three figures already in column 0 (rows 1 to 3), at rows 4
        // and 5.
        g->addWidget(make.check(chkCSMaxHt, "chkCSMaxHt", "MaxHt", true), 4, 0);
        g->addWidget(make.check(chkCSLaP, "chkCSLaP", "LaPlac", false), 5, 0);
        // the sort options sit in the rows of the figures they choose
        g->addWidget(make.option(optCSSASort, "optCSSASort", "Option2"), 1, 1);
        g->addWidget(make.option(optCSVolSort, "optCSVolSort", "Option3"), 2, 1);
        g->addWidget(make.option(optCSSAVolRatSort, "optCSSAVolRatSort", "Option4"), 3, 1);
        g->addWidget(make.option(optCSMaxHtSort, "optCSMaxHtSort", "Option1"), 4, 1);
        g->addWidget(make.option(optCSLaPSort, "optCSLaPSort", "Option5"), 5, 1);
        // The five sort options exclude one another; MaxHt starts chosen.
        MakeOptionGroup(this, {optCSMaxHtSort, optCSSASort, optCSVolSort, optCSSAVolRatSort,
                               optCSLaPSort});
        optCSMaxHtSort->setChecked(true);
        for (QRadioButton* o :
             {optCSMaxHtSort, optCSSASort, optCSVolSort, optCSSAVolRatSort, optCSLaPSort}) {
            o->setToolTip(o->text());
            // The option's caption moves into its tooltip, so it can still be read on hover.
            o->setText(QString());  // narrow: only the round mark shows
        }
        g->addWidget(make.button(cmdCalcStatsAll, "cmdCalcStatsAll", "All teeth"), 6, 0);
        g->addWidget(make.check(chkCSSort, "chkCSSort", "Sort", true), 6, 1);
        g->addWidget(make.check(chkCSShowSorted, "chkCSShowSorted", "Show sorted", true), 7, 1);
        g->addWidget(make.button(cmdCSSort, "cmdCSSort", "Sort"), 7, 0);
        g->addWidget(make.button(Command1, "Command1", "Orig Order"), 8, 0);
    }
}

// Any slider value change runs ShowTeeth through sldToothNo_Scroll. Code that moves the slider
// itself blocks its signals to avoid a second redraw.
void frmCSVView::ConnectMultiToothTab() {
    // Every change of "SA/Vol" runs its rule, as a click would.
    connect(chkCSSAVolRat, &QCheckBox::toggled, this, [this] { chkCSSAVolRat_Click(); });
    // Each button runs its handler on every click through ConnectClick.
    ConnectClick(this, cmdReadMultiCSV, &frmCSVView::cmdReadMultiCSV_Click);
    ConnectClick(this, cmdViewMultiCSV, &frmCSVView::cmdViewMultiCSV_Click);
    ConnectClick(this, cmdOutputMultiCSV, &frmCSVView::cmdOutputMultiCSV_Click);
    ConnectClick(this, cmdOutputSingleCSV, &frmCSVView::cmdOutputSingleCSV_Click);
    ConnectClick(this, cmdOutputSingleTIF, &frmCSVView::cmdOutputSingleTIF_Click);
    ConnectClick(this, cmdOutputSingleWRL, &frmCSVView::cmdOutputSingleWRL_Click);
    ConnectClick(this, cmdCTFiles, &frmCSVView::cmdCTFiles_Click);
    ConnectClick(this, cmdCTFExtract, &frmCSVView::cmdCTFExtract_Click);
    ConnectClick(this, cmdCalcStatsAll, &frmCSVView::cmdCalcStatsAll_Click);
    ConnectClick(this, cmdCSSort, &frmCSVView::cmdCSSort_Click);
    // Only a user click fires `clicked`, unlike `toggled`, so setting the box from code does not
    // redraw.
    connect(chkZScaleAllT, &QCheckBox::clicked, this, [this] { chkZScaleAllT_Click(); });
    connect(sldToothNo, &QSlider::valueChanged, this, [this] { sldToothNo_Scroll(); });
    // Typing in either end of the range chooses "View teeth:". Texts set from code fire this as
    // well, which the read handler undoes afterwards.
    connect(txtViewTeethStart, &QLineEdit::textChanged, this,
            [this] { optViewTeethSubset->setChecked(true); });
    connect(txtViewTeethEnd, &QLineEdit::textChanged, this,
            [this] { optViewTeethSubset->setChecked(true); });
}

// The ratio needs both of its figures: "SA/Vol" cannot be ticked while "SA" or "Vol" is
// not. (Clearing "SA" or "Vol" afterwards leaves it as it is.)
void frmCSVView::chkCSSAVolRat_Click() {
    // Unticking from here fires `toggled` once more. The second call finds the box already clear,
    // and setting it false again emits nothing, so there is no loop.
    if (!chkCSSA->isChecked() || !chkCSVol->isChecked()) chkCSSAVolRat->setChecked(false);
}


// ------------------------------------------------------------------------------------
// Multi-tooth files: reading and browsing

void frmCSVView::cmdReadMultiCSV_Click() {
    // Throws inside the lambda, such as the UserError below, leave through RunHandler under this
    // caption.
    RunHandler("Read multi- tooth file", [&] {
        BusyCursor busy;
        chkOrigModelFile->setChecked(true);
        const std::string name = Str(Text1->text());
        // A bare "*.dat" or "*.csv" pattern, or an empty name, means no file was picked. The
        // cursor is restored before the message box so the user sees a normal pointer.
        if (name == "*.dat" || name == "*.csv" || name.empty()) {
            busy.Restore();
            MsgBox("Choose csv filename", MsgButtons::OK, "Filename");
            return;
        }
        const CSVFileNames file = NamesOfCSVFile(DirWithSep(Str(Dir1->Path())), name);
        const std::string& path = file.Path;
        CSVViewModel::TeethReadOptions o;
        // The upper limit of teeth comes from txtMTAIF (10000 at first); `split` chooses whether a
        // file over that limit is split or refused.
        o.maxTeeth = ValOf(txtMTAIF);
        o.split = chkSplitMTAIF->isChecked();
        // The later checks override this default. "Default (24 × 24)" sets Default24, and either
        // minimum option sets Minimum, which is tested last and so wins.
        o.rule = model.CSV.Rule;  // "Other": the rule of the last gridding
        if (optDefaultGridSize->isChecked()) o.rule = GridSizeRule::Default24;
        if (optMinGridSize->isChecked() || optMinGridSize1->isChecked())
            o.rule = GridSizeRule::Minimum;

        // Nothing shown of the file read before stays once this one is taken (its tooth,
        // its figures, its counts); a read that memory does not suffice for leaves it all.
        auto forgetFileBefore = [&] {
            ClearResults();
            ClearToothShown(*this);
        };
        // Progress of the read goes to the status line and to the progress bar.
        StepFeedback feedback(stepStatus, "Read multi- tooth file", pbarProgress);
        feedback.NameByPath();
        CSVViewModel::TeethRead r;
        // Only OperationCancelled is caught here, to clear and rethrow it unchanged; any other
        // exception from the read leaves without running forgetFileBefore.
        try {
            r = model.ReadTeethFile(file, o, feedback);
        } catch (const OperationCancelled&) {
            forgetFileBefore();
            throw;
        }
        forgetFileBefore();
        using Outcome = CSVViewModel::TeethRead::Outcome;
        // Empty ends the step as an error. TooMany and Split end it with a message, without
        // filling the browse controls.
        if (r.outcome == Outcome::Empty)
            throw UserError("The multi-tooth file " + path + " is empty: it holds no tooth.",
                            "Multi-tooth file");
        if (r.outcome == Outcome::TooMany) {
            busy.Restore();
            // The limit is rounded half to even for the message, so 10000.5 shows as 10000.
            MsgBox("More than" + FormatGeneral(RoundHalfEven(o.maxTeeth)) +
                       " teeth in file; file must be split",
                   MsgButtons::OK);
            return;
        }
        if (r.outcome == Outcome::Split) {
            // The pieces are written beside the file: the list shows them.
            File1->Refresh();
            busy.Restore();
            MsgBox("File split - use split files for viewing.", MsgButtons::OK);
            return;
        }
        const MultiToothReadReport& report = r.report;
        const GridSizeRule rule = o.rule;
        // From here on the read succeeded; the cursor is normal while the report messages are up.
        busy.Restore();
        // Up to three messages can follow one read, in this order: no spacing, too large, skipped
        // points.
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

        // The count of teeth now held in the store sets the label, the range boxes and the slider.
        const std::int64_t noTeeth = model.MultiTeeth.NoTeeth();
        lblNoTeeth->setText(QString::number(noTeeth));
        txtCurrTooth->clear();
        txtViewTeethStart->setText("1");
        txtViewTeethEnd->setText(QString::number(noTeeth));
        // Setting the range texts above fired their textChanged and chose "View teeth:"; this puts
        // the choice back to all teeth.
        optViewTeethAll->setChecked(true);
        {
            // Blocked so the range and value changes do not run sldToothNo_Scroll; tooth 1 is
            // shown once, explicitly, below. The maximum is at least 1, so with no teeth the range
            // stays 1 to 1.
            const QSignalBlocker block(sldToothNo);
            sldToothNo->setRange(1, static_cast<int>(std::max<std::int64_t>(noTeeth, 1)));
            sldToothNo->setTickInterval(SliderTickFrequency(noTeeth));
            sldToothNo->setValue(1);
        }
        // Shows tooth 1 only. ShowTeeth checks it against the store's count, so a store with no
        // teeth shows nothing.
        ShowTeeth(ToothRange{1, 1});
        if (!report.aside.empty()) {
            // The teeth whose lines are bad stay without a grid; the others were read.
            const BatchWords words{.done = "read", .one = "tooth", .many = "teeth"};
            // The set-aside lines and message count against all teeth of the store.
            const int count = static_cast<int>(noTeeth);
            stepStatus->Say(QStr(SetAsideLine("Read multi- tooth file", report.aside, count, words)));
            MsgBox(TeethSetAsideMessage(report.aside, count, words), MsgButtons::OK,
                   "Multi-tooth file");
        }
    });
}

void frmCSVView::cmdViewMultiCSV_Click() {
    // No preset: the range comes from the three view choices.
    ShowTeeth(std::nullopt);
}

void frmCSVView::ShowTeeth(std::optional<ToothRange> preset) {
    RunHandler("View multi-teeth", [&] {
        BusyCursor busy;
        // Doubles, because the boxes may hold any number. BrowseRangeOf checks them against the
        // store's count and either gives whole tooth numbers or reports not ok.
        double first = preset ? preset->first : 0, last = preset ? preset->last : 0;
        if (!preset) {
            if (optViewTeethAll->isChecked()) {
                first = 1;
                last = static_cast<double>(model.MultiTeeth.NoTeeth());
            } else if (optViewTeethSubset->isChecked()) {
                first = ValOf(txtViewTeethStart);
                last = ValOf(txtViewTeethEnd);
            } else {
                first = last = ValOf(txtViewTeethOne);
            }
        }
        // Teeth of the store only (after a split or a refused read it holds none).
        const BrowseRange range = BrowseRangeOf(first, last, model.MultiTeeth.NoTeeth());
        // A range the store cannot serve ends the step quietly.
        if (!range.ok) return;
        StepFeedback progress(stepStatus, "View multi-teeth", pbarProgress);
        for (std::int64_t t = range.first; t <= range.last; ++t) {
            // Steps are 0-based: for teeth 5 to 8 the step runs 0 to 3 of 4.
            progress.Step(t - range.first, range.last - range.first + 1);
            // Each tooth of the range becomes current in turn, so after a range the last one stays
            // current and shown.
            model.CurrTooth = static_cast<int>(t);
            txtCurrTooth->setText(QString::number(t));
            // Tooth numbers are 1-based; the store's index is t - 1.
            const Tooth& tooth = model.MultiTeeth.teeth[static_cast<std::size_t>(t - 1)];
            ShowToothParams(txtParam, tooth);
            ShowToothOnView(tooth);
        }
    });
}

bool frmCSVView::CopyMultiCSVtoCSV() {
    // The tick of "Use same gray scale for all teeth" is passed on. The result tells whether the
    // current tooth had a grid to copy.
    return model.ToothToCSV(chkZScaleAllT->isChecked());
}

void frmCSVView::ShowToothOnView(const Tooth& tooth) {
    // A tooth with a grid is drawn as the CSV grid; the rest of this method handles a tooth
    // without one.
    if (CopyMultiCSVtoCSV()) {
        ShowCSVGrid();
        return;
    }
    // Nothing of another tooth stays beside this one's parameters: no grey view, no
    // preview, no readout; the line says why there is none.
    ClearPicBox();
    ClearPreview();
    for (QLabel* l : {lblX_D, lblY_D, lblZ_D, lblXR_D, lblYR_D, lblZR_D})
        l->clear();
    std::string why = ToothNoGridReason(tooth);
    // Ensures the status line ends in a full stop: "bad line" becomes "bad line.", and a reason
    // already ending in "." is left as it is.
    if (why.empty() || why.back() != '.') why += ".";
    stepStatus->Say(QStr("Tooth " + std::to_string(model.CurrTooth) + " has no grid: " + why));
}

void frmCSVView::chkZScaleAllT_Click() {
    RunHandler("Use same gray scale for all teeth", [&] {
        // Does nothing unless a tooth of the store is current.
        if (model.CurrTooth < 1 || model.CurrTooth > model.MultiTeeth.NoTeeth()) return;
        CopyMultiCSVtoCSV();
        // Redraws only when a grid is already on view; otherwise the copy waits for the next
        // display.
        if (CSVViewState.Shown) ShowCSVGrid();
    });
}

void frmCSVView::txtCurrTooth_Click() {
    // Gives the slider the keyboard, so the arrow keys step through the teeth.
    sldToothNo->setFocus(Qt::MouseFocusReason);
}

void frmCSVView::sldToothNo_Scroll() {
    // A range of one tooth: the slider's value is both its first and its last.
    ShowTeeth(ToothRange{double(sldToothNo->value()), double(sldToothNo->value())});
}

// ------------------------------------------------------------------------------------
// Multi-tooth exports

std::string frmCSVView::MultiToothExportDir() const {
    // Only the first line of the settings file counts. A file that cannot be read counts as no
    // setting.
    std::string folder;
    try {
        std::error_code ec;
        // The error_code overload reports a missing file, or one that cannot be checked, as false
        // instead of throwing.
        if (std::filesystem::is_regular_file(ExportDirSettingsPath(), ec)) {
            ForEachFileLine(ExportDirSettingsPath().string(), "settings file",
                            [&](std::string_view line) {
                                if (folder.empty()) folder = std::string(line);
                            });
        }
    } catch (const TextFileError&) {
        folder.clear();
    }
    // No setting: export beside the multi-tooth file that was read.
    if (folder.empty()) folder = model.TeethFile.Dir;
    // A folder that does not exist stops the export before any file is written.
    if (!IsDirectory(folder))
        throw UserError("The multi-tooth export folder " + folder +
                            " does not exist. Set an existing folder as the first line of " +
                            ExportDirSettingsPath().string() +
                            ", or leave it empty to export beside the multi-tooth file.",
                        "Output");
    // With a trailing separator, so callers can append a file name straight away.
    return DirWithSep(folder);
}

const Tooth& frmCSVView::ToothOnView(const std::string& step) {
    // The rounded number in the box must lie in 1..NoTeeth. The negated test also refuses any
    // value that fails both comparisons.
    const double shown = std::round(Val(Str(txtCurrTooth->text())));
    if (!(shown >= 1 && shown <= static_cast<double>(model.MultiTeeth.NoTeeth())))
        throw UserError("Read a multi-tooth file and show a tooth first.", step);
    // CurrTooth follows the box, so the exports below act on the tooth whose number is shown.
    model.CurrTooth = static_cast<int>(CLngHalfEven(Val(Str(txtCurrTooth->text()))));
    // Tooth numbers are 1-based; the store's index is CurrTooth - 1.
    return model.MultiTeeth.teeth[static_cast<std::size_t>(model.CurrTooth - 1)];
}

void frmCSVView::cmdOutputMultiCSV_Click() {
    RunHandler("Output", [&] {
        // Refused when the store holds no tooth, for example after a split or refused read.
        if (model.MultiTeeth.NoTeeth() == 0)
            throw UserError("Read a multi-tooth file first: there are no teeth to write.",
                            "Output");
        BusyCursor busy;
        // The folder is resolved first, so a missing folder ends the step before the export
        // starts.
        const std::string dir = MultiToothExportDir();
        StepFeedback feedback(stepStatus, "Output", pbarProgress);
        feedback.NameByPath();
        const CSVViewModel::TeethExport r = model.ExportTeethCSV(dir, feedback);
        lblMultiStatus->setText(
            QStr("Wrote " + std::to_string(r.written) + " tooth files to " + dir));
        // When every tooth was written, only the status label reports.
        if (r.aside.empty()) return;
        const BatchWords words{.done = "written", .one = "tooth", .many = "teeth"};
        const int count = static_cast<int>(model.MultiTeeth.NoTeeth());
        stepStatus->Say(QStr(SetAsideLine("Output", r.aside, count, words)));
        // The cursor is restored before the message box, as for the other messages of the tab.
        busy.Restore();
        MsgBox(TeethSetAsideMessage(r.aside, count, words), MsgButtons::OK, "Output");
    });
}

void frmCSVView::cmdOutputSingleCSV_Click() {
    RunHandler("Output", [&] {
        // The returned tooth is not used; the call is kept for its check and for setting
        // model.CurrTooth.
        ToothOnView("Output");
        BusyCursor busy;
        StepFeedback feedback(stepStatus, "Output", pbarProgress);
        feedback.NameByPath();
        model.ExportToothCSV(MultiToothExportDir(), feedback);
    });
}

void frmCSVView::cmdOutputSingleTIF_Click() {
    PictureStep("Output", [&](RunFeedback& feedback) {
        const Tooth& tooth = ToothOnView("Output");
        // A tooth without a grid writes nothing and ends the step without a message.
        if (!tooth.gridded) return;
        // The tooth stays in the scratch picture, for "Output processed image".
        picBoxU->SetImage(ToothPicture(tooth));
        // Written as a .bmp named after the tooth, in the export folder.
        RunSaveBitmap(picBoxU->Image(), MultiToothExportDir() + ToothFileName(tooth) + ".bmp",
                      feedback);
    });
}

void frmCSVView::cmdOutputSingleWRL_Click() {
    RunHandler("Output", [&] {
        const Tooth& tooth = ToothOnView("Output");
        BusyCursor busy;
        // As for the picture, a tooth without a grid writes no VRML file.
        if (!tooth.gridded) return;
        StepFeedback feedback(stepStatus, "Output", pbarProgress);
        feedback.NameByPath();
        // The path of the written file is what the viewer loads below.
        const std::string path = model.ExportToothVrml(MultiToothExportDir(), feedback);
        // One viewer window of our own, reused by every click.
        if (!ToothVrmlWindow) {
            ToothVrmlWindow = new QWidget(this, Qt::Window);
            ToothVrmlWindow->setObjectName("frmToothVrml");
            ToothVrmlViewer = new VrmlViewer(ToothVrmlWindow);
            ToothVrmlViewer->setObjectName("ToothVrmlViewer");
            auto* v = new QVBoxLayout(ToothVrmlWindow);
            v->addWidget(ToothVrmlViewer);
            // Created hidden; show and raise below bring it up, and again on each later click.
            ToothVrmlWindow->resize(480, 400);
        }
        ToothVrmlWindow->setWindowTitle(QStr("Tooth - " + ToothFileName(tooth)));
        // A load failure is reported, though the file on disk remains.
        if (!ToothVrmlViewer->LoadFile(QStr(path)))
            throw UserError("The VRML file " + path + " was written but could not be shown.",
                            "Output");
        // Fit is called before showing, so the window opens with the tooth in full view.
        ToothVrmlViewer->Fit();
        ToothVrmlWindow->show();
        ToothVrmlWindow->raise();
    });
}

// ------------------------------------------------------------------------------------
// Tooth counts and samples

void frmCSVView::cmdCTFiles_Click() {
    RunHandler("CTFiles", [&] {
        BusyCursor busy;
        chkOrigModelFile->setChecked(true);
        std::vector<std::string> names;
        // "All files" counts every name from DataSetFileNames; otherwise only the name in Text1 is
        // counted.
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
        StepFeedback feedback(stepStatus, "CTFiles", pbarProgress);
        feedback.NameByPath();
        // A count of its own: the file read, the teeth of the store and the names of their
        // outputs stay as they are. A file that cannot be counted is set aside.
        const ToothCounts r = CountTeethToList(dir, names, feedback, [&](const std::string& name) {
            Text1->setText(QStr(name));
        });
        // The last count is shown only when at least one file was counted.
        if (r.counted > 0) txtTempCTFiles->setText(QString::number(r.lastTeeth));
        lblMultiStatus->setText(QStr("Added " + std::to_string(r.counted) +
                                     (r.counted == 1 ? " count" : " counts") + " to " + dir +
                                     "ToothCount.csv"));
        if (r.aside.empty()) return;
        const BatchWords words{.done = "counted", .one = "file", .many = "files"};
        // Set-aside entries here count against files, not teeth.
        const int count = static_cast<int>(names.size());
        stepStatus->Say(QStr(SetAsideLine("CTFiles", r.aside, count, words)));
        busy.Restore();
        MsgBox(SetAsideMessage(r.aside, count, words), MsgButtons::OK, "CTFiles");
    });
}

void frmCSVView::cmdCTFExtract_Click() {
    RunHandler("Extract", [&] {
        BusyCursor busy;
        chkOrigModelFile->setChecked(true);
        const std::string dir = DirWithSep(Str(Dir1->Path()));
        StepFeedback feedback(stepStatus, "Extract", pbarProgress);
        feedback.NameByPath();
        // The sample size comes from txtCTFENo (1000 at first).
        const SampleResult r = ExtractToothSample(dir, ValOf(txtCTFENo), feedback);
        txtExtractCurr->setText(QString::number(r.teeth));
        lblMultiStatus->setText(
            QStr("Wrote a sample of " + std::to_string(r.teeth) + " teeth to " + r.sampleFile +
                 (r.appended ? " (after the earlier sample in that file)" : "")));
    });
}

// ------------------------------------------------------------------------------------
// Statistics of the teeth and their sort

void frmCSVView::cmdCalcStatsAll_Click() {
    RunHandler("All teeth", [&] {
        // No teeth in the store: there is nothing to measure.
        if (model.MultiTeeth.NoTeeth() == 0)
            throw UserError("Read a multi-tooth file first: there are no teeth to measure.",
                            "All teeth");
        std::optional<std::string> path;
        {
            // The dialog is scoped, so it closes before measuring. Chosen() is empty on cancel,
            // and then the step ends.
            frmSaveFile dlg(this);
            dlg.SetFolder(Dir1->Path());
            dlg.txtFileName->setText("testcalc.csv");
            ShowModal(dlg);
            path = dlg.Chosen();
        }
        if (!path) return;
        BusyCursor busy;
        ToothStatsOptions o;
        o.maxHt = chkCSMaxHt->isChecked();
        o.sa = chkCSSA->isChecked();
        o.vol = chkCSVol->isChecked();
        o.saVolRat = chkCSSAVolRat->isChecked();
        // When none of the three options is chosen, model.MinCuspHeight keeps its earlier value.
        if (optCMinNA->isChecked())
            model.MinCuspHeight = 0;
        else if (optCMinAbs->isChecked())
            model.MinCuspHeight = ValOf(txtCMinAbs);
        else if (optCMinProp->isChecked())
            model.MinCuspHeight = ValOf(txtCMinProp);
        o.minCuspHeight = model.MinCuspHeight;
        StepFeedback feedback(stepStatus, "All teeth", pbarProgress);
        feedback.NameByPath();
        // The result counts the teeth that had empty cells; 0 leaves the note out of the status.
        const std::int64_t withEmpty = model.MeasureTeeth(o, *path, feedback);
        lblMultiStatus->setText(QStr(
            "Wrote " + *path +
            (withEmpty > 0 ? "; empty cells of " + std::to_string(withEmpty) +
                                 (withEmpty == 1 ? " tooth were" : " teeth were") +
                                 " left out of its area and volume"
                           : std::string())));
        // SortTeeth checks the Sort box again itself, so its own button obeys that box too.
        if (chkCSSort->isChecked()) SortTeeth();
    });
}

void frmCSVView::cmdCSSort_Click() {
    SortTeeth();
}

void frmCSVView::SortTeeth() {
    RunHandler("Sort", [&] {
        // Sorting needs the statistics of a MeasureTeeth run, and the Sort box ticked.
        if (!chkCSSort->isChecked() || !model.TeethStatsDone) return;
        using Key = CSVViewModel::ToothKey;
        std::optional<Key> key;
        // The options exclude one another, so at most one of these checks sets the key.
        if (optCSMaxHtSort->isChecked()) key = Key::MaxHt;
        if (optCSSASort->isChecked()) key = Key::SA;
        if (optCSVolSort->isChecked()) key = Key::Vol;
        if (optCSSAVolRatSort->isChecked()) key = Key::SAVolRat;
        if (!key) return;  // "LaPlac": no key
        BusyCursor busy;
        model.SortTeethBy(*key, chkCSShowSorted->isChecked());
        const std::size_t n = model.MultiTeeth.teeth.size();
        // After sorting, tooth 1 of the new order is shown. The slider is blocked so it does not
        // run a second redraw.
        txtCurrTooth->setText("1");
        {
            const QSignalBlocker block(sldToothNo);
            sldToothNo->setValue(1);
        }
        // The boxes describe the tooth now shown, the first of the new order.
        if (n > 0) {
            ShowToothParams(txtParam, model.MultiTeeth.teeth[0]);
            ShowToothOnView(model.MultiTeeth.teeth[0]);
        }
    });
}

}  // namespace orv
