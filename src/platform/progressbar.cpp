#include "platform/progressbar.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include "platform/core/events.h"
#include "shared/writtenfiles.h"

namespace orv {
namespace {

// Holds off user input while the operation lets events run; Esc and a window's close
// ask for the stop instead.
class InputHold : public QObject {
  public:
    InputHold() { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    SetAbortRequested(true);
                return true;
            case QEvent::Close:
                // The window stays: it is in the middle of a handler.
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                    SetAbortRequested(true);
                    event->ignore();
                    return true;
                }
                return false;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

namespace {
// Feedbacks alive, one inside the other (an operation that runs another).
int g_feedbackDepth = 0;
}  // namespace

ProgressBarFeedback::ProgressBarFeedback(QProgressBar* bar)
    : bar_(bar), lastPump_(std::chrono::steady_clock::now()) {
    // Only the outermost operation starts with a fresh Esc: an Esc meant for it must
    // still stop it when it is in the middle of a step that reports on its own.
    if (g_feedbackDepth++ == 0) SetAbortRequested(false);
    if (bar_) {
        bar_->setRange(0, 1000);
        bar_->setValue(0);
        barWasHidden_ = bar_->isHidden();
        if (barWasHidden_) bar_->show();
    }
}

ProgressBarFeedback::~ProgressBarFeedback() {
    --g_feedbackDepth;
    if (bar_) {
        bar_->reset();
        if (barWasHidden_) bar_->hide();
    }
}

void ProgressBarFeedback::Report(std::int64_t done, std::int64_t total) {
    if (bar_ && total > 0) {
        const double fraction = static_cast<double>(std::clamp<std::int64_t>(done, 0, total)) /
                                static_cast<double>(total);
        const int value = static_cast<int>(fraction * 1000.0);
        if (value != bar_->value()) bar_->setValue(value);
    }
    PumpIfDue();
}

bool ProgressBarFeedback::Cancelled() const {
    PumpIfDue();
    return Progress::Cancelled() || AbortRequested();
}

void ProgressBarFeedback::PumpIfDue() const {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    {
        InputHold hold;
        DoEvents();
    }
    lastPump_ = std::chrono::steady_clock::now();
}

namespace {

// A wrapped line of plain text that, given less height than its text needs, shows the
// lines that fit and ends the last of them in "...", the whole text in its tooltip. A
// window that sizes itself once, as tool windows do, does not grow when a long message
// arrives; without this the message was clipped in the middle of a line.
class StatusLine : public QLabel {
  public:
    explicit StatusLine(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QMargins m = contentsMargins();
        setMinimumHeight(StepStatus::kStatusLines * fontMetrics().lineSpacing() + m.top() +
                         m.bottom());
    }

    bool IsCut() const {
        return !text().isEmpty() && heightForWidth(width()) > height();
    }
    QString TipShown() const {
        if (!IsCut()) return toolTip();
        return toolTip().isEmpty() ? text() : text() + "\n\n" + toolTip();
    }

  protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return QLabel::event(e);
        const QString tip = TipShown();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
        return true;
    }

    void paintEvent(QPaintEvent* e) override {
        if (!IsCut()) {
            QLabel::paintEvent(e);
            return;
        }
        const QRect r = contentsRect();
        const QFontMetrics fm(font());
        QString t = text();
        t.replace('\n', QChar::LineSeparator);
        QTextLayout layout(t, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const int fit = std::max(1, r.height() / fm.lineSpacing());
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        layout.beginLayout();
        for (int i = 0; i < fit; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(r.width());
            const int y = r.top() + i * fm.lineSpacing() + fm.ascent();
            // The last line that fits takes the rest of the text, cut to its width.
            QString shown = i == fit - 1 ? t.mid(line.textStart())
                                         : t.mid(line.textStart(), line.textLength());
            shown.replace(QChar::LineSeparator, ' ');
            if (i == fit - 1) shown = fm.elidedText(shown, Qt::ElideRight, r.width());
            p.drawText(r.left(), y, shown);
        }
        layout.endLayout();
    }
};

}  // namespace

StepStatus::StepStatus(QWidget* parent) : QWidget(parent) {
    setObjectName("StepStatus");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("pbarStep");
    bar_->setMaximumHeight(16);
    bar_->hide();  // shown while a step runs
    line_ = new StatusLine(this);
    line_->setObjectName("lblStepStatus");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bar_, 1);
    row->addWidget(line_, 2);
}

QString StepStatus::Text() const {
    return line_->text();
}

bool StepStatus::IsCut() const {
    return static_cast<const StatusLine*>(line_)->IsCut();
}

QString StepStatus::ToolTipShown() const {
    return static_cast<const StatusLine*>(line_)->TipShown();
}

void StepStatus::Say(const QString& text) {
    line_->setText(text);
}

QString DoneLine(const QString& written) {
    return written.isEmpty() ? QString("Done. Nothing was written.") : "Done: " + written + ".";
}

QString StoppedLine(const QString& what, const QString& written) {
    QString line = "Stopped: " + what + ".";
    if (written.isEmpty())
        line += " Nothing was written.";
    else
        line += " Written before the stop: " + written + ".";
    return line;
}

StepFeedback::StepFeedback(StepStatus* status, QString what, QProgressBar* bar)
    : RunFeedback(what.toStdString()),
      bar_(bar ? bar : status ? status->Bar() : nullptr),
      status_(status),
      uncaught_(std::uncaught_exceptions()) {
    if (status_) status_->Clear();
}

WrittenFiles StepFeedback::ByPath() const {
    WrittenFiles files;
    for (const std::string& path : Written())
        files.Add(path);
    return files;
}

QString StepFeedback::WrittenText() const {
    if (summary_) return *summary_;
    if (byPath_) return QString::fromStdString(ByPath().Text());
    // A file replaced twice (a table each file of a batch adds to) is one file.
    QStringList names;
    std::vector<std::string> seen;
    for (const std::string& path : Written()) {
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        names << QString::fromStdString(std::filesystem::path(path).filename().string());
    }
    return names.join(", ");
}

StepFeedback::~StepFeedback() {
    if (!status_) return;
    // A stop is told here, and a finished step when it asked (Done): an error has its
    // own message box.
    const bool unwinding = std::uncaught_exceptions() > uncaught_;
    const bool stopped = unwinding && (RunFeedback::Cancelled() || AbortRequested());
    const bool finished = !unwinding && done_;
    if (stopped)
        status_->Say(StoppedLine(QString::fromStdString(Stage()), WrittenText()));
    else if (finished)
        status_->Say(DoneLine(doneSaid_.isEmpty() ? WrittenText() : doneSaid_));
    const bool named = stopped || (finished && doneSaid_.isEmpty());
    if (byPath_)
        status_->Line()->setToolTip(named ? QString::fromStdString(ByPath().Tooltip())
                                          : QString());
}

}  // namespace orv
