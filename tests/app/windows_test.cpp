// The tool windows together: the shared file picker in each window, the description
// lines under their own names, and where the pickers open.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "convert/frmConversion.h"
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
#include "csvview/frmCSVView.h"
#include "shell/frmDefDir.h"
#include "shell/savefile.h"
#include "shell/filepicker.h"
#include "app/app_fixture.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

// Expected paths go through the same native-separator conversion as the pickers' text, so on
// Windows "C:/x" compares as "C:\x".
QString Native(const std::filesystem::path& p) {
    return QDir::toNativeSeparators(QString::fromStdString(p.string()));
}

// A folder of grids and a second folder beside it.
class PickerTest : public AppTest {
  protected:
    // The base SetUp runs first; then "teeth" gets two grids plus a text file, so a *.grd list
    // there shows 2 of 3 entries, and "other" gets a single grid.
    void SetUp() override {
        AppTest::SetUp();
        std::filesystem::create_directories(teeth);
        std::filesystem::create_directories(other);
        tmp.write("teeth/a.grd", "");
        tmp.write("teeth/b.grd", "");
        tmp.write("teeth/notes.txt", "");
        tmp.write("other/c.grd", "");
    }
    // Both paths are computed from tmp when the fixture is constructed; the folders themselves
    // exist only after SetUp.
    std::filesystem::path teeth = tmp.path() / "teeth";
    std::filesystem::path other = tmp.path() / "other";
};

TEST_F(PickerTest, DirMovesEveryListToTheDefaultDirectory) {
    // The settings text is CRLF-separated, with the default folder on its first line.
    WriteIni(teeth.string() + "\r\nSurferV8\r\n");
    frmRake w;
    w.DirC->click();
    EXPECT_EQ(w.Dir2->Path(), Native(teeth));
    EXPECT_EQ(w.File2->Path(), Native(teeth));
    EXPECT_EQ(w.Label3->text(), Native(teeth));
    // The drive box holds only the root of the default folder, e.g. "C:\" on Windows or "/"
    // elsewhere.
    EXPECT_EQ(w.Drive2->Drive(),
              QDir::toNativeSeparators(QString::fromStdString(teeth.root_path().string())));
    EXPECT_EQ(w.File2->ListCount(), 2);  // the *.grd files only
}

// Each case is an unusable first line: empty, a folder that was never created, or a path naming a
// file. Each must raise a "Default directory" box and leave the lists and the label where they
// were.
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
        // A fresh window per case, so a move in one case cannot hide a move in the next.
        frmPlaneFit w;
        // Seeding both a folder and label text that differ from anything "Dir" could set makes any
        // move visible.
        w.Dir1->SetPath(Native(other));
        w.Label1->setText("before");
        // The box the click must raise is scripted to answer OK, so the test never blocks.
        ScriptedMsgBox box;
        box.Expect(c.message, MsgResult::OK, "Default directory");
        w.Dir->click();
        EXPECT_EQ(w.Dir1->Path(), Native(other));
        EXPECT_EQ(w.File1->Path(), Native(other));
        EXPECT_EQ(w.Label1->text(), "before");
    }
}

// No settings file is written here, so "Dir" falls back to the user's home folder.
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
        // Clearing the label first means any text read afterwards came from the folder change or
        // the click.
        c.label->clear();
        // A folder change always carries to the file list; only rake also writes the label.
        c.dir->SetPath(Native(teeth));
        EXPECT_EQ(c.file->Path(), Native(teeth));
        EXPECT_EQ(c.label->text(), c.labelOnFolderChange ? Native(teeth) : QString());
        // Index 1 is b.grd, after a.grd. Clicking a file writes the folder to the label and the
        // file's name to the name box in all three windows.
        c.file->SetListIndex(1);
        EXPECT_EQ(c.label->text(), Native(teeth));
        EXPECT_EQ(c.name->text(), "b.grd");
    }
}

TEST_F(PickerTest, ConversionClickNamesTheFileButLeavesThePathLabel) {
    frmConversion w;
    // Form_Load is called explicitly here; constructing the window alone is not relied on.
    w.Form_Load();
    w.Dir1->SetPath(Native(teeth));
    EXPECT_EQ(w.txtPath->text(), Native(teeth));
    // A sentinel value shows that the file click below does not rewrite the path box.
    w.txtPath->setText("kept");
    w.File1->SetListIndex(0);
    EXPECT_EQ(w.Text1->text(), "a.grd");
    EXPECT_EQ(w.txtPath->text(), "kept");
}

// In land find, Dir1 drives Dir2 to Dir4 and Label2, while moving Dir3 leaves Dir1 and Dir2 alone.
// Rotate and curvature are also driven from Dir1.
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
    // Two of the three files in "teeth", so curvature's third list follows the folder and filters
    // for grids.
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
        // Setting the combo text alone changes the pattern; no click handler is called by hand.
        fns.cmbFileType->setCurrentText(type);
        EXPECT_EQ(fns.File2->Pattern(), pattern) << type;
    }
    // The point-cloud window is never pointed at a folder; its pattern changes all the same.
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

// Each label is found by object name, so a text under another name fails as surely as a wrong
// text.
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
        // An ASSERT in the loop ends the whole test, so a missing label stops the remaining cases.
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text().toStdString(), c.text);
    }
}

// Every picker of every window, as the menu loads it, opens where "Dir" would take it (or
// the home folder when no default directory is usable), its label showing that folder:
// none on the program's own folder, none with lists and label apart.
TEST_F(PickerTest, EveryPickerOpensOnTheDefaultDirectoryOrHome) {
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    struct Setting {
        const char* what;
        std::optional<std::string> ini;
        QString expected;
    };
    // The fallback cases all expect the home folder. The "names a file" case from the Dir test is
    // not repeated here.
    const Setting settings[] = {
        {"default directory", teeth.string() + "\r\nSurferV8\r\n", Native(teeth)},
        {"no settings file", std::nullopt, home},
        {"empty line 1", std::string("\r\nSurferV8\r\n"), home},
        {"folder gone", (tmp.path() / "gone").string() + "\r\nSurferV8\r\n", home},
    };
    using Loader = QWidget* (*)();
    // Captureless lambdas convert to the plain function pointer; each returns the address of the
    // window LoadToolWindow hands back.
    const std::pair<const char*, Loader> windows[] = {
        {"conversion", []() -> QWidget* { return &LoadToolWindow<frmConversion>(); }},
        {"surfer functions", []() -> QWidget* { return &LoadToolWindow<frmSurfFns>(); }},
        {"csv viewer", []() -> QWidget* { return &LoadToolWindow<frmCSVView>(); }},
        {"point clouds", []() -> QWidget* { return &LoadToolWindow<frmPtCloud>(); }},
        {"approach angle", []() -> QWidget* { return &LoadToolWindow<frmAppAng>(); }},
        {"capture area", []() -> QWidget* { return &LoadToolWindow<frmCapture>(); }},
        {"curvature", []() -> QWidget* { return &LoadToolWindow<frmCurvature>(); }},
        {"occlusion relief", []() -> QWidget* { return &LoadToolWindow<frmCuspOR>(); }},
        {"cusp volume", []() -> QWidget* { return &LoadToolWindow<frmCuspVol>(); }},
        {"rake", []() -> QWidget* { return &LoadToolWindow<frmRake>(); }},
        {"enamel outlines", []() -> QWidget* { return &LoadToolWindow<frmEnamOut>(); }},
        {"plane fit", []() -> QWidget* { return &LoadToolWindow<frmPlaneFit>(); }},
        {"rotate", []() -> QWidget* { return &LoadToolWindow<frmRotateAll>(); }},
        {"land find", []() -> QWidget* { return &LoadToolWindow<frmLandFind>(); }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        // The old settings file is removed first, because the previous setting's file would
        // otherwise still be read by the "no settings file" case.
        std::filesystem::remove(tmp.path() / "Orvel.ini");
        if (setting.ini) WriteIni(*setting.ini);
        for (const auto& [name, load] : windows) {
            SCOPED_TRACE(name);
            QWidget* w = load();
            const auto pickers = w->findChildren<FilePicker*>();
            // An empty picker list would make the checks below pass vacuously, so each window must
            // have at least one.
            ASSERT_FALSE(pickers.isEmpty());
            for (const FilePicker* p : pickers) {
                EXPECT_EQ(p->dir()->Path(), setting.expected);
                // A picker may lack a file list or a label; only the parts it has are checked.
                if (p->file()) {
                    EXPECT_EQ(p->file()->Path(), setting.expected);
                }
                if (p->label()) {
                    EXPECT_EQ(p->label()->text(), setting.expected);
                }
            }
        }
        // Windows are unloaded between settings, so the next setting's loads start again from
        // unloaded windows.
        UnloadAllToolWindows();
        Flush();
        // The save-file dialog alike; the default-directory dialog's lists too, its label
        // empty until a folder is chosen (only what it shows is written).
        frmSaveFile save;
        EXPECT_EQ(save.Dir1->Path(), setting.expected);
        EXPECT_EQ(save.lblFolder->text(), setting.expected);
        frmDefDir def;
        EXPECT_EQ(def.Dir1->Path(), setting.expected);
        EXPECT_TRUE(def.lblDefDir->text().isEmpty());
    }
}

// A reset goes back there too: the rotate window's "Reset" runs its load again.
TEST_F(PickerTest, RotateResetReturnsToTheDefaultDirectory) {
    WriteIni(teeth.string() + "\r\nSurferV8\r\n");
    frmRotateAll rot;
    // The folder is moved away first, so the reload below must visibly move it back.
    rot.Dir1->SetPath(Native(other));
    rot.Form_Load();
    for (DirListBox* d : {rot.Dir1, rot.Dir2, rot.Dir3})
        EXPECT_EQ(d->Path(), Native(teeth));
    EXPECT_EQ(rot.Label1->text(), Native(teeth));
}

}  // namespace
}  // namespace orv::test
