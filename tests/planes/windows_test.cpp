// The plane windows' small handlers: option boxes, output names, resets.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "planes/frmLandFind.h"
#include "planes/frmPlaneFit.h"
#include "planes/frmRotateAll.h"
#include "shell/shell_fixture.h"

namespace orv::test {
namespace {

using ToolWindow = ShellTest;

TEST_F(ToolWindow, PlaneFitOtherCountBoxFollowsTheOptions) {
    frmPlaneFit w;
    // Text2 is enabled only while Option3 is chosen.
    EXPECT_FALSE(w.Text2->isEnabled());
    w.Option3->click();
    EXPECT_TRUE(w.Text2->isEnabled());
    // Clicking Option2 disables Text2 and unchecks Option3, so the options act as one exclusive
    // group.
    w.Option2->click();
    EXPECT_FALSE(w.Text2->isEnabled());
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_FALSE(w.Option3->isChecked());
}

TEST_F(ToolWindow, RotateOutputNameFollowsTheAxesAndResetRestoresTheDefaults) {
    frmRotateAll w;
    w.Form_Load();
    // Until a base name is set, the output box shows the "*.grd" wildcard. RotBase is set directly
    // here as the base that every rename starts from.
    EXPECT_EQ(w.Text3->text(), "*.grd");
    w.RotBase = "tooth1";
    struct Step {
        std::function<void()> act;
        const char* name;
    };
    // Each step changes one axis control and rebuilds the name. The name is the base and "trs",
    // then the x angle with "x" while X is ticked and the y angle with "y" while Y is ticked. An
    // unticked axis drops its angle, and with neither axis ticked the name ends in a bare "xy".
    const Step steps[] = {
        {[&] { w.chkXAxis->setChecked(true); }, "tooth1trs0x.grd"},
        {[&] { w.txtXAngle->setText("15"); }, "tooth1trs15x.grd"},
        {[&] { w.chkYAxis->setChecked(true); }, "tooth1trs15x0y.grd"},
        {[&] { w.txtYAngle->setText("-5"); }, "tooth1trs15x-5y.grd"},
        {[&] { w.chkXAxis->setChecked(false); }, "tooth1trs-5y.grd"},
        {[&] { w.chkYAxis->setChecked(false); }, "tooth1trsxy.grd"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(w.Text3->text(), s.name);
    }
    // Unticking the X axis also disables its angle box.
    EXPECT_FALSE(w.txtXAngle->isEnabled());

    w.chkXAxis->setChecked(true);
    w.Option3->click();
    // Choosing Option3 enables Text5, which the reset disables again.
    EXPECT_TRUE(w.Text5->isEnabled());
    w.Text5->setText("0.5");
    w.Check1->setChecked(false);
    // cmdReset1 restores Option1, Text5 disabled with "1", the X axis unticked with angle "0", and
    // the wildcards in the file boxes.
    w.cmdReset1->click();
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_FALSE(w.Text5->isEnabled());
    EXPECT_EQ(w.Text5->text(), "1");
    EXPECT_FALSE(w.chkXAxis->isChecked());
    EXPECT_EQ(w.txtXAngle->text(), "0");
    EXPECT_FALSE(w.Check1->isChecked());  // kept by Reset
    // Unticking the axis during Reset renamed the output as a click would.
    EXPECT_EQ(w.Text3->text(), "tooth1trsxy.grd");
    EXPECT_EQ(w.Text1->text(), "*.grd");
    EXPECT_EQ(w.Text2->text(), "*.txt");
}

TEST_F(ToolWindow, LandFindResetStartsTheTrialListAgain) {
    frmLandFind w;
    w.Form_Load();
    w.Trials.firstTrial = false;
    w.Trials.numTrials = 3;
    w.Label7->setText("2/3");
    w.Text5->setText("3");
    // Reset sets the first-trial flag again, zeroes the trial count and returns the label, the
    // count box and the file box to their starting text.
    w.cmdReset->click();
    EXPECT_TRUE(w.Trials.firstTrial);
    EXPECT_EQ(w.Trials.numTrials, 0);
    EXPECT_EQ(w.Label7->text(), "0/0");
    EXPECT_EQ(w.Text5->text(), "1");
    EXPECT_EQ(w.Label13->text(), "0");
    EXPECT_EQ(w.Text6->text(), "dat filename");
}

}  // namespace
}  // namespace orv::test
