// Saving the engine's open report through the keystroke path.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>

#include "platform/core/errors.h"
#include "surfer/report_saving.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

// Fixture over SurferTest: `app` holds the instance that FitWithReport attaches, and every report
// path is built under the fixture's temporary folder.
class ReportSavingTest : public SurferTest {
  protected:
    // A version-8 regression with its report shown, as the plane fit makes it.
    std::string FitWithReport() {
        std::ofstream f(dir.file("pts.dat"));
        // Four x,y,z points, one per line, give the gridding something to fit.
        f << "0,0,1\n4,0,3\n0,2,2\n3,3,4\n";
        f.close();
        app = AttachSurfer(false);
        // ShowReport makes the report the active document once gridding returns, so the cast below
        // needs this call first.
        app->GridData({.DataFile = dir.file("pts.dat"),
                       .NumCols = 5,
                       .NumRows = 5,
                       .Algorithm = 7,
                       .ShowReport = true,
                       .OutGrid = dir.file("p.grd")});
        // The returned text is what each save test expects to find, byte for byte, in the saved
        // file.
        return static_cast<engine::ReportDocument*>(app->ActiveDocument().get())->Text();
    }
    // Makes `dir/sub` if needed and ends it with '/', because SurferReportPath only appends, e.g.
    // "/data/" + "1" gives "/data/Report1.txt"; with no `sub` it is the temporary folder itself.
    std::string Folder(const std::string& sub = {}) const {
        auto p = dir.path() / sub;
        std::filesystem::create_directories(p);
        std::string s = p.string();
        if (s.back() != '/') s += '/';
        return s;
    }
    SurferRef app;
};

TEST_F(ReportSavingTest, PathIsFolderReportSuffixTxt) {
    EXPECT_EQ(SurferReportPath("/data/", "1"), "/data/Report1.txt");
    EXPECT_EQ(SurferReportPath("/data/", ""), "/data/Report.txt");
}

TEST_F(ReportSavingTest, SavesTheOpenReportAndClosesIt) {
    struct Case {
        const char* what;
        std::string folder, suffix;
        bool existing;
    };
    const Case cases[] = {
        {"new file, suffix 1", "plain", "1", false},
        {"existing file replaced, empty suffix", "plain", "", true},
        {"folder with plus and percent signs", "a+b%c (d)~", "1", false},
    };
    // Each case fits afresh: the save closes the report and the QuitAllInstances at the end of the
    // loop ends the instance.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = FitWithReport();
        const std::string folder = Folder(c.folder);
        const std::string path = SurferReportPath(folder, c.suffix);
        // A stale file checks replacement; removing it checks creation, whatever an earlier case
        // left.
        if (c.existing) {
            std::ofstream(path) << "an older report\r\n";
        } else {
            std::filesystem::remove(path);
        }
        ASSERT_NO_THROW(SaveSurferReport(folder, c.suffix));
        std::ifstream in(path, std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(saved, report);
        // Once the report is closed, the plot behind it is active again.
        EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot) << "report closed";
        engine::QuitAllInstances();
    }
}

TEST_F(ReportSavingTest, ActivationByThisProgramsProcessId) {
    const std::string report = FitWithReport();
    // PID text is this process's id followed by letters; the test expects the session to take the
    // leading digits as the id.
    UseVersion(8, std::to_string(QCoreApplication::applicationPid()) + "abc");
    SaveSurferReport(Folder(), "1");
    EXPECT_EQ(Surfer().pid, QCoreApplication::applicationPid());
    std::ifstream in(dir.file("Report1.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), report);
}

TEST_F(ReportSavingTest, RefusalsNameTheFileAndLeaveTheReportOpen) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string mention;
    };
    const Case cases[] = {
        {"another program's process id",
         [&] { UseVersion(8, std::to_string(QCoreApplication::applicationPid() + 1) + "x"); },
         "is not this program"},
        {"no report shown", [&] { app->ActiveDocument()->Close(); }, "no report"},
        // Said before any key is sent (not "no report window was open" after them).
        {"a named pipe under the report's name",
         [&] { ::mkfifo((Folder() + "Report1.txt").c_str(), 0666); },
         "cannot be replaced: it is a named pipe"},
        {"a folder under the report's name",
         [&] { std::filesystem::create_directory(Folder() + "Report1.txt"); },
         "cannot be replaced: a folder of that name is in the way"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the version and clears any PID text a previous case set.
        UseVersion(8);
        FitWithReport();
        c.prepare();
        // Kept to show that a refusal leaves the report active, with no keys typed.
        const auto before = app->ActiveDocument();
        ::alarm(60);  // a save that waits on the pipe ends the test program
        try {
            SaveSurferReport(Folder(), "1");
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Report1.txt"), std::string::npos) << e.what();
        }
        ::alarm(0);
        EXPECT_EQ(app->ActiveDocument(), before) << "nothing was typed into the engine";
        engine::QuitAllInstances();
        // Clears the pipe or folder so the next case finds the report's name free.
        std::filesystem::remove_all(Folder() + "Report1.txt");
    }
    // A missing folder: the placeholder cannot be made.
    FitWithReport();
    // The folder does not exist, so no placeholder can be made there and the save throws.
    EXPECT_THROW(SaveSurferReport(dir.file("no/such/") + "/", "1"), UserError);
}

// No FitWithReport here, so no engine is attached; the file holds only the placeholder's content.
TEST_F(ReportSavingTest, PlaceholderIsJunkWhenNothingOverwritesIt) {
    // With no engine at all the placeholder stays: the step refuses after making it.
    EXPECT_THROW(SaveSurferReport(Folder(), "7"), UserError);
    std::ifstream in(dir.file("Report7.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "junk\r\n");
}

}  // namespace
}  // namespace orv::test
