// "Plot output" edits the plot choices the window is given, control by control, as it
// changes; a fresh window shows the defaults, and the choices go back to them when the
// window goes.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "gridfns/frmSurfFns.h"
#include "shell/shell_fixture.h"

namespace orv::test {
namespace {

using PlotOutput = ShellTest;

// Each case starts from settings with non-default values, so that the reset done by Form_Load can
// be seen. The case then drives some controls, and the test checks that the settings equal the
// defaults with that case's edits applied. The window's own PlotTypeChosen and
// PlotOptionsChosen(2) must agree with those settings.
TEST_F(PlotOutput, EachChoiceEditsThePlotSettings) {
    // `set` drives the window's controls. `want` applies the expected edits to a default
    // PlotSettings, so any field a case does not touch must stay at its default.
    struct Case {
        const char* what;
        std::function<void(frmSurfFns&)> set;
        std::function<void(PlotSettings&)> want;
    };
    const Case cases[] = {
        {"nothing", [](frmSurfFns&) {}, [](PlotSettings&) {}},
        {"contour", [](frmSurfFns& w) { w.optContour->setChecked(true); },
         [](PlotSettings& p) { p.type = 2; }},
        {"image", [](frmSurfFns& w) { w.optImage->setChecked(true); },
         [](PlotSettings& p) { p.type = 3; }},
        {"3D surface", [](frmSurfFns& w) { w.opt3DSurface->click(); },
         [](PlotSettings& p) { p.type = 4; }},
        {"label", [](frmSurfFns& w) { w.chkLabelSurfer->click(); },
         [](PlotSettings& p) { p.options.label = false; }},
        {"axes", [](frmSurfFns& w) { w.chkShowAxes->setChecked(false); },
         [](PlotSettings& p) { p.options.showAxes = false; }},
        {"no. in row", [](frmSurfFns& w) { w.txtNoInPlotRow->setText("3"); },
         [](PlotSettings& p) { p.options.tilesPerRow = 3; }},
        {"spacing", [](frmSurfFns& w) {
             w.txtPlotSpacX->setText("20.5");
             w.txtPlotSpacY->setText("7");
         },
         [](PlotSettings& p) {
             p.options.spacingX = 20.5;
             p.options.spacingY = 7;
         }},
        {"view and light", [](frmSurfFns& w) {
             w.txtRot->setText("10");
             w.txtTilt->setText("80");
             w.txtAzimuth->setText("200");
             w.txtZenith->setText("60");
             w.optProjO->setChecked(true);
         },
         [](PlotSettings& p) {
             p.options.rotation = 10;
             p.options.tilt = 80;
             p.options.azimuth = 200;
             p.options.zenith = 60;
             p.options.orthographic = true;
         }},
        {"preset Above", [](frmSurfFns& w) { w.cmdPresetA->click(); },
         [](PlotSettings& p) { SetViewFromAbove(p.options); }},
        {"scale bar", [](frmSurfFns& w) {
             w.chkScaleBar->setChecked(true);
             w.txtScaleBar->setText("0.1");
             w.txtScaleBarCycles->setText("3");
         },
         [](PlotSettings& p) {
             p.options.scaleBar = true;
             p.options.scaleBarLength = 0.1;
             p.options.scaleBarCycles = 3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Type 4, label off and map index 7 all differ from a fresh PlotSettings, so a missing
        // reset fails the check after Form_Load.
        PlotSettings plot;
        plot.type = 4;
        plot.options.label = false;
        plot.mapIndex = 7;
        // The window edits `plot` in place, which is why the checks below read `plot` rather than
        // the window.
        frmSurfFns w(plot);
        w.Form_Load();
        // A fresh window shows the defaults and starts counting again.
        EXPECT_EQ(plot, PlotSettings{});
        c.set(w);
        PlotSettings want;
        // For the "preset Above" case, `want` is built by the same SetViewFromAbove the button is
        // expected to apply.
        c.want(want);
        EXPECT_EQ(plot, want);
        EXPECT_EQ(w.PlotTypeChosen(), want.type);
        EXPECT_EQ(w.PlotOptionsChosen(2), want.OptionsFor(2));
    }
}

// No Form_Load here: edits still reach `plot`, and only the window's destruction at the closing
// brace resets it.
TEST_F(PlotOutput, TheChoicesGoBackToTheDefaultsWithTheWindow) {
    PlotSettings plot;
    {
        frmSurfFns w(plot);
        w.opt3DSurface->setChecked(true);
        w.txtZenith->setText("12");
        // The map index is set on the struct directly, and MapIndex() reads it back through the
        // window.
        plot.mapIndex = 5;
        EXPECT_EQ(w.MapIndex(), 5);
        EXPECT_EQ(plot.type, 4);
    }
    EXPECT_EQ(plot, PlotSettings{});
}

}  // namespace
}  // namespace orv::test
