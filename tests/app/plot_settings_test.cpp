// The program owns one set of plot choices and one map counter: the grid functions window
// it loads (unseen when another window plots first) edits them, the windows that plot as
// it does are made with them, and a grid functions window loaded afresh starts from the
// defaults, as it shows them.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <type_traits>

#include "app/app_fixture.h"
#include "app/frmStartup.h"
#include "features/frmRake.h"
#include "gridfns/frmSurfFns.h"
#include "planes/frmPlaneFit.h"
#include "pointcloud/frmPtCloud.h"

namespace orv::test {
namespace {

// The registry hands its plot choices to every window that takes them.
static_assert(std::is_constructible_v<frmSurfFns, PlotSettings&>);
static_assert(std::is_constructible_v<frmRake, PlotSettings&>);
static_assert(std::is_constructible_v<frmPtCloud, PlotSettings&>);
static_assert(std::is_constructible_v<frmPlaneFit, PlotSettings&>);

TEST_F(AppTest, TheLoadedGridFunctionsWindowEditsTheProgramsPlotChoices) {
    frmStartup main;
    const PlotSettings& plot = ToolWindowPlotSettings();
    EXPECT_EQ(plot, PlotSettings{});
    frmSurfFns& w = LoadToolWindow<frmSurfFns>();
    EXPECT_FALSE(w.isVisible());
    w.optContour->setChecked(true);
    w.chkLabelSurfer->setChecked(false);
    w.txtNoInPlotRow->setText("4");
    ToolWindowPlotSettings().mapIndex = 3;  // as a batch of the window leaves it
    EXPECT_EQ(plot.type, 2);
    EXPECT_FALSE(plot.options.label);
    EXPECT_EQ(plot.options.tilesPerRow, 4);
    EXPECT_EQ(plot.mapIndex, 3);
    // The same window each time, so the choices stay for the later plots.
    EXPECT_EQ(&LoadToolWindow<frmSurfFns>(), &w);
    EXPECT_EQ(plot.type, 2);
    EXPECT_EQ(plot.mapIndex, 3);
    // Closed, the window takes its choices and its count with it.
    UnloadToolWindow<frmSurfFns>();
    Flush();
    EXPECT_EQ(plot, PlotSettings{});
    // A window loaded afresh (the old one may have left its address to it).
    frmSurfFns& again = LoadToolWindow<frmSurfFns>();
    EXPECT_TRUE(again.optRelief->isChecked());
    EXPECT_TRUE(again.chkLabelSurfer->isChecked());
    EXPECT_EQ(plot, PlotSettings{});
    again.optImage->setChecked(true);
    EXPECT_EQ(plot.type, 3);
    EXPECT_EQ(plot.mapIndex, 0);
}

}  // namespace
}  // namespace orv::test
