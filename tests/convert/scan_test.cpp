// A tooth-like scan through the conversion window at its default settings: whatever the
// grid interval, the undercuts under the bulging flanks go and the grid follows the
// crown's top surface; settings finer than the points' spacing are named before anything
// is written.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "convert/core/pointconvert.h"
#include "convert/frmConversion.h"
#include "engine/grid/gridfile.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/progressbar.h"
#include "shell/controls.h"
#include "support/esc_on_progress.h"
#include "support/recorded.h"
#include "support/scripted_msgbox.h"

#include "conversion_fixture.h"
#include "toothmesh.h"

namespace orv::test {
namespace {

class ToothScan : public Conversion {
  protected:
    void SetUp() override {
        Conversion::SetUp();
        dir.write("tooth.stl", tooth.Stl());
        Types("STL surface file (*.stl)", "Surfer grid file (*.grd)");
        w->chkPlotSurfer->setChecked(false);
    }
    // The folder's file whose whole name `pattern` matches ("" when none does).
    std::string FileLike(const std::string& pattern) const {
        const std::regex re(pattern);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (std::regex_match(e.path().filename().string(), re)) return e.path().string();
        return {};
    }
    void Convert(const char* interval) {
        w->txtXInt->setText(interval);
        w->Text1->setText("tooth.stl");
        w->cmdConvert_Click();
    }

    ToothMesh tooth;
};

TEST_F(ToothScan, DefaultSettingsTakeOffTheUndercutsAtEveryInterval) {
    // The mesh's edges are about 0.125 long: side by side in x and y its points lie about
    // 0.116 apart. Intervals clearly finer than that are questioned before the run; the
    // undercut radius goes up to 0.12 where the interval would make it finer (0.6 times
    // the interval).
    struct Case {
        const char* interval;
        bool warns, raised;
    } cases[] = {
        {"0.03", true, true}, {"0.05", true, true}, {"0.1", true, true}, {"0.2", false, false}};
    const auto undercut = tooth.UndercutByKey();
    const std::size_t undercuts = tooth.UndercutCount();
    const std::size_t good = tooth.vertices.size() - undercuts;
    ASSERT_GT(undercuts, 1000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename() != "tooth.stl") std::filesystem::remove(e.path());
        {
            ScriptedMsgBox box;
            if (c.warns)
                box.Expect("The points of tooth.stl are about 0.116 apart", MsgResult::Yes,
                           "Point spacing");
            Convert(c.interval);
            if (c.warns) {
                ASSERT_EQ(box.Shown().size(), 1u);
                const std::string& text = box.Shown()[0].text;
                EXPECT_NE(text.find(std::string("The grid interval ") + c.interval + " is finer"),
                          std::string::npos)
                    << text;
                EXPECT_NE(text.find("at least 0.12"), std::string::npos) << text;
            }
        }
        // The status line says which radius the undercut stage used when it is not the
        // interval's.
        const std::string status = w->stepStatus->Text().toStdString();
        EXPECT_EQ(status.find("the undercut search radius 0.12 (the interval gives ") !=
                      std::string::npos,
                  c.raised)
            << status;

        // Undercuts left in the kept points, and good points of the crown kept.
        const std::string kept = FileLike(R"(toothvt-uct\d+_\d+\.txt)");
        ASSERT_FALSE(kept.empty());
        std::size_t undercutsLeft = 0, goodKept = 0;
        for (const auto& p : ReadPointRecords(kept)) {
            const auto it = undercut.find(ToothMesh::KeyOf(p.x, p.y, p.z));
            ASSERT_NE(it, undercut.end()) << p.x << " " << p.y << " " << p.z;
            (it->second ? undercutsLeft : goodKept) += 1;
        }
        EXPECT_LE(undercutsLeft, undercuts / 50);
        EXPECT_GE(goodKept, good * 8 / 10);

        // The blanked grid over the crown, inside 0.9 of the bulge's outline, follows the
        // top surface to 0.05.
        const engine::Grid g = engine::ReadGridFile(FileLike(R"(toothvt-uct.*pb\.grd)"));
        std::size_t crown = 0, off = 0;
        for (int r = 0; r < g.nRows; ++r)
            for (int col = 0; col < g.nCols; ++col) {
                const double x = g.xMin + col * g.dx(), y = g.yMin + r * g.dy();
                if (tooth.Rho(x, y) > 0.9) continue;
                ++crown;
                const double z = g.at(col, r);
                if (z >= 1e37 || std::abs(z - tooth.Top(x, y)) > 0.05) ++off;
            }
        EXPECT_GT(crown, 300u);
        EXPECT_EQ(off, 0u) << "of " << crown;
    }
}

TEST_F(ToothScan, SettingsFinerThanTheSpacingAreNamedBeforeAnythingIsWritten) {
    const std::set<std::string> onlyTheScan = {"tooth.stl"};
    // One file: the user is asked, and No stops before anything is written.
    {
        ScriptedMsgBox box;
        box.Expect("The points of tooth.stl are about 0.116 apart.", MsgResult::No,
                   "Point spacing");
        Convert("0.03");
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_EQ(box.Shown()[0].buttons, MsgButtons::YesNo);
        EXPECT_NE(box.Shown()[0].text.find("With \"Use default settings\" the undercut search "
                                           "radius 0.12 (the interval gives 0.018) and the "
                                           "outline bin size 0.12 (the interval gives 0.045) "
                                           "will be used instead."),
                  std::string::npos)
            << box.Shown()[0].text;
    }
    EXPECT_EQ(Files(), onlyTheScan);
    EXPECT_EQ(w->stepStatus->Text().toStdString(),
              "Stopped before converting " + dir.file("tooth.stl") + ": nothing was written.");
    EXPECT_EQ(w->FileCount, 0);

    // Typed settings are kept as typed, and each one finer than the spacing is named.
    w->chkDefaultSet->setChecked(false);
    w->txtSearchRadius->setText("0.03");
    w->txtBinSize->setText("0.03");
    w->txtBlnBinSize->setText("0.05");
    {
        ScriptedMsgBox box;
        box.Expect("The undercut search radius 0.03 is finer than that", MsgResult::No,
                   "Point spacing");
        Convert("0.2");
        ASSERT_EQ(box.Shown().size(), 1u);
        const std::string& text = box.Shown()[0].text;
        EXPECT_NE(text.find("Set a radius of at least 0.12 (tab \"UC and blank\")"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("The blanking outline's bin size 0.05 is finer than that"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("grid interval"), std::string::npos) << text;
    }
    EXPECT_EQ(Files(), onlyTheScan);
    w->chkDefaultSet->setChecked(true);

    // A batch asks nothing: each file's warning goes to the status line and to a log
    // beside it, with the settings the defaults took.
    dir.write("tooth2.stl", tooth.Stl());
    for (const char* name : {"tooth.stl", "tooth2.stl"}) {
        w->Text1->setText(name);
        w->cmdAddFilename_Click();
    }
    {
        ScriptedMsgBox none;
        Convert("0.03");
    }
    for (const char* stem : {"tooth", "tooth2"}) {
        SCOPED_TRACE(stem);
        const std::string log = dir.read(std::string(stem) + "_spacing.log");
        EXPECT_NE(log.find(dir.file(std::string(stem) + ".stl")), std::string::npos) << log;
        EXPECT_NE(log.find("The grid interval 0.03 is finer than that"), std::string::npos) << log;
        EXPECT_NE(log.find("the undercut search radius 0.12 (the interval gives 0.018) and the "
                           "outline bin size 0.12 (the interval gives 0.045) were used."),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("2,055 of 4,209 points taken out as undercuts (49 %).\r\n"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(FileLike(stem + std::string(R"(vt-uct480_120pb\.grd)")).empty());
    }
    EXPECT_EQ(w->stepStatus->Text().toStdString(),
              "File 2 of 2, tooth2.stl: 2,055 of 4,209 points taken out as undercuts (49 %). "
              "Settings finer than the points' spacing (about 0.116). See " +
                  dir.file("tooth2_spacing.log") + ".");
}

// The spacing pass shows its progress in the window's status bar, and Esc there stops the
// conversion before anything is written.
TEST_F(ToothScan, EscWhileTheSpacingIsMeasuredStopsBeforeAnythingIsWritten) {
    {
        ScriptedMsgBox none;
        EscWhenProgressMoves esc({w->stepStatus->Bar()});
        w->txtXInt->setText("0.2");
        w->Text1->setText("tooth.stl");
        EXPECT_THROW(w->cmdConvert_Click(), OperationCancelled);
    }
    EXPECT_EQ(Files(), std::set<std::string>{"tooth.stl"});
    EXPECT_EQ(w->stepStatus->Text().toStdString(), "Stopped: Convert. Nothing was written.");
    EXPECT_TRUE(w->stepStatus->Bar()->isHidden());
}

TEST_F(ToothScan, ExamineSaysItReadsPointFiles) {
    w->Text1->setText("tooth.stl");
    ScriptedMsgBox box;
    box.Expect("\"Examine\" reads point files (x, y, z text); " + dir.file("tooth.stl") +
                   " is an STL surface file.",
               MsgResult::OK, "Examine");
    w->cmdExamineFile_Click();
    EXPECT_EQ(w->txtNoPts->text(), "");
}

// Where the interval's defaults are already no finer than the points' spacing, every file
// is as the conversion wrote it before the spacing was looked at.
TEST_F(ToothScan, DefaultsAtOrAboveTheSpacingWriteWhatTheyWroteBefore) {
    Convert("0.25");  // radius 0.15 and outline bin 0.375 against a spacing of 0.116
    std::string listing;
    for (const std::string& name : Files()) {
        if (name == "tooth.stl") continue;
        std::ifstream in(dir.file(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string b = bytes.str();
        // The bytes eight at a time as the bits of doubles (padded with zeros).
        std::vector<double> words((b.size() + 7) / 8, 0.0);
        std::memcpy(words.data(), b.data(), b.size());
        char line[64];
        std::snprintf(line, sizeof line, " %zu %016llx\n", b.size(),
                      static_cast<unsigned long long>(Fingerprint(words.data(), words.size())));
        listing += name + line;
    }
#if defined(__clang__)
    // The recording was made with gcc. Kriged grids may differ in their last bits with the
    // compiler (and the processor's instruction set), so under clang a grid's line keeps its
    // name and size but not its fingerprint; every other file is held to the byte.
    auto withoutGridBits = [](const std::string& text) {
        std::istringstream in(text);
        std::string out, line;
        while (std::getline(in, line)) {
            const std::size_t grd = line.find(".grd ");
            if (grd != std::string::npos) line = line.substr(0, line.rfind(' '));
            out += line + "\n";
        }
        return out;
    };
    std::ifstream recorded(std::string(ORV_TEST_DATA) + "/convert/tooth-0.25-files.txt");
    std::stringstream want;
    want << recorded.rdbuf();
    EXPECT_EQ(withoutGridBits(listing), withoutGridBits(want.str()));
#else
    ExpectRecorded(listing, "convert/tooth-0.25-files.txt");
#endif
}

}  // namespace
}  // namespace orv::test
