// The point-cloud window's load handler.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "pointcloud/frmPtCloud.h"
#include "shell/shell_fixture.h"

namespace orv::test {
namespace {

using ToolWindow = ShellTest;

TEST_F(ToolWindow, PointCloudLoadHidesTheProgressBar) {
    frmPtCloud w;
    // Form_Load must run first, since the assertions below read the defaults it sets.
    w.Form_Load();
    EXPECT_TRUE(w.pbarPtsPrcd->isHidden());
    EXPECT_EQ(w.cmbFileType->currentText(), "Text file (*.txt,*.dat)");
    // The same filter is spelled twice: the file list's pattern takes semicolons, the text box
    // shows commas.
    EXPECT_EQ(w.File2->Pattern(), "*.txt;*.dat");
    EXPECT_EQ(w.Text2->text(), "*.txt,*.dat");
    EXPECT_TRUE(w.Frame8->isHidden());
    // Unchecking the box shows Frame8 at once, with no second Form_Load call.
    w.chkDefaultSet->setChecked(false);
    EXPECT_FALSE(w.Frame8->isHidden());
    // The grid tools' defaults.
    EXPECT_TRUE(w.optBlankOutside->isChecked());
    EXPECT_FALSE(w.chkRedArea->isChecked());
    EXPECT_FALSE(w.chkRedRow->isChecked());
    // The row value holds "2" even while its checkbox is off.
    EXPECT_EQ(w.txtRedRow->text(), "2");
    EXPECT_TRUE(w.chkPlotSurfer->isChecked());
    EXPECT_FALSE(w.chkStartSurfer->isChecked());
}

}  // namespace
}  // namespace orv::test
