// The settings file as the main window reads and rewrites it, and the version choice
// that the engine connection reads back from the menu.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include "shell/frmDefDir.h"
#include "app/frmStartup.h"
#include "shell/settings.h"
#include "app/app_fixture.h"
#include "platform/core/errors.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

using SettingsFile = AppTest;

// Line 1 with bytes a careless rewrite would change: trailing blanks, a non-ASCII
// folder name, a folder that does not exist.
const std::string kOddLine1 = "C:\\Data\\M\xC3\xBCller teeth  ";

TEST_F(SettingsFile, StartUpChecksTheVersionOfLine2) {
    struct Case {
        std::string line2;
        bool surf6, surf8;
        std::string versionAfterLoad, progID, versionAfterProgID;
    };
    const Case cases[] = {
        {"SurferV6", true, false, "SurferV6", "Surfer.APP", "SurferV6"},
        {"SurferV8", false, true, "SurferV8", "Surfer.Application", "SurferV8"},
        // Another letter case is not the keyword: "Surfer8" stays checked and the text
        // read is kept until the identifier is next asked for.
        {"surferv6", false, true, "surferv6", "Surfer.Application", "SurferV8"},
        {"SURFERV6", false, true, "SURFERV6", "Surfer.Application", "SurferV8"},
        {"", false, true, "", "Surfer.Application", "SurferV8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        WriteIni("/data\r\n" + c.line2 + "\r\n");
        frmStartup w;
        EXPECT_EQ(w.mnuSurf6->isChecked(), c.surf6);
        EXPECT_EQ(w.mnuSurf8->isChecked(), c.surf8);
        EXPECT_EQ(Surfer().version, c.versionAfterLoad);
        EXPECT_EQ(DefaultDir(), "/data");
        EXPECT_EQ(GetSurferProgID(), c.progID);
        EXPECT_EQ(Surfer().version, c.versionAfterProgID);
    }
}

TEST_F(SettingsFile, ChoosingAVersionRewritesLine2AndKeepsLine1ByteForByte) {
    WriteIni(kOddLine1 + "\r\nSurferV6\r\n");
    frmStartup w;
    ASSERT_TRUE(w.mnuSurf6->isChecked());

    w.mnuSurf8->trigger();
    EXPECT_EQ(ReadIni(), kOddLine1 + "\r\nSurferV8\r\n");
    EXPECT_FALSE(w.mnuSurf6->isChecked());
    EXPECT_TRUE(w.mnuSurf8->isChecked());
    EXPECT_EQ(GetSurferProgID(), "Surfer.Application");

    w.mnuSurf6->trigger();
    EXPECT_EQ(ReadIni(), kOddLine1 + "\r\nSurferV6\r\n");
    EXPECT_TRUE(w.mnuSurf6->isChecked());
    EXPECT_FALSE(w.mnuSurf8->isChecked());
    EXPECT_EQ(GetSurferProgID(), "Surfer.APP");
    EXPECT_EQ(Surfer().version, "SurferV6");

    // Choosing the checked item again leaves it checked.
    w.mnuSurf6->trigger();
    EXPECT_TRUE(w.mnuSurf6->isChecked());
    EXPECT_FALSE(w.mnuSurf8->isChecked());
}

TEST_F(SettingsFile, LineOneWrittenByAnotherProgramKeepsItsLineEndsReadAsLines) {
    // LF-only and a missing final line end still give two lines.
    WriteIni("/data/a\nSurferV6");
    frmStartup w;
    EXPECT_TRUE(w.mnuSurf6->isChecked());
    EXPECT_EQ(ReadDefaultDir(), "/data/a");
    w.mnuSurf8->trigger();
    EXPECT_EQ(ReadIni(), "/data/a\r\nSurferV8\r\n");
}

TEST_F(SettingsFile, MissingOrShortFileStartsWithSurfer8AndTheHomeFolder) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // nullopt: no file
        std::string expectedDefaultDir;
    };
    const std::string home = HomeFolder();
    const Case cases[] = {
        {"no file", std::nullopt, home},
        {"empty file", std::string(), home},
        {"one line", std::string("/data/one\r\n"), "/data/one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(tmp.file("Orvel.ini"));
        if (c.content) WriteIni(*c.content);
        Surfer().version = "SurferV6";  // left over from elsewhere: start-up sets it
        frmStartup w;
        EXPECT_FALSE(w.mnuSurf6->isChecked());
        EXPECT_TRUE(w.mnuSurf8->isChecked());
        EXPECT_EQ(DefaultDir(), c.expectedDefaultDir);
        EXPECT_EQ(ReadDefaultDir(), c.expectedDefaultDir);
        EXPECT_EQ(Surfer().version, "SurferV8");
        EXPECT_EQ(GetSurferProgID(), "Surfer.Application");
        // Nothing is written until a setting changes; then both lines are.
        EXPECT_EQ(ReadIni(), c.content.value_or(""));
        w.mnuSurf6->trigger();
        EXPECT_EQ(ReadIni(), c.expectedDefaultDir + "\r\nSurferV6\r\n");
    }
}

TEST_F(SettingsFile, UnwritableSettingsFileIsReportedAndTheMenuStillFollowsTheChoice) {
    // A settings path under a plain file cannot be written (no folder can be made there).
    tmp.write("plain", "");
    SetSettingsPathForTests(tmp.path() / "plain" / "Orvel.ini");
    frmStartup w;
    ScriptedMsgBox box;
    box.Expect("could not be written");
    w.mnuSurf6->trigger();
    EXPECT_TRUE(w.mnuSurf6->isChecked());
    EXPECT_EQ(GetSurferProgID(), "Surfer.APP");
}

TEST_F(SettingsFile, LoneCRLineEndsAndAFolderInTheFilesPlace) {
    WriteIni("/data/cr\rSurferV6\r");
    {
        frmStartup w;
        EXPECT_TRUE(w.mnuSurf6->isChecked());
        EXPECT_EQ(DefaultDir(), "/data/cr");
    }
    // A folder where the settings file belongs: one message naming it at start-up, and
    // the window still opens as made.
    const auto folder = tmp.path() / "Ini.folder";
    std::filesystem::create_directory(folder);
    SetSettingsPathForTests(folder);
    ScriptedMsgBox box;
    box.Expect(folder.string() + "\": it is a folder");
    frmStartup w;
    EXPECT_TRUE(w.mnuSurf8->isChecked());
}

TEST_F(SettingsFile, SurferPIDBoxIsReadThroughTheConnection) {
    frmStartup w;
    EXPECT_FALSE(w.chkSurferPID->isChecked());
    w.chkSurferPID->setChecked(true);
    w.txtSurferPID->setText("1234abc");
    const MainWindowLink& link = Surfer().link;
    ASSERT_TRUE(link.useSurferPID && link.surferPIDText);
    EXPECT_TRUE(link.useSurferPID());
    EXPECT_EQ(link.surferPIDText(), "1234abc");
}

TEST_F(SettingsFile, ConnectionForgetsTheMainWindowWhenItCloses) {
    { frmStartup w; }
    EXPECT_EQ(GetSurferProgID(), "");
}

// The default-directory dialog.

TEST_F(SettingsFile, UpdateDirWritesTheChosenFolderAndTheVersionRead) {
    WriteIni("/old/place\r\nSurferV6\r\n");
    frmDefDir dlg;
    EXPECT_EQ(dlg.windowTitle(), "Set Default Directory");
    EXPECT_EQ(dlg.lblDefDir->text(), "");
    dlg.Dir1->SetPath(QString::fromStdString(tmp.str()));
    EXPECT_EQ(dlg.lblDefDir->text(), QDir::toNativeSeparators(QString::fromStdString(tmp.str())));
    dlg.cmdUpdateDefDir_Click();
    EXPECT_EQ(ReadIni(), tmp.str() + "\r\nSurferV6\r\n");
    EXPECT_EQ(Surfer().version, "SurferV6");
    EXPECT_EQ(ReadDefaultDir(), tmp.str());
}

TEST_F(SettingsFile, UpdateDirAtOnceWritesAnEmptyLine1) {
    WriteIni("/old/place\r\nSurferV8\r\n");
    frmDefDir dlg;
    dlg.cmdUpdateDefDir_Click();
    EXPECT_EQ(ReadIni(), "\r\nSurferV8\r\n");
}

TEST_F(SettingsFile, UpdateDirWithoutASettingsFileCreatesIt) {
    Surfer().version = "SurferV6";
    frmDefDir dlg;
    dlg.Dir1->SetPath(QString::fromStdString(tmp.str()));
    dlg.cmdUpdateDefDir_Click();
    EXPECT_EQ(ReadIni(), tmp.str() + "\r\nSurferV6\r\n");
}

TEST_F(SettingsFile, DialogDirMovesToTheStoredFolderOrRefusesAMissingOne) {
    std::filesystem::create_directories(tmp.path() / "teeth");
    const std::string teeth = (tmp.path() / "teeth").string();
    WriteIni(teeth + "\r\nSurferV8\r\n");
    frmDefDir dlg;
    dlg.DirC_Click();
    EXPECT_EQ(dlg.Dir1->Path().toStdString(), teeth);
    EXPECT_EQ(dlg.lblDefDir->text().toStdString(), teeth);

    WriteIni((tmp.path() / "gone").string() + "\r\nSurferV8\r\n");
    ScriptedMsgBox box;
    box.Expect("Choose a new default directory and save.", MsgResult::OK, kProgramTitle);
    dlg.DirC_Click();
    EXPECT_EQ(dlg.Dir1->Path().toStdString(), teeth);
    EXPECT_EQ(dlg.lblDefDir->text().toStdString(), teeth);
}

// Where the settings live when no test moves them: the user's configuration folder (here
// a temporary one through XDG_CONFIG_HOME), and a copy beside the program (a temporary
// stand-in folder) read while the configuration folder has none.
class SettingsPlaces : public SettingsFile {
  protected:
    void SetUp() override {
        SettingsFile::SetUp();
        savedXdg_ = qgetenv("XDG_CONFIG_HOME");
        hadXdg_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((tmp.path() / "config").string()));
        std::filesystem::create_directories(program);
        SetProgramFolderForTests(program);
        SetSettingsPathForTests({});
        config = std::filesystem::path(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString());
    }
    void TearDown() override {
        SetProgramFolderForTests({});
        if (hadXdg_)
            qputenv("XDG_CONFIG_HOME", savedXdg_);
        else
            qunsetenv("XDG_CONFIG_HOME");
        SettingsFile::TearDown();
    }
    std::filesystem::path program = tmp.path() / "program";
    std::filesystem::path config;

  private:
    QByteArray savedXdg_;
    bool hadXdg_ = false;
};

TEST_F(SettingsPlaces, ChangesGoToTheConfigurationFolderAndABesideCopyIsReadUntilThen) {
    // Never the user's real configuration.
    ASSERT_EQ(config.string().rfind((tmp.path() / "config").string(), 0), 0u) << config;

    // Nothing anywhere: the home folder, and the first change makes the folder and file.
    {
        frmStartup w;
        EXPECT_EQ(DefaultDir(), HomeFolder());
        w.mnuSurf6->trigger();
    }
    EXPECT_EQ(tmp.read((config / "Orvel.ini").string()), HomeFolder() + "\r\nSurferV6\r\n");
    EXPECT_FALSE(std::filesystem::exists(program / "Orvel.ini"));

    // A file beside the program only: read; a change writes the configuration folder's
    // file (line 1 kept), the program's copy stays as it was.
    std::filesystem::remove_all(config);
    tmp.write("program/Orvel.ini", kOddLine1 + "\r\nSurferV6\r\n");
    {
        frmStartup w;
        EXPECT_TRUE(w.mnuSurf6->isChecked());
        EXPECT_EQ(DefaultDir(), kOddLine1);
        w.mnuSurf8->trigger();
    }
    EXPECT_EQ(tmp.read((config / "Orvel.ini").string()), kOddLine1 + "\r\nSurferV8\r\n");
    EXPECT_EQ(tmp.read("program/Orvel.ini"), kOddLine1 + "\r\nSurferV6\r\n");

    // Both: the configuration folder's wins.
    {
        frmStartup w;
        EXPECT_TRUE(w.mnuSurf8->isChecked());
    }
    EXPECT_EQ(SettingsPath(), config / "Orvel.ini");

    // The multi-tooth export folder's settings follow the same rule.
    tmp.write("program/OrvelMultiTooth.ini", "/exports\r\n");
    EXPECT_EQ(SettingsFilePath("OrvelMultiTooth.ini"), program / "OrvelMultiTooth.ini");
    tmp.write((config / "OrvelMultiTooth.ini").string(), "/exports\r\n");
    EXPECT_EQ(SettingsFilePath("OrvelMultiTooth.ini"), config / "OrvelMultiTooth.ini");
}

// A device where the settings file belongs is refused naming it, not read without end.
TEST_F(SettingsFile, ADeviceInTheFilesPlaceIsNamed) {
    SetSettingsPathForTests("/dev/zero");
    try {
        ReadSettingsLines();
        ADD_FAILURE() << "a device read as the settings file";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/zero"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace orv::test
