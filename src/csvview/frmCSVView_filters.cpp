// The tab "Filters" of the CSV viewer: the Laplacian and the peak map of the work matrix.
#include "csvview/frmCSVView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "csvview/frmCSVView_parts.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "shell/controls.h"
#include "texture/filters.h"

namespace orv {

using namespace csvui;

void frmCSVView::BuildFiltersTab() {
    const ControlMakers make{this};

    // ---- tab "Filters": frame "Proc" ----
    fraProc = MakeFrame(this, "fraProc", "Proc");
    {
        auto* g = new QGridLayout(fraProc);
        g->addWidget(make.button(cmdIProc2, "cmdIProc2", "Proc2"), 0, 0);
        g->addWidget(make.button(cmdILaPlacian, "cmdILaPlacian", "LaPlacian"), 0, 1);
        cmbKernelSize = MakeCombo(this, "cmbKernelSize", {"3 x 3", "5 x 5", "7 x 7"});
        // No kernel size is chosen at start, so Proc2 reads whatever text the combo shows until
        // the user picks one.
        cmbKernelSize->setCurrentIndex(-1);  // none chosen
        g->addWidget(cmbKernelSize, 0, 2);
        auto* fmin = MakeFrame(this, "fraCMin", "Min cusp detect");
        auto* gm = new QGridLayout(fmin);
        gm->addWidget(make.option(optCMinNA, "optCMinNA", "NA"), 0, 0);
        gm->addWidget(make.option(optCMinAbs, "optCMinAbs", "Abs"), 1, 0);
        gm->addWidget(make.edit(txtCMinAbs, "txtCMinAbs", "0.1"), 1, 1);
        gm->addWidget(make.option(optCMinProp, "optCMinProp", "Prop"), 2, 0);
        gm->addWidget(make.edit(txtCMinProp, "txtCMinProp", "0.1"), 2, 1);
        // Each trio is grouped separately, so a cusp-minimum choice and a cusp-difference choice
        // are held independently; Abs starts checked in both.
        MakeOptionGroup(this, {optCMinNA, optCMinAbs, optCMinProp});
        optCMinAbs->setChecked(true);
        auto* fdiff = MakeFrame(this, "fraCDiff", "Diff b/w cusps");
        auto* gd = new QGridLayout(fdiff);
        gd->addWidget(make.option(optCDiffNA, "optCDiffNA", "NA"), 0, 0);
        gd->addWidget(make.option(optCDiffAbs, "optCDiffAbs", "Abs"), 1, 0);
        gd->addWidget(make.edit(txtCDiffAbs, "txtCDiffAbs", "0.1"), 1, 1);
        gd->addWidget(make.option(optCDiffProp, "optCDiffProp", "Prop"), 2, 0);
        gd->addWidget(make.edit(txtCDiffProp, "txtCDiffProp", "0.1"), 2, 1);
        MakeOptionGroup(this, {optCDiffNA, optCDiffAbs, optCDiffProp});
        optCDiffAbs->setChecked(true);
        // The minimum frame spans the two button columns, and the difference frame sits under the
        // kernel-size combo.
        g->addWidget(fmin, 1, 0, 1, 2);
        g->addWidget(fdiff, 1, 2);
    }
    {
        // This lays out tabFilters itself, so that tab widget must already exist; the stretch
        // keeps the frame at the top.
        auto* v = new QVBoxLayout(tabFilters);
        v->addWidget(fraProc);
        v->addStretch(1);
    }
}

// Only the two buttons are connected; the combo and the option boxes are read when Proc2 runs, not
// when they change.
void frmCSVView::ConnectFiltersTab() {
    ConnectClick(this, cmdILaPlacian, &frmCSVView::cmdILaPlacian_Click);
    ConnectClick(this, cmdIProc2, &frmCSVView::cmdIProc2_Click);
}

// ------------------------------------------------------------------------------------
// Kernel filters

void frmCSVView::cmdILaPlacian_Click() {
    // The requirement is checked inside the handler's step, before the busy cursor appears; the
    // Laplacian of the work grid then replaces the model's result as a filter result, and the
    // result view is redrawn from it.
    RunHandler("LaPlacian", [&] {
        model.RequireWorkMatrix("LaPlacian");
        BusyCursor busy;
        model.TakeResult(LaplacianResult(model.WorkGrid), ResultType::Filter);
        DisplayResultsPPicBox();
    });
}

void frmCSVView::cmdIProc2_Click() {
    RunHandler("Proc2", [&] {
        model.RequireWorkMatrix("Proc2");
        BusyCursor busy;
        // The window size comes from the combo's text, such as "5 x 5".
        const int size = PeakWindowSize(Str(cmbKernelSize->currentText()));
        // The options are tested in the order NA, Prop, Abs.
        if (optCDiffNA->isChecked())
            model.CuspDiff = 0;
        else if (optCDiffProp->isChecked())
            model.CuspDiff = ValOf(txtCDiffProp) * model.WorkZMax;
        else if (optCDiffAbs->isChecked())
            model.CuspDiff = ValOf(txtCDiffAbs);
        // As with the difference, Prop scales by the work maximum, e.g. 0.1 with WorkZMax 40 gives
        // 4; if no option is checked, the model keeps its earlier value.
        if (optCMinNA->isChecked())
            model.MinCuspHeight = 0;
        else if (optCMinProp->isChecked())
            model.MinCuspHeight = ValOf(txtCMinProp) * model.WorkZMax;
        else if (optCMinAbs->isChecked())
            model.MinCuspHeight = ValOf(txtCMinAbs);
        // Both thresholds are stored on the model before the call, so they outlast this click; the
        // result is taken before the view is redrawn so the view shows the new peaks.
        model.TakeResult(PeakDetect(model.WorkGrid, size, model.CuspDiff, model.MinCuspHeight,
                                    model.WorkZMin, model.WorkZMax),
                         ResultType::Filter);
        DisplayResultsPPicBox();
    });
}

}  // namespace orv
