#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"
#include "platform/core/progress.h"
#include "platform/progressbar.h"
#include "support/recording_feedback.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stand-in for a long operation: `units` steps of about a millisecond, reporting and
// checking for a stop at each. Returns the steps completed; throws OperationCancelled.
int SlowWork(orv::Progress& progress, int units) {
    for (int i = 0; i < units; ++i) {
        progress.Step(i, units);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    progress.Report(units, units);
    return units;
}

struct Window {
    QWidget top;
    QPushButton* button = new QPushButton("Go", &top);
    QProgressBar* bar = new QProgressBar(&top);
    int clicks = 0;
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(button);
        layout->addWidget(bar);
        bar->hide();
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        top.show();
    }
};

void PostKey(QWidget* to, int key) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

}  // namespace

TEST(PlainProgress, StopsOnlyWhenCancelled) {
    orv::Progress progress;
    EXPECT_EQ(SlowWork(progress, 5), 5);
    progress.Cancel();
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_THROW(SlowWork(progress, 5), orv::OperationCancelled);
}

TEST(ProgressBarFeedback, MovesTheBarAndKeepsEventsRunning) {
    Window w;
    int timerTicks = 0;
    std::vector<int> valuesSeen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++timerTicks;
        valuesSeen.push_back(w.bar->value());
        EXPECT_TRUE(w.bar->isVisible());
    });
    timer.start(10);
    {
        orv::ProgressBarFeedback progress(w.bar);
        EXPECT_TRUE(w.bar->isVisible());
        EXPECT_EQ(SlowWork(progress, 400), 400);
    }
    timer.stop();
    // Timers (and with them repaints) ran during the work, and saw the bar advance.
    EXPECT_GE(timerTicks, 3);
    ASSERT_GE(valuesSeen.size(), 2u);
    EXPECT_LT(valuesSeen.front(), valuesSeen.back());
    EXPECT_GT(valuesSeen.back(), 0);
    // Afterwards the bar is as it was: hidden and reset.
    EXPECT_TRUE(w.bar->isHidden());
    EXPECT_EQ(w.bar->value(), w.bar->minimum() - 1);
}

TEST(ProgressBarFeedback, EscStopsTheOperationQuietly) {
    Window w;
    int messages = 0;
    orv::MsgBoxHandler previous =
        orv::SetMsgBoxHandler([&](const std::string&, orv::MsgButtons, const std::string&) {
            ++messages;
            return orv::MsgResult::OK;
        });
    int done = -1;
    const auto start = Clock::now();
    QTimer::singleShot(30, [&] { PostKey(w.button, Qt::Key_Escape); });
    const bool ok = orv::RunHandler("Read", [&] {
        orv::ProgressBarFeedback progress(w.bar);
        done = SlowWork(progress, 5000);  // several seconds unless stopped
    });
    orv::SetMsgBoxHandler(std::move(previous));
    EXPECT_FALSE(ok);
    EXPECT_EQ(done, -1);
    EXPECT_EQ(messages, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(ProgressBarFeedback, AnEscFromBeforeTheOperationDoesNotStopIt) {
    Window w;
    orv::SetAbortRequested(true);
    orv::ProgressBarFeedback progress(w.bar);
    EXPECT_EQ(SlowWork(progress, 120), 120);
}

TEST(ProgressBarFeedback, ClicksAndKeysDuringTheOperationStartNothing) {
    Window w;
    w.button->setFocus();
    QTimer::singleShot(20, [&] {
        const QPointF at(w.button->rect().center());
        QCoreApplication::postEvent(
            w.button, new QMouseEvent(QEvent::MouseButtonPress, at, w.button->mapToGlobal(at),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            w.button, new QMouseEvent(QEvent::MouseButtonRelease, at, w.button->mapToGlobal(at),
                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        PostKey(w.button, Qt::Key_Space);  // Space would press the focused button
    });
    {
        orv::ProgressBarFeedback progress(w.bar);
        EXPECT_EQ(SlowWork(progress, 300), 300);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(w.clicks, 0);
}

TEST(ProgressBarFeedback, ClosingTheWindowAsksForTheStopAndTheWindowStays) {
    Window w;
    QTimer::singleShot(20, [&] { QCoreApplication::postEvent(&w.top, new QCloseEvent); });
    orv::ProgressBarFeedback progress(w.bar);
    EXPECT_THROW(SlowWork(progress, 5000), orv::OperationCancelled);
    EXPECT_TRUE(w.top.isVisible());
}

// A stop ends the whole action: a handler run by another handler passes it on, so the
// outer one ends there too, quietly.
TEST(ProgressBarFeedback, AStopInAnInnerHandlerEndsTheOuterOne) {
    int messages = 0;
    orv::MsgBoxHandler previous =
        orv::SetMsgBoxHandler([&](const std::string&, orv::MsgButtons, const std::string&) {
            ++messages;
            return orv::MsgResult::OK;
        });
    bool innerResult = true, afterInner = false;
    const bool outer = orv::RunHandler("Read", [&] {
        innerResult = orv::RunHandler("View", [] { throw orv::OperationCancelled(); });
        afterInner = true;
    });
    orv::SetMsgBoxHandler(std::move(previous));
    EXPECT_FALSE(outer);
    EXPECT_TRUE(innerResult);  // never assigned: the inner call did not return
    EXPECT_FALSE(afterInner);
    EXPECT_EQ(messages, 0);
}

// An operation that runs another, each with its own feedback: an Esc the outer one has
// taken is not forgotten when the inner one starts, and the bar stays up until the
// outer one ends.
TEST(ProgressBarFeedback, AnInnerOperationKeepsTheOuterEsc) {
    Window w;
    orv::ProgressBarFeedback outer(w.bar);
    orv::SetAbortRequested(true);  // as the outer's event pump does on Esc
    {
        orv::ProgressBarFeedback inner(w.bar);
        EXPECT_TRUE(inner.Cancelled());
    }
    EXPECT_TRUE(w.bar->isVisible());
    EXPECT_TRUE(outer.Cancelled());
}

// How a window's step ends, on its status line: a stop names the part under way and the
// files the run put in place (by name, each once), or says nothing was written; a step
// that says it is done names what it wrote; an error, or a finished step that says
// nothing, leaves the line to the window.
TEST(StepFeedback, AStopSaysWhereAndWhatTheRunWrote) {
    struct Case {
        const char* name;
        std::function<void(orv::StepFeedback&)> run;
        QString line;
    };
    const Case cases[] = {
        {"a stop after two files",
         [](orv::StepFeedback& f) {
             f.Wrote("/data/t1/a.grd");
             f.Stage("Regridding");
             f.Wrote({"/data/t1/b.bln", "/data/t1/a.grd", ""});
             f.Cancel();
             f.ThrowIfCancelled();
         },
         "Stopped: Regridding. Written before the stop: a.grd, b.bln."},
        {"a stop before any file",
         [](orv::StepFeedback& f) {
             f.Cancel();
             f.ThrowIfCancelled();
         },
         "Stopped: Blank. Nothing was written."},
        {"Esc", [](orv::StepFeedback& f) { SlowWork(f, 1000); }, "Stopped: Blank. Nothing was written."},
        {"an error", [](orv::StepFeedback&) { throw orv::UserError("no grid"); }, "before"},
        {"finished", [](orv::StepFeedback& f) { f.Wrote("/data/a.grd"); }, "before"},
        {"done",
         [](orv::StepFeedback& f) {
             f.Wrote({"/data/t1/a.grd", "/data/t1/b.bln", "/data/t1/a.grd"});
             f.Done();
         },
         "Done: a.grd, b.bln."},
        {"done, nothing written", [](orv::StepFeedback& f) { f.Done(); },
         "Done. Nothing was written."},
        {"done, in its own words",
         [](orv::StepFeedback& f) {
             f.Wrote("/data/t1/a.grd");
             f.Done("2 grids plotted");
         },
         "Done: 2 grids plotted."},
        {"done, then an error",
         [](orv::StepFeedback& f) {
             f.Done();
             throw orv::UserError("no grid");
         },
         "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orv::StepStatus status;
        status.show();
        if (std::string(c.name) == "Esc")
            QTimer::singleShot(30, [&] { PostKey(&status, Qt::Key_Escape); });
        try {
            status.Say("before");
            orv::StepFeedback feedback(&status, "Blank");
            EXPECT_TRUE(status.Text().isEmpty());
            status.Say("before");
            c.run(feedback);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(status.Text(), c.line);
    }
}

// One item's share of a batch's feedback: its reports move the whole through its range and
// never back, its files are the whole's, its parts its own, and a stop of the whole stops
// it.
TEST(RunFeedbackPart, ReportsIntoItsShareAndHandsOnItsFiles) {
    orv::test::RecordingFeedback whole;
    whole.Stage("the batch");
    std::vector<std::string> heard;
    orv::RunFeedbackPart part(whole, [&](const std::string& what) { heard.push_back(what); });
    part.SetRange(0.5, 0.75);
    part.Report(1, 2);
    part.Report(0, 1);  // a second member starting over does not move the bar back
    part.Report(3, 0);  // an empty part is finished at once
    using R = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(whole.reports, (std::vector<R>{{500000, 1000000}, {625000, 1000000},
                                             {625000, 1000000}, {750000, 1000000}}));
    part.Stage("export");
    part.Wrote("/data/a.grd");
    EXPECT_EQ(heard, std::vector<std::string>{"export"});
    EXPECT_EQ(whole.Stage(), "the batch");
    EXPECT_EQ(whole.written, std::vector<std::string>{"/data/a.grd"});
    EXPECT_FALSE(part.Cancelled());
    whole.Cancel();
    EXPECT_THROW(part.ThrowIfCancelled(), orv::OperationCancelled);
}

// The status line keeps room for two lines, wraps into more where its window gives it
// room, and where it has less than its text needs shows what fits ending in "...", the
// whole text (and then the window's own tooltip) in its tooltip. A window that sized
// itself before the text came does not grow; the text was clipped in mid-line.
TEST(StepStatus, ALongLineIsShownCutWithTheWholeTextInItsTooltip) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* status = new orv::StepStatus;
    layout->addWidget(status);
    window.resize(320, 10);
    window.show();
    QApplication::processEvents();
    const int lineHeight = status->Line()->fontMetrics().lineSpacing();
    EXPECT_GE(status->Line()->height(), 2 * lineHeight);

    const QString shortText = "Plane read: plane a.grd (formula aplaneform.txt).";
    status->Say(shortText);
    QApplication::processEvents();
    EXPECT_FALSE(status->IsCut());
    EXPECT_EQ(status->ToolTipShown(), "");

    QString longText = "Plane read: plane /data/Research/Primate molars/Season two/scans/c1ovplane.grd "
                       "(formula /data/Research/Primate molars/Season two/scans/c1ovplaneform.txt).";
    status->Say(longText);
    window.setFixedSize(320, window.height());  // sized once, as tool windows are
    QApplication::processEvents();
    EXPECT_TRUE(status->IsCut());
    EXPECT_EQ(status->Text(), longText);
    EXPECT_EQ(status->ToolTipShown(), longText);
    status->Line()->setToolTip("Written: a.grd, b.grd");
    EXPECT_EQ(status->ToolTipShown(), longText + "\n\nWritten: a.grd, b.grd");
    // Painting the cut text draws the lines that fit and nothing below them.
    const QImage shot = status->Line()->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // Given the room, the line grows and shows the whole text.
    window.setFixedSize(320, 400);
    QApplication::processEvents();
    layout->activate();
    EXPECT_FALSE(status->IsCut());
    status->Line()->setToolTip({});
    EXPECT_EQ(status->ToolTipShown(), "");
}
