// The CSV viewer window driven headless: controls are set, handlers called, and the
// matrices, views, messages and written files checked.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <system_error>
#include <vector>

#include "../texture/texture_helpers.h"
#include "csvview/frmCSVView.h"
#include "platform/core/events.h"
#include "platform/filelists.h"
#include "platform/modal.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "platform/vrmlview.h"
#include "shared/scopeguard.h"
#include "shared/scratch.h"
#include "shell/savefile.h"
#include "shell/settings.h"
#include "support/child_process.h"
#include "support/peak_memory.h"
#include "support/scripted_msgbox.h"
#include "support/tempdir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A tooth-like surface: a gentle tilt plus four Gaussian cusps, n x n points of spacing
// `step` from the origin, written as x, y, z lines.
std::string ToothSurface(int n, double step) {
    struct Cusp {
        double cx, cy, h, s;
    };
    const double L = (n - 1) * step;
    const Cusp cusps[] = {{0.3 * L, 0.3 * L, 0.40, 0.15 * L},
                          {0.7 * L, 0.3 * L, 0.30, 0.12 * L},
                          {0.3 * L, 0.7 * L, 0.35, 0.14 * L},
                          {0.7 * L, 0.7 * L, 0.25, 0.13 * L}};
    std::ostringstream out;
    out << std::setprecision(12);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = i * step, y = j * step;
            double z = 1.0 + 0.05 * x + 0.02 * y;
            for (const Cusp& c : cusps)
                z += c.h * std::exp(-((x - c.cx) * (x - c.cx) + (y - c.cy) * (y - c.cy)) /
                                    (2 * c.s * c.s));
            out << x << "," << y << "," << z << "\r\n";
        }
    return out.str();
}

// n x m points on x = 1..n, y = 1..m with z = 10 * column + row.
std::string Lattice(int n, int m) {
    std::ostringstream out;
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= n; ++i)
            out << i << "," << j << "," << 10 * i + j << "\n";
    return out.str();
}

int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

class CSVViewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        w = std::make_unique<frmCSVView>();
        w->Form_Load();  // as the tool-window loader does
        ASSERT_TRUE(w->Dir1->SetPath(QString::fromStdString(dir.str())));
    }
    void TearDown() override { w.reset(); }

    // Writes `content` as `name` in the folder and reads it with the chosen grid size.
    void Read(const std::string& name, const std::string& content, QRadioButton* size = nullptr) {
        if (!content.empty()) dir.write(name, content);
        if (size) size->setChecked(true);
        w->File1->Refresh();
        w->Text1->setText(QString::fromStdString(name));
        w->cmdReadCSV_Click();
    }
    bool Exists(const std::string& rel) const { return fs::exists(dir.path() / rel); }

    test::TempDir dir;
    std::unique_ptr<frmCSVView> w;
};

TEST_F(CSVViewWindow, StartsWithItsCaptionsAndDefaults) {
    test::ScriptedMsgBox msgs;
    EXPECT_EQ(w->windowTitle(), "CSV Viewer");
    struct Text {
        const char* name;
        const char* text;
    } texts[] = {
        {"cmdReadCSV", "Read CSV"},
        {"Command3", "Dir"},
        {"cmdICopy", "Copy"},
        {"cmdExit", "Exit"},
        {"cmdViewCSV", "View CSV"},
        {"chkOrigModelFile", "Original model file"},
        {"chkViewOnClick", "View on click"},
        {"optMinGridSize", "Minimum"},
        {"optMinGridSize1", "Minimum + 1"},
        {"optDefaultGridSize", "Default (24 × 24)"},
        {"optOtherGridSize", "Other"},
        {"chkThresholdB", "Threshold <="},
        {"txtThresholdB", "0"},
        {"cmdMirrorHoriz", "Horiz"},
        {"cmdMirrorVert", "Vert"},
        {"cmdRotateCW", "90° CW"},
        {"cmdRotateACW", "90° ACW"},
        {"cmdRotate180", "180°"},
        {"cmdOutputCSV", "Output CSV"},
        {"cmdCopyPicBox", "Copy"},
        {"cmdImageOutput", "Output image"},
        {"cmdImageProcOutput", "Output processed image"},
        {"txtImageProcExportAddText", "C"},
        {"cmdProcAspectSlope", "Curr. file"},
        {"cmdProcAspectSlopeAllFiles", "All files"},
        {"optProcAspect", "Orientation"},
        {"txtAspectNoCat", "8"},
        {"chkUseMinSlope", "Min slope"},
        {"txtMinSlope", "10"},
        {"chkVoidHoriz", "Void horiz areas"},
        {"optProcSlope", "Slope"},
        {"txtSlopeNoCat", "9"},
        {"optProcAngular", "Angularity"},
        {"txtAngularNoCat", "9"},
        {"optProcShadRel", "ShadRel"},
        {"txtSRHoriz", "315"},
        {"txtSRVert", "45"},
        {"txtSRb", "5"},
        {"txtSRw", "0"},
        {"chkAspectSlopeSaveImage", "Save o/s image"},
        {"chkAspectSlopeSaveStats", "Save o/s stats"},
        {"chkAspectSlopeSaveData", "Save o/s data"},
        {"cmdProcContour", "Curr. file"},
        {"optContourScaleZ", "xy int ×"},
        {"txtContourScaleZ", "2"},
        {"optContourScaleR", "z range /"},
        {"txtContourScaleR", "10"},
        {"chkContourSaveImage", "Save contour image"},
        {"cmdShannonInfo", "Height"},
        {"cmdCalcSAVolStats", "Curr. file"},
        {"chkSAVolSaveStats", "Save statistics"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        QWidget* c = w->findChild<QWidget*>(t.name);
        ASSERT_NE(c, nullptr);
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
        if (auto* e = qobject_cast<QLineEdit*>(c)) text = e->text();
        EXPECT_EQ(text, QString::fromUtf8(t.text));
    }
    struct Check {
        const char* name;
        bool on;
    } checks[] = {
        {"chkOrigModelFile", false},       {"chkViewOnClick", true},
        {"optMinGridSize", true},          {"chkThresholdB", false},
        {"optProcAspect", true},           {"optProcAngular", false},
        {"chkUseMinSlope", false},         {"chkAspectSlopeSaveImage", true},
        {"chkAspectSlopeSaveStats", true}, {"chkAspectSlopeSaveData", true},
        {"optContourScaleZ", true},        {"chkContourSaveImage", true},
        {"chkSAVolSaveStats", true},
    };
    for (const Check& c : checks) {
        auto* b = w->findChild<QAbstractButton*>(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->isChecked(), c.on) << c.name;
    }
    EXPECT_EQ(w->cmbPicBoxCopyFrom->currentText(), "W");
    EXPECT_EQ(w->cmbPicBoxCopyTo->currentText(), "1");
    EXPECT_EQ(w->vscSRHoriz->value(), 315);
    EXPECT_EQ(w->vscSRVert->value(), 45);
    EXPECT_EQ(w->vscSRb->value(), 5);
    EXPECT_EQ(w->vscSRw->value(), 0);
    EXPECT_EQ(w->File1->Pattern(), "*.csv;*.dat;*.txt");
    EXPECT_EQ(w->model.CSVXLines(), 0);
    // Empty texts at start: the file name, the boxes beside "Other", the folder label of a
    // fresh window, the readouts and the statistics.
    const frmCSVView fresh;
    EXPECT_EQ(fresh.Path->text(), "");
    for (const char* name : {"Text1", "txtGridSizeX", "txtGridSizeY", "txtSA", "txtPA", "txtRI",
                             "txtVol", "txtSAVolRat"})
        EXPECT_EQ(w->findChild<QLineEdit*>(name)->text(), "") << name;
    for (const char* name : {"lblX_D", "lblY_D", "lblZ_D", "lblXR_D", "lblYR_D", "lblZR_D",
                             "lblX_W", "lblZR_W", "lblX_P", "lblZR_P", "lblShannonInfo"})
        EXPECT_EQ(w->findChild<QLabel*>(name)->text(), "") << name;
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(w->picBoxI[k]->objectName(), QString("picBoxI%1").arg(k));
}

TEST_F(CSVViewWindow, DirMovesThePickerToTheDefaultDirectory) {
    test::ScriptedMsgBox msgs;
    test::TempDir other;
    fs::create_directory(other.path() / "teeth");
    const std::string teeth = (other.path() / "teeth").string();
    std::ofstream((other.path() / "teeth" / "m1.csv").string()) << "1,1,1\n";
    other.write("Orvel.ini", teeth + "\r\nSurferV8\r\n");
    SetSettingsPathForTests(other.path() / "Orvel.ini");
    w->Command3_Click();
    SetSettingsPathForTests({});
    EXPECT_EQ(fs::path(w->Dir1->Path().toStdString()), fs::path(teeth));
    EXPECT_EQ(fs::path(w->File1->Path().toStdString()), fs::path(teeth));
    EXPECT_EQ(fs::path(w->Path->text().toStdString()), fs::path(teeth));
    ASSERT_EQ(w->File1->ListCount(), 1);
    EXPECT_EQ(w->File1->List(0), "m1.csv");
}

TEST_F(CSVViewWindow, ReadGridsDrawsAndCopiesIntoTheWorkMatrix) {
    test::ScriptedMsgBox msgs;
    Read("tooth1.csv", Lattice(24, 24), w->optDefaultGridSize);
    ASSERT_EQ(w->model.CSVXLines(), 24);
    ASSERT_EQ(w->model.CSVYLines(), 24);
    EXPECT_EQ(w->model.CSV.Grid(5, 7).z, 57);
    EXPECT_EQ(w->model.CSVFile.Dir, dir.str() + "/");
    EXPECT_EQ(w->model.CSVFile.Base, "tooth1");
    EXPECT_EQ(w->model.CSVFile.Stem, dir.str() + "/tooth1");
    EXPECT_EQ(w->model.WorkXLines(), 24);
    EXPECT_EQ(w->model.WorkZMin, w->model.CSV.Bounds.ZMin);
    EXPECT_EQ(w->model.WorkZMax, w->model.CSV.Bounds.ZMax);
    EXPECT_EQ(w->model.ProcXLines(), 24);
    EXPECT_TRUE(w->CSVViewState.Shown);
    EXPECT_TRUE(w->WorkViewState.Shown);
    EXPECT_FALSE(w->ProcViewState.Shown);
    EXPECT_EQ(w->picBoxD->Image().size(), QSize(313, 313));
    EXPECT_EQ(w->picBoxW->Image().size(), QSize(249, 249));
    // Largest row at the top: the top-left pixel is cell (1, 24), the bottom-right (24, 1).
    const double zmin = w->model.CSV.Bounds.ZMin, zmax = w->model.CSV.Bounds.ZMax;
    auto grey = [&](double z) {
        return static_cast<int>(std::nearbyint(255 * (z - zmin) / (zmax - zmin)));
    };
    EXPECT_EQ(qRed(w->picBoxD->Image().pixel(0, 0)), grey(10 + 24));
    EXPECT_EQ(qRed(w->picBoxD->Image().pixel(312, 312)), grey(240 + 1));
    EXPECT_EQ(qRed(w->picBoxU->Image().pixel(23, 23)), grey(240 + 1));  // last drawn: work view

    // A second read with the minimum rule: 26 x 26 with an empty border drawn black.
    Read("tooth1.csv", "", w->optMinGridSize);
    EXPECT_EQ(w->model.CSVXLines(), 26);
    EXPECT_EQ(qRed(w->picBoxD->Image().pixel(0, 0)), 0);

    // A 30 x 20 grid keeps its proportions.
    Read("wide.csv", Lattice(28, 18));
    EXPECT_EQ(w->model.CSVXLines(), 30);
    EXPECT_EQ(w->model.CSVYLines(), 20);
    EXPECT_EQ(w->picBoxD->Image().size(), QSize(313, 208));
    EXPECT_EQ(w->picBoxW->Image().size(), QSize(249, 166));
    EXPECT_EQ(w->picBoxD->size(), QSize(317, 212));
}

TEST_F(CSVViewWindow, FileClickReadsWhenViewOnClickIsChecked) {
    test::ScriptedMsgBox msgs;
    dir.write("a.csv", Lattice(5, 4));
    w->File1->Refresh();
    ASSERT_EQ(w->File1->ListCount(), 1);
    w->File1->SetListIndex(0);  // the click
    EXPECT_EQ(w->Text1->text(), "a.csv");
    EXPECT_EQ(w->model.CSVXLines(), 7);

    dir.write("b.csv", Lattice(3, 3));
    w->File1->Refresh();
    w->chkViewOnClick->setChecked(false);
    w->File1->SetListIndex(1);
    EXPECT_EQ(w->Text1->text(), "b.csv");
    EXPECT_EQ(w->model.CSVXLines(), 7);  // named, not read
}

// "Read CSV" of the file the viewer shows, unchanged and with the same options, does not
// read it again: it leaves what a read leaves (the results cleared, the work matrix the
// loaded grid's copy) from the grid it shows. A change to the file, to the read's options
// or to the loaded grid since reads it again. The file is rewritten between the click and
// "Read CSV" with other heights but its old size and time, so that a read again shows.
TEST_F(CSVViewWindow, ReadCSVOfTheFileShownUnchangedDoesNotReadItAgain) {
    test::ScriptedMsgBox msgs;
    auto heights = [](int plus) {
        std::ostringstream out;
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 5; ++i)
                out << i << "," << j << "," << 10 * i + j + plus << "\n";
        return out.str();
    };
    const fs::path file = dir.path() / "a.csv";
    const fs::file_time_type start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* between;
        std::function<void()> step;
        bool readAgain;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"contour bands and statistics", [&] { w->cmdProcContour_Click(); w->cmdCalcSAVolStats_Click(); },
         false},
        {"image box 1 into the work matrix",
         [&] {
             w->CopyPicBoxProc(-1, 1);
             w->model.Boxes[1].Grid(2, 2).z = -7;
             w->CopyPicBoxProc(1, -1);
         },
         false},
        {"the file's time", [&] { fs::last_write_time(file, start + std::chrono::hours(2)); }, true},
        {"Original model file", [&] { w->chkOrigModelFile->setChecked(true); }, true},
        {"the grid size", [&] { w->optDefaultGridSize->setChecked(true); }, true},
        {"a mirror", [&] { w->cmdMirrorHoriz_Click(); }, true},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        w->chkOrigModelFile->setChecked(false);
        w->optMinGridSize->setChecked(true);
        dir.write("a.csv", heights(0));
        fs::last_write_time(file, start + std::chrono::minutes(++k));
        w->File1->Refresh();
        w->File1->SetListIndex(0);  // the click reads it
        ASSERT_EQ(w->model.CSV.Grid(2, 2).z, 11);
        const XYZMatrix shown = w->model.CSV.Grid;
        const fs::file_time_type time = fs::last_write_time(file);
        dir.write("a.csv", heights(1));
        fs::last_write_time(file, time);

        c.step();
        w->cmdReadCSV_Click();
        EXPECT_EQ(msgs.Shown().size(), 0u);
        const XYZMatrix expected =
            c.readAgain ? ReadCSVGrid(file.string(), w->chkOrigModelFile->isChecked(),
                                      w->optMinGridSize->isChecked() ? GridSizeRule::Minimum
                                                                     : GridSizeRule::Default24)
                              .Grid
                        : shown;
        auto heights = [](const XYZMatrix& m) {
            std::vector<double> z{double(m.nx), double(m.ny)};
            for (const XYZPoint& p : m.cells)
                z.push_back(p.z);
            return z;
        };
        EXPECT_EQ(heights(w->model.CSV.Grid), heights(expected));
        EXPECT_EQ(heights(w->model.WorkGrid), heights(expected));
        EXPECT_TRUE(w->model.WorkIsLoadedCopy);
        EXPECT_EQ(w->model.ProcType, ResultType::None);
        EXPECT_FALSE(w->ProcViewState.Shown);
        EXPECT_TRUE(w->txtSA->text().isEmpty());
        EXPECT_TRUE(w->model.Boxes[1].Grid.Empty());
        EXPECT_EQ(w->windowTitle(), "CSV Viewer - a.csv");
    }
}

// The point of not reading again: a large file shown is not held twice. Under a memory
// limit far below what a second read of 1000 x 1000 points takes (about 140 MB), "Read
// CSV" of the file shown leaves it as a read does, without a word.
TEST_F(CSVViewWindow, ReadCSVOfALargeFileShownNeedsNoSecondCopy) {
#if !ORV_TEST_ASAN  // the sanitizer ends the process where memory runs out
    test::ScriptedMsgBox msgs;
    const std::string fault = test::InChild([&]() -> std::string {
        msgs.AllowAny();
        std::string big;
        big.reserve(24'000'000);
        char line[64];
        for (int j = 0; j < 1000; ++j)
            for (int i = 0; i < 1000; ++i) {
                const int n = std::snprintf(line, sizeof line, "%.3f,%.3f,%.4f\r\n", i * 0.025,
                                            j * 0.025, 1 + 0.001 * ((i * 7 + j * 3) % 1000));
                big.append(line, static_cast<std::size_t>(n));
            }
        dir.write("big.csv", big);
        std::string().swap(big);
        Read("big.csv", "", w->optMinGridSize);
        if (!test::LimitMemoryTo(80e6)) return "the limit cannot be set";
        w->cmdReadCSV_Click();
        std::string faults;
        for (const test::ShownMsg& m : msgs.Shown())
            faults += "a message: \"" + m.text + "\"; ";
        if (w->model.CSVXLines() != 1002 || w->model.WorkXLines() != 1002)
            faults += "the grid is no longer the file's; ";
        return faults;
    });
    EXPECT_EQ(fault, "");
#endif
}

TEST_F(CSVViewWindow, MessagesOfTheReaderLeaveTheMatricesAlone) {
    Read("good.csv", Lattice(4, 4), w->optDefaultGridSize);
    ASSERT_EQ(w->model.CSVXLines(), 24);
    const std::string stem = w->model.CSVFile.Stem;
    struct Case {
        const char* name;
        const char* content;
        const char* expect;
        const char* title;
    } cases[] = {
        {"", nullptr, "Choose csv filename", "Filename"},
        {"*.csv", nullptr, "Choose csv filename", "Filename"},
        {"missing.csv", nullptr, "missing.csv", "Read CSV"},
        {"text.csv", "1,2,3\n4,five,6\n", "line 2", "Read CSV"},
        {"odd.csv", "1,2,3\n4,5\n", "line 2", "Read CSV"},
        {"none.csv", "\n\n", "no numbers", "Read CSV"},
        {"folder.csv", nullptr, "is a folder", "Read CSV"},
    };
    fs::create_directory(dir.path() / "folder.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedMsgBox msgs;
        msgs.Expect(c.expect, MsgResult::OK, c.title);
        if (c.content) dir.write(c.name, c.content);
        w->Text1->setText(c.name);
        w->cmdReadCSV_Click();
        EXPECT_EQ(w->model.CSVXLines(), 24);
        EXPECT_EQ(w->model.CSVFile.Stem, stem);
        EXPECT_EQ(w->model.CSV.Grid(4, 4).z, 44);
    }
}

TEST_F(CSVViewWindow, NoSpacingAndPointsOutsideTheDefaultExtentAreReported) {
    {
        test::ScriptedMsgBox msgs;
        msgs.Expect("Error", MsgResult::OK, kProgramTitle);
        Read("line.csv", "3,1,1\n3,2,2\n3,3,3\n", w->optMinGridSize);
        EXPECT_EQ(w->model.CSVXLines(), 3);  // spacing 10000: one empty column each side
        EXPECT_EQ(w->model.CSVYLines(), 5);
    }
    {
        test::ScriptedMsgBox msgs;
        msgs.Expect("2 points of", MsgResult::OK, "Grid size");
        Read("far.csv", "1,1,1\n2,1,2\n30,1,3\n1,-5,4\n", w->optDefaultGridSize);
        EXPECT_EQ(w->model.CSVXLines(), 24);
        EXPECT_EQ(w->model.CSV.Grid(2, 1).z, 2);
    }
    {
        // "Other" keeps the rule of the last read.
        test::ScriptedMsgBox msgs;
        msgs.Expect("2 points of", MsgResult::OK, "Grid size");
        Read("far.csv", "", w->optOtherGridSize);
        EXPECT_EQ(w->model.CSV.Rule, GridSizeRule::Default24);
        EXPECT_EQ(w->model.CSVXLines(), 24);
    }
}

TEST_F(CSVViewWindow, CellsThatAreNotSquareAreNotDrawn) {
    test::ScriptedMsgBox msgs;
    Read("rect.csv", "1,1,1\n2,1,2\n1,3,3\n2,3,4\n", w->optMinGridSize);  // 1 by 2 cells
    ASSERT_EQ(w->model.CSVXLines(), 4);
    ASSERT_EQ(w->model.CSVYLines(), 4);
    EXPECT_TRUE(w->CSVViewState.Shown);
    const QImage& d = w->picBoxD->Image();
    for (QPoint p : {QPoint(0, 0), QPoint(150, 150), QPoint(312, 312)})
        EXPECT_EQ(d.pixel(p), qRgb(255, 255, 255));
    // The work view has no such test.
    EXPECT_EQ(w->picBoxW->Image().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(CSVViewWindow, OtherOnTheFirstReadUsesTheMinimumRule) {
    test::ScriptedMsgBox msgs;
    Read("a.csv", Lattice(4, 4), w->optOtherGridSize);
    EXPECT_EQ(w->model.CSV.Rule, GridSizeRule::Minimum);
    EXPECT_EQ(w->model.CSVXLines(), 6);
}

TEST_F(CSVViewWindow, PreviewIsWrittenToTheTemporaryFolderAndShown) {
    test::ScriptedMsgBox msgs;
    // A user's own file of the old preview name must survive.
    dir.write("temp.wrl", "mine");
    Read("small.csv", "1,1,1\n2,1,2\n3,1,3\n1,2,4\n2,2,5\n3,2,6\n", w->optMinGridSize);
    ASSERT_EQ(w->model.CSVXLines(), 5);
    EXPECT_EQ(dir.read("temp.wrl"), "mine");
    const fs::path preview(w->VrmlPreviewFile);
    EXPECT_EQ(preview.parent_path().parent_path(), fs::temp_directory_path());
    ASSERT_TRUE(fs::exists(preview));
    std::ifstream in(preview, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("   scale 10 10 10\r\n"), std::string::npos);
    EXPECT_NE(text.find("            xDimension  5 \r\n"), std::string::npos);
    EXPECT_NE(text.find("            zDimension  4 \r\n"), std::string::npos);
    // Row 2 from the last column to the first; empty cells as the lowest height.
    EXPECT_NE(text.find("\r\n 1  3  2  1  1 \r\n"), std::string::npos);
    EXPECT_GT(w->Cortona1->TriangleCount(), 0);

    // Each window has its own preview file, removed when the window closes.
    const std::string path = w->VrmlPreviewFile;
    w.reset();
    EXPECT_FALSE(fs::exists(path));
}

// Whether the 3-D preview is shown is decided from the grid's size before its file is
// written, and a grid it does not show is told why in the status line: its file is not
// written (a large grid's took longer than the read), and no earlier preview stays. Here
// the preview of 1000 x 1000 points is refreshed when the memory left does not hold it
// (the viewer wrote it, read it back and refused it with "The 3-D preview cannot show
// <file>." and no reason).
TEST_F(CSVViewWindow, APreviewThatCannotBeShownIsNotWrittenAndSaysWhy) {
    test::ScriptedMsgBox msgs;
    Read("small.csv", Lattice(5, 5), w->optMinGridSize);
    ASSERT_TRUE(fs::exists(w->VrmlPreviewFile));
    ASSERT_GT(w->Cortona1->TriangleCount(), 0);
#if !ORV_TEST_ASAN  // the sanitizer ends the process where memory runs out
    const std::string fault = test::InChild([&]() -> std::string {
        msgs.AllowAny();
        {
            std::string big;
            big.reserve(24'000'000);
            char line[64];
            for (int j = 0; j < 1000; ++j)
                for (int i = 0; i < 1000; ++i) {
                    const int n = std::snprintf(line, sizeof line, "%.3f,%.3f,%.4f\r\n", i * 0.025,
                                                j * 0.025, 1 + 0.001 * ((i * 7 + j * 3) % 1000));
                    big.append(line, static_cast<std::size_t>(n));
                }
            dir.write("big.csv", big);
        }
        Read("big.csv", "");
        if (w->model.WorkXLines() != 1002 || w->Cortona1->TriangleCount() == 0)
            return "the file was not read and shown";
        // The preview takes about 100 MB; the limit leaves 50.
        if (!test::LimitMemoryTo(50e6)) return "the limit cannot be set";
        w->cmdCopyWRL_Click();
        std::string faults;
        for (const test::ShownMsg& m : msgs.Shown())
            faults += "a message: \"" + m.text + "\"; ";
        const std::string line = w->stepStatus->Text().toStdString();
        for (const char* part :
             {"The 3-D preview is not shown: ", "a grid of 1002 x 1002 nodes", "of memory is free"})
            if (line.find(part) == std::string::npos)
                faults += "the status line \"" + line + "\" does not say \"" + part + "\"; ";
        if (fs::exists(w->VrmlPreviewFile)) faults += "a preview file is there; ";
        if (w->Cortona1->TriangleCount() != 0) faults += "an earlier preview is shown; ";
        return faults;
    });
    EXPECT_EQ(fault, "");
#endif
}

TEST_F(CSVViewWindow, FolderBatchLeavesThePreviewAlone) {
    test::ScriptedMsgBox msgs;
    dir.write("a.csv", Lattice(4, 4));
    EXPECT_TRUE(w->ReadCSVFile(dir.str() + "/", "a.csv", BatchPosition::First));
    EXPECT_TRUE(w->CSVViewState.Shown);
    EXPECT_FALSE(fs::exists(w->VrmlPreviewFile));
    EXPECT_EQ(w->Cortona1->TriangleCount(), 0);
    w->cmdViewCSV_Click();
    EXPECT_TRUE(fs::exists(w->VrmlPreviewFile));
    EXPECT_GT(w->Cortona1->TriangleCount(), 0);
}

TEST_F(CSVViewWindow, PreviewNeverTakesTheFileOfAnotherProcessOfTheSameId) {
    test::ScriptedMsgBox msgs;
    // Another process of this id (in a container, or one killed before it could tidy up)
    // left its previews under names made of the id and a count, more than any run of these
    // tests makes windows: none of them is this window's to write or to remove.
    const fs::path tmp = fs::temp_directory_path();
    const std::string id = std::to_string(QCoreApplication::applicationPid());
    std::vector<fs::path> theirs;
    const ScopeExit tidy([&] {
        std::error_code ec;
        for (const fs::path& p : theirs) fs::remove(p, ec);
    });
    for (int n = 1; n <= 500; ++n) {
        theirs.push_back(tmp / ("orvelin-csvview-" + id + "-" + std::to_string(n) + ".wrl"));
        std::ofstream(theirs.back(), std::ios::binary) << "theirs";
    }
    Read("a.csv", Lattice(4, 4), w->optMinGridSize);
    EXPECT_GT(w->Cortona1->TriangleCount(), 0);
    // Named as every scratch file of this process is, so the tests' sweep sees it.
    EXPECT_EQ(fs::path(w->VrmlPreviewFile).filename().string().rfind(ScratchPrefix(), 0), 0u);
    w.reset();
    for (const fs::path& p : theirs) {
        std::ifstream in(p, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ASSERT_EQ(text, "theirs") << p;
    }
}

TEST_F(CSVViewWindow, ReadoutsNameTheCellUnderTheMouse) {
    test::ScriptedMsgBox msgs;
    Read("t.csv", Lattice(24, 24), w->optDefaultGridSize);
    w->picBoxD_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(w->lblX_D->text(), "1");
    EXPECT_EQ(w->lblY_D->text(), "24");
    EXPECT_EQ(w->lblXR_D->text(), "1");
    EXPECT_EQ(w->lblYR_D->text(), "24");
    EXPECT_EQ(w->lblZR_D->text(), "34");
    const int g = static_cast<int>(std::nearbyint(255.0 * (34 - 11) / (264 - 11)));
    EXPECT_EQ(w->lblZ_D->text(), QString::number(g));
    // Beyond the image: the last column and row.
    w->picBoxW_MouseMove(0, 0, 400, 400);
    EXPECT_EQ(w->lblX_W->text(), "24");
    EXPECT_EQ(w->lblY_W->text(), "1");

    // 83 columns in 249 pixels: 3 pixels per cell, pixel 2 already reads column 2.
    Read("w83.csv", Lattice(81, 2), w->optMinGridSize);
    ASSERT_EQ(w->model.WorkXLines(), 83);
    struct Case {
        int px;
        const char* column;
    } cases[] = {{0, "1"}, {1, "1"}, {2, "2"}, {248, "83"}};
    for (const Case& c : cases) {
        w->picBoxW_MouseMove(0, 0, c.px, 0);
        EXPECT_EQ(w->lblX_W->text(), c.column) << c.px;
    }
    w->picBoxW_MouseMove(0, 0, 0, 0);  // an empty border cell
    EXPECT_EQ(w->lblZ_W->text(), "-");
    EXPECT_EQ(w->lblZR_W->text(), "-");
}

TEST_F(CSVViewWindow, MirrorsAndTurnsMoveHeightsAndRedrawTheView) {
    test::ScriptedMsgBox msgs;
    // 3 columns, 2 rows by the default rule is too big: use the fixed extent trick of a
    // full lattice read with the minimum rule and then compare whole grids.
    Read("g.csv", Lattice(3, 2), w->optMinGridSize);
    const XYZMatrix start = w->model.CSV.Grid;
    auto same = [](const XYZMatrix& a, const XYZMatrix& b) {
        if (a.nx != b.nx || a.ny != b.ny) return false;
        for (std::size_t k = 0; k < a.cells.size(); ++k)
            if (a.cells[k].x != b.cells[k].x || a.cells[k].y != b.cells[k].y ||
                a.cells[k].z != b.cells[k].z)
                return false;
        return true;
    };
    using Handler = void (frmCSVView::*)();
    struct Pair {
        const char* name;
        Handler first, second;
    } pairs[] = {
        {"Horiz twice", &frmCSVView::cmdMirrorHoriz_Click, &frmCSVView::cmdMirrorHoriz_Click},
        {"Vert twice", &frmCSVView::cmdMirrorVert_Click, &frmCSVView::cmdMirrorVert_Click},
        {"180 twice", &frmCSVView::cmdRotate180_Click, &frmCSVView::cmdRotate180_Click},
        {"CW then ACW", &frmCSVView::cmdRotateCW_Click, &frmCSVView::cmdRotateACW_Click},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        (w.get()->*p.first)();
        EXPECT_FALSE(same(w->model.CSV.Grid, start));
        (w.get()->*p.second)();
        EXPECT_TRUE(same(w->model.CSV.Grid, start));
    }

    // A quarter turn clockwise: 5 x 4 becomes 4 x 5, the view redrawn at the new shape,
    // and the top-left cell of the view holds what was bottom-left (cell (2, 2) inside
    // the empty ring, height 11).
    w->cmdRotateCW_Click();
    EXPECT_EQ(w->model.CSVXLines(), 4);
    EXPECT_EQ(w->model.CSVYLines(), 5);
    EXPECT_EQ(w->model.CSV.Grid(2, 4).z, 11);
    EXPECT_EQ(w->picBoxD->Image().size(), QSize(250, 313));
    // The work matrix is not touched.
    EXPECT_EQ(w->model.WorkXLines(), 5);
}

TEST_F(CSVViewWindow, TurnsWithoutAViewDoNotDraw) {
    test::ScriptedMsgBox msgs;
    Read("g.csv", Lattice(3, 2), w->optMinGridSize);
    w->CSVViewState.Shown = false;
    w->picBoxD->Cls(10, 10);
    w->cmdRotateACW_Click();
    EXPECT_EQ(w->model.CSVXLines(), 4);
    EXPECT_EQ(w->picBoxD->Image().size(), QSize(10, 10));
}

TEST_F(CSVViewWindow, ImageBoxesCopyMatricesAndPictures) {
    test::ScriptedMsgBox msgs;
    Read("t.csv", Lattice(24, 24), w->optDefaultGridSize);
    // W -> 1 (the default lists).
    w->cmdCopyPicBox_Click();
    EXPECT_EQ(w->model.Boxes[1].XLines(), 24);
    EXPECT_EQ(w->model.Boxes[1].ZMin, w->model.WorkZMin);
    EXPECT_EQ(w->model.Boxes[1].ZMax, w->model.WorkZMax);
    EXPECT_EQ(w->picBoxI[1]->Image().size(), QSize(161, 161));
    EXPECT_EQ(w->picBoxI[1]->Image().pixel(0, 0), w->picBoxW->Image().pixel(0, 0));

    // 1 -> W after the work matrix was changed elsewhere: it takes box 1's matrix back.
    w->model.WorkGrid = XYZMatrix(3, 3);
    w->CopyPicBoxProc(1, -1);
    EXPECT_EQ(w->model.WorkXLines(), 24);
    EXPECT_EQ(w->model.WorkGrid(3, 4).z, 34);
    EXPECT_EQ(w->picBoxW->Image().size(), QSize(249, 249));

    // Equal codes and "P" as target do nothing.
    w->CopyPicBoxProc(2, 2);
    w->CopyPicBoxProc(-1, 0);
    EXPECT_EQ(w->model.Boxes[2].XLines(), 0);

    // An empty box or a result not yet drawn is refused with a message.
    msgs.Expect("Image box 3", MsgResult::OK, "Copy");
    w->CopyPicBoxProc(3, 4);
    msgs.Expect("The result view", MsgResult::OK, "Copy");
    w->CopyPicBoxProc(0, 2);
    EXPECT_EQ(w->model.Boxes[4].XLines(), 0);
    EXPECT_EQ(w->model.Boxes[2].XLines(), 0);

    // A new read clears the boxes.
    Read("t.csv", "");
    EXPECT_EQ(w->model.Boxes[1].XLines(), 0);
}

TEST_F(CSVViewWindow, ImageOutputsAreSavedBesideTheInput) {
    test::ScriptedMsgBox msgs;
    Read("tooth12.csv", Lattice(30, 20), w->optMinGridSize);
    w->cmdImageOutput_Click();
    ASSERT_TRUE(Exists("tooth12.bmp"));
    const QImage work(QString::fromStdString(dir.file("tooth12.bmp")));
    EXPECT_EQ(work.size(), QSize(32, 22));
    EXPECT_EQ(work.pixel(1, 20), w->picBoxU->Image().pixel(1, 20));

    w->cmdImageProcOutput_Click();
    EXPECT_TRUE(Exists("tooth12C.bmp"));
    w->txtImageProcExportAddText->setText("-mine");
    w->cmdImageProcOutput_Click();
    EXPECT_TRUE(Exists("tooth12-mine.bmp"));
}

// Answers the save dialog as the user would: a name, then "OK" or "Cancel".
class SaveDialogScript {
  public:
    SaveDialogScript(QString name, bool ok) {
        previous_ = SetModalHandler([this, name, ok](QDialog& d) {
            auto* f = dynamic_cast<frmSaveFile*>(&d);
            EXPECT_NE(f, nullptr);
            if (!f) return 0;
            folder = f->Dir1->Path();
            ++shown;
            f->txtFileName->setText(name);
            if (ok)
                f->cmdOK_Click();
            else
                f->cmdCancel_Click();
            return f->result();
        });
    }
    ~SaveDialogScript() { SetModalHandler(std::move(previous_)); }
    QString folder;
    int shown = 0;

  private:
    ModalHandler previous_;
};

TEST_F(CSVViewWindow, OutputCSVWritesTheGridToTheChosenFile) {
    test::ScriptedMsgBox msgs;
    {
        // Before any read there is nothing to write: refused before the dialog opens.
        SaveDialogScript save("before", true);
        msgs.Expect("Read a point list first", MsgResult::OK, "Output CSV");
        w->cmdOutputCSV_Click();
        EXPECT_EQ(save.shown, 0);
        EXPECT_FALSE(Exists("before.csv"));
        EXPECT_EQ(msgs.Pending(), 0u);
    }
    // 23 columns of points in the 24 x 24 extent: the last column is empty.
    Read("t.csv", Lattice(23, 24), w->optDefaultGridSize);
    {
        SaveDialogScript save("out", true);
        w->cmdOutputCSV_Click();
        EXPECT_EQ(save.shown, 1);
        EXPECT_EQ(fs::path(save.folder.toStdString()), dir.path());
        ASSERT_TRUE(Exists("out.csv"));
        const std::string text = dir.read("out.csv");
        EXPECT_EQ(CountLines(text), 576);
        // Row 1 first, columns 1 to 24 within it; the empty cell with its own position.
        EXPECT_EQ(text.substr(0, 9), "1,1,11\r\n2");
        EXPECT_NE(text.find("\r\n24,1,9999\r\n1,2,12\r\n"), std::string::npos);
    }
    {
        SaveDialogScript save("never", false);
        w->cmdOutputCSV_Click();
        EXPECT_FALSE(Exists("never.csv"));
    }
}

// ---- analyses on a tooth-like surface ----

class CSVViewAnalyses : public CSVViewWindow {
  protected:
    void SetUp() override {
        CSVViewWindow::SetUp();
        test::ScriptedMsgBox msgs;
        Read("tooth1.csv", ToothSurface(kN, kStep), w->optMinGridSize);
        ASSERT_EQ(w->model.WorkXLines(), kN + 2);
    }
    static constexpr int kN = 40;
    static constexpr double kStep = 0.025;
};

TEST_F(CSVViewAnalyses, EveryAnalysisWritesItsTablesAndImages) {
    test::ScriptedMsgBox msgs;
    struct Run {
        QRadioButton* option;
        std::vector<std::string> files;
        ResultType procType;
    } runs[] = {
        {w->optProcAspect,
         {"orient/tooth1orientstats.csv", "orient/tooth1orientdata.csv", "tooth1-asp8.bmp"},
         ResultType::Aspect},
        {w->optProcSlope,
         {"slope/tooth1slopestats.csv", "slope/tooth1slopedata.csv", "tooth1-sl9.bmp"},
         ResultType::Slope},
        {w->optProcAngular,
         {"angularity/tooth1angularitystats.csv", "angularity/tooth1angularitydata.csv",
          "tooth1-ang.bmp"},
         ResultType::Angular},
        {w->optProcShadRel, {"tooth1-sr.bmp"}, ResultType::ShadedRelief},
    };
    QImage orientImage;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.option->objectName().toStdString());
        r.option->setChecked(true);
        w->cmdProcAspectSlope_Click();
        EXPECT_EQ(w->model.ProcType, r.procType);
        EXPECT_TRUE(w->ProcViewState.Shown);
        for (const std::string& f : r.files)
            EXPECT_TRUE(Exists(f)) << f;
        const QImage img(QString::fromStdString(dir.file(r.files.back())));
        EXPECT_EQ(img.size(), QSize(kN + 2, kN + 2));
        if (orientImage.isNull()) orientImage = img;
    }
    // The angularity and shaded-relief images did not replace the orientation image.
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("tooth1-asp8.bmp"))), orientImage);
    EXPECT_FALSE(Exists("slope/00slopestats.csv"));  // no batch: no summary

    // Orientation counts add up to the interior cells: every cell two steps inside the
    // empty ring has a gradient (the surface has no flat cell).
    const std::string orient = dir.read("orient/tooth1orientstats.csv");
    std::istringstream lines(orient);
    std::string line;
    int row = 0, sum = 0;
    while (std::getline(lines, line)) {
        if (++row <= 4) continue;
        sum += std::stoi(line.substr(line.find(',') + 1));
    }
    EXPECT_EQ(row, 4 + 8);
    EXPECT_EQ(sum, (kN - 2) * (kN - 2));
    EXPECT_EQ(orient.rfind("\"Info\"\r\n\"Orient\"\r\n\r\n\"IntCentre\",\"NoPts\"\r\n0,", 0), 0u);

    // Contour bands by both scales, each image under its own name.
    w->cmdProcContour_Click();
    EXPECT_EQ(w->model.ProcType, ResultType::Contour);
    EXPECT_TRUE(Exists("tooth1-con2.bmp"));
    w->optContourScaleR->setChecked(true);
    w->cmdProcContour_Click();
    EXPECT_TRUE(Exists("tooth1-cor10.bmp"));
    EXPECT_EQ(w->model.ProcZMin, 0);
    EXPECT_EQ(w->model.ProcZMax, 9);

    // Surface area and volume.
    w->cmdCalcSAVolStats_Click();
    ASSERT_TRUE(Exists("savol/tooth1savolstats.csv"));
    const double planar = (kN - 1) * (kN - 1) * kStep * kStep;
    EXPECT_NEAR(std::stod(w->txtPA->text().toStdString()), planar, 5e-4);
    EXPECT_GE(std::stod(w->txtRI->text().toStdString()), 1.0);
    EXPECT_GT(std::stod(w->txtVol->text().toStdString()), 0.0);
    EXPECT_FALSE(w->txtSAVolRat->text().isEmpty());
    EXPECT_EQ(dir.read("savol/tooth1savolstats.csv")
                  .rfind("\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\","
                         "\"SAVolRatio\"\r\n\"SAVol\",",
                         0),
              0u);

    // The height-run statistic.
    w->cmdShannonInfo_Click();
    const double h = std::stod(w->lblShannonInfo->text().toStdString());
    EXPECT_GE(h, 1.0);
}

TEST_F(CSVViewAnalyses, BatchPlacesGatherSummaryLines) {
    test::ScriptedMsgBox msgs;
    // As the folder batch runs them: the first file creates the "00" tables, later files
    // append; the orientation has none.
    for (BatchPosition at : {BatchPosition::First, BatchPosition::Later, BatchPosition::Later}) {
        for (QRadioButton* o : {w->optProcSlope, w->optProcAngular, w->optProcAspect}) {
            o->setChecked(true);
            EXPECT_TRUE(w->ProcAspectSlope(at));
        }
        EXPECT_TRUE(w->CalcSAVolStats(at));
    }
    struct Summary {
        const char* file;
        const char* header;
    } summaries[] = {
        {"slope/00slopestats.csv", "\"File\",\"Info\",\"NoPts\",\"SlopeMean\""},
        {"angularity/00angularstats.csv", "\"File\",\"Info\",\"NoPts\",\"AngularityMean\""},
        {"savol/00savolstats.csv", "\"File\",\"Info\",\"SurfaceArea\""},
    };
    for (const Summary& s : summaries) {
        SCOPED_TRACE(s.file);
        ASSERT_TRUE(Exists(s.file));
        const std::string text = dir.read(s.file);
        EXPECT_EQ(text.rfind(s.header, 0), 0u);
        EXPECT_EQ(CountLines(text), 4);
        EXPECT_NE(text.find("\r\n\"tooth1\","), std::string::npos);
    }
    EXPECT_FALSE(Exists("orient/00orientstats.csv"));

    // Outside a batch no "00" table is touched.
    w->optProcSlope->setChecked(true);
    w->cmdProcAspectSlope_Click();
    EXPECT_EQ(CountLines(dir.read("slope/00slopestats.csv")), 4);
}

TEST_F(CSVViewAnalyses, HeightLeavesTheResultFieldAndItsViewAlone) {
    test::ScriptedMsgBox msgs;
    w->cmdProcAspectSlope_Click();
    const XYZMatrix before = w->model.ProcGrid;
    const QImage view = w->picBoxP->Image();
    w->cmdShannonInfo_Click();
    EXPECT_FALSE(w->lblShannonInfo->text().isEmpty());
    ASSERT_EQ(w->model.ProcGrid.cells.size(), before.cells.size());
    for (std::size_t k = 0; k < before.cells.size(); ++k)
        ASSERT_EQ(w->model.ProcGrid.cells[k].z, before.cells[k].z);
    EXPECT_EQ(w->picBoxP->Image(), view);
}

TEST_F(CSVViewAnalyses, ModesAreOneChoice) {
    test::ScriptedMsgBox msgs;
    w->optProcAngular->setChecked(true);
    w->cmdProcAspectSlope_Click();
    EXPECT_EQ(w->model.ProcType, ResultType::Angular);
    // Choosing "ShadRel" after "Angularity" runs the shaded relief.
    w->optProcShadRel->setChecked(true);
    EXPECT_FALSE(w->optProcAngular->isChecked());
    w->cmdProcAspectSlope_Click();
    EXPECT_EQ(w->model.ProcType, ResultType::ShadedRelief);
    EXPECT_TRUE(Exists("tooth1-sr.bmp"));
}

TEST_F(CSVViewAnalyses, SavingCanBeSwitchedOff) {
    test::ScriptedMsgBox msgs;
    w->chkAspectSlopeSaveImage->setChecked(false);
    w->chkAspectSlopeSaveStats->setChecked(false);
    w->chkAspectSlopeSaveData->setChecked(false);
    w->cmdProcAspectSlope_Click();
    w->chkContourSaveImage->setChecked(false);
    w->cmdProcContour_Click();
    w->chkSAVolSaveStats->setChecked(false);
    w->cmdCalcSAVolStats_Click();
    EXPECT_TRUE(w->ProcViewState.Shown);
    EXPECT_FALSE(w->txtSA->text().isEmpty());
    for (const char* f : {"orient", "slope", "savol", "tooth1-asp8.bmp", "tooth1-con2.bmp"})
        EXPECT_FALSE(Exists(f)) << f;
}

TEST_F(CSVViewAnalyses, RefusedSettingsChangeNothing) {
    test::ScriptedMsgBox msgs;
    w->cmdProcContour_Click();
    const XYZMatrix bands = w->model.ProcGrid;
    struct Case {
        const char* levels;
    } cases[] = {{"1"}, {"0.5"}, {"abc"}};
    w->optContourScaleR->setChecked(true);
    for (const Case& c : cases) {
        msgs.Expect("Value must be >1", MsgResult::OK, kProgramTitle);
        w->txtContourScaleR->setText(c.levels);
        EXPECT_FALSE(w->ProcContour());
        for (std::size_t k = 0; k < bands.cells.size(); ++k)
            ASSERT_EQ(w->model.ProcGrid.cells[k].z, bands.cells[k].z);
    }
    EXPECT_FALSE(Exists("tooth1-cor1.bmp"));

    // A category count of 0 is refused before the result changes.
    w->txtSlopeNoCat->setText("0");
    w->optProcSlope->setChecked(true);
    msgs.Expect("", MsgResult::OK);
    w->cmdProcAspectSlope_Click();
    EXPECT_EQ(w->model.ProcType, ResultType::Contour);
    EXPECT_FALSE(Exists("slope"));
}

// A plane rising one unit per column, read from a file: every table holds known figures.
TEST_F(CSVViewWindow, TiltedPlaneGivesExactTables) {
    test::ScriptedMsgBox msgs;
    std::ostringstream plane;
    for (int j = 1; j <= 7; ++j)
        for (int i = 1; i <= 7; ++i)
            plane << i << "," << j << "," << i << "\r\n";
    Read("plane.csv", plane.str(), w->optMinGridSize);  // 9 x 9 with an empty ring
    ASSERT_EQ(w->model.WorkXLines(), 9);

    w->optProcSlope->setChecked(true);
    w->cmdProcAspectSlope_Click();
    // 5 x 5 cells clear of the empty ring, each 45 degrees (the deviation is only the
    // rounding of the mean); k = 9 bins of 10 degrees.
    std::string slope = dir.read("slope/planeslopestats.csv");
    const std::string head =
        "\"Info\",\"NoPts\",\"SlopeMean\",\"SlopeSD\",\"SlopeMin\",\"SlopeMax\",\"SlopeMed\","
        "\"Slope1Q\",\"Slope3Q\"\r\n\"Slope\",25,45,";
    ASSERT_EQ(slope.substr(0, head.size()), head);
    slope.erase(0, head.size());
    const std::size_t sd = slope.find(',');
    EXPECT_LT(std::fabs(std::stod(slope.substr(0, sd))), 1e-12);
    std::string bins = ",45,45,45,45,45\r\n\r\n\"IntStart\",\"NoPts\"\r\n";
    for (int b = 0; b < 9; ++b)
        bins += std::to_string(10 * b) + "," + (b == 4 ? "25" : "0") + "\r\n";
    EXPECT_EQ(slope.substr(sd), bins);
    // The result field holds the gradient ratio, the data file the degrees at the cells'
    // own positions (the first cell clear of the ring is the point (2, 2)).
    EXPECT_DOUBLE_EQ(w->model.ProcGrid(5, 5).z, 1);
    EXPECT_EQ(dir.read("slope/planeslopedata.csv").substr(0, 10), "2,2,45\r\n3,");
    EXPECT_EQ(CountLines(dir.read("slope/planeslopedata.csv")), 25);

    w->optProcAspect->setChecked(true);
    w->cmdProcAspectSlope_Click();
    EXPECT_EQ(dir.read("orient/planeorientstats.csv"),
              "\"Info\"\r\n\"Orient\"\r\n\r\n\"IntCentre\",\"NoPts\"\r\n0,0\r\n45,0\r\n90,0\r\n"
              "135,0\r\n180,0\r\n225,0\r\n270,25\r\n315,0\r\n");
    EXPECT_EQ(CountLines(dir.read("orient/planeorientdata.csv")), 25);
    // Rising towards higher columns faces 270: class 7, red; the ring and its neighbours
    // black. The bitmap shows the last row on top.
    const QImage asp(QString::fromStdString(dir.file("plane-asp8.bmp")));
    ASSERT_EQ(asp.size(), QSize(9, 9));
    EXPECT_EQ(asp.pixel(4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(asp.pixel(2, 6), qRgb(255, 0, 0));
    EXPECT_EQ(asp.pixel(1, 4), qRgb(0, 0, 0));

    // Angularity: the slope field is level, so 0 at the 3 x 3 cells two steps inside.
    w->optProcAngular->setChecked(true);
    w->cmdProcAspectSlope_Click();
    std::istringstream ang(dir.read("angularity/planeangularitystats.csv"));
    std::string line;
    std::getline(ang, line);
    EXPECT_EQ(line,
              "\"Info\",\"NoPts\",\"AngularityMean\",\"AngularitySD\",\"AngularityMin\","
              "\"AngularityMax\",\"AngularityMed\",\"Angularity1Q\",\"Angularity3Q\"\r");
    std::getline(ang, line);
    ASSERT_EQ(line.substr(0, 15), "\"Angularity\",9,");
    std::istringstream figures(line.substr(15));
    std::string figure;
    int count = 0;
    while (std::getline(figures, figure, ',')) {
        EXPECT_LT(std::fabs(std::stod(figure)), 1e-9) << figure;  // rounding only
        ++count;
    }
    EXPECT_EQ(count, 7);
    EXPECT_FALSE(std::getline(ang, line));

    // Contour bands of height 2 from the lowest loaded height 1: heights 1..7 give 0..3.
    w->cmdProcContour_Click();
    for (int c = 2; c <= 8; ++c)
        EXPECT_EQ(w->model.ProcGrid(c, 4).z, std::floor((c - 1 - 1) / 2.0)) << c;
    EXPECT_EQ(w->model.ProcGrid(1, 4).z, kEmptyZ);
}

// The figures of the frame "Statistics": shown rounded, written unrounded.
TEST_F(CSVViewWindow, SurfaceStatisticsShownRoundedAndWrittenWhole) {
    test::ScriptedMsgBox msgs;
    Read("s.csv", Lattice(3, 3), w->optMinGridSize);
    struct Case {
        XYZMatrix work;
        double xInt;
        const char *sa, *pa, *ri, *vol, *ratio, *row;
    } cases[] = {
        // A plane rising along x: both cuts give sqrt 2.
        {test::MakeGrid(2, 2, 1, [](int i, int) { return i == 1 ? 0.0 : 1.0; }), 1, "1.414", "1",
         "1.414", "1", "1.41421", "\"SAVol\",1.4142135623731,1,1.4142135623731,1,1.4142135623731"},
        // A level 3 x 3 matrix at height 2, spacing 0.5: volume 3.
        {test::MakeGrid(3, 3, 0.5, [](int, int) { return 2.0; }), 0.5, "1", "1", "1", "3",
         "0.33333", "\"SAVol\",1,1,1,3,.333333333333333"},
    };
    for (const Case& c : cases) {
        w->model.WorkGrid = c.work;
        w->model.WorkSpacing.XInt = w->model.WorkSpacing.YInt = c.xInt;
        w->model.WorkBounds.ZMin = 0;
        w->cmdCalcSAVolStats_Click();
        EXPECT_EQ(w->txtSA->text().toStdString(), c.sa);
        EXPECT_EQ(w->txtPA->text().toStdString(), c.pa);
        EXPECT_EQ(w->txtRI->text().toStdString(), c.ri);
        EXPECT_EQ(w->txtVol->text().toStdString(), c.vol);
        EXPECT_EQ(w->txtSAVolRat->text().toStdString(), c.ratio);
        EXPECT_EQ(dir.read("savol/ssavolstats.csv"),
                  "\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\","
                  "\"SAVolRatio\"\r\n" +
                      std::string(c.row) + "\r\n");
    }
}

// The patch count runs the orientation itself; the tables follow the option chosen on the
// frame, and no image is saved outside the frame's own button.
TEST_F(CSVViewAnalyses, TablesFollowTheChosenOptionNotTheRunMode) {
    test::ScriptedMsgBox msgs;
    w->optProcSlope->setChecked(true);
    EXPECT_TRUE(w->AspectSlopeCalc(AspectSlopeMode::Orientation, false, BatchPosition::Alone));
    EXPECT_EQ(w->model.ProcType, ResultType::Aspect);
    EXPECT_EQ(w->model.ProcGrid.nx, w->model.WorkXLines());
    EXPECT_EQ(w->model.ShadeGradGrid.nx, w->model.WorkXLines());
    EXPECT_TRUE(Exists("slope/tooth1slopestats.csv"));
    EXPECT_TRUE(Exists("slope/tooth1slopedata.csv"));
    EXPECT_FALSE(Exists("orient"));
    EXPECT_FALSE(Exists("tooth1-sl9.bmp"));
    EXPECT_FALSE(Exists("tooth1-asp8.bmp"));
}

TEST_F(CSVViewWindow, AnalysesNeedAWorkMatrixOfThreeByThree) {
    {
        test::ScriptedMsgBox msgs;
        msgs.Expect("Read a point list first", MsgResult::OK, "Orientation/slope");
        msgs.Expect("Read a point list first", MsgResult::OK, "Contour");
        msgs.Expect("Read a point list first", MsgResult::OK, "Height");
        msgs.Expect("Read a point list first", MsgResult::OK, "Statistics");
        msgs.Expect("Read a point list first", MsgResult::OK, "Output image");
        w->cmdProcAspectSlope_Click();
        w->cmdProcContour_Click();
        w->cmdShannonInfo_Click();
        w->cmdCalcSAVolStats_Click();
        w->cmdImageOutput_Click();
    }
    {
        // A 2 x 2 work matrix: no operator fits; a message and no table.
        test::ScriptedMsgBox msgs;
        Read("tiny.csv", Lattice(2, 2), w->optMinGridSize);
        w->model.WorkGrid = XYZMatrix(2, 2);
        for (auto& c : w->model.WorkGrid.cells)
            c.z = 1;
        msgs.Expect("", MsgResult::OK, "");
        w->cmdProcAspectSlope_Click();
        EXPECT_FALSE(Exists("orient"));
        EXPECT_EQ(msgs.Pending(), 0u);
    }
}

TEST_F(CSVViewWindow, RatioOfCalculateStatsNeedsBothFigures) {
    test::ScriptedMsgBox msgs;
    EXPECT_TRUE(w->chkCSSA->isChecked());
    EXPECT_TRUE(w->chkCSVol->isChecked());
    EXPECT_TRUE(w->chkCSSAVolRat->isChecked());
    EXPECT_EQ(w->chkCSSAVolRat->text(), "SA/Vol");
    // Clearing "SA" later leaves the ratio as it is.
    w->chkCSSA->setChecked(false);
    EXPECT_TRUE(w->chkCSSAVolRat->isChecked());
    struct Case {
        bool sa, vol, ratioAfterClick;
    } cases[] = {
        {false, true, false}, {true, false, false}, {false, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        w->chkCSSA->setChecked(c.sa);
        w->chkCSVol->setChecked(c.vol);
        w->chkCSSAVolRat->setChecked(false);
        w->chkCSSAVolRat->click();  // as the user ticks it
        EXPECT_EQ(w->chkCSSAVolRat->isChecked(), c.ratioAfterClick) << c.sa << c.vol;
    }
}

TEST_F(CSVViewWindow, LightTextsAndBarsKeepInStep) {
    test::ScriptedMsgBox msgs;
    w->vscSRHoriz->setValue(120);
    EXPECT_EQ(w->txtSRHoriz->text(), "120");
    w->txtSRVert->setText("30.5");  // halves to even
    EXPECT_EQ(w->vscSRVert->value(), 30);
    EXPECT_EQ(w->txtSRVert->text(), "30.5");  // the typed text stays
    w->vscSRw->setValue(1);
    EXPECT_EQ(w->txtSRw->text(), "1");
    w->txtSRw->setText("0");
    EXPECT_EQ(w->vscSRw->value(), 1);  // typing in "w" does not move its bar
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Every result of the file read before goes when another is read; the title names the
// file. A read that is refused leaves both as they were.
TEST_F(CSVViewAnalyses, ReadingAnotherFileClearsTheResultsOfTheLast) {
    test::ScriptedMsgBox msgs;
    EXPECT_EQ(w->windowTitle(), "CSV Viewer - tooth1.csv");
    w->cmdCalcSAVolStats_Click();
    w->cmdShannonInfo_Click();
    w->cmdProcAspectSlope_Click();
    w->picBoxD_MouseMove(0, 0, 20, 20);
    w->CopyPicBoxProc(-1, 1);
    ASSERT_FALSE(w->txtSA->text().isEmpty());
    ASSERT_FALSE(w->lblShannonInfo->text().isEmpty());
    ASSERT_FALSE(w->lblX_D->text().isEmpty());
    ASSERT_TRUE(w->ProcViewState.Shown);
    ASSERT_EQ(w->model.Boxes[1].XLines(), w->model.WorkXLines());

    // A refused read changes nothing.
    msgs.Expect("not a number");
    Read("bad.csv", "x,y,z\n1,2,3\n");
    EXPECT_EQ(w->windowTitle(), "CSV Viewer - tooth1.csv");
    EXPECT_FALSE(w->txtSA->text().isEmpty());
    EXPECT_FALSE(w->lblShannonInfo->text().isEmpty());

    Read("tooth2.csv", ToothSurface(12, kStep), w->optMinGridSize);
    EXPECT_EQ(w->windowTitle(), "CSV Viewer - tooth2.csv");
    for (const QLineEdit* t : {w->txtSA, w->txtPA, w->txtRI, w->txtVol, w->txtSAVolRat})
        EXPECT_EQ(t->text(), "") << t->objectName().toStdString();
    EXPECT_EQ(w->lblShannonInfo->text(), "");
    EXPECT_EQ(w->lblX_D->text(), "");
    EXPECT_EQ(w->lblZR_D->text(), "");
    EXPECT_FALSE(w->model.SAVolStats.has_value());
    EXPECT_FALSE(w->ProcViewState.Shown);
    EXPECT_EQ(w->model.ProcType, ResultType::None);
    EXPECT_TRUE(w->model.Fields.aspect.Empty());
    EXPECT_TRUE(w->model.ShadeGradGrid.Empty());
    EXPECT_EQ(w->model.Boxes[1].XLines(), 0);
    EXPECT_EQ(w->model.WorkXLines(), 14);
}

// On a laptop's screen (1366 x 768, less a panel and the title bar) the controls a user
// needs first are in view without scrolling: the file picker with "Dir", the file name,
// "Read CSV", "View on click", the grid size and the step's status line; the views and
// the analyses scroll, each in its own area (they were reached only by scrolling the
// whole window down, and the analyses by scrolling it sideways).
TEST_F(CSVViewWindow, OnALaptopScreenTheFileControlsAreInViewAndTheRestScrolls) {
    test::ScriptedMsgBox msgs;
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 700);
    // Laid out at that size inside a host: a window of the test's own screen would be
    // fitted to that screen instead.
    QWidget host;
    w->setParent(&host);
    w->setGeometry(0, 0, 1366, 700);
    host.show();
    // The layout settles once the controls' style and fonts are known: two rounds.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->size(), QSize(1366, 700));
    auto inView = [&](const QWidget* c) -> std::string {
        if (!c->isVisibleTo(w.get())) return "hidden";
        const QRect r(c->mapTo(w.get(), QPoint(0, 0)), c->size());
        if (!w->rect().contains(r)) return "outside the window";
        for (const QWidget* p = c->parentWidget(); p && p != w.get(); p = p->parentWidget())
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
                if (!area->viewport()->rect().contains(
                        QRect(c->mapTo(area->viewport(), QPoint(0, 0)), c->size())))
                    return "out of view until scrolled";
            }
        return {};
    };
    for (const QWidget* c : std::initializer_list<const QWidget*>{
             w->Drive1, w->Dir1, w->File1, w->Text1, w->Command3, w->cmdReadCSV, w->chkViewOnClick,
             w->chkOrigModelFile, w->fraGridSize, w->optMinGridSize, w->optMinGridSize1,
             w->optDefaultGridSize, w->optOtherGridSize, w->txtGridSizeX, w->txtGridSizeY,
             w->stepStatus, w->stepStatus->Line(), w->cmdExit})
        EXPECT_EQ(inView(c), "") << c->objectName().toStdString();
    // The views and the analyses are there by scrolling; the analyses only up and down.
    const auto* views = w->findChild<QScrollArea*>("scrCSVView");
    const auto* analyses = w->findChild<QScrollArea*>("scrCSVAnalyses");
    ASSERT_NE(views, nullptr);
    ASSERT_NE(analyses, nullptr);
    EXPECT_TRUE(views->isAncestorOf(w->picBoxD));
    EXPECT_TRUE(views->isAncestorOf(w->cmdCopyPicBox));
    EXPECT_TRUE(analyses->isAncestorOf(w->fraCSVProcessing));
    EXPECT_TRUE(analyses->isAncestorOf(w->SSTab1));
    EXPECT_GT(analyses->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(analyses->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(inView(w->cmdProcAspectSlope), "");
    w->setParent(nullptr);
}

// A read that memory does not suffice for leaves the window on the file before: its
// title, its matrices (all of that file) and what a measurement of it gives. Under an
// memory limit 120 MB above what the process holds, a list of 1000 x 1000 points
// (whose grid, copies and views take about 140 MB) is refused, naming the file and the
// memory; the window once kept the new file's size with the old file's cells, and the
// next measurement read past them and crashed.
TEST_F(CSVViewWindow, AReadMemoryDoesNotSufficeForLeavesTheFileBefore) {
    test::ScriptedMsgBox msgs;
    Read("small.csv", ToothSurface(12, 0.05), w->optMinGridSize);
    w->cmdCalcSAVolStats_Click();
    const QString area = w->txtSA->text();
    ASSERT_FALSE(area.isEmpty());
    const std::string fault = test::InChild([&]() -> std::string {
        msgs.AllowAny();
        std::string big;
        big.reserve(24'000'000);
        char line[64];
        for (int j = 0; j < 1000; ++j)
            for (int i = 0; i < 1000; ++i) {
                const int n = std::snprintf(line, sizeof line, "%.3f,%.3f,%.4f\r\n", i * 0.025,
                                            j * 0.025, 1 + 0.001 * ((i * 7 + j * 3) % 1000));
                big.append(line, static_cast<std::size_t>(n));
            }
        dir.write("big.csv", big);
        std::string().swap(big);
        if (!test::LimitMemoryTo(120e6)) return "the limit cannot be set";
        Read("big.csv", "");
        std::string faults;
        auto fault = [&](const std::string& f) { faults += f + "; "; };
        std::string shown;
        for (const test::ShownMsg& m : msgs.Shown())
            shown += "\"" + m.text + "\" ";
        if (msgs.Shown().size() != 1 ||
            msgs.Shown()[0].text.find(dir.file("big.csv")) == std::string::npos ||
            msgs.Shown()[0].text.find("memory") == std::string::npos)
            fault("not one message naming the file and the memory: " + shown);
        if (w->windowTitle() != "CSV Viewer - small.csv")
            fault("the title is " + w->windowTitle().toStdString());
        for (const XYZMatrix* m : {&w->model.CSV.Grid, &w->model.WorkGrid, &w->model.ProcGrid})
            if (m->nx != 14 || m->ny != 14 || m->cells.size() != 196u)
                fault("a matrix of " + std::to_string(m->nx) + " x " + std::to_string(m->ny) +
                      " with " + std::to_string(m->cells.size()) + " cells");
        if (w->model.CSVFile.Base != "small")
            fault("the outputs are named after " + w->model.CSVFile.Base);
        w->cmdCalcSAVolStats_Click();
        if (w->txtSA->text() != area)
            fault("the surface area is " + w->txtSA->text().toStdString() + ", not " +
                  area.toStdString());
        return faults;
    });
    EXPECT_EQ(fault, "");
}

// Esc during a read stops it: the grid, the title and the views stay as they were, no
// message is shown, and the progress bar is put away.
TEST_F(CSVViewWindow, EscStopsALongRead) {
    test::ScriptedMsgBox msgs;
    Read("small.csv", Lattice(5, 5), w->optMinGridSize);
    std::string big;
    big.reserve(20'000'000);
    char line[64];
    for (int j = 0; j < 1000; ++j)
        for (int i = 0; i < 1000; ++i) {
            const int n = std::snprintf(line, sizeof line, "%.3f,%.3f,%.4f\r\n", i * 0.025,
                                        j * 0.025, 1 + 0.001 * ((i * 7 + j * 3) % 1000));
            big.append(line, static_cast<std::size_t>(n));
        }
    dir.write("big.csv", big);
    bool barShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { barShown |= w->pbarProgress->isVisible(); });
    watch.start(1);
    w->show();
    QCoreApplication::postEvent(w->cmdReadCSV,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    Read("big.csv", "");
    watch.stop();
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(w->pbarProgress->isVisible());
    EXPECT_EQ(w->model.CSVXLines(), 7);
    EXPECT_EQ(w->windowTitle(), "CSV Viewer - small.csv");
    EXPECT_EQ(w->model.CSVFile.Base, "small");
}

// "Original model file" through a read: heights negated, then moved so the lowest is 0.
TEST_F(CSVViewWindow, OriginalModelFileTurnsTheHeightsOver) {
    test::ScriptedMsgBox msgs;
    w->chkOrigModelFile->setChecked(true);
    Read("model.csv", "1,1,5\n2,1,7\n3,1,9\n1,2,5\n2,2,7\n3,2,9\n", w->optMinGridSize);
    EXPECT_EQ(w->model.CSV.Bounds.ZMin, 0);
    EXPECT_EQ(w->model.CSV.Bounds.ZMax, 4);
    EXPECT_EQ(w->model.CSV.Grid(2, 2).z, 4);
    EXPECT_EQ(w->model.CSV.Grid(3, 2).z, 2);
    EXPECT_EQ(w->model.CSV.Grid(4, 3).z, 0);
    EXPECT_EQ(w->model.WorkZMax, 4);
    w->chkOrigModelFile->setChecked(false);
    Read("model.csv", "", w->optMinGridSize);
    EXPECT_EQ(w->model.CSV.Grid(2, 2).z, 5);
    EXPECT_EQ(w->model.CSV.Bounds.ZMin, 5);
}

// "Threshold <=" colours the loaded-grid view: cells at or below the number green.
TEST_F(CSVViewWindow, ThresholdColoursTheLoadedGridView) {
    test::ScriptedMsgBox msgs;
    Read("t.csv", Lattice(24, 24), w->optDefaultGridSize);  // z = 10 column + row
    auto greens = [&] {
        int n = 0;
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= 24; ++c) {
                const bool green = w->CSVView.pixels[w->CSVView.At(c - 1, 24 - r)] == kGreenRgb;
                const bool low = 10 * c + r <= 33;
                if (w->chkThresholdB->isChecked()) {
                    EXPECT_EQ(green, low) << c << "," << r;
                }
                n += green;
            }
        return n;
    };
    EXPECT_EQ(greens(), 0);
    w->chkThresholdB->setChecked(true);
    w->txtThresholdB->setText("33");
    w->cmdViewCSV_Click();
    EXPECT_EQ(greens(), 23 + 13 + 3);  // rows 1..23 of column 1, 1..13 of 2, 1..3 of 3
    // The picture shown is the one drawn: green at the bottom left (column 1, row 1),
    // not at the top left (column 1, row 24: z = 34).
    const QImage shown = w->picBoxD->Image();
    EXPECT_EQ(shown.pixel(1, shown.height() - 2), kGreenRgb);
    EXPECT_NE(shown.pixel(1, 1), kGreenRgb);
    w->chkThresholdB->setChecked(false);
    w->cmdViewCSV_Click();
    EXPECT_EQ(greens(), 0);
}

// "Min slope": the slope image colours cells at or below the minimum red and steeper
// ones green, the orientation image greys cells below it, and both names carry it.
TEST_F(CSVViewWindow, MinSlopeColoursAndNamesTheImages) {
    test::ScriptedMsgBox msgs;
    std::ostringstream surface;  // z = 0.05 x^2: steeper towards higher columns
    for (int j = 1; j <= 7; ++j)
        for (int i = 1; i <= 9; ++i)
            surface << i << "," << j << "," << 0.05 * i * i << "\r\n";
    Read("q.csv", surface.str(), w->optMinGridSize);
    w->chkUseMinSlope->setChecked(true);
    w->txtMinSlope->setText("20");

    w->optProcSlope->setChecked(true);
    w->cmdProcAspectSlope_Click();
    ASSERT_TRUE(Exists("q-sl9_20.bmp"));
    const XYZMatrix gradient = w->model.ProcGrid;
    const int X = gradient.nx, Y = gradient.ny;
    auto degrees = [&](int c, int r) { return std::atan(gradient(c, r).z) * 180 / M_PI; };
    const QImage slope(QString::fromStdString(dir.file("q-sl9_20.bmp")));
    int red = 0, green = 0;
    for (int r = 1; r <= Y; ++r)
        for (int c = 1; c <= X; ++c) {
            if (gradient(c, r).z == kEmptyZ) continue;
            const QRgb p = slope.pixel(c - 1, Y - r);
            if (degrees(c, r) <= 20) {
                EXPECT_EQ(qGreen(p), 0) << c << "," << r;
                ++red;
            } else {
                EXPECT_EQ(qRed(p), 0) << c << "," << r;
                EXPECT_GT(qGreen(p), 0) << c << "," << r;
                ++green;
            }
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);

    w->optProcAspect->setChecked(true);
    w->cmdProcAspectSlope_Click();
    ASSERT_TRUE(Exists("q-asp8_20.bmp"));
    const QImage asp(QString::fromStdString(dir.file("q-asp8_20.bmp")));
    for (int r = 1; r <= Y; ++r)
        for (int c = 1; c <= X; ++c) {
            if (gradient(c, r).z == kEmptyZ) continue;
            // Rising towards higher columns faces 270: class 7, red.
            EXPECT_EQ(asp.pixel(c - 1, Y - r),
                      degrees(c, r) < 20 ? qRgb(128, 128, 128) : qRgb(255, 0, 0))
                << c << "," << r;
        }

    w->chkUseMinSlope->setChecked(false);
    w->cmdProcAspectSlope_Click();
    ASSERT_TRUE(Exists("q-asp8.bmp"));
    const QImage plain(QString::fromStdString(dir.file("q-asp8.bmp")));
    for (int r = 1; r <= Y; ++r)
        for (int c = 1; c <= X; ++c)
            if (gradient(c, r).z != kEmptyZ) {
                EXPECT_EQ(plain.pixel(c - 1, Y - r), qRgb(255, 0, 0)) << c << "," << r;
            }
}

// The four light boxes feed the shaded relief as azimuth ("Horiz"), altitude ("Vert"),
// specular exponent ("b") and Lambert weight ("w"): the window's picture is the one
// drawn with those, and not the one drawn with any two of them swapped.
TEST_F(CSVViewAnalyses, LightBoxesFeedTheirOwnShadedReliefValue) {
    test::ScriptedMsgBox msgs;
    w->optProcShadRel->setChecked(true);
    w->txtSRHoriz->setText("200");
    w->txtSRVert->setText("30");
    w->txtSRb->setText("7");
    w->txtSRw->setText("0.5");
    w->cmdProcAspectSlope_Click();
    auto drawn = [&](ShadeLight light) {
        RenderOptions o;
        o.kind = ResultKind::ShadedRelief;
        o.light = light;
        return RenderResult(w->model.ProcGrid, o, &w->model.ShadeGradGrid, &w->model.Fields.aspect)
            .value;
    };
    auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
        return true;
    };
    ASSERT_FALSE(w->ProcViewValue.empty());
    EXPECT_TRUE(same(w->ProcViewValue, drawn({200, 30, 7, 0.5})));
    const ShadeLight swapped[] = {{30, 200, 7, 0.5}, {7, 30, 200, 0.5}, {200, 7, 30, 0.5},
                                  {200, 30, 0.5, 7}, {0.5, 30, 7, 200}, {200, 0.5, 7, 30}};
    for (const ShadeLight& l : swapped)
        EXPECT_FALSE(same(w->ProcViewValue, drawn(l)))
            << l.azimuth << " " << l.altitude << " " << l.b << " " << l.w;
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Esc while the views of a new file are drawn stops the drawing, but the file stays read:
// the work matrix is its copy, so no analysis runs on the old file under the new name.
TEST_F(CSVViewWindow, EscWhileDrawingKeepsTheMatricesOfOneFile) {
    test::ScriptedMsgBox msgs;
    Read("a.csv", Lattice(5, 5), w->optMinGridSize);
    dir.write("b.csv", Lattice(9, 8));
    // The moment the views of b.csv report their progress, the user presses Esc.
    QObject::connect(w->pbarProgress, &QProgressBar::valueChanged, [&] {
        if (w->model.CSVFile.Base == "b") SetAbortRequested(true);
    });
    Read("b.csv", "");
    EXPECT_EQ(w->windowTitle(), "CSV Viewer - b.csv");
    EXPECT_EQ(w->model.CSVXLines(), 11);
    EXPECT_EQ(w->model.WorkXLines(), 11);
    EXPECT_EQ(w->model.WorkYLines(), 10);
    EXPECT_EQ(w->model.ProcXLines(), 11);
    EXPECT_FALSE(w->pbarProgress->isVisible());
}

}  // namespace
}  // namespace orv
