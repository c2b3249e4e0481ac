// The conversion window's list, examine and dispatcher, and grids converted end to end
// through the engine in both dialects.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <set>

#include "convert/frmConversion.h"
#include "platform/core/busy.h"
#include "platform/vrmlscene.h"
#include "shell/controls.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class Conversion : public SurferTest {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        w = std::make_unique<frmConversion>();
        w->Form_Load();
        w->File1->SetPath(QStr(dir.str()));
    }
    void TearDown() override {
        w.reset();
        EXPECT_EQ(BusyCursorDepth(), 0);
        SurferTest::TearDown();
    }
    void Types(const char* from, const char* to) {
        w->cmbFromFileType->setCurrentText(from);
        w->cmbFromFileType_Click();
        if (to) w->cmbToFileType->setCurrentText(to);
    }
    void Choose(const std::string& name) { w->Text1->setText(QStr(name)); }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    static std::size_t LineCount(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::size_t n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n;
    }

    std::unique_ptr<frmConversion> w;
};

TEST_F(Conversion, FromTypesFillTheToListAndPresetInGridText) {
    Types("Surfer grid file (*.grd)", nullptr);
    EXPECT_EQ(w->cmbToFileType->count(), 7);
    EXPECT_EQ(w->cmbToFileType->itemText(3), "VRML file Polygons - surface (*.wrl)");
    EXPECT_EQ(w->cmbToFileType->currentText(), "");
    EXPECT_TRUE(w->chkRemoveUndercuts->isChecked());

    Types("Text file (in grid) (*.txt)", nullptr);
    EXPECT_TRUE(w->optAutoInt->isChecked());
    EXPECT_TRUE(w->optNearNeigh->isChecked());
    EXPECT_FALSE(w->chkRemoveUndercuts->isChecked());
    EXPECT_FALSE(w->chkBlankOutline->isChecked());
    Types("Text file (irregular, e.g. Hawk) (*.txt)", nullptr);
    EXPECT_TRUE(w->optAutoInt->isChecked());  // not restored

    for (const char* from : {"VRML file (*.wrl)", "Show all files (*.*)"}) {
        Types(from, nullptr);
        EXPECT_EQ(w->cmbToFileType->count(), 0);
        ScriptedMsgBox box;
        box.Expect("Choose From and To file types", MsgResult::OK, "File type");
        w->cmdConvert_Click();
    }
}

TEST_F(Conversion, AddingRefusesPatternsDuplicatesAndUnsafeSuffixes) {
    for (const char* name : {"", "*.grd", "*.txt", "*.*", "noextension"}) {
        ScriptedMsgBox box;
        box.Expect("Choose filename", MsgResult::OK, "Filename");
        Choose(name);
        w->cmdAddFilename_Click();
    }
    EXPECT_EQ(w->FileCount, 0);

    Choose("t1.grd");
    w->cmdAddFilename_Click();
    ASSERT_EQ(w->FileCount, 1);
    const auto& f = w->File(1);
    EXPECT_EQ(f.InPath, dir.file("t1.grd"));
    EXPECT_EQ(f.BaseName, "t1");
    EXPECT_EQ(f.BasePath, dir.file("t1"));
    EXPECT_EQ(f.DirPath + "t1.grd", f.InPath);
    {
        ScriptedMsgBox box;
        box.Expect("Filename already added", MsgResult::OK, "Filename");
        w->cmdAddFilename_Click();
    }
    EXPECT_EQ(w->txtNoFiles->text(), "1");

    // Typed text that becomes part of the output names may not leave the folder.
    w->chkAddOutText->setChecked(true);
    for (const char* bad : {"..", "a/b", "c:", "x\\y", "_.."}) {
        w->txtAddOutText->setText(bad);
        Choose("t2.grd");
        ScriptedMsgBox box;
        box.Expect("may not hold", MsgResult::OK, "Filename");
        EXPECT_FALSE(RunHandler("Add filename", [&] { w->cmdAddFilename_Click(); })) << bad;
        EXPECT_EQ(w->FileCount, 1) << bad;
    }
    w->txtAddOutText->setText("_a");
    w->cmdAddFilename_Click();
    EXPECT_EQ(w->FileCount, 2);
    EXPECT_EQ(w->OutSuffix, "_a");
    w->cmdClearFilenames_Click();
    EXPECT_EQ(w->FileCount, 0);
    EXPECT_EQ(w->txtNoFiles->text(), "0");
}

TEST_F(Conversion, ExamineShowsRangesAndTheIntervalProduct) {
    dir.write("a.txt", "0 0 1\r\n3,2,1\r\n1.5 1\r\n 0.5\r\n");
    dir.write("b.txt", "10 10 1\n");
    Choose("a.txt");
    w->cmdAddFilename_Click();
    Choose("b.txt");  // selected, but the first listed file is examined
    w->cmdExamineFile_Click();
    EXPECT_EQ(w->txtNoPts->text(), "3");
    EXPECT_EQ(w->txtRXMax->text(), "3");
    EXPECT_EQ(w->txtRYMax->text(), "2");
    EXPECT_EQ(w->txtRXMin->text(), "0");
    EXPECT_EQ(w->txtNoOutputPts->text(), "6667");

    w->cmdClearFilenames_Click();
    ScriptedMsgBox box;
    box.Expect("Choose text filename", MsgResult::OK, "Filename");
    Choose("*.txt");
    w->cmdExamineFile_Click();
}

class ConversionDialects : public Conversion, public ::testing::WithParamInterface<int> {};

TEST_P(ConversionDialects, GridsBecomeVrmlDatXyzAndDxf) {
    UseVersion(GetParam());
    WritePlaneGrid("t1.grd");
    WritePlaneGrid("t2.grd");
    // Users' files named like the intermediates of older versions are left alone.
    dir.write("mir.dat", "mine");
    dir.write("temp.dat", "mine too");

    struct Case {
        const char* to;
        const char* out;
        std::size_t triangles;
    } vrml[] = {{"VRML file ElevationGrid (*.wrl)", "t1.wrl", 2 * 12 * 10},
                {"VRML file Polygons (*.wrl)", "t1P.wrl", 2 * 10 * 8},
                {"VRML file Polygons - surface (*.wrl)", "t1PS.wrl", 2 * 10 * 8}};
    for (const auto& c : vrml) {
        Types("Surfer grid file (*.grd)", c.to);
        Choose("t1.grd");
        w->cmdConvert_Click();  // an empty list converts the chosen grid
        EXPECT_EQ(w->FileCount, 0);
        VrmlScene scene;
        QString error;
        ASSERT_TRUE(ReadVrmlFile(QStr(dir.file(c.out)), scene, &error)) << error.toStdString();
        EXPECT_EQ(scene.triangles.size(), c.triangles) << c.out;
        // z = 0.5x - 0.25y + 3 runs from 1 to 8; the scale is 10 for a spacing of 1.
        EXPECT_NEAR(scene.min.y(), 10, 1e-4) << c.out;
        EXPECT_NEAR(scene.max.y(), 80, 1e-4) << c.out;
    }

    // A list of two grids to DXF: each with its node export beside it.
    Types("Surfer grid file (*.grd)", "AutoCAD DXF file (*.dxf)");
    Choose("t1.grd");
    w->cmdAddFilename_Click();
    Choose("t2.grd");
    w->cmdAddFilename_Click();
    w->cmdConvert_Click();
    for (const char* name : {"t1.dxf", "t2.dxf"})
        EXPECT_EQ(LineCount(dir.file(name)), 10u + 56u * 10 * 8) << name;
    EXPECT_EQ(LineCount(dir.file("t1.dat")), 99u);

    Types("Surfer grid file (*.grd)", "XYZ text file (*.xyz)");
    Choose("t1.grd");
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("t1.xyz")), 99u);
    EXPECT_EQ(dir.read("t1.xyz").substr(0, 13), "0.0\t0.0\t2.0\r\n");  // z at (0,0) minus 1

    Types("Surfer grid file (*.grd)", "DAT text file (*.dat)");
    w->chkRenameExt->setChecked(true);
    w->txtRenameExt->setText(".txt");
    Choose("t1.grd");
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("t1.txt")), 99u);

    EXPECT_EQ(dir.read("mir.dat"), "mine");
    EXPECT_EQ(dir.read("temp.dat"), "mine too");
    const std::set<std::string> expected = {"t1.grd", "t2.grd", "mir.dat",  "temp.dat", "t1.wrl",
                                            "t1P.wrl", "t1PS.wrl", "t1.dxf", "t2.dxf",  "t1.dat",
                                            "t2.dat",  "t1.xyz", "t1.txt"};
    EXPECT_EQ(Files(), expected);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, ConversionDialects, ::testing::Values(6, 8));

TEST_F(Conversion, DatRenameRefusesUnsafeTextAndTheGridItself) {
    WritePlaneGrid("t1.grd");
    Types("Surfer grid file (*.grd)", "DAT text file (*.dat)");
    w->chkRenameExt->setChecked(true);
    struct Case {
        const char* ext;
        const char* says;
    } cases[] = {{"/../x", "may not hold"}, {".grd", "would replace the grid"}};
    for (const auto& [ext, says] : cases) {
        w->txtRenameExt->setText(ext);
        Choose("t1.grd");
        ScriptedMsgBox box;
        box.Expect(says, MsgResult::OK, "Filename");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); })) << ext;
        EXPECT_EQ(w->FileCount, 0);
    }
    const std::set<std::string> only = {"t1.grd"};
    EXPECT_EQ(Files(), only);
    // "Rename as" with txt and no dot gives t1txt; blanks kept when not removed.
    w->txtRenameExt->setText("txt");
    w->chkRemoveBPts->setChecked(false);
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("t1txt")), 99u);
}

}  // namespace
}  // namespace orv::test
