#pragma once
// The window side of Progress (platform/core/progress.h): a long operation started by a
// handler reports into a progress bar, the windows keep repainting, and Esc stops it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/progress.h"
#include "platform/core/runfeedback.h"

class QLabel;
class QProgressBar;

namespace orv {

class WrittenFiles;

// Lives for the length of one operation, on the user-interface thread:
//   ProgressBarFeedback progress(pbarRead);
//   auto result = ReadSomething(path, progress);  // throws OperationCancelled on Esc
//
// At most every 50 ms (on Report or Cancelled) it moves the bar and lets pending window
// events run, so the windows repaint. While those events run, user input is held off:
// Esc (or closing a window) asks the operation to stop, other keys, clicks and wheel
// turns are dropped, so no other handler starts in the middle of this one. A message
// box the operation shows runs as usual. Uses the Esc abort flag of platform/core/
// events.h, cleared when the operation starts (the outermost one, when one runs inside
// another: the inner one then shows its own progress in the bar, and the Esc stops both).
class ProgressBarFeedback : public Progress {
  public:
    // `bar` may be null (repainting and Esc only). A hidden bar is shown for the length
    // of the operation; the bar is reset when it ends.
    explicit ProgressBarFeedback(QProgressBar* bar);
    ~ProgressBarFeedback() override;

    void Report(std::int64_t done, std::int64_t total) override;
    bool Cancelled() const override;

    // Time between two updates of the windows.
    static constexpr std::chrono::milliseconds kPumpInterval{50};

  private:
    void PumpIfDue() const;

    QPointer<QProgressBar> bar_;
    bool barWasHidden_ = false;
    mutable std::chrono::steady_clock::time_point lastPump_;
};

// A tool window's line for its long steps, where the user is looking: a progress bar
// (`pbarStep`) shown while a step runs, and a line (`lblStepStatus`) that says how the
// last step ended when it did not simply finish (a stop, and what it left written).
// The line holds at least kStatusLines lines of text and wraps into more where the window
// gives it room; a text longer than its room ends in "..." where it is cut, and the line's
// tooltip then shows the whole text (before any tooltip the window gave the line).
class StepStatus : public QWidget {
  public:
    static constexpr int kStatusLines = 2;
    explicit StepStatus(QWidget* parent = nullptr);
    QProgressBar* Bar() const { return bar_; }
    QLabel* Line() const { return line_; }
    QString Text() const;
    void Say(const QString& text);
    void Clear() { Say({}); }
    // True when the line's text is longer than the room it has, so it is shown cut.
    bool IsCut() const;
    // What hovering over the line shows: the whole text when it is cut, then the
    // window's own tooltip of the line.
    QString ToolTipShown() const;

  private:
    QProgressBar* bar_;
    QLabel* line_;
};

// The feedback of one step of a window (RunFeedback, platform/core/runfeedback.h) into
// its StepStatus: the bar moves (the windows repaint and Esc stops the step, as
// ProgressBarFeedback), and the status line is cleared as the step starts. When the step
// ends by a stop (OperationCancelled passing), the line says "Stopped: <stage>." (the
// step's name, or the part the run last named) and names the files the run told it had
// written ("Nothing was written." when none). The window hands it to the step's run:
//   StepFeedback feedback(stepStatus, "Curvature");
//   RunCurvDirections(app, options, feedback);
class StepFeedback : public RunFeedback {
  public:
    // `bar`: a bar of the window's own to move instead of the status line's.
    StepFeedback(StepStatus* status, QString what, QProgressBar* bar = nullptr);
    ~StepFeedback() override;

    void Report(std::int64_t done, std::int64_t total) override { bar_.Report(done, total); }
    bool Cancelled() const override { return RunFeedback::Cancelled() || bar_.Cancelled(); }

    // What the step has written so far as the stop line should say it, in place of the
    // files' names ("3 of 5 grids"); empty: nothing yet.
    void WroteSummary(const QString& written) { summary_ = written; }
    // The stop line names the files by their paths, as many as fit (WrittenFiles), its
    // tooltip holding them all when it cannot: for a step whose files lie in several
    // folders.
    void NameByPath() { byPath_ = true; }
    // The step got through: as it ends (no error or stop passing), the line says "Done:
    // <the files written>." ("Done. Nothing was written." when none), or "Done: <said>."
    // in their place.
    void Done(const QString& said = {}) {
        done_ = true;
        doneSaid_ = said;
    }

  private:
    // The written files as the stop line names them.
    QString WrittenText() const;
    WrittenFiles ByPath() const;

    ProgressBarFeedback bar_;
    QPointer<StepStatus> status_;
    std::optional<QString> summary_;
    bool byPath_ = false;
    bool done_ = false;
    QString doneSaid_;
    int uncaught_;
};

// The line a finished step leaves: "Done: <written>." or "Done. Nothing was written."
QString DoneLine(const QString& written);

// The line a stopped step leaves: "Stopped: <what>. Nothing was written." or "Stopped:
// <what>. Written before the stop: <written>."
QString StoppedLine(const QString& what, const QString& written);

}  // namespace orv
