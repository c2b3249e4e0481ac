// The engine window's digitise tool: the list of points, its file, and what the window
// does while one of the toolkit's digitising prompts waits.
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cmath>

#include "engine/automation/digitise_notice.h"
#include "engine/ui/digitlist.h"
#include "engine/ui/enginewindow.h"
#include "engine/ui/statuslabel.h"
#include "enginewindows_fixture.h"
#include "platform/core/msgbox.h"
#include "platform/keys.h"
#include "platform/modal.h"

namespace orv::test {
namespace {

using engine::DigitList;
using engine::EngineWindow;

// Runs of spaces, tabs, or a comma with spaces around it each become one comma, and blank or
// whitespace-only lines are dropped; every kept line ends in CR LF, so "-0.5 ,  7" is written as
// "-0.5,7".
TEST(DigitFileText, PointsAndGroupLinesAreWrittenAsCommaLinesWithCrLf) {
    const auto t =
        engine::MakeDigitFileText({" 1.5,2.25", "3 4", "", "-1", "-0.5 ,  7", "8\t9", "   "});
    EXPECT_TRUE(t.error.isEmpty()) << t.error.toStdString();
    EXPECT_EQ(t.content, "1.5,2.25\r\n3,4\r\n-1\r\n-0.5,7\r\n8,9\r\n");
}

// Every list here must be refused, with an error that names the line at fault and no content at
// all.
TEST(DigitFileText, ListsNoReaderTakesAreRefusedNamingTheLine) {
    struct Case {
        QStringList lines;
        QString mention;
    };
    const Case cases[] = {
        {{"1,2", "abc", "3,4"}, "Line 2"},
        {{"1,2", "3,4,5"}, "Line 2"},
        {{"1,2", "3"}, "Line 2"},
        {{"-1", "1,2"}, "Line 1"},
        {{"1,2", "-1", "-1", "3,4"}, "Line 3"},
        {{"1,2", "-1", ""}, "Line 2"},
        {{"1,2", " -1 x"}, "Line 2"},
        {{}, "no point"},
        {{"", "  "}, "no point"},
    };
    for (const auto& c : cases) {
        // Joins the case's lines with "|" so that a failure shows which list it came from.
        SCOPED_TRACE(c.lines.join('|').toStdString());
        const auto t = engine::MakeDigitFileText(c.lines);
        EXPECT_TRUE(t.error.contains(c.mention)) << t.error.toStdString();
        // A refusal must leave content empty, so that nothing half-made can be written to the
        // file.
        EXPECT_TRUE(t.content.empty());
    }
}

// The written text must read back within a tenth of the pixel size, for pixel sizes from 2 down to
// 1e-4; the extra 1e-12 absorbs the double's own rounding.
TEST(DigitFileText, CoordinatesKeepATenthOfAPixel) {
    for (double pixel : {2.0, 0.5, 0.05, 0.0123, 1e-4}) {
        for (double v : {0.0, 1.0 / 3.0, -12.3456789, 1234.56789}) {
            const QString s = engine::FormatMapCoordinate(v, pixel);
            EXPECT_LE(std::abs(s.toDouble() - v), pixel / 10.0 + 1e-12) << s.toStdString();
        }
    }
    // With a pixel of 0.05 the tenth is 0.005, and the expected text keeps three decimals.
    EXPECT_EQ(engine::FormatMapCoordinate(1.0 / 3.0, 0.05), "0.333");
    // A value that rounds to zero is written without a minus sign.
    EXPECT_EQ(engine::FormatMapCoordinate(-0.0001, 0.05), "0.000");
    // With a pixel of 5 the expected text still keeps the one decimal the value has.
    EXPECT_EQ(engine::FormatMapCoordinate(12.5, 5.0), "12.5");
}

// The marks are built from the same lines as the file: "-1" closes a group and "oops" is skipped.
// Repeated -1s and blank lines make no empty group, and the numbers run on across groups (1, 2,
// then 3, then 4).
TEST(DigitFileText, GroupsForTheMarksNumberThePointsAndEndAtMinusOne) {
    const auto groups =
        engine::DigitGroupsOf({"1,2", "3 4", "-1", "oops", "5,6", "-1", "-1", "", "7,8", "-1"});
    ASSERT_EQ(groups.size(), 3u);
    auto numbers = [](const std::vector<engine::DigitMark>& g) {
        std::vector<int> n;
        for (const auto& m : g) n.push_back(m.number);
        return n;
    };
    EXPECT_EQ(numbers(groups[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(numbers(groups[1]), (std::vector<int>{3}));
    EXPECT_EQ(numbers(groups[2]), (std::vector<int>{4}));
    // "3 4" is read like "3,4", so the second mark of the first group has x = 3.
    EXPECT_EQ(groups[0][1].x, 3);
    EXPECT_EQ(groups[2][0].y, 8);
    // A list with no point gives no group at all.
    EXPECT_TRUE(engine::DigitGroupsOf({"-1", ""}).empty());
}

TEST(DigitListWidget, PointsAppendAndDeleteRemovesTheCursorsLine) {
    DigitList list;
    // At a pixel size of 1.0 a point is written with one decimal, as in "1.0,2.0".
    list.AddPoint(1, 2, 1.0);
    list.AddPoint(3, 4, 1.0);
    // The user types a group line, then the next click goes below it.
    QTextCursor c = list.Edit()->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText("\n-1\n");
    // The cursor was changed on a copy, so it must be set back on the edit; without this the next
    // point would not go below "-1".
    list.Edit()->setTextCursor(c);
    list.AddPoint(5, 6, 1.0);
    EXPECT_EQ(list.Lines(), (QStringList{"1.0,2.0", "3.0,4.0", "-1", "5.0,6.0"}));

    struct Case {
        int line;
        QStringList left;
    };
    const Case cases[] = {
        {0, {"3.0,4.0", "-1", "5.0,6.0"}},
        {1, {"1.0,2.0", "-1", "5.0,6.0"}},
        {3, {"1.0,2.0", "3.0,4.0", "-1"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        // The lines are reset on each pass because every deletion changes the list.
        list.SetLines({"1.0,2.0", "3.0,4.0", "-1", "5.0,6.0"});
        QTextCursor at(list.Edit()->document()->findBlockByNumber(k.line));
        list.Edit()->setTextCursor(at);
        list.DeleteCurrentLine();
        EXPECT_EQ(list.Lines(), k.left);
    }
    list.SetLines({"7,8"});
    // Deleting the only line leaves an empty list, not a single blank line.
    list.DeleteCurrentLine();
    EXPECT_TRUE(list.Lines().isEmpty());
}

// Gives each test a visible V8 instance with one plot document and its engine window. Every modal
// dialog is answered by the handler below instead of waiting for a user.
class DigitiseToolTest : public EngineWindows {
  protected:
    void SetUp() override {
        EngineWindows::SetUp();
        app = V8();
        app->SetVisible(true);
        app->DocumentsAdd(engine::kDocPlot);
        win = qobject_cast<EngineWindow*>(engine::InstanceWindow(app.get()));
        ASSERT_NE(win, nullptr);
        // The handler that was in place before is kept, so that TearDown can restore it for the
        // tests that follow.
        previous = SetModalHandler([this](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            if (!fd) {
                ADD_FAILURE() << "not a file dialog";
                return int(QDialog::Rejected);
            }
            // Records the file the dialog offered before any answer replaces it. It stays empty
            // when no dialog opens, which the refused-list test relies on.
            offered = fd->selectedFiles().value(0);
            if (!answer.isEmpty()) fd->selectFile(answer);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    void TearDown() override {
        SetModalHandler(previous);
        EngineWindows::TearDown();
    }

    std::shared_ptr<engine::Application> app;
    EngineWindow* win = nullptr;
    ModalHandler previous;
    QString offered;     // what the save dialog offered
    QString answer;      // what the "user" picks instead (empty: the offer)
    bool accept = true;  // Save or Cancel in the dialog
};

TEST_F(DigitiseToolTest, SaveOffersTheWaitingPromptsFileAndWritesTheList) {
    const std::string digit = dir.file("digit1.dat");
    // The prompt names the digit file, the grid and the instruction; its id is what
    // EndDigitisePrompt takes later.
    const int id = engine::AnnounceDigitisePrompt(
        {digit, dir.file("tooth.grd"), "Use 'Digitise' to define crest."});
    EXPECT_TRUE(win->PromptStatus().contains("Use 'Digitise' to define crest."));
    EXPECT_TRUE(win->PromptStatus().contains("digit1.dat"));
    EXPECT_TRUE(win->Digitising());
    EXPECT_EQ(win->DefaultDigitPath().toStdString(), digit);

    win->Digits()->SetLines({"1.25,2.5", "3 4", "-1", "5,6"});
    // Saving normalises the list, so "3 4" is written as "3,4".
    ASSERT_TRUE(win->SaveDigitisedPoints());
    EXPECT_EQ(offered.toStdString(), digit);
    EXPECT_EQ(dir.read("digit1.dat"), "1.25,2.5\r\n3,4\r\n-1\r\n5,6\r\n");

    engine::EndDigitisePrompt(id);
    EXPECT_TRUE(win->PromptStatus().isEmpty());
    // Without a prompt the last file saved is offered again.
    EXPECT_EQ(win->DefaultDigitPath().toStdString(), digit);
}

// Each prompt is a step of its own: the points of the step before never lead its list.
TEST_F(DigitiseToolTest, ANewPromptStartsANewListAndClearEmptiesItAtAnyTime) {
    win->Digits()->SetLines({"1,2", "3,4"});  // clicked before any prompt
    // An empty grid path gives a prompt with no grid to show.
    const int first = engine::AnnounceDigitisePrompt({dir.file("digit.dat"), "", "Outline."});
    EXPECT_TRUE(win->Digits()->Lines().isEmpty());
    win->Digits()->AddPoint(5, 6, 1.0);
    win->Digits()->AddPoint(7, 8, 1.0);
    engine::EndDigitisePrompt(first);
    EXPECT_EQ(win->Digits()->Lines().size(), 2) << "the list stays once its prompt ended";

    const int second = engine::AnnounceDigitisePrompt({dir.file("digit.dat"), "", "Outline."});
    EXPECT_TRUE(win->Digits()->Lines().isEmpty()) << "the same file asked again is a new step";
    win->Digits()->AddPoint(9, 10, 1.0);
    // A prompt asked while it waits is a step of its own too; when it ends, the one that
    // still waits keeps the list as it is.
    const int nested = engine::AnnounceDigitisePrompt({dir.file("digit1.dat"), "", "Crest."});
    EXPECT_TRUE(win->Digits()->Lines().isEmpty());
    win->Digits()->AddPoint(11, 12, 1.0);
    engine::EndDigitisePrompt(nested);
    // Ending the nested prompt leaves the list it built; the points of the prompt that is still
    // waiting do not come back.
    EXPECT_EQ(win->Digits()->Lines(), QStringList{"11.0,12.0"});

    win->Digits()->ClearButton()->click();
    EXPECT_TRUE(win->Digits()->Lines().isEmpty());
    // Clearing can be undone like an edit.
    win->Digits()->Edit()->undo();  // put aside, not lost
    EXPECT_EQ(win->Digits()->Lines(), QStringList{"11.0,12.0"});
    engine::EndDigitisePrompt(second);
}

TEST_F(DigitiseToolTest, ARefusedListOrACancelledDialogWritesNothing) {
    const int id = engine::AnnounceDigitisePrompt({dir.file("digit.dat"), "", "Use it."});
    win->Digits()->SetLines({"1,2", "-1"});
    EXPECT_FALSE(win->SaveDigitisedPoints());
    EXPECT_TRUE(offered.isEmpty()) << "the dialog opened for a refused list";
    EXPECT_TRUE(win->Digits()->Message().contains("Line 2"));

    win->Digits()->SetLines({"1,2"});
    accept = false;
    // With Cancel the save fails and no file appears.
    EXPECT_FALSE(win->SaveDigitisedPoints());
    EXPECT_FALSE(std::filesystem::exists(dir.file("digit.dat")));

    // A file in a folder that does not exist: reported under the list, nothing written.
    accept = true;
    // This answer replaces the offered path; its folder does not exist, so the write fails.
    answer = QString::fromStdString(dir.file("no such folder/digit.dat"));
    EXPECT_FALSE(win->SaveDigitisedPoints());
    EXPECT_TRUE(win->Digits()->Message().contains("cannot be written"))
        << win->Digits()->Message().toStdString();
    engine::EndDigitisePrompt(id);
}

// A long folder name in the "Saved ..." line widened the side panel and shrank the map
// from about 555 to 320 px; the line shows the file by its name and keeps the whole path
// as its text and tip.
TEST_F(DigitiseToolTest, SavingIntoALongNamedFolderKeepsThePanelsWidth) {
    // The window is shown and events are processed first, so that the widths below are the
    // laid-out ones.
    win->resize(800, 600);
    win->show();
    QApplication::processEvents();
    const int panel = win->Digits()->width();
    const int least = win->Digits()->minimumSizeHint().width();
    const std::string folder =
        dir.file("a_folder_with_a_very_long_name_that_researchers_sometimes_use_for_their_scans_"
                 "of_molars_of_the_2024_series");
    // The folder must exist, or the save would fail before any width could change.
    std::filesystem::create_directories(folder);
    answer = QString::fromStdString(folder + "/digit.dat");
    win->Digits()->SetLines({"1,2", "3,4"});
    ASSERT_TRUE(win->SaveDigitisedPoints());
    QApplication::processEvents();
    EXPECT_EQ(win->Digits()->width(), panel);
    EXPECT_EQ(win->Digits()->minimumSizeHint().width(), least);
    EXPECT_TRUE(win->Digits()->Message().endsWith("digit.dat"));
    // The message keeps the whole path, while the label shows the file by its name.
    EXPECT_TRUE(win->Digits()->Message().contains(QString::fromStdString(folder)));
    auto* line = win->Digits()->findChild<engine::StatusLabel*>("digitMessage");
    ASSERT_NE(line, nullptr);
    const QString shown = line->ShownLines().join(' ');
    EXPECT_TRUE(shown.contains("digit.dat")) << shown.toStdString();
    // The label's tip holds the full message, path included.
    EXPECT_EQ(line->toolTip(), win->Digits()->Message());
}

TEST_F(DigitiseToolTest, GroupLinesTypedIntoTheListReachIt) {
    // The window reads keys for its report-saving sequences; typing in the list is not one.
    win->Digits()->SetLines({"1,2"});
    QPlainTextEdit* edit = win->Digits()->Edit();
    edit->moveCursor(QTextCursor::End);
    edit->setFocus();
    // Return, "-" and "1" are sent as real key presses and releases to the edit, so they pass
    // through the window's own key handling.
    for (const QString& k : {QString("\r"), QString("-"), QString("1")}) {
        const int key = k == "\r"  ? int(Qt::Key_Return)
                        : k == "-" ? int(Qt::Key_Minus)
                                   : int(Qt::Key_1);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, k);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, k);
        QApplication::sendEvent(edit, &release);
    }
    win->Digits()->AddPoint(3, 4, 1.0);
    // Return opened a new line holding "-1", and the next point goes below it.
    EXPECT_EQ(win->Digits()->Lines(), (QStringList{"1,2", "-1", "3.0,4.0"}));
}

TEST_F(DigitiseToolTest, APromptWaitsOnTheToolWindowEvenWhenTheUserWasLastInTheEngineWindow) {
    QWidget tool;
    tool.setWindowTitle("Fit plane");
    tool.show();
    // The tool window is activated first and the engine window second, so the engine window was
    // the last one the user was in.
    ASSERT_TRUE(AppActivate("Fit plane"));
    ASSERT_TRUE(AppActivate("Surfer - "));  // the user went to digitise last
    // The owner starts as the engine window, so the final check fails if nothing changes it.
    QWidget* owner = win;
    bool found = false;
    // MsgBox blocks, so this runs from its event loop: it finds the visible box, records the
    // window that owns it, and clicks OK to end it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                found = true;
                // A box with no parent gives a null owner, which also fails the check.
                owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                box->button(QMessageBox::Ok)->click();
            }
    });
    MsgBox("Use 'Digitise' to define crest.", MsgButtons::OKCancel, "Digitise map");
    ASSERT_TRUE(found);
    EXPECT_EQ(owner, &tool);
}

}  // namespace
}  // namespace orv::test
