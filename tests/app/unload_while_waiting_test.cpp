// Unloading tool windows while one of their handlers waits: the user answers nothing yet
// but works in the main window, choosing File, New or File, Exit. The window whose
// handler waits must outlive that handler; its prompt is closed as Cancel.
//
// The handlers here are the steps a tool window runs (the digitising prompt, an event
// pump in a long loop), called with the window as the one the user last worked in, and
// the message box is the real one, answered from a timer as the user would.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "app/frmStartup.h"
#include "app_fixture.h"
#include "csvview/frmCSVView.h"
#include "planes/frmPlaneFit.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"
#include "platform/keys.h"
#include "surfer/digitise.h"

namespace orv::test {
namespace {

class UnloadWhileWaiting : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // An earlier File, Exit in this process leaves the request to end every event
        // loop standing; a run of the main loop clears it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }
    // If the prompt were left open, the test would wait for ever: a stand-in user
    // presses OK after a while instead, and the test fails on the answer.
    void PressOkIfStillOpenAfter(int ms) {
        rescue_.setSingleShot(true);
        QObject::connect(&rescue_, &QTimer::timeout, [] {
            if (QMessageBox* box = OpenBox()) box->button(QMessageBox::Ok)->click();
        });
        rescue_.start(ms);
    }
    static QMessageBox* OpenBox() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return nullptr;
    }

  private:
    QTimer rescue_;
};

// Runs the events that the end of a handler leaves for the event loop.
void ReturnToTheEventLoop() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(UnloadWhileWaiting, FileNewDuringTheDigitisingPromptCancelsItAndKeepsTheWindowUntilItsStepEnds) {
    frmStartup w;
    w.show();
    w.mnuPlaneFit->trigger();
    frmPlaneFit* fit = FindToolWindow<frmPlaneFit>();
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(AppActivate("Fit plane"));
    QPointer<QWidget> alive(fit);

    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        // The user goes to the main window and chooses File, New.
        w.mnuNew->trigger();
    });
    PressOkIfStillOpenAfter(3000);
    // The plane fit's step: the prompt, then its own controls again.
    const auto points = GetDigitisedPoints("Digitise the points for the plane", DigitFileName(),
                                           tmp.str(), tmp.file("pts.dat"), 3);
    EXPECT_EQ(owner, fit) << "the prompt belongs to the plane fit window";
    EXPECT_FALSE(points.has_value()) << "the prompt was answered as Cancel";
    ASSERT_FALSE(alive.isNull()) << "deleted while its step was still running";
    EXPECT_FALSE(fit->isVisible());
    EXPECT_EQ(fit->Text1->text(), "*.grd");  // the step may still read its controls
    EXPECT_EQ(FindToolWindow<frmPlaneFit>(), nullptr);

    // Once the step has returned, the window goes; File, New opens a fresh one.
    ReturnToTheEventLoop();
    EXPECT_TRUE(alive.isNull());
    w.mnuPlaneFit->trigger();
    EXPECT_NE(FindToolWindow<frmPlaneFit>(), nullptr);
}

TEST_F(UnloadWhileWaiting, ExitDuringAPromptAnswersItCancelAndEndsTheLoopFirst) {
    frmStartup w;
    w.show();
    w.mnuCSVView->trigger();
    frmCSVView* csv = FindToolWindow<frmCSVView>();
    ASSERT_NE(csv, nullptr);
    ASSERT_TRUE(AppActivate(csv->windowTitle()));
    QPointer<QWidget> alive(csv);

    // The event loop runs with a step of the CSV viewer waiting on its prompt inside.
    int exitCode = -99;
    MsgResult answer = MsgResult::OK;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { w.mnuExit->trigger(); });
        answer = MsgBox("Overwrite the output file?", MsgButtons::OKCancel);
        EXPECT_FALSE(alive.isNull()) << "deleted while its step was still running";
    });
    PressOkIfStillOpenAfter(3000);
    exitCode = QApplication::exec();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(answer, MsgResult::Cancel);
    EXPECT_EQ(LoadedToolWindowCount(), 0);
    EXPECT_FALSE(w.isVisible());
    // What the program does after the loop has ended.
    UnloadAllToolWindows();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(UnloadWhileWaiting, ExitWhileAHandlerPumpsEventsLeavesItsWindowUntilItReturns) {
    frmStartup w;
    w.show();
    w.mnuCSVView->trigger();
    w.mnuPlaneFit->trigger();
    QPointer<QWidget> csv(FindToolWindow<frmCSVView>());
    QPointer<QWidget> fit(FindToolWindow<frmPlaneFit>());
    ASSERT_FALSE(csv.isNull());

    // A long step of the CSV viewer keeps the windows live with DoEvents; meanwhile the
    // user chooses File, Exit.
    bool exited = false;
    QTimer::singleShot(0, [&] {
        w.mnuExit->trigger();
        exited = true;
    });
    for (int i = 0; i < 1000 && !exited; ++i)
        DoEvents();
    ASSERT_TRUE(exited);
    for (int i = 0; i < 5; ++i)
        DoEvents();  // the step goes on pumping after the choice
    EXPECT_FALSE(csv.isNull()) << "deleted while its step was still running";
    EXPECT_FALSE(fit.isNull());
    EXPECT_FALSE(csv->isVisible());
    EXPECT_EQ(LoadedToolWindowCount(), 0);
    EXPECT_FALSE(w.isVisible());

    // The step returns: the windows go.
    ReturnToTheEventLoop();
    EXPECT_TRUE(csv.isNull());
    EXPECT_TRUE(fit.isNull());
}

// With nothing waiting, File, Exit unloads every window at once, as before.
TEST_F(UnloadWhileWaiting, ExitWithNothingWaitingUnloadsAtOnce) {
    frmStartup w;
    w.show();
    w.mnuPlaneFit->trigger();
    QPointer<QWidget> fit(FindToolWindow<frmPlaneFit>());
    EXPECT_EQ(NestedEventDepth(), 0);
    w.mnuExit->trigger();
    EXPECT_TRUE(fit.isNull());
}

}  // namespace
}  // namespace orv::test
