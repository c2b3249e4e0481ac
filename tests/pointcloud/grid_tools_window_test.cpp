// The point-cloud window's grid tools end to end, in both dialects: the user's points
// (written by the scripted prompt while it waits, as the user saves them from the
// digitise tool), the files beside the grid, the grids the engine writes and the maps
// the plot adds.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/automation/documents.h"
#include "engine/automation/plotmodel.h"
#include "engine/grid/gridfile.h"
#include "engine/ui/mapview.h"
#include "gridfns/frmSurfFns.h"
#include "platform/progressbar.h"
#include "pointcloud/frmPtCloud.h"
#include "support/blank_pattern.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class PtCloudGrids : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        MakeWindow(nullptr);
    }
    // The window on the test's folder, with the given plot choices (none: its own).
    void MakeWindow(PlotSettings* plot) {
        w.reset();
        w = plot ? std::make_unique<frmPtCloud>(*plot) : std::make_unique<frmPtCloud>();
        w->Form_Load();
        w->cmbFileType->setCurrentText("Show all files (*.*)");
        w->File2->SetPath(QString::fromStdString(dir.str()));
    }
    void TearDown() override {
        w.reset();
        SurferTest::TearDown();
    }
    void Add(const std::string& name) {
        w->File2->Refresh();
        w->Text2->setText(QString::fromStdString(name));
        w->cmdAddFilename->click();
    }
    // The prompt answered OK after the user saved `points` as digit.dat; the grid the
    // engine window showed meanwhile goes to `shown`.
    void UserDigitises(ScriptedMsgBox& box, const std::string& instruction,
                       const std::string& points) {
        box.Expect(instruction + "\n\rSave as digit.dat in same directory as grid then press 'OK'.",
                   MsgResult::OK, "Digitise map", [this, points] {
                       shown = ShownGrid();
                       dir.write("digit.dat", points);
                   });
    }
    // The grid of the first map in the engine window's active map view.
    std::string ShownGrid() const {
        QApplication::processEvents();
        auto* win = qobject_cast<engine::EngineWindow*>(engine::InstanceWindow(w->SurferApp.get()));
        if (!win || !win->ActiveMapView()) return {};
        const auto maps = win->ActiveMapView()->Document().Page().Maps();
        return maps.empty() ? std::string() : maps.front()->GridPath();
    }
    engine::Grid Read(const std::string& name) const {
        return engine::ReadGridFile(dir.file(name));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    // Blank nodes of the grid (an 11 x 9 one in these tests).
    std::string Pattern(const std::string& name) const { return BlankPattern(Read(name)); }
    std::shared_ptr<engine::PlotDocument> Plot() const {
        return engine::AsPlot(w->SurferApp->ActiveDocument(), "test");
    }
    static std::vector<std::shared_ptr<engine::plot::Text>> Texts(const engine::plot::Page& page) {
        std::vector<std::shared_ptr<engine::plot::Text>> texts;
        for (const auto& s : page.Shapes())
            if (auto t = std::dynamic_pointer_cast<engine::plot::Text>(s)) texts.push_back(t);
        return texts;
    }
    static constexpr const char* kBlankPrompt =
        "Use 'Digitise' to digitise area of X to be blanked.";
    static constexpr const char* kExtractPrompt =
        "Use 'Digitise' to digitise bottom left and top right of area in X to keep.";
    static constexpr const char* kSquare = "2.5,1.5\r\n7.5,1.5\r\n7.5,5.5\r\n2.5,5.5\r\n";

    std::unique_ptr<frmPtCloud> w;
    std::string shown;
};

TEST_P(PtCloudGrids, BlankOutsideAndInside) {
    WritePlaneGrid("X.grd");
    struct Case {
        QRadioButton* option;
        const char* flag;
        char in, out;  // the nodes inside the area and those outside
    };
    const Case cases[] = {{w->optBlankOutside, "0", '.', '#'}, {w->optBlankInside, "1", '#', '.'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        c.option->setChecked(true);
        Add("X.grd");
        ScriptedMsgBox box;
        UserDigitises(box, kBlankPrompt, kSquare);
        w->cmdBlank->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(shown, dir.file("X.grd"));  // the user digitises on the grid
        EXPECT_EQ(dir.read("Xblnpts.dat"), kSquare);
        // Four points: the count 5 and the flag, the points, the first point again, in
        // 14-column zones.
        EXPECT_EQ(dir.read("Xblnpts.bln"), std::string(" 5            ") + c.flag +
                                               "\r\n"
                                               " 2.5           1.5 \r\n"
                                               " 7.5           1.5 \r\n"
                                               " 7.5           5.5 \r\n"
                                               " 2.5           5.5 \r\n"
                                               " 2.5           1.5 \r\n");
        const std::string o(1, c.out), i(1, c.in);
        const std::string outRow = o + o + o + o + o + o + o + o + o + o + o + "\n";
        const std::string inRow = o + o + o + i + i + i + i + i + o + o + o + "\n";
        EXPECT_EQ(Pattern("Xb.grd"),
                  outRow + outRow + outRow + inRow + inRow + inRow + inRow + outRow + outRow);
        EXPECT_EQ(w->txtNoFiles->text(), "0");  // a completed run clears the list
    }
}

// A grid the engine cannot read in the middle of the list is set aside: the grids after it
// are blanked or cut down, and the tool names it with the engine's reason.
TEST_P(PtCloudGrids, ABadGridInTheListIsSetAside) {
    WritePlaneGrid("X.grd");
    WritePlaneGrid("Z.grd");
    dir.write("B.grd", "DSAA\r\n10 10\r\n0 9\r\n0 9\r\n0 1\r\n");  // no nodes
    const struct {
        bool blank;
        const char* step;
        const char* done;
        const char* out;  // of Z
    } tools[] = {
        {true, "Digitise and blank grid", "blanked", "Zb.grd"},
        {false, "Extract smaller grid", "cut down", "Zr2.grd"},
    };
    w->chkRedArea->setChecked(false);
    w->chkRedRow->setChecked(true);
    w->chkPlotSurfer->setChecked(false);
    for (const auto& t : tools) {
        SCOPED_TRACE(t.step);
        for (const char* name : {"X.grd", "B.grd", "Z.grd"})
            Add(name);
        ScriptedMsgBox box;
        // The grid that cannot be read is refused before the user is asked for its area.
        if (t.blank)
            for (const char* base : {"X", "Z"})
                UserDigitises(
                    box,
                    std::string("Use 'Digitise' to digitise area of ") + base + " to be blanked.",
                    kSquare);
        box.Expect(
            std::string("Not ") + t.done + ": 1 of 3 files.\r\n\r\n" + dir.file("B.grd") + ":\r\n",
            MsgResult::OK, t.step);
        (t.blank ? w->cmdBlank : w->cmdExtract)->click();
        EXPECT_EQ(box.Pending(), 0u);
        ASSERT_FALSE(box.Shown().empty());
        EXPECT_NE(box.Shown().back().text.find("B.grd\": truncated"), std::string::npos);
        EXPECT_TRUE(Exists(t.out));
        const std::string line = w->stepStatus->Text().toStdString();
        EXPECT_NE(line.find(std::string(t.step) + ": 2 of 3 files " + t.done + "; not " + t.done +
                            ": B.grd."),
                  std::string::npos)
            << line;
        EXPECT_EQ(w->txtNoFiles->text(), "0");
    }
}

TEST_P(PtCloudGrids, ExtractBoxAndEveryNthNode) {
    const Plane plane;
    WritePlaneGrid("X.grd", plane);
    struct Case {
        bool area, rows;
        const char* step;
        const char* corners;  // digitised; none when the area is kept
        const char* out;
        double xMin, xMax, yMin, yMax;
        int cols, rowsKept;
    };
    const Case cases[] = {
        {true, true, "3", "2.5,1.5\r\n7.5,5.5\r\n", "Xer3.grd", 3, 6, 2, 5, 2, 2},
        {false, true, "2", nullptr, "Xr2.grd", 0, 10, 0, 8, 6, 5},
        // The second corner's y just below a node: the row beyond the box stays out.
        {true, false, "2", "1.5,0.5\r\n8.5,5.9999999\r\n", "Xe.grd", 2, 8, 1, 5, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        w->chkRedArea->setChecked(c.area);
        w->chkRedRow->setChecked(c.rows);
        w->txtRedRow->setText(c.step);
        w->chkPlotSurfer->setChecked(false);
        Add("X.grd");
        ScriptedMsgBox box;
        if (c.corners) UserDigitises(box, kExtractPrompt, c.corners);
        w->cmdExtract->click();
        EXPECT_EQ(box.Pending(), 0u);
        if (c.corners) {
            EXPECT_EQ(shown, dir.file("X.grd"));
            EXPECT_EQ(dir.read("Xextpts.dat"), c.corners);
        }
        const engine::Grid g = Read(c.out);
        EXPECT_EQ(g.nCols, c.cols);
        EXPECT_EQ(g.nRows, c.rowsKept);
        EXPECT_NEAR(g.xMin, c.xMin, 1e-9);
        EXPECT_NEAR(g.xMax, c.xMax, 1e-9);
        EXPECT_NEAR(g.yMin, c.yMin, 1e-9);
        EXPECT_NEAR(g.yMax, c.yMax, 1e-9);
        for (int r = 0; r < g.nRows; ++r)
            for (int k = 0; k < g.nCols; ++k)
                EXPECT_NEAR(g.at(k, r), plane(g.xMin + k * g.dx(), g.yMin + r * g.dy()), 1e-5);
        EXPECT_EQ(w->txtNoFiles->text(), "0");
    }
    // Under version 6 the spacing came from the volume report saved beside the grid.
    EXPECT_EQ(Exists("volume.dat"), GetParam() == 6);
}

TEST_P(PtCloudGrids, StopsThatKeepTheListAndWriteNoGrid) {
    WritePlaneGrid("X.grd");
    struct Case {
        const char* what;
        bool extract;
        std::function<void(ScriptedMsgBox&)> user;
    };
    const auto old = [this] {
        // Left from an earlier step, saved well before the prompt.
        dir.write("digit.dat", "7.5,5.5\r\n2.5,1.5\r\n");
        std::filesystem::last_write_time(
            dir.file("digit.dat"),
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    const Case cases[] = {
        {"cancel at the blank prompt", false,
         [&](ScriptedMsgBox& box) { box.Expect(kBlankPrompt, MsgResult::Cancel, "Digitise map"); }},
        {"cancel at the extract prompt", true,
         [&](ScriptedMsgBox& box) {
             box.Expect(kExtractPrompt, MsgResult::Cancel, "Digitise map");
         }},
        {"top right digitised first", true,
         [&](ScriptedMsgBox& box) {
             UserDigitises(box, kExtractPrompt, "7.5,5.5\r\n2.5,1.5\r\n");
             box.Expect("Points invalid - redigitise points.", MsgResult::OK, "");
         }},
        {"old digit file refused", true,
         [&](ScriptedMsgBox& box) {
             old();
             box.Expect(kExtractPrompt, MsgResult::OK, "Digitise map");
             box.Expect("digit.dat was not saved after this step began. Use it anyway?",
                        MsgResult::No, "Digitise map");
         }},
        {"old digit file refused by the blank", false,
         [&](ScriptedMsgBox& box) {
             old();
             box.Expect(kBlankPrompt, MsgResult::OK, "Digitise map");
             box.Expect("digit.dat was not saved after this step began. Use it anyway?",
                        MsgResult::No, "Digitise map");
         }},
        // Between two nodes across: the engine refuses, and the message names the grid.
        {"box narrower than the nodes", true,
         [&](ScriptedMsgBox& box) {
             UserDigitises(box, kExtractPrompt, "2.2,1.5\r\n2.8,5.5\r\n");
             box.Expect("GridExtract failed for " + dir.file("X.grd"));
         }},
        {"OK without saving", false,
         [&](ScriptedMsgBox& box) {
             std::filesystem::remove(dir.file("digit.dat"));
             box.Expect(kBlankPrompt, MsgResult::OK, "Digitise map");
             box.Expect("digit.dat was not found", MsgResult::OK, "Digitise map");
         }},
    };
    w->chkRedArea->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Add("X.grd");
        ScriptedMsgBox box;
        c.user(box);
        (c.extract ? w->cmdExtract : w->cmdBlank)->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_FALSE(Exists("Xe.grd"));
        EXPECT_FALSE(Exists("Xb.grd"));
        EXPECT_FALSE(Exists("Xblnpts.bln"));
        EXPECT_EQ(w->txtNoFiles->text(), "1");  // the list is kept
        // Cancel is a stop, and the line says so.
        if (std::string(c.what).rfind("cancel", 0) == 0) {
            EXPECT_EQ(w->stepStatus->Text().toStdString(),
                      std::string("Stopped: ") +
                          (c.extract ? "Extract smaller grid" : "Digitise and blank grid") +
                          ". Nothing was written.");
        }
        w->cmdClearFilenames->click();
    }
}

// Points the step cannot take are refused before their copy replaces the one an earlier
// run left beside the grid.
TEST_P(PtCloudGrids, ARefusedDigitisationKeepsTheEarlierCopy) {
    WritePlaneGrid("X.grd");
    struct Case {
        const char* what;
        bool extract;
        const char* points;
        std::string refusal;
        const char* copy;
    } cases[] = {
        {"one corner", true, "2.5,1.5\r\n", "holds 1 point; this step needs 2", "Xextpts.dat"},
        {"corners the wrong way round", true, "7.5,5.5\r\n2.5,1.5\r\n",
         "Points invalid - redigitise points.", "Xextpts.dat"},
        {"two points of an area", false, "2.5,1.5\r\n7.5,1.5\r\n",
         "holds 2 points; this step needs 3", "Xblnpts.dat"},
    };
    w->chkRedArea->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(c.copy, "the points of an earlier run\r\n");
        Add("X.grd");
        ScriptedMsgBox box;
        UserDigitises(box, c.extract ? kExtractPrompt : kBlankPrompt, c.points);
        box.Expect(c.refusal);
        (c.extract ? w->cmdExtract : w->cmdBlank)->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(dir.read(c.copy), "the points of an earlier run\r\n");
        EXPECT_EQ(w->txtNoFiles->text(), "1");  // the list is kept
        w->cmdClearFilenames->click();
    }
}

// Esc while a grid is blanked or extracted (as soon as the progress moves, in this window
// or in the engine's status bar): the run stops with the list kept, and the status line
// names what it wrote before the stop.
TEST_P(PtCloudGrids, AStoppedRunSaysWhatItWrote) {
    WritePlaneGrid("X.grd");
    struct Case {
        const char* what;
        bool extract;
        const char* line;
    };
    const Case cases[] = {
        {"blank", false,
         "Stopped: Digitise and blank grid. Written before the stop: Xblnpts.dat, Xblnpts.bln."},
        {"extract every 2nd node", true, "Stopped: Extract smaller grid. Nothing was written."},
    };
    w->chkRedArea->setChecked(false);
    w->chkRedRow->setChecked(true);
    w->txtRedRow->setText("2");
    const SurferRef app = AttachSurfer(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Add("X.grd");
        ScriptedMsgBox box;
        if (!c.extract) UserDigitises(box, kBlankPrompt, kSquare);
        {
            EscWhenProgressMoves esc({w->stepStatus->Bar(), EngineMemberBar(app.get())});
            (c.extract ? w->cmdExtract : w->cmdBlank)->click();
        }
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(w->stepStatus->Text().toStdString(), c.line);
        EXPECT_FALSE(Exists("Xb.grd"));
        EXPECT_FALSE(Exists("Xer2.grd"));
        EXPECT_EQ(w->txtNoFiles->text(), "1");  // the list is kept
        w->cmdClearFilenames->click();
    }
}

TEST_P(PtCloudGrids, OldDigitFileTakenWhenTheUserSaysSo) {
    WritePlaneGrid("X.grd");
    dir.write("digit.dat", kSquare);
    std::filesystem::last_write_time(
        dir.file("digit.dat"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    Add("X.grd");
    ScriptedMsgBox box;
    box.Expect(kBlankPrompt, MsgResult::OK, "Digitise map");
    box.Expect("digit.dat was not saved after this step began. Use it anyway?", MsgResult::Yes,
               "Digitise map");
    w->cmdBlank->click();
    EXPECT_EQ(dir.read("Xblnpts.dat"), kSquare);
    EXPECT_TRUE(Exists("Xb.grd"));
}

TEST_P(PtCloudGrids, StepRefusedBeforeAnythingIsAsked) {
    WritePlaneGrid("X.grd");
    w->chkRedArea->setChecked(true);
    w->chkRedRow->setChecked(true);
    for (const char* step : {"0", "-1", "none"}) {
        SCOPED_TRACE(step);
        w->txtRedRow->setText(step);
        Add("X.grd");
        ScriptedMsgBox box;
        box.Expect("is not a whole number of 1 or more", MsgResult::OK, "Extract smaller grid");
        w->cmdExtract->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(w->txtNoFiles->text(), "1");
        w->cmdClearFilenames->click();
    }
    // Neither option: nothing happens, the list is kept.
    w->chkRedArea->setChecked(false);
    w->chkRedRow->setChecked(false);
    Add("X.grd");
    w->cmdExtract->click();
    EXPECT_EQ(w->txtNoFiles->text(), "1");
    EXPECT_FALSE(Exists("volume.dat"));
}

// Three grids extracted and plotted as the grid functions window's options say, through
// the plot choices the program hands both windows; a window made on its own plots with
// the defaults.
TEST_P(PtCloudGrids, PlotsFollowTheGridFunctionsWindowsOptions) {
    using engine::plot::MapType;
    PlotSettings plot;
    frmSurfFns fns(plot);
    fns.Form_Load();
    struct Case {
        const char* what;
        bool shared;  // the window plots with the grid functions window's choices
        QRadioButton* option;
        bool label;
        std::optional<MapType> type;  // none: no map
        bool moved;
    };
    const Case cases[] = {
        {"defaults of a window made on its own", false, nullptr, true, MapType::Relief, true},
        {"relief", true, fns.optRelief, true, MapType::Relief, true},
        {"contour, not moved", true, fns.optContour, true, MapType::Contour, false},
        {"relief without label", true, fns.optRelief, false, MapType::Relief, true},
        {"image: no map", true, fns.optImage, true, std::nullopt, false},
    };
    const Plane planes[] = {{0.5, -0.25, 3}, {-0.3, 0.6, 1}, {1, 1, 0}};
    for (int k = 0; k < 3; ++k)
        WritePlaneGrid(std::string(1, static_cast<char>('a' + k)) + ".grd", planes[k]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::QuitAllInstances();
        MakeWindow(c.shared ? &plot : nullptr);
        w->chkRedRow->setChecked(true);
        if (c.option) c.option->setChecked(true);
        fns.chkLabelSurfer->setChecked(c.label);
        for (const char* name : {"a.grd", "b.grd", "c.grd"})
            Add(name);
        w->cmdExtract->click();
        // The maps and labels of every page: a map that would stand over another (the
        // contour maps, where the engine puts them) goes to a page of its own.
        std::vector<std::shared_ptr<engine::plot::Map>> maps;
        std::vector<std::shared_ptr<engine::plot::Text>> texts;
        std::size_t pages = 0;
        for (const auto& d : w->SurferApp->AllDocuments())
            if (const auto doc = std::dynamic_pointer_cast<engine::PlotDocument>(d)) {
                const auto onPage = doc->Page().Maps();
                const auto labels = Texts(doc->Page());
                pages += !onPage.empty();
                maps.insert(maps.end(), onPage.begin(), onPage.end());
                texts.insert(texts.end(), labels.begin(), labels.end());
            }
        EXPECT_EQ(pages, !c.type ? 0u : c.moved ? 1u : 3u);
        ASSERT_EQ(maps.size(), c.type ? 3u : 0u);
        ASSERT_EQ(texts.size(), c.type && c.label ? 3u : 0u);
        for (std::size_t k = 0; k < maps.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const auto& m = *maps[k];
            const std::string out = std::string(1, static_cast<char>('a' + k)) + "r2";
            EXPECT_EQ(m.Type(), *c.type);
            EXPECT_EQ(m.GridPath(), dir.file(out + ".grd"));
            const double centre = 10.19 + 10.0 * static_cast<double>(k + 1);
            if (c.moved)
                EXPECT_NEAR(m.Left() + m.XLength() / 2, centre, 1e-9);
            else
                EXPECT_NEAR(m.Left() + m.XLength() / 2, maps[0]->Left() + maps[0]->XLength() / 2,
                            1e-9);
            if (texts.empty()) continue;
            const auto& t = *texts[k];
            EXPECT_EQ(t.Content(), out + ".grd");
            EXPECT_NEAR(t.X(), centre, 1e-9);
            EXPECT_NEAR(t.Y(), 14.63 - m.YLength() / 2 - 1, 1e-9);
            EXPECT_EQ(t.GetFont().hAlign, 2);
            EXPECT_EQ(t.GetFont().vAlign, 4);
        }
    }
    EXPECT_FALSE(fns.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Dialects, PtCloudGrids, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
