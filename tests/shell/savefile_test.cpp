// The save-file dialog as its callers use it: shown through the modal service, with
// the chosen path read afterwards.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/modal.h"
#include "shared/files.h"
#include "shell/savefile.h"
#include "shell_fixture.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

// The type entries as the combo box shows them. The text before the blank is the list's pattern,
// for example "*.csv".
const char* const kTxt = "*.txt (text files)";
const char* const kCsv = "*.csv (comma-delimited files)";
const char* const kDat = "*.dat (dat files)";
const char* const kAll = "*.* (all files)";

// A typed name keeps its own extension only when exactly three characters follow its last dot.
// Otherwise the type's extension is added: ".cs" becomes ".cs.csv" and "tooth.jpeg" becomes
// "tooth.jpeg.csv". The all-files type adds ".txt".
TEST(SaveFileName, ExtensionFollowsTheTypeUnlessTheNameHasAThreeLetterOne) {
    struct Case {
        const char* typed;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {"results", kCsv, "results.csv"},
        {"results", kAll, "results.txt"},
        {"results", kTxt, "results.txt"},
        {"results", kDat, "results.dat"},
        {"x.dat", kCsv, "x.dat"},
        {"a.b.csv", kCsv, "a.b.csv"},
        {"ab", kCsv, "ab.csv"},
        {".cs", kCsv, ".cs.csv"},
        {"tooth.jpeg", kCsv, "tooth.jpeg.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFileNameWithExtension(c.typed, c.type).toStdString(), c.expected)
            << c.typed << " / " << c.type;
}

// The test folder holds two .csv files and one .txt file, so the counts in the lists can be
// checked against each filter.
class SaveFileDialog : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        tmp.write("results.csv", "old");
        tmp.write("other.csv", "old");
        tmp.write("notes.txt", "old");
    }
    void TearDown() override {
        // Clears the handler so that no test's scripted answer reaches a dialog in a later test.
        SetModalHandler({});
        ShellTest::TearDown();
    }
    // DirWithSep adds a separator to the folder, which gives the full path that Chosen() is
    // expected to return.
    std::string Join(const std::string& name) const { return DirWithSep(tmp.str()) + name; }
};

TEST_F(SaveFileDialog, OpensOnTheDefaultDirectoryListingCsvFiles) {
    const std::filesystem::path teeth = tmp.path() / "teeth";
    std::filesystem::create_directories(teeth);
    tmp.write("teeth/a.csv", "");
    // The settings file's first line names the default folder the dialog opens on.
    WriteIni(teeth.string() + "\r\nSurferV8\r\n");
    frmSaveFile dlg;
    EXPECT_EQ(dlg.windowTitle(), "Save File");
    EXPECT_EQ(dlg.cmbFileType->currentText(), kCsv);
    EXPECT_EQ(dlg.File1->Pattern(), "*.csv");
    EXPECT_EQ(dlg.lblFolder->text().toStdString(), teeth.string());
    // The default folder holds only a.csv.
    EXPECT_EQ(dlg.File1->ListCount(), 1);
    // A caller moves it to its own folder.
    dlg.SetFolder(QString::fromStdString(tmp.str()));
    EXPECT_EQ(dlg.lblFolder->text().toStdString(), tmp.str());
    EXPECT_EQ(dlg.File1->ListCount(), 2);
    // Changing the type filters the list again, and only notes.txt matches "*.txt".
    dlg.cmbFileType->setCurrentText(kTxt);
    EXPECT_EQ(dlg.File1->Pattern(), "*.txt");
    EXPECT_EQ(dlg.File1->ListCount(), 1);
}

TEST_F(SaveFileDialog, ConfirmedNameIsReadAfterTheModalCall) {
    frmSaveFile dlg;
    dlg.SetFolder(QString::fromStdString(tmp.str()));
    dlg.txtFileName->setText("testcalc");
    // The handler stands in for the user inside the modal call, pressing OK before ShowModal
    // returns.
    SetModalHandler([](QDialog& d) {
        static_cast<frmSaveFile&>(d).cmdOK->click();
        return d.result();
    });
    EXPECT_EQ(ShowModal(dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.Chosen(), Join("testcalc.csv"));
    // On OK the typed name in the box is replaced by the name with its extension added.
    EXPECT_EQ(dlg.txtFileName->text(), "testcalc.csv");
}

// AskSaveFileName returns the full path when OK is pressed and nullopt when Cancel is pressed. The
// handler also checks that the dialog opened on the folder that was passed in.
TEST_F(SaveFileDialog, AskingOpensOnTheCallersFolderAndGivesThePathOrNothing) {
    struct Case {
        const char* typed;
        bool cancel;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"fresh", false, Join("fresh.csv")},
        {"fresh", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SetModalHandler([&](QDialog& d) {
            auto& dlg = static_cast<frmSaveFile&>(d);
            EXPECT_EQ(dlg.lblFolder->text().toStdString(), tmp.str());
            dlg.txtFileName->setText(c.typed);
            (c.cancel ? dlg.cmdCancel : dlg.cmdOK)->click();
            return d.result();
        });
        EXPECT_EQ(AskSaveFileName(nullptr, QString::fromStdString(tmp.str())), c.want);
    }
}

TEST_F(SaveFileDialog, CancelAfterAConfirmedNameChoosesNothing) {
    frmSaveFile dlg;
    dlg.SetFolder(QString::fromStdString(tmp.str()));
    dlg.txtFileName->setText("any");
    // A call to cmdOK_Click records a choice without a modal call. The Cancel below has to clear
    // it.
    dlg.cmdOK_Click();
    ASSERT_TRUE(dlg.Chosen());
    SetModalHandler([](QDialog& d) {
        static_cast<frmSaveFile&>(d).cmdCancel->click();
        return d.result();
    });
    EXPECT_EQ(ShowModal(dlg), QDialog::Rejected);
    EXPECT_FALSE(dlg.Chosen());
}

TEST_F(SaveFileDialog, EmptyNameIsRefusedAndTheDialogStaysOpen) {
    frmSaveFile dlg;
    dlg.show();
    ScriptedMsgBox box;
    // The arguments are the expected message, the answer to give and the box title.
    box.Expect("Enter filename", MsgResult::OK, "Open file");
    dlg.cmdOK_Click();
    EXPECT_FALSE(dlg.Chosen());
    // A refused name leaves the dialog shown, so the user can type again.
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SaveFileDialog, ReplacingAFileIsAskedFirst) {
    struct Case {
        const char* what;
        const char* select;  // file clicked in the list, or nullptr
        const char* typed;
        bool asked;
        MsgResult answer;
        bool ok;
        const char* savedAs;
    };
    // The overwrite question is asked whenever the final name is an existing file, whether it was
    // picked from the list or typed. A Cancel answer keeps the dialog open and leaves no choice.
    const Case cases[] = {
        {"selected file, OK", "results.csv", "results.csv", true, MsgResult::OK, true,
         "results.csv"},
        {"selected file, Cancel", "results.csv", "results.csv", true, MsgResult::Cancel, false,
         nullptr},
        // Another letter case names another file here; none exists, so no question.
        {"other case", "results.csv", "Results.CSV", false, MsgResult::OK, true, "Results.CSV"},
        // An existing file reached by a typed name is not replaced unasked.
        {"typed existing name", nullptr, "other", true, MsgResult::Cancel, false, nullptr},
        {"new name", "results.csv", "fresh", false, MsgResult::OK, true, "fresh.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmSaveFile dlg;
        dlg.SetFolder(QString::fromStdString(tmp.str()));
        dlg.show();
        if (c.select) {
            for (int i = 0; i < dlg.File1->ListCount(); ++i)
                if (dlg.File1->List(i) == c.select) dlg.File1->SetListIndex(i);
            EXPECT_EQ(dlg.txtFileName->text(), c.select);
        }
        dlg.txtFileName->setText(c.typed);
        ScriptedMsgBox box;
        if (c.asked) box.Expect("Overwrite file?", c.answer, "Open file");
        dlg.cmdOK_Click();
        // The dialog hides only when a name is accepted.
        EXPECT_EQ(dlg.isVisible(), !c.ok);
        EXPECT_EQ(dlg.Chosen(), c.savedAs ? std::optional(Join(c.savedAs)) : std::nullopt);
    }
}

TEST_F(SaveFileDialog, DoubleClickNamesTheFileAndPressesOK) {
    frmSaveFile dlg;
    dlg.SetFolder(QString::fromStdString(tmp.str()));
    dlg.show();
    dlg.File1->SetListIndex(0);
    ScriptedMsgBox box;
    box.Expect("Overwrite file?", MsgResult::OK, "Open file");
    // A double-click takes the selected name and presses OK. Because that file exists, the
    // overwrite question comes first.
    dlg.File1_DblClick();
    EXPECT_EQ(dlg.Chosen(), Join(dlg.File1->List(0).toStdString()));
}

TEST_F(SaveFileDialog, AtTheRootTheFolderAndNameJoinWithOneSeparator) {
    frmSaveFile dlg;
    // The root path already ends in a separator, so the chosen path must not add a second one.
    dlg.SetFolder(QDir::rootPath());
    dlg.txtFileName->setText("x.csv");
    const std::string root = QDir::toNativeSeparators(QDir::rootPath()).toStdString();
    // An existing x.csv would bring up the overwrite question, and no scripted answer is set for
    // it here.
    if (IsPlainFile(root + "x.csv")) GTEST_SKIP() << "a file x.csv exists at the root";
    dlg.cmdOK_Click();
    EXPECT_EQ(dlg.Chosen(), root + "x.csv");
}

}  // namespace
}  // namespace orv::test
