// The tool windows' frames: their file pickers, load handlers and small handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "convert/frmConversion.h"
#include "features/crests.h"
#include "features/frmAppAng.h"
#include "features/frmCapture.h"
#include "features/frmCurvature.h"
#include "features/frmCuspOR.h"
#include "features/frmCuspVol.h"
#include "features/frmRake.h"
#include "gridfns/frmSurfFns.h"
#include "planes/frmEnamOut.h"
#include "planes/frmLandFind.h"
#include "planes/frmPlaneFit.h"
#include "planes/frmRotateAll.h"
#include "pointcloud/frmPtCloud.h"
#include "shell/filepicker.h"
#include "app/app_fixture.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

QString Native(const std::filesystem::path& p) {
    return QDir::toNativeSeparators(QString::fromStdString(p.string()));
}

// A folder of grids and a second folder beside it.
class PickerTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        std::filesystem::create_directories(teeth);
        std::filesystem::create_directories(other);
        tmp.write("teeth/a.grd", "");
        tmp.write("teeth/b.grd", "");
        tmp.write("teeth/notes.txt", "");
        tmp.write("other/c.grd", "");
    }
    std::filesystem::path teeth = tmp.path() / "teeth";
    std::filesystem::path other = tmp.path() / "other";
};

TEST_F(PickerTest, DirMovesEveryListToTheDefaultDirectory) {
    WriteIni(teeth.string() + "\r\nSurferV8\r\n");
    frmRake w;
    w.DirC->click();
    EXPECT_EQ(w.Dir2->Path(), Native(teeth));
    EXPECT_EQ(w.File2->Path(), Native(teeth));
    EXPECT_EQ(w.Label3->text(), Native(teeth));
    EXPECT_EQ(w.Drive2->Drive(),
              QDir::toNativeSeparators(QString::fromStdString(teeth.root_path().string())));
    EXPECT_EQ(w.File2->ListCount(), 2);  // the *.grd files only
}

TEST_F(PickerTest, DirWithoutAUsableDefaultDirectorySaysSoAndMovesNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> ini;
        const char* message;
    };
    const Case cases[] = {
        {"empty line 1", std::string("\r\nSurferV8\r\n"), "No default directory is set"},
        {"folder gone", (tmp.path() / "gone").string() + "\r\nSurferV8\r\n", "does not exist"},
        {"names a file", (teeth / "a.grd").string() + "\r\n", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(*c.ini);
        frmPlaneFit w;
        w.Dir1->SetPath(Native(other));
        w.Label1->setText("before");
        ScriptedMsgBox box;
        box.Expect(c.message, MsgResult::OK, "Default directory");
        w.Dir->click();
        EXPECT_EQ(w.Dir1->Path(), Native(other));
        EXPECT_EQ(w.File1->Path(), Native(other));
        EXPECT_EQ(w.Label1->text(), "before");
    }
}

TEST_F(PickerTest, MissingSettingsFileTakesTheHomeFolder) {
    frmCuspOR w;
    w.DirC->click();
    EXPECT_EQ(w.Dir2->Path(), QDir::toNativeSeparators(QDir::homePath()));
}

TEST_F(PickerTest, PathLabelFollowsFolderChangesOnlyWhereTheWindowSaysSo) {
    // Rake: label on drive, folder and click; capture area and occlusion relief: only on
    // a click and on "Dir".
    frmRake rake;
    frmCapture capture;
    frmCuspOR relief;
    struct Case {
        const char* what;
        DirListBox* dir;
        FileListBox* file;
        QLabel* label;
        QLineEdit* name;
        bool labelOnFolderChange;
    };
    const Case cases[] = {
        {"rake", rake.Dir2, rake.File2, rake.Label3, rake.Text2, true},
        {"capture", capture.Dir2, capture.File2, capture.Label3, capture.Text2, false},
        {"relief", relief.Dir2, relief.File2, relief.Label3, relief.Text2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.label->clear();
        c.dir->SetPath(Native(teeth));
        EXPECT_EQ(c.file->Path(), Native(teeth));
        EXPECT_EQ(c.label->text(), c.labelOnFolderChange ? Native(teeth) : QString());
        c.file->SetListIndex(1);
        EXPECT_EQ(c.label->text(), Native(teeth));
        EXPECT_EQ(c.name->text(), "b.grd");
    }
}

TEST_F(PickerTest, ConversionClickNamesTheFileButLeavesThePathLabel) {
    frmConversion w;
    w.Form_Load();
    w.Dir1->SetPath(Native(teeth));
    EXPECT_EQ(w.txtPath->text(), Native(teeth));
    w.txtPath->setText("kept");
    w.File1->SetListIndex(0);
    EXPECT_EQ(w.Text1->text(), "a.grd");
    EXPECT_EQ(w.txtPath->text(), "kept");
}

TEST_F(PickerTest, LeadingPickerMovesTheOthersButNotTheOtherWayRound) {
    frmLandFind land;
    land.Dir1->SetPath(Native(teeth));
    for (DirListBox* d : {land.Dir2, land.Dir3, land.Dir4})
        EXPECT_EQ(d->Path(), Native(teeth));
    EXPECT_EQ(land.Label2->text(), Native(teeth));
    land.Dir3->SetPath(Native(other));
    EXPECT_EQ(land.Dir1->Path(), Native(teeth));
    EXPECT_EQ(land.Dir2->Path(), Native(teeth));

    frmRotateAll rot;
    rot.Dir1->SetPath(Native(other));
    EXPECT_EQ(rot.Dir2->Path(), Native(other));
    EXPECT_EQ(rot.Dir3->Path(), Native(other));

    frmCurvature curv;
    curv.Dir1->SetPath(Native(teeth));
    EXPECT_EQ(curv.Dir3->Path(), Native(teeth));
    EXPECT_EQ(curv.File3->ListCount(), 2);
}

TEST_F(PickerTest, FileTypeListSetsThePattern) {
    frmSurfFns fns;
    fns.Form_Load();
    fns.Dir2->SetPath(Native(teeth));
    const std::vector<std::pair<const char*, const char*>> surf = {
        {"Hawk text file (*.txt)", "*.txt"},
        {"Show all files (*.*)", "*.*"},
        {"Surfer grid file (*.grd)", "*.grd"},
    };
    for (const auto& [type, pattern] : surf) {
        fns.cmbFileType->setCurrentText(type);
        EXPECT_EQ(fns.File2->Pattern(), pattern) << type;
    }
    frmPtCloud cloud;
    cloud.Form_Load();
    const std::vector<std::pair<const char*, const char*>> pts = {
        {"VRML file Polygons (*.wrl)", "*.wrl"},
        {"Show all files (*.*)", "*.*"},
        {"Text file (*.txt,*.dat)", "*.txt;*.dat"},
    };
    for (const auto& [type, pattern] : pts) {
        cloud.cmbFileType->setCurrentText(type);
        EXPECT_EQ(cloud.File2->Pattern(), pattern) << type;
    }
}

// Load handlers and small handlers.

using ToolWindow = AppTest;

TEST_F(ToolWindow, DescriptionLabelsUnderTheirOwnNames) {
    frmAppAng appAng;
    frmCapture capture;
    frmRake rake;
    frmCuspOR relief;
    frmPlaneFit fit;
    struct Case {
        QWidget* window;
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {&appAng, "Label5",
         "Calculates occlusal vector, slices crest, translates crest to align with occlusal "
         "vector, and calculates approach angle."},
        {&capture, "Label5",
         "Calculates occlusal vector, slices crest, translates crest to align with occlusal "
         "vector, and calculates area enclosed by crest."},
        {&rake, "Label5",
         "Calculates occlusal vector, blanks cusp area, translates cusp surface to align with "
         "occlusal vector, and converts to grid."},
        {&relief, "Label5",
         "Calculates average distance between line of occlusal vector and profile along tooth "
         "groove (e.g. trigon groove)."},
        {&fit, "Label3",
         "Fit plane to any number of digitised points from a grid and create plane grid of same "
         "dimensions as topographic grid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        const QLabel* l = c.window->findChild<QLabel*>(c.label);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text().toStdString(), c.text);
    }
}

TEST_F(ToolWindow, RakeCrestListSetsTheCode) {
    frmRake w;
    EXPECT_EQ(w.Combo1->count(), 12);
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    EXPECT_EQ(w.CrestCode, "");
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
    w.Combo1->setCurrentText("preparacrista");
    EXPECT_EQ(w.CrestCode, "pmcd");
    EXPECT_EQ(CrestCodeOf("Cristid Obliqua"), std::nullopt);
}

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
    EXPECT_EQ(w.txtRakeLengthF->text(), "1");
    EXPECT_EQ(w.txtCrestInfo->text(), "1");
    EXPECT_EQ(w.txtRakeLengthM->text(), "9");
    EXPECT_EQ(w.CrestCode, "pacd");
}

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
        c.nextGrid();
        EXPECT_EQ(*c.code, "");
        EXPECT_EQ(c.codeLabel->text(), "");
        EXPECT_EQ(c.name->text(), "*.grd");
    }
}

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

TEST_F(ToolWindow, PointCloudLoadHidesTheProgressBar) {
    frmPtCloud w;
    w.Form_Load();
    EXPECT_TRUE(w.pbarPtsPrcd->isHidden());
    EXPECT_EQ(w.cmbFileType->currentText(), "Text file (*.txt,*.dat)");
    EXPECT_EQ(w.File2->Pattern(), "*.txt;*.dat");
    EXPECT_EQ(w.Text2->text(), "*.txt,*.dat");
    EXPECT_TRUE(w.Frame8->isHidden());
    w.chkDefaultSet->setChecked(false);
    EXPECT_FALSE(w.Frame8->isHidden());
}

TEST_F(ToolWindow, LoadHandlersMoveTheListsToTheProgramsFolder) {
    const QString own = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    frmEnamOut enam;
    enam.Form_Load();
    EXPECT_EQ(enam.Dir3->Path(), own);
    EXPECT_FALSE(enam.TopoEntered);
    frmCuspVol vol;
    vol.Form_Load();
    EXPECT_EQ(vol.Dir3->Path(), own);
    frmCurvature curv;
    curv.Form_Load();
    EXPECT_EQ(curv.Dir1->Path(), own);
    EXPECT_EQ(curv.Dir3->Path(), own);
}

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
    ASSERT_EQ(w.Combo1->count(), 8);
    for (int i = 0; i < 8; ++i) {
        w.Combo1->setCurrentIndex(i);
        EXPECT_EQ(w.Combo1->currentText(), cusps[static_cast<size_t>(i)].first);
        EXPECT_EQ(w.CuspCode, cusps[static_cast<size_t>(i)].second);
        EXPECT_EQ(w.Label14->text(), cusps[static_cast<size_t>(i)].second);
    }
    w.Label6->setText("1");
    w.Text8->setText("2");
    w.Command1->click();
    EXPECT_EQ(w.CuspCode, "");
    EXPECT_EQ(w.Label14->text(), "");
    EXPECT_EQ(w.Text8->text(), "");
    EXPECT_EQ(w.Label6->text(), "");
    // The next cusp may be the one still shown in the list.
    emit w.Combo1->activated(w.Combo1->currentIndex());
    EXPECT_EQ(w.CuspCode, "hyd");
    EXPECT_EQ(w.Label14->text(), "hyd");
    EXPECT_FALSE(w.Command6->isEnabled());
    w.chkReadPlane->setChecked(false);
    EXPECT_TRUE(w.Command6->isEnabled());
}

TEST_F(ToolWindow, PlaneFitOtherCountBoxFollowsTheOptions) {
    frmPlaneFit w;
    EXPECT_FALSE(w.Text2->isEnabled());
    w.Option3->click();
    EXPECT_TRUE(w.Text2->isEnabled());
    w.Option2->click();
    EXPECT_FALSE(w.Text2->isEnabled());
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_FALSE(w.Option3->isChecked());
}

TEST_F(ToolWindow, RotateOutputNameFollowsTheAxesAndResetRestoresTheDefaults) {
    frmRotateAll w;
    w.Form_Load();
    EXPECT_EQ(w.Text3->text(), "*.grd");
    w.RotBase = "tooth1";
    struct Step {
        std::function<void()> act;
        const char* name;
    };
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
    EXPECT_FALSE(w.txtXAngle->isEnabled());

    w.chkXAxis->setChecked(true);
    w.Option3->click();
    EXPECT_TRUE(w.Text5->isEnabled());
    w.Text5->setText("0.5");
    w.Check1->setChecked(false);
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
    w.FirstTrial = false;
    w.NumTrials = 3;
    w.Label7->setText("2/3");
    w.Text5->setText("3");
    w.cmdReset->click();
    EXPECT_TRUE(w.FirstTrial);
    EXPECT_EQ(w.NumTrials, 0);
    EXPECT_EQ(w.Label7->text(), "0/0");
    EXPECT_EQ(w.Text5->text(), "1");
    EXPECT_EQ(w.Label13->text(), "0");
    EXPECT_EQ(w.Text6->text(), "dat filename");
}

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
