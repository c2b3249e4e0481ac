// The conversion window's load handler and default settings.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "convert/frmConversion.h"
#include "shell/shell_fixture.h"

namespace orv::test {
namespace {

using ToolWindow = ShellTest;

TEST_F(ToolWindow, ConversionLoadDerivesTheDefaultSettingsAndFillsTheInputTypes) {
    frmConversion w;
    w.Form_Load();
    EXPECT_EQ(w.txtSearchRadius->text(), "0.018");
    EXPECT_EQ(w.txtBinSize->text(), "0.03");
    EXPECT_EQ(w.txtBlnBinSize->text(), "0.045");
    EXPECT_EQ(w.txtThresh->text(), "0.072");
    EXPECT_EQ(w.txtSearchRadiusInc->text(), "0.25");
    EXPECT_EQ(w.txtBlnOffset->text(), "0.25");
    EXPECT_EQ(w.FileCount, 0);
    const QStringList types = {"Text file (irregular, e.g. Hawk) (*.txt)",
                               "Text file (in grid) (*.txt)",
                               "Alicona text file (in grid) (*.txt)",
                               "Surfer grid file (*.grd)",
                               "Avizo surf file (*.surf)",
                               "STL surface file (*.stl)",
                               "CSV file (*.csv,*.dat)",
                               "Picza file (*.pix)",
                               "Tiff text file (*.txt)",
                               "VRML file (*.wrl)",
                               "Show all files (*.*)"};
    ASSERT_EQ(w.cmbFromFileType->count(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        EXPECT_EQ(w.cmbFromFileType->itemText(i), types[i]);
        EXPECT_EQ(w.cmbFromFileType->itemData(i).toInt(), i);
    }
    EXPECT_EQ(w.cmbFromFileType->currentText(), "");
    EXPECT_EQ(w.cmbToFileType->count(), 0);
    EXPECT_TRUE(w.Frame13->isHidden());
    EXPECT_TRUE(w.txtYInt->isHidden());
}

TEST_F(ToolWindow, ConversionDefaultsFollowTheXInterval) {
    frmConversion w;
    w.Form_Load();
    w.txtXInt->setText("1");
    EXPECT_EQ(w.txtYInt->text(), "1");
    EXPECT_EQ(w.txtSearchRadius->text(), "0.6");
    EXPECT_EQ(w.txtBinSize->text(), "1");
    EXPECT_EQ(w.txtBlnBinSize->text(), "1.5");
    EXPECT_EQ(w.txtThresh->text(), "2.4");

    // Without default settings only the Y box follows.
    w.chkDefaultSet->setChecked(false);
    w.txtXInt->setText("0.05");
    EXPECT_EQ(w.txtYInt->text(), "0.05");
    EXPECT_EQ(w.txtSearchRadius->text(), "0.6");
    EXPECT_EQ(w.txtBinSize->text(), "1");

    w.chkEqualXY->setChecked(false);
    EXPECT_EQ(w.Label8->text(), "X");
    EXPECT_FALSE(w.txtYInt->isHidden());
    w.txtXInt->setText("0.07");
    EXPECT_EQ(w.txtYInt->text(), "0.05");
}

}  // namespace
}  // namespace orv::test
