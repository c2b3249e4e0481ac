// The feature windows' own handlers: crest and cusp lists, spacing boxes, options.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "features/crests.h"
#include "features/frmAppAng.h"
#include "features/frmCapture.h"
#include "features/frmCurvature.h"
#include "features/frmCuspVol.h"
#include "features/frmRake.h"
#include "shell/shell_fixture.h"

namespace orv::test {
namespace {

using ToolWindow = ShellTest;

// A new rake window lists twelve crests with none chosen and no code; choosing each entry by index
// must set CrestCode to that entry's short code.
TEST_F(ToolWindow, RakeCrestListSetsTheCode) {
    frmRake w;
    EXPECT_EQ(w.Combo1->count(), 12);
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    EXPECT_EQ(w.CrestCode, "");
    // The pairs are in list order, because entry i of the combo box is checked against pair i.
    const std::vector<std::pair<const char*, const char*>> codes = {
        {"Preparacrista", "prpac"},  {"Postparacrista", "popac"}, {"Premetacrista", "prmec"},
        {"Postmetacrista", "pomec"}, {"Preprotocrista", "prprc"}, {"Postprotocrista", "poprc"},
        {"Paracristid", "pacd"},     {"Protocristid", "prcd"},    {"Cristid obliqua", "crob"},
        {"Hypocristid", "hycd"},     {"Entocristid", "encd"},     {"Postmetacristid", "pmcd"},
    };
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(w.Combo1->itemText(i), codes[static_cast<size_t>(i)].first);
        w.Combo1->setCurrentIndex(i);
        EXPECT_EQ(w.CrestCode, codes[static_cast<size_t>(i)].second);
    }
    // A text that is no crest name leaves the code as it was.
    w.Combo1->addItem("preparacrista");
    // The added entry differs from a listed name only in case, so it matches no crest, and
    // CrestCode keeps pmcd, the code set by the loop's last choice (index 11, Postmetacristid).
    w.Combo1->setCurrentText("preparacrista");
    EXPECT_EQ(w.CrestCode, "pmcd");
    // The name lookup is case sensitive; the list spells this crest Cristid obliqua.
    EXPECT_EQ(CrestCodeOf("Cristid Obliqua"), std::nullopt);
}

// Check1 starts ticked and hides the six spacing widgets; unticking it shows them, and ticking it
// again hides them.
TEST_F(ToolWindow, RakeUseDefaultHidesTheSpacingBoxesAndNextGridResets) {
    frmRake w;
    const std::vector<QWidget*> boxes = {w.Label4, w.Label7, w.Label9, w.Label10, w.Text3, w.Text4};
    for (QWidget* b : boxes)
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_EQ(w.Text3->text(), "4");
    w.Check1->setChecked(false);
    for (QWidget* b : boxes)
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    w.Check1->setChecked(true);
    for (QWidget* b : boxes)
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();

    // Every field gets a value first, so the checks below show which ones cmdNextGrid resets and
    // which it keeps.
    w.Text2->setText("t.grd");
    w.Label9->setText("0.025");
    w.txtRakeLengthF->setText("7.5");
    w.txtCrestInfo->setText("x");
    w.txtRakeLengthM->setText("9");
    w.Combo1->setCurrentText("Paracristid");
    w.cmdNextGrid->click();
    EXPECT_EQ(w.Text2->text(), "*.grd");
    EXPECT_EQ(w.Label9->text(), "");
    EXPECT_EQ(w.Text3->text(), "");
    EXPECT_EQ(w.Text4->text(), "");
    // The feature and crest-info boxes go back to 1, while txtRakeLengthM and the chosen crest's
    // code stay as they were.
    EXPECT_EQ(w.txtRakeLengthF->text(), "1");
    EXPECT_EQ(w.txtCrestInfo->text(), "1");
    EXPECT_EQ(w.txtRakeLengthM->text(), "9");
    EXPECT_EQ(w.CrestCode, "pacd");
}

// The approach-angle and capture-area windows share this behaviour, so one table drives both
// through the same steps.
TEST_F(ToolWindow, NextCrestAndNextGridClearTheCodeButKeepTheListEntry) {
    frmAppAng app;
    frmCapture cap;
    struct Case {
        const char* what;
        QComboBox* combo;
        QLabel* codeLabel;
        std::string* code;
        QLineEdit* name;
        std::function<void()> nextCrest, nextGrid;
    };
    const Case cases[] = {
        {"approach angle", app.Combo1, app.Label4, &app.CrestCode, app.Text2,
         [&] { app.cmdNextCrest->click(); }, [&] { app.cmdNextGrid->click(); }},
        {"capture area", cap.Combo1, cap.Label4, &cap.CrestCode, cap.Text2,
         [&] { cap.cmdNextCrest->click(); }, [&] { cap.cmdNextGrid->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.combo->setCurrentText("Protocristid");
        EXPECT_EQ(c.codeLabel->text(), "prcd");
        c.name->setText("t.grd");
        // cmdNextCrest clears the code and its label but leaves the list entry and the grid name
        // as they were.
        c.nextCrest();
        EXPECT_EQ(*c.code, "");
        EXPECT_EQ(c.codeLabel->text(), "");
        EXPECT_EQ(c.combo->currentText(), "Protocristid");
        EXPECT_EQ(c.name->text(), "t.grd");
        // The user chooses the crest still shown: its code comes back.
        emit c.combo->activated(c.combo->currentIndex());
        EXPECT_EQ(*c.code, "prcd");
        EXPECT_EQ(c.codeLabel->text(), "prcd");
        c.combo->setCurrentText("Entocristid");
        // cmdNextGrid also clears the code, and it resets the grid name to the *.grd pattern.
        c.nextGrid();
        EXPECT_EQ(*c.code, "");
        EXPECT_EQ(c.codeLabel->text(), "");
        EXPECT_EQ(c.name->text(), "*.grd");
    }
}

// lblDist follows Text5 and Text10 as soon as either box changes, with no button: 0.025 in Text5
// gives 0.5, and 10 in Text10 then gives 0.25.
TEST_F(ToolWindow, CuspVolumeDistanceAndCuspList) {
    frmCuspVol w;
    EXPECT_EQ(w.lblDist->text(), "500");
    w.Text5->setText("0.025");
    EXPECT_EQ(w.lblDist->text(), "0.5");
    w.Text10->setText("10");
    EXPECT_EQ(w.lblDist->text(), "0.25");
    const std::vector<std::pair<const char*, const char*>> cusps = {
        {"Paracone", "pa"},    {"Metacone", "me"},   {"Protocone", "pr"},  {"Paraconid", "pad"},
        {"Protoconid", "prd"}, {"Metaconid", "med"}, {"Entoconid", "end"}, {"Hypoconid", "hyd"},
    };
    // This is an assertion, so the loop below never reads past the end of the list.
    ASSERT_EQ(w.Combo1->count(), 8);
    for (int i = 0; i < 8; ++i) {
        w.Combo1->setCurrentIndex(i);
        EXPECT_EQ(w.Combo1->currentText(), cusps[static_cast<size_t>(i)].first);
        EXPECT_EQ(w.CuspCode, cusps[static_cast<size_t>(i)].second);
        EXPECT_EQ(w.Label14->text(), cusps[static_cast<size_t>(i)].second);
    }
    // Command1 should empty Label6, Text8, the cusp code and its label, so two of these are filled
    // first.
    w.Label6->setText("1");
    w.Text8->setText("2");
    w.Command1->click();
    EXPECT_EQ(w.CuspCode, "");
    EXPECT_EQ(w.Label14->text(), "");
    EXPECT_EQ(w.Text8->text(), "");
    EXPECT_EQ(w.Label6->text(), "");
    // The next cusp may be the one still shown in the list.
    emit w.Combo1->activated(w.Combo1->currentIndex());
    // The loop ended on index 7, Hypoconid, which is still shown, so its code hyd comes back.
    EXPECT_EQ(w.CuspCode, "hyd");
    EXPECT_EQ(w.Label14->text(), "hyd");
    // Command6 stays disabled while chkReadPlane is ticked, as it is at start.
    EXPECT_FALSE(w.Command6->isEnabled());
    w.chkReadPlane->setChecked(false);
    EXPECT_TRUE(w.Command6->isEnabled());
}

// The curvature window's Command6 is disabled while chkInputCurvGrid is ticked, and its crest list
// sets the code and Label14 as in the other windows.
TEST_F(ToolWindow, CurvatureInputCurvatureButtonFollowsTheAutomaticBox) {
    frmCurvature w;
    EXPECT_FALSE(w.Command6->isEnabled());
    w.chkInputCurvGrid->setChecked(false);
    EXPECT_TRUE(w.Command6->isEnabled());
    w.Combo1->setCurrentText("Cristid obliqua");
    EXPECT_EQ(w.CrestCode, "crob");
    EXPECT_EQ(w.Label14->text(), "crob");
}

}  // namespace
}  // namespace orv::test
