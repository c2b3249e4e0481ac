// The CSV viewer's patch count, filters, folder batch and multi-tooth tools driven
// through the window: controls set, handlers called, files and messages checked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "csvview/frmCSVView.h"
#include "platform/core/events.h"
#include "platform/filelists.h"
#include "platform/modal.h"
#include "platform/progressbar.h"
#include "shell/savefile.h"
#include "shell/settings.h"
#include "support/scripted_msgbox.h"
#include "support/tempdir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// n x n points, spacing 1, a dome with a ridge: orientation varies over the surface.
std::string Surface(int n, double tilt) {
    std::ostringstream out;
    out << std::setprecision(12);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const double x = i, y = j;
            const double z = 5 - 0.02 * ((x - n / 2.0) * (x - n / 2.0) + (y - n / 3.0) * (y - n / 3.0)) +
                             tilt * x + 0.3 * std::sin(x / 2.0);
            out << x << "," << y << "," << z << "\r\n";
        }
    return out.str();
}

bool Listed(const FileListBox& list, const QString& name) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == name) return true;
    return false;
}

int Lines(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// A multi-tooth file of teeth on x, y = 1..24 in columns, heights in sixteenths (no
// digits 666 by chance); tooth t is a pyramid whose steepness falls with t.
std::string Teeth(int count) {
    std::ostringstream o;
    for (int t = 1; t <= count; ++t) {
        o << "\"sim\"," << 1000 * t << "\r\n";
        o << 0.001 * t << ",0.002,3," << 4 + t << ",0.25,0.5,0.007,0.008,0.009,0.01\r\n";
        for (int x = 1; x <= 24; ++x)
            for (int y = 1; y <= 24; ++y)
                o << x << "," << y << "," << -0.0625 * (count + 1 - t) * (std::abs(x - 12) + std::abs(y - 12))
                  << "\r\n";
        o << "-1,-1,666\r\n";
    }
    return o.str();
}

class SaveAs {
  public:
    SaveAs(QString name, bool ok) {
        previous_ = SetModalHandler([this, name, ok](QDialog& d) {
            auto* f = dynamic_cast<frmSaveFile*>(&d);
            if (!f) return 0;
            proposed = f->txtFileName->text();
            f->txtFileName->setText(name);
            if (ok)
                f->cmdOK_Click();
            else
                f->cmdCancel_Click();
            return f->result();
        });
    }
    ~SaveAs() { SetModalHandler(std::move(previous_)); }
    QString proposed;

  private:
    ModalHandler previous_;
};

class CSVViewTools : public ::testing::Test {
  protected:
    void SetUp() override {
        SetSettingsPathForTests(settings.path() / "Orvel.ini");
        w = std::make_unique<frmCSVView>();
        w->Form_Load();
        ASSERT_TRUE(w->Dir1->SetPath(QString::fromStdString(dir.str())));
    }
    void TearDown() override {
        w.reset();
        SetSettingsPathForTests({});
    }
    void Read(const std::string& name, const std::string& content) {
        dir.write(name, content);
        w->File1->Refresh();
        w->Text1->setText(QString::fromStdString(name));
        w->cmdReadCSV_Click();
    }
    void ReadTeeth(const std::string& name, const std::string& content) {
        dir.write(name, content);
        w->File1->Refresh();
        w->optDefaultGridSize->setChecked(true);
        w->Text1->setText(QString::fromStdString(name));
        w->cmdReadMultiCSV_Click();
    }
    bool Exists(const std::string& rel) const { return fs::exists(dir.path() / rel); }
    test::TempDir dir, settings;
    std::unique_ptr<frmCSVView> w;
};

TEST_F(CSVViewTools, PatchCountWritesItsFolderAndShowsItsLayers) {
    test::ScriptedMsgBox msgs;
    EXPECT_EQ(w->lblClumpNameID->text(), "cl_asp8_2");
    w->chkUseMinSlope->setChecked(true);
    w->chkVoidHoriz->setChecked(true);
    EXPECT_EQ(w->lblClumpNameID->text(), "cl_asp8_2_10vh");
    w->chkUseMinSlope->setChecked(false);
    w->chkVoidHoriz->setChecked(false);
    w->optClumpContour->setChecked(true);
    EXPECT_EQ(w->lblClumpNameID->text(), "cl_con2_2");
    w->optClumpAspectSlope->setChecked(true);

    Read("tooth1.dat", Surface(30, 0.05));
    w->cmdProcClump_Click();
    for (const char* f : {"cl_asp8_2/tooth1-cl_asp8_2.csv", "cl_asp8_2/tooth1-cl_asp8_2results.csv",
                          "cl_asp8_2/00cl_asp8_2allresults.csv", "cl_asp8_2/tooth1-cl_asp8_2.bmp",
                          "cl_asp8_2/00cl_asp8_2_R8-OPCRallresults.csv"})
        EXPECT_TRUE(Exists(f)) << f;
    EXPECT_FALSE(w->lblNoClumps->text().isEmpty());
    EXPECT_EQ(Lines(dir.read("cl_asp8_2/00cl_asp8_2allresults.csv")), 2);
    const std::string opcr = dir.read("cl_asp8_2/00cl_asp8_2_R8-OPCRallresults.csv");
    EXPECT_NE(opcr.find("\"tooth1\",\"cl_asp8_2_R8\","), std::string::npos);
    // The status line shows the OPCR (the rotations' mean), the labels the last rotation.
    const std::string key = "\"cl_asp8_2_R8\",";
    const std::string mean = opcr.substr(opcr.find(key) + key.size());
    const double opcrMean = std::stod(mean.substr(0, mean.find(',')));
    const QString status = w->stepStatus->Text();
    EXPECT_TRUE(status.startsWith("OPCR, the mean of 8 rotations: ")) << status.toStdString();
    EXPECT_NEAR(status.section(' ', 6, 6).toDouble(), opcrMean, 5e-4) << status.toStdString();
    // The sentence describes the result view: the peak map, which replaces it, takes it
    // away; a line about something else stays.
    w->cmdIProc2_Click();
    EXPECT_EQ(w->stepStatus->Text(), "");
    w->cmdProcClump_Click();
    EXPECT_TRUE(w->stepStatus->Text().startsWith("OPCR"));
    w->cmdICopy_Click();  // a new work matrix: the result view is cleared
    EXPECT_EQ(w->stepStatus->Text(), "");
    w->cmdProcClump_Click();
    w->stepStatus->Say("something else");
    w->cmdILaPlacian_Click();
    EXPECT_EQ(w->stepStatus->Text(), "something else");
    // layer 7 in box 4: accepted patches numbered from 1, the rest empty
    EXPECT_EQ(w->model.Boxes[4].XLines(), w->model.WorkXLines());
    EXPECT_GE(w->model.Boxes[4].ZMin, 1);
    // the cell file lists every accepted cell: as many lines as PixelsInClumps
    const std::string results = dir.read("cl_asp8_2/tooth1-cl_asp8_2results.csv");
    const std::string line2 = results.substr(results.find("\r\n") + 2);
    const std::string pixels = line2.substr(0, line2.find("\r\n"));
    EXPECT_EQ(std::to_string(Lines(dir.read("cl_asp8_2/tooth1-cl_asp8_2.csv"))),
              pixels.substr(pixels.rfind(',') + 1));
}

TEST_F(CSVViewTools, ANewFileClearsTheFiguresOfTheLastOne) {
    test::ScriptedMsgBox msgs;
    Read("tooth1.dat", Surface(30, 0.05));
    w->cmdProcClump_Click();
    ASSERT_FALSE(w->lblNoClumps->text().isEmpty());
    ASSERT_FALSE(w->lblPDClumped->text().isEmpty());
    w->lblMultiStatus->setText("Wrote 3 tooth files");
    Read("tooth2.dat", Surface(20, 0.1));
    EXPECT_EQ(w->lblNoClumps->text(), "");
    EXPECT_EQ(w->lblPDClumped->text(), "");
    EXPECT_EQ(w->lblMultiStatus->text(), "");

    // A multi-tooth file that must be split shows no tooth of the file read before.
    ReadTeeth("sim.dat", Teeth(3));
    ASSERT_EQ(w->txtParam[11]->text(), "1000");
    w->txtMTAIF->setText("2");
    msgs.Expect("File split - use split files for viewing.");
    ReadTeeth("five.dat", Teeth(5));
    EXPECT_EQ(w->txtCurrTooth->text(), "");
    for (int k = 1; k <= 11; ++k)
        EXPECT_EQ(w->txtParam[static_cast<std::size_t>(k)]->text(), "") << k;
}

TEST_F(CSVViewTools, RefusedStepsWriteNothing) {
    test::ScriptedMsgBox msgs;
    Read("tooth1.dat", Surface(20, 0.05));
    // A contour setting the banding refuses: no tables from an emptied field.
    w->optClumpContour->setChecked(true);
    w->optContourScaleR->setChecked(true);
    w->txtContourScaleR->setText("1");
    msgs.Expect("Value must be >1");
    w->cmdProcClump_Click();
    EXPECT_FALSE(Exists("cl_cor1_2"));
    // A repeat count that is not whole.
    w->optClumpAspectSlope->setChecked(true);
    w->txtNoOPCRot->setText("2.5");
    msgs.Expect("whole number", MsgResult::OK, "OPC");
    w->cmdProcClump_Click();
    EXPECT_FALSE(Exists("cl_asp8_2"));
}

TEST_F(CSVViewTools, BatchCreatesTheSummariesOnceAndAppendsTheRest) {
    test::ScriptedMsgBox msgs;
    dir.write("a.dat", Surface(16, 0.01));
    dir.write("b.dat", Surface(16, 0.03));
    dir.write("c.dat", Surface(16, 0.05));
    dir.write("d.csv", "not,a,point\r\n");
    dir.write("e.txt", "not a point list\r\n");
    w->File1->Refresh();
    w->cmdProcClumpAllFiles_Click();
    w->optProcSlope->setChecked(true);
    w->cmdProcAspectSlopeAllFiles_Click();
    w->cmdCalcSAVolStatsAllFiles_Click();
    w->cmdProcContourAllFiles_Click();
    const std::string clump = dir.read("cl_asp8_2/00cl_asp8_2allresults.csv");
    EXPECT_EQ(Lines(clump), 4);
    for (const char* base : {"\"a\"", "\"b\"", "\"c\""})
        EXPECT_NE(clump.find(base), std::string::npos) << base;
    EXPECT_EQ(Lines(dir.read("cl_asp8_2/00cl_asp8_2_R8-OPCRallresults.csv")), 4);
    EXPECT_EQ(Lines(dir.read("slope/00slopestats.csv")), 4);
    EXPECT_EQ(Lines(dir.read("savol/00savolstats.csv")), 4);
    EXPECT_FALSE(Exists("cl_asp8_2/d-cl_asp8_2.csv"));
    // A later single run starts the table afresh.
    w->Text1->setText("b.dat");
    w->cmdReadCSV_Click();
    w->cmdProcClump_Click();
    EXPECT_EQ(Lines(dir.read("cl_asp8_2/00cl_asp8_2allresults.csv")), 2);
}

// A file of the folder that cannot be read, or analysed, is set aside with its reason and
// the batch goes on: every analysis ends with one message and a status line naming it, and
// its summary holds the files that went through (begun by the first of them, also when
// the bad file comes first).
TEST_F(CSVViewTools, ABatchSetsABadFileAsideAndGoesOn) {
    struct Case {
        QPushButton* frmCSVView::*button;
        const char* summary;  // the batch's summary table, or none
    };
    const Case cases[] = {
        {&frmCSVView::cmdProcClumpAllFiles, "cl_asp8_2/00cl_asp8_2allresults.csv"},
        {&frmCSVView::cmdProcAspectSlopeAllFiles, "slope/00slopestats.csv"},
        {&frmCSVView::cmdCalcSAVolStatsAllFiles, "savol/00savolstats.csv"},
        {&frmCSVView::cmdProcContourAllFiles, nullptr},
    };
    w->optProcSlope->setChecked(true);
    for (const char* bad : {"b.dat", "a.dat"}) {
        for (const char* name : {"a.dat", "b.dat", "c.dat"})
            dir.write(name, std::string(name) == bad ? "1,2,3\r\nnot,a,point\r\n"
                                                     : Surface(14, 0.02));
        w->File1->Refresh();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(bad) + " " + (w.get()->*c.button)->objectName().toStdString());
            test::ScriptedMsgBox msgs;
            msgs.Expect("Not analysed: 1 of 3 files.\r\n\r\n" + dir.file(bad) + ":\r\n" +
                            dir.file(bad) + ", line 2: \"not\" is not a number.",
                        MsgResult::OK, "All files");
            (w.get()->*c.button)->click();
            EXPECT_EQ(msgs.Pending(), 0u);
            EXPECT_EQ(w->stepStatus->Text().toStdString(),
                      std::string("All files: 2 of 3 files analysed; not analysed: ") + bad + ".");
            EXPECT_EQ(w->model.LastBatch.done, 2u);
            if (!c.summary) continue;
            const std::string summary = dir.read(c.summary);
            EXPECT_EQ(Lines(summary), 3) << summary;
            EXPECT_EQ(summary.find("\"" + std::string(bad, 1) + "\""), std::string::npos);
        }
    }
}

// "All files" in a folder without a .dat file says so, naming the folder, whichever
// analysis it was to run (it did nothing and said nothing); point lists of other names
// are not taken for the batch's.
TEST_F(CSVViewTools, ABatchInAFolderWithoutDatFilesSaysSo) {
    test::ScriptedMsgBox msgs;
    dir.write("a.csv", Surface(16, 0.01));
    dir.write("b.txt", Surface(16, 0.03));
    w->File1->Refresh();
    for (QPushButton* b : {w->cmdProcClumpAllFiles, w->cmdProcAspectSlopeAllFiles,
                           w->cmdProcContourAllFiles, w->cmdCalcSAVolStatsAllFiles}) {
        SCOPED_TRACE(b->objectName().toStdString());
        msgs.Expect("There is no .dat file in " + dir.str(), MsgResult::OK, "All files");
        b->click();
        EXPECT_EQ(msgs.Pending(), 0u);
    }
    EXPECT_EQ(w->model.WorkXLines(), 0);  // nothing was read
    EXPECT_EQ(w->model.LastBatch.files, 0u);
}

// Esc in the middle of a file of a batch: the line the stop leaves (and its tooltip) names
// every file the batch wrote, those of the file it stopped in too (it said "the results
// of 1 file", leaving out what the second file had written).
TEST_F(CSVViewTools, ABatchStoppedInsideAFileNamesEveryFileItWrote) {
    test::ScriptedMsgBox msgs;
    dir.write("a.dat", Surface(16, 0.01));
    dir.write("b.dat", Surface(16, 0.03));
    dir.write("c.dat", Surface(16, 0.05));
    w->File1->Refresh();
    w->optProcSlope->setChecked(true);
    // Once the second file's statistics are written, before its data table, Esc.
    QObject::connect(w->pbarProgress, &QProgressBar::valueChanged, [&] {
        if (w->model.CSVFile.Base == "b" && Exists("slope/bslopestats.csv")) SetAbortRequested(true);
    });
    w->cmdProcAspectSlopeAllFiles_Click();
    EXPECT_FALSE(Exists("slope/bslopedata.csv"));
    EXPECT_FALSE(Exists("slope/cslopestats.csv"));
    const std::string line = w->stepStatus->Text().toStdString();
    const std::string told = line + "\n" + w->stepStatus->Line()->toolTip().toStdString();
    EXPECT_EQ(line.rfind("Stopped: All files.", 0), 0u) << line;
    int written = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name == "a.dat" || name == "b.dat" || name == "c.dat")
            continue;
        ++written;
        EXPECT_NE(told.find(e.path().string()), std::string::npos) << name << " in: " << told;
    }
    EXPECT_GE(written, 6);  // a: image, statistics, summary, data; b: image, statistics
    EXPECT_NE(line.find("(all " + std::to_string(written) + " in the tooltip)"), std::string::npos)
        << line;
}

TEST_F(CSVViewTools, FiltersFillTheResultField) {
    test::ScriptedMsgBox msgs;
    Read("tooth1.dat", Surface(12, 0.0));
    w->cmdILaPlacian_Click();
    EXPECT_EQ(w->model.ProcXLines(), w->model.WorkXLines());
    w->cmbKernelSize->setCurrentText("5 x 5");
    w->cmdIProc2_Click();
    int peaks = 0;
    for (const XYZPoint& p : w->model.ProcGrid.cells)
        peaks += p.z == w->model.WorkZMax;
    EXPECT_GE(peaks, 1);
    EXPECT_EQ(w->findChild<QWidget*>("cmdIProc3"), nullptr);  // not offered
}

TEST_F(CSVViewTools, MultiToothReadBrowseExportAndSort) {
    test::ScriptedMsgBox msgs;
    ReadTeeth("sim.dat", Teeth(3));
    EXPECT_EQ(w->lblNoTeeth->text(), "3");
    EXPECT_EQ(w->txtCurrTooth->text(), "1");
    EXPECT_EQ(w->txtParam[11]->text(), "1000");
    EXPECT_EQ(w->model.CSVXLines(), 24);
    EXPECT_EQ(w->sldToothNo->maximum(), 3);
    w->sldToothNo->setValue(3);
    EXPECT_EQ(w->txtCurrTooth->text(), "3");
    EXPECT_EQ(w->txtParam[4]->text(), "7");
    w->txtViewTeethStart->setText("2");
    w->txtViewTeethEnd->setText("2");
    w->cmdViewMultiCSV_Click();
    EXPECT_EQ(w->txtCurrTooth->text(), "2");

    // Exports of the tooth on view, into the file's own folder by default.
    const std::string name = "P200_200_30_.60_250_500_7_8_9_10_20";
    w->cmdOutputSingleCSV_Click();
    EXPECT_EQ(Lines(dir.read(name + ".csv")), 576);
    w->cmdOutputSingleTIF_Click();
    EXPECT_EQ(QImage(QString::fromStdString(dir.file(name + ".bmp"))).size(), QSize(24, 24));
    const double xInt = w->model.CSV.Spacing.XInt, yInt = w->model.CSV.Spacing.YInt;
    w->cmdOutputSingleWRL_Click();
    EXPECT_EQ(w->model.CSV.Spacing.XInt, xInt);  // the analyses' spacings stay as they were
    EXPECT_EQ(w->model.CSV.Spacing.YInt, yInt);
    ASSERT_NE(w->ToothVrmlWindow, nullptr);
    EXPECT_TRUE(w->ToothVrmlWindow->isVisible());
    QWidget* viewer = w->ToothVrmlWindow;
    w->cmdOutputSingleWRL_Click();
    EXPECT_EQ(w->ToothVrmlWindow, viewer);  // one window, reused
    const std::string wrl = dir.read(name + ".wrl");
    EXPECT_EQ(wrl.find("9999"), std::string::npos);
    w->cmdOutputMultiCSV_Click();
    EXPECT_TRUE(Exists("P100_200_30_.50_250_500_7_8_9_10_10.csv"));
    EXPECT_TRUE(Exists("P300_200_30_.70_250_500_7_8_9_10_30.csv"));

    // The export folder as a setting: a folder that does not exist is refused.
    settings.write("OrvelMultiTooth.ini", (dir.path() / "missing").string() + "\r\n");
    msgs.Expect("does not exist", MsgResult::OK, "Output");
    w->cmdOutputSingleCSV_Click();

    // Statistics of all teeth, then sorted by volume: tooth 1 becomes the smallest.
    SaveAs save("stats.csv", true);
    w->optCSVolSort->setChecked(true);
    w->cmdCalcStatsAll_Click();
    EXPECT_EQ(save.proposed, "testcalc.csv");
    const std::string stats = dir.read("stats.csv");
    EXPECT_EQ(stats.substr(0, stats.find("\r\n")),
              "\"ToothNo\",\"MaxHt\",\"TotalSA\",\"TotalVol\",\"TotalSAVolRat\",");
    EXPECT_EQ(Lines(stats), 4);
    EXPECT_TRUE(w->model.TeethStatsDone);
    EXPECT_TRUE(std::is_sorted(w->model.TotalVolList.begin(), w->model.TotalVolList.end()));
    EXPECT_EQ(w->model.MultiTeeth.teeth[0].params[11], 3000);  // the flattest tooth first
    EXPECT_EQ(w->model.MultiTeeth.teeth[2].params[11], 1000);
    EXPECT_EQ(w->txtCurrTooth->text(), "1");
    // The boxes describe the tooth shown now, not the one shown before the sort.
    EXPECT_EQ(w->txtParam[11]->text(), "3000");
    EXPECT_EQ(w->txtParam[4]->text(), "7");

    // A new read clears the statistics.
    ReadTeeth("sim.dat", Teeth(2));
    EXPECT_FALSE(w->model.TeethStatsDone);
}

TEST_F(CSVViewTools, MultiToothSplitAndRefusal) {
    test::ScriptedMsgBox msgs;
    w->txtMTAIF->setText("2");
    msgs.Expect("File split - use split files for viewing.");
    ReadTeeth("five.dat", Teeth(5));
    EXPECT_TRUE(Exists("five-1.csv"));
    EXPECT_TRUE(Exists("five-3.csv"));
    EXPECT_EQ(w->model.MultiTeeth.NoTeeth(), 0);
    // The pieces are in the file list at once.
    for (const char* piece : {"five-1.csv", "five-2.csv", "five-3.csv"})
        EXPECT_TRUE(Listed(*w->File1, piece)) << piece;
    w->chkSplitMTAIF->setChecked(false);
    msgs.Expect("More than2 teeth in file; file must be split");
    ReadTeeth("five.dat", Teeth(5));
}

// Every file under `root` (relative path -> content), to tell what a step wrote.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files[fs::relative(e.path(), root).string()] = text.str();
    }
    return files;
}

// Whether a multi-tooth file is split, and the names of its pieces, follow the file chosen,
// whatever was read before it: a split, a read that fitted or a point list elsewhere.
TEST_F(CSVViewTools, MultiToothSplitFollowsTheFileChosenNotTheOneBefore) {
    test::ScriptedMsgBox msgs;
    fs::create_directories(dir.path() / "data");
    fs::create_directories(dir.path() / "surf");
    dir.write("data/mt4.csv", Teeth(4));
    dir.write("data/mt2e.csv", Teeth(2));
    dir.write("data/mt5.csv", Teeth(5));
    dir.write("surf/mt5.csv", Teeth(5));
    dir.write("surf/surf.csv", Surface(8, 0.1));
    w->txtMTAIF->setText("3");
    w->optDefaultGridSize->setChecked(true);
    auto readTeeth = [&](const std::string& folder, const std::string& name) {
        ASSERT_TRUE(w->Dir1->SetPath(QString::fromStdString((dir.path() / folder).string())));
        w->Text1->setText(QString::fromStdString(name));
        w->cmdReadMultiCSV_Click();
    };
    auto readCSV = [&](const std::string& folder, const std::string& name) {
        ASSERT_TRUE(w->Dir1->SetPath(QString::fromStdString((dir.path() / folder).string())));
        w->Text1->setText(QString::fromStdString(name));
        w->cmdReadCSV_Click();
    };
    const std::string split = "File split - use split files for viewing.";

    // Split A, then read B that fits: B is read and nothing is written.
    msgs.Expect(split);
    readTeeth("data", "mt4.csv");
    const std::map<std::string, std::string> afterSplit = FilesUnder(dir.path());
    // The first piece: teeth 1 to 3, the third without its end line.
    const std::string four = Teeth(4);
    EXPECT_EQ(afterSplit.at("data/mt4-1.csv"),
              four.substr(0, four.find("-1,-1,666\r\n\"sim\",4000")));
    readTeeth("data", "mt2e.csv");
    EXPECT_EQ(msgs.Pending(), 0u);
    EXPECT_EQ(w->lblNoTeeth->text(), "2");
    EXPECT_EQ(w->model.MultiTeeth.NoTeeth(), 2);
    EXPECT_EQ(FilesUnder(dir.path()), afterSplit);

    // Split A, then split B in another folder: B's pieces carry B's name in B's folder.
    msgs.Expect(split);
    readTeeth("data", "mt4.csv");
    msgs.Expect(split);
    readTeeth("surf", "mt5.csv");
    std::map<std::string, std::string> expected = afterSplit;
    expected["surf/mt5-1.csv"] = dir.read("surf/mt5-1.csv");
    expected["surf/mt5-2.csv"] = dir.read("surf/mt5-2.csv");
    EXPECT_EQ(FilesUnder(dir.path()), expected);
    EXPECT_NE(expected["surf/mt5-2.csv"].find("\"sim\",5000"), std::string::npos);

    // Split A, "Read CSV" of a point list elsewhere, then a multi-tooth file that fits: it
    // is read, and nothing is written beside either file.
    msgs.Expect(split);
    readTeeth("data", "mt4.csv");
    readCSV("surf", "surf.csv");
    readTeeth("data", "mt2e.csv");
    EXPECT_EQ(w->model.MultiTeeth.NoTeeth(), 2);
    EXPECT_EQ(FilesUnder(dir.path()), expected);

    // "Read CSV" elsewhere, then a multi-tooth file with too many teeth: its own pieces.
    readCSV("surf", "surf.csv");
    msgs.Expect(split);
    readTeeth("data", "mt5.csv");
    EXPECT_TRUE(Exists("data/mt5-2.csv"));
    EXPECT_FALSE(Exists("surf/surf-1.csv"));
}

// Outputs are named after the file whose data they hold: the analyses after the file the
// work matrix was made from, the tooth exports beside the multi-tooth file, whatever was
// read or counted since.
TEST_F(CSVViewTools, OutputsAreNamedAfterTheFileTheirDataCameFrom) {
    test::ScriptedMsgBox msgs;
    fs::create_directories(dir.path() / "surf");
    fs::create_directories(dir.path() / "teeth");
    dir.write("surf/surf.dat", Surface(8, 0.1));
    dir.write("surf/other.dat", Teeth(2));
    dir.write("teeth/sim.dat", Teeth(2));
    w->optDefaultGridSize->setChecked(true);
    w->chkOrigModelFile->setChecked(true);  // as the multi-tooth steps leave it
    auto choose = [&](const std::string& folder, const std::string& name) {
        ASSERT_TRUE(w->Dir1->SetPath(QString::fromStdString((dir.path() / folder).string())));
        w->Text1->setText(QString::fromStdString(name));
    };
    auto statisticsWritten = [&] {
        std::vector<std::string> tables;
        for (const auto& [file, text] : FilesUnder(dir.path()))
            if (file.find("savol") != std::string::npos) tables.push_back(file);
        return tables;
    };

    // A point list, then a multi-tooth file elsewhere: the work matrix is still the point
    // list's, and so are the statistics' names and figures (its own spacing and base).
    choose("surf", "surf.dat");
    w->cmdReadCSV_Click();
    const std::string surfStats = "surf/savol/surfsavolstats.csv";
    choose("teeth", "sim.dat");
    w->cmdReadMultiCSV_Click();
    w->cmdCalcSAVolStats_Click();
    EXPECT_EQ(statisticsWritten(), std::vector<std::string>{surfStats});
    const std::string surfTable = dir.read(surfStats);

    // The tooth shown copied into the work matrix: now its file names the statistics.
    w->cmdICopy_Click();
    w->cmdCalcSAVolStats_Click();
    EXPECT_EQ(statisticsWritten(),
              (std::vector<std::string>{surfStats, "teeth/savol/simsavolstats.csv"}));

    // Counting the teeth of another file changes neither.
    choose("surf", "surf.dat");
    w->cmdReadCSV_Click();
    fs::remove_all(dir.path() / "surf" / "savol");
    choose("surf", "other.dat");
    w->cmdCTFiles_Click();
    w->cmdCalcSAVolStats_Click();
    EXPECT_EQ(dir.read(surfStats), surfTable);
    EXPECT_FALSE(Exists("surf/savol/othersavolstats.csv"));

    // The teeth are exported beside their own file, not beside the point list read since.
    w->cmdOutputSingleCSV_Click();
    EXPECT_TRUE(Exists("teeth/P100_200_30_.50_250_500_7_8_9_10_10.csv"));
    EXPECT_FALSE(Exists("surf/P100_200_30_.50_250_500_7_8_9_10_10.csv"));
}

// A tooth without a grid (3 points or fewer) shows nothing of another tooth beside its
// parameters: the grey view and the 3-D preview are cleared, the loaded grid is empty (a
// copy into the work matrix takes nothing), and the status line says why.
TEST_F(CSVViewTools, AToothWithoutAGridClearsTheViewsAndSaysSo) {
    test::ScriptedMsgBox msgs;
    std::string teeth = Teeth(1);
    teeth += "\"sim\",2000\r\n0.002,0.002,3,6,0.25,0.5,0.007,0.008,0.009,0.01\r\n"
             "1,1,-1\r\n1,2,-1\r\n2,1,-1\r\n-1,-1,666\r\n";
    teeth += Teeth(1);
    ReadTeeth("sim.dat", teeth);
    ASSERT_EQ(w->lblNoTeeth->text(), "3");
    ASSERT_TRUE(w->CSVViewState.Shown);
    ASSERT_FALSE(w->VrmlPreviewFile.empty());
    const std::string work = w->model.WorkFile.Base;

    w->sldToothNo->setValue(2);
    EXPECT_EQ(w->txtCurrTooth->text(), "2");
    EXPECT_EQ(w->txtParam[11]->text(), "2000");
    EXPECT_FALSE(w->CSVViewState.Shown);
    EXPECT_TRUE(w->model.CSV.Grid.Empty());
    EXPECT_TRUE(w->VrmlPreviewFile.empty());
    EXPECT_EQ(w->stepStatus->Text(),
              "Tooth 2 has no grid: it has 3 points; a tooth is gridded from 4 points on.");
    const QImage view = w->picBoxD->Image();
    for (const QPoint p : {QPoint(0, 0), QPoint(150, 150), QPoint(300, 300)})
        EXPECT_EQ(view.pixel(p), qRgb(255, 255, 255));
    w->cmdICopy_Click();
    EXPECT_EQ(w->model.WorkFile.Base, work);
    w->cmdViewCSV_Click();
    EXPECT_FALSE(w->CSVViewState.Shown);

    // The next tooth shown has its grid, its preview and a clear line again.
    w->sldToothNo->setValue(3);
    EXPECT_TRUE(w->CSVViewState.Shown);
    EXPECT_FALSE(w->VrmlPreviewFile.empty());
    EXPECT_EQ(w->stepStatus->Text(), "");
}

// The multi-tooth loops set a bad tooth or file aside and go on, ending with a message and
// a status line naming each one with its reason: a tooth whose lines are bad (the read),
// a tooth file that cannot be written (the export), a file that cannot be counted.
TEST_F(CSVViewTools, MultiToothLoopsSetABadToothOrFileAsideAndGoOn) {
    test::ScriptedMsgBox msgs;
    std::string teeth = Teeth(3);
    const std::size_t second = teeth.find("\"sim\",2000");
    teeth.replace(teeth.find("\r\n3,4,", second) + 2, 0, "x");  // a bad point of tooth 2
    msgs.Expect("Not read: 1 of 3 teeth.\r\n\r\ntooth 2:\r\nline ", MsgResult::OK,
                "Multi-tooth file");
    ReadTeeth("sim.dat", teeth);
    EXPECT_EQ(w->stepStatus->Text(),
              "Read multi- tooth file: 2 of 3 teeth read; not read: tooth 2.");
    EXPECT_EQ(w->lblNoTeeth->text(), "3");
    w->sldToothNo->setValue(2);
    EXPECT_TRUE(w->stepStatus->Text().startsWith("Tooth 2 has no grid: its lines could not be "
                                                 "read: line "))
        << w->stepStatus->Text().toStdString();
    EXPECT_FALSE(w->CSVViewState.Shown);

    // The export: a folder under the first tooth's file name; the third is written.
    fs::create_directory(dir.path() / "P100_200_30_.50_250_500_7_8_9_10_10.csv");
    msgs.Expect("Not written: 1 of 3 teeth.\r\n\r\ntooth 1:\r\n", MsgResult::OK, "Output");
    w->cmdOutputMultiCSV_Click();
    EXPECT_TRUE(Exists("P300_200_30_.70_250_500_7_8_9_10_30.csv"));
    EXPECT_EQ(w->stepStatus->Text(), "Output: 2 of 3 teeth written; not written: tooth 1.");

    // The counts of the data set's files: the one there is counted, the others named.
    dir.write("dentsim12.dat", Teeth(2));
    w->chkCTFilesAll->setChecked(true);
    msgs.Expect("Not counted: 14 of 15 files.\r\n\r\n" + dir.file("dentsim113.dat") + ":",
                MsgResult::OK, "CTFiles");
    w->cmdCTFiles_Click();
    EXPECT_EQ(dir.read("ToothCount.csv"), "\"dentsim12.dat\"," + std::to_string(2 * 579) + ",2\r\n");
    EXPECT_TRUE(w->stepStatus->Text().startsWith("CTFiles: 1 of 15 files counted; not counted: "
                                                 "dentsim113.dat, dentsim13.dat"));
    EXPECT_EQ(w->txtTempCTFiles->text(), "2");
}

// A click on the tooth's number (or its caption "Tooth number:") gives the slider the keys:
// End then shows the last tooth, Home the first.
TEST_F(CSVViewTools, ClickingTheToothNumberGivesTheSliderTheKeys) {
    test::ScriptedMsgBox msgs;
    ReadTeeth("sim.dat", Teeth(3));
    auto* caption = [&]() -> QLabel* {
        for (QLabel* l : w->fraMultiTooth->findChildren<QLabel*>())
            if (l->text() == "Tooth number:") return l;
        return nullptr;
    }();
    ASSERT_NE(caption, nullptr);
    for (QLabel* label : {caption, w->txtCurrTooth}) {
        w->cmdReadMultiCSV->setFocus();
        ASSERT_NE(w->focusWidget(), w->sldToothNo);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        EXPECT_EQ(w->focusWidget(), w->sldToothNo);
    }
    for (const auto& [key, tooth] : {std::pair{Qt::Key_End, "3"}, std::pair{Qt::Key_Home, "1"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w->sldToothNo, &press);
        EXPECT_EQ(w->txtCurrTooth->text(), tooth);
    }
}

// "Read CSV" of a multi-tooth file says what it looks like (a point list with a header
// line does not) and quotes its text once.
TEST_F(CSVViewTools, AMultiToothFileReadAsAPointListIsToldForWhatItIs) {
    test::ScriptedMsgBox msgs;
    msgs.Expect("sim.dat, line 1: \"sim\" is not a number. The file looks like a multi-tooth "
                "file",
                MsgResult::OK, "Read CSV");
    Read("sim.dat", Teeth(2));
    ASSERT_EQ(msgs.Shown().size(), 1u);
    EXPECT_NE(msgs.Shown()[0].text.find("\"Read multi- tooth file\""), std::string::npos);
    msgs.Expect("head.dat, line 1: \"x\" is not a number. A point list holds", MsgResult::OK,
                "Read CSV");
    Read("head.dat", "x,y,z\r\n1,1,1\r\n");
}

TEST_F(CSVViewTools, MultiToothReadNamesTheTeethThatLostPointsAndRefusesAnEmptyFile) {
    test::ScriptedMsgBox msgs;
    // Tooth 2 runs to x = 25: under "Default (24 x 24)" its 24 points at x = 25 have no cell.
    std::string wide = Teeth(1);
    wide += "\"sim\",2000\r\n0.002,0.002,3,6,0.25,0.5,0.007,0.008,0.009,0.01\r\n";
    for (int x = 1; x <= 25; ++x)
        for (int y = 1; y <= 24; ++y)
            wide += std::to_string(x) + "," + std::to_string(y) + ",-0.5\r\n";
    wide += "-1,-1,666\r\n";
    msgs.Expect("24 points of " + (dir.path() / "wide.dat").string(), MsgResult::OK,
                "Multi-tooth file");
    ReadTeeth("wide.dat", wide);
    ASSERT_EQ(msgs.Shown().size(), 1u);
    EXPECT_NE(msgs.Shown()[0].text.find("tooth 2 (24 points)"), std::string::npos);
    EXPECT_EQ(msgs.Shown()[0].text.find("tooth 1"), std::string::npos);
    EXPECT_EQ(w->lblNoTeeth->text(), "2");

    // An empty file holds no tooth: refused, nothing stored.
    msgs.Expect("is empty");
    ReadTeeth("empty.dat", "");
    EXPECT_EQ(w->model.MultiTeeth.NoTeeth(), 0);
    EXPECT_EQ(w->lblNoTeeth->text(), "2");
}

TEST_F(CSVViewTools, ToothCountsAndSample) {
    test::ScriptedMsgBox msgs;
    dir.write("dentsim12.dat", Teeth(3));
    w->File1->Refresh();
    w->Text1->setText("dentsim12.dat");
    w->cmdCTFiles_Click();
    EXPECT_EQ(w->txtTempCTFiles->text(), "3");
    EXPECT_EQ(dir.read("ToothCount.csv"), "\"dentsim12.dat\"," + std::to_string(3 * 579) + ",3\r\n");
    EXPECT_TRUE(w->chkOrigModelFile->isChecked());
    dir.write("dentsim_e1000_ToothCount.csv", dir.read("ToothCount.csv"));
    w->txtCTFENo->setText("4");
    msgs.Expect("larger than the 3 teeth");
    w->cmdCTFExtract_Click();
    w->txtCTFENo->setText("2");
    w->cmdCTFExtract_Click();
    EXPECT_EQ(Lines(dir.read("dentsim_e2_pos.csv")), 2);
    EXPECT_EQ(w->lblMultiStatus->text().left(5), "Wrote");
    w->cmdCTFExtract_Click();
    EXPECT_EQ(Lines(dir.read("dentsim_e2_pos.csv")), 4);  // a second sample after the first
    EXPECT_TRUE(w->lblMultiStatus->text().contains("after the earlier sample"));
}

}  // namespace
}  // namespace orv
