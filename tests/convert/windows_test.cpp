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

#include <QListWidget>

#include "convert/frmConversion.h"
#include "platform/filelists.h"
#include "shell/shell_fixture.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

using ToolWindow = ShellTest;

TEST_F(ToolWindow, ConversionLoadDerivesTheDefaultSettingsAndFillsTheInputTypes) {
    frmConversion w;
    // Form_Load fills the boxes and lists; the constructor alone is not relied on for any of the
    // values checked below.
    w.Form_Load();
    // These four figures agree with an X interval of 0.03: the bin size equals it, and the search
    // radius (0.018), BLN bin size (0.045) and threshold (0.072) are 0.6, 1.5 and 2.4 times it.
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
        // Each entry's item data is its own position in the list, so a type can be read back as an
        // index.
        EXPECT_EQ(w.cmbFromFileType->itemData(i).toInt(), i);
    }
    // At load, no input type is selected, and no output type is offered yet.
    EXPECT_EQ(w.cmbFromFileType->currentText(), "");
    EXPECT_EQ(w.cmbToFileType->count(), 0);
    EXPECT_TRUE(w.Frame13->isHidden());
    EXPECT_TRUE(w.txtYInt->isHidden());
}

TEST_F(ToolWindow, ConversionDefaultsFollowTheXInterval) {
    frmConversion w;
    w.Form_Load();
    // Setting X to 1 gives the same ratios as at load: radius 0.6, bin 1, BLN bin 1.5, threshold
    // 2.4.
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
    // The derived boxes keep the values computed for X = 1.
    EXPECT_EQ(w.txtSearchRadius->text(), "0.6");
    EXPECT_EQ(w.txtBinSize->text(), "1");

    // Unchecking equal X and Y shows the Y box and relabels the X caption; from then on, Y keeps
    // its own value when X changes.
    w.chkEqualXY->setChecked(false);
    EXPECT_EQ(w.Label8->text(), "X");
    EXPECT_FALSE(w.txtYInt->isHidden());
    w.txtXInt->setText("0.07");
    EXPECT_EQ(w.txtYInt->text(), "0.05");
}

TEST_F(ToolWindow, ConversionBoxesAndFolderNamesCanBeRead) {
    frmConversion w;
    w.Form_Load();
    // The window is capped at 1366 x 740 but kept no smaller than its minimum hint, so the widths
    // below are checked at a cramped but legal size.
    w.resize(w.sizeHint().boundedTo(QSize(1366, 740)).expandedTo(w.minimumSizeHint()));
    w.show();
    w.t->setCurrentWidget(w.tabUcBlank);
    // Events are processed so that showing the window and switching the tab take effect before
    // widths are measured.
    QCoreApplication::processEvents();
    // The threshold box shows "0.072" whole, beside its long caption, as do its neighbours.
    for (QLineEdit* e : {w.txtThresh, w.txtProp, w.txtSearchRadius, w.txtBlnBinSize}) {
        // The usable text width is the contents width less the left and right text margins.
        const int room = e->contentsRect().width() - e->textMargins().left() -
                         e->textMargins().right();
        // An 8-pixel allowance is required beyond the advance of the text itself.
        EXPECT_GE(room, e->fontMetrics().horizontalAdvance("0.072") + 8)
            << e->objectName().toStdString();
    }
    // The folder list is wide enough for a sub-folder's name, indented under its parents.
    EXPECT_GE(w.Dir1->viewport()->width(),
              w.Dir1->fontMetrics().horizontalAdvance("      Documents and scans"));
}

TEST_F(ToolWindow, ConversionFileListTakesUpNewFilesWhenTheFolderIsClickedAgain) {
    TempDir dir;
    dir.write("a.txt", "0 0 0\n");
    frmConversion w;
    w.Form_Load();
    ASSERT_TRUE(w.Dir1->SetPath(QString::fromStdString(dir.str())));
    ASSERT_EQ(w.File1->ListCount(), 1);
    // The file list does not pick up this new file by itself.
    dir.write("b.txt", "0 0 0\n");  // a scan saved since
    EXPECT_EQ(w.File1->ListCount(), 1);
    // A click on a parent folder's entry leaves the list as it is; on the open folder
    // it re-reads it.
    w.Dir1->setCurrentRow(0);
    // The signal is emitted directly, so the click handler runs with no mouse input.
    emit w.Dir1->itemClicked(w.Dir1->item(0));
    EXPECT_EQ(w.File1->ListCount(), 1);
    // The open folder's row depends on how deep the temporary folder lies, so it is found by
    // comparing each entry's path with the current path.
    int open = -1;
    for (int row = 0; row < w.Dir1->count(); ++row)
        if (w.Dir1->EntryPath(row) == w.Dir1->Path()) open = row;
    ASSERT_GE(open, 0);
    w.Dir1->setCurrentRow(open);
    emit w.Dir1->itemClicked(w.Dir1->item(open));
    EXPECT_EQ(w.File1->ListCount(), 2);
}

}  // namespace
}  // namespace orv::test
