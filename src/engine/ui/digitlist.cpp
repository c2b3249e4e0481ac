/*
 * Turns the digitise panel's text lines into the saved point file and into numbered groups for
 * drawing, and builds the panel itself. MakeDigitFileText checks and rewrites the lines and gives
 * up at the first bad one, while DigitGroupsOf reads the same lines leniently and skips what it
 * cannot parse, so marks can be drawn while a line is still being typed. The DigitList widget
 * edits its plain-text editor through text cursors, so the editor's undo also covers clicks,
 * deletions and Clear; each change of the text is passed on as LinesChanged.
 */
#include "engine/ui/digitlist.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/statuslabel.h"
#include "shared/numberline.h"

namespace orv::engine {

QString FormatMapCoordinate(double value, double pixelSize) {
    int decimals = 0;
    if (pixelSize > 0 && std::isfinite(pixelSize))
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(pixelSize / 10.0))), 0, 12);
    QString s = QString::number(value, 'f', decimals);
    // The rounded text is tested, not `value`, so only values that print as zero lose their sign,
    // e.g. -0.0004 with 3 decimals.
    if (s.startsWith('-') && s.toDouble() == 0.0) s.remove(0, 1);  // no "-0.00"
    return s;
}

DigitFileText MakeDigitFileText(const QStringList& lines) {
    DigitFileText out;
    // Emptying `content` means a caller never gets part of a file together with an error.
    auto refuse = [&out](const QString& error) {
        out.error = error;
        out.content.clear();
        return out;
    };
    // Refilled by ParseNumberLine for each line.
    std::vector<double> nums;
    bool groupOpen = false;  // a point stands since the start or the last "-1"
    // The list line number (1-based) of the latest "-1", used by the trailing-separator error
    // after the loop.
    int lastSeparator = 0;
    int points = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        // `i + 1` counts blank lines too, so the number matches the line in the editor.
        const QString where = QObject::tr("Line %1 of the list").arg(i + 1);
        if (line == QLatin1String("-1")) {
            // A "-1" as the first non-blank line, or right after another "-1", has no point before
            // it.
            if (!groupOpen)
                return refuse(QObject::tr("%1 is \"-1\" where no point stands before it: type "
                                          "\"-1\" only between groups of points.")
                                  .arg(where));
            groupOpen = false;
            lastSeparator = i + 1;
            out.content += "-1\r\n";
            continue;
        }
        const std::string text = line.toStdString();
        // Lines with one or with three or more numbers are refused as well as unreadable ones.
        if (!ParseNumberLine(text, nums, EmptyFields::Refuse) || nums.size() != 2)
            return refuse(QObject::tr("%1 is not a point (x,y): \"%2\".").arg(where, line));
        // Keep the numbers as they stand in the list; only the separator is made a comma.
        const QStringList parts =
            line.split(QRegularExpression(QStringLiteral("\\s*,\\s*|\\s+")), Qt::SkipEmptyParts);
        // With the split, "1.5 , 2" and "1.5 2" both become "1.5,2".
        out.content += (parts.value(0) + ',' + parts.value(1)).toStdString() + "\r\n";
        groupOpen = true;
        ++points;
    }
    // Reached when the list is empty or blank, since a "-1" with no point before it has already
    // been refused in the loop.
    if (points == 0)
        return refuse(QObject::tr("The list holds no point: click on a map to add points."));
    // The last non-blank line was "-1", so the last group would be empty; `lastSeparator` names
    // that line.
    if (!groupOpen)
        return refuse(QObject::tr("Line %1 of the list is \"-1\" with no point after it: type "
                                  "\"-1\" only between groups of points.")
                          .arg(lastSeparator));
    return out;
}

// Starts with one empty group; a "-1" opens a new group only when the current one holds points,
// and a trailing empty group is removed, so no empty group is returned. Numbers count points
// across all groups: "1,2", "-1", "-1", "3,4" gives {1: (1,2)} and {2: (3,4)}. Blank or unreadable
// lines are skipped, and an empty list gives no groups.
DigitGroups DigitGroupsOf(const QStringList& lines) {
    DigitGroups groups(1);
    std::vector<double> nums;
    int number = 0;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line == QLatin1String("-1")) {
            if (!groups.back().empty()) groups.emplace_back();
            continue;
        }
        if (!ParseNumberLine(line.toStdString(), nums, EmptyFields::Refuse) || nums.size() != 2)
            continue;
        groups.back().push_back({++number, nums[0], nums[1]});
    }
    if (groups.back().empty()) groups.pop_back();
    return groups;
}

DigitList::DigitList(QWidget* parent) : QWidget(parent) {
    setObjectName("digitListPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(this);
    prompt_->setObjectName("digitPrompt");
    prompt_->setWordWrap(true);
    prompt_->setFrameShape(QFrame::StyledPanel);
    // Hidden until SetPrompt gets text.
    prompt_->hide();
    layout->addWidget(prompt_);
    auto* heading = new QLabel(tr("Digitised points (x,y; \"-1\" between groups):"), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName("digitList");
    // No wrapping, so one visual line is one list line and "Delete point" removes what the user
    // sees.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setMinimumWidth(60);
    // Stretch 1: the list takes all spare height.
    layout->addWidget(edit_, 1);
    // The message stands between the list and the buttons: when it wraps, the list
    // gives up the room and the buttons stay where the user's hand is.
    message_ = new StatusLabel(this, 4);
    message_->setObjectName("digitMessage");
    layout->addWidget(message_);
    auto* buttons = new QGridLayout;
    delete_ = new QPushButton(tr("Delete point"), this);
    delete_->setObjectName("cmdDeletePoint");
    clear_ = new QPushButton(tr("Clear"), this);
    clear_->setObjectName("cmdClearDigit");
    save_ = new QPushButton(tr("Save"), this);
    save_->setObjectName("cmdSaveDigit");
    buttons->addWidget(delete_, 0, 0);
    buttons->addWidget(clear_, 0, 1);
    buttons->addWidget(save_, 1, 0, 1, 2);
    layout->addLayout(buttons);
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrentLine(); });
    connect(clear_, &QPushButton::clicked, this, [this] { Clear(); });
    connect(save_, &QPushButton::clicked, this, [this] { emit SaveRequested(); });
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { emit LinesChanged(); });
}

void DigitList::Clear() {
    // Through a cursor, not setPlainText, so that the list's undo brings the lines back.
    QTextCursor c(edit_->document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    // The editor's caret moves to the now-empty document.
    edit_->setTextCursor(c);
}

void DigitList::SetPrompt(const QString& text) {
    prompt_->setText(text);
    prompt_->setVisible(!text.isEmpty());
}
QString DigitList::Prompt() const {
    return prompt_->text();
}

// The cursor moves to End whatever the user's caret; an empty or blank last line is reused, so
// after "1,2\n" the point goes on the empty second line with no extra line end.
void DigitList::AddPoint(double x, double y, double pixelSize) {
    const QString line =
        FormatMapCoordinate(x, pixelSize) + ',' + FormatMapCoordinate(y, pixelSize);
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::End);
    // A new line unless the last one is still empty.
    if (!c.block().text().trimmed().isEmpty()) c.insertText(QStringLiteral("\n"));
    c.insertText(line);
    edit_->setTextCursor(c);
    edit_->ensureCursorVisible();
}

void DigitList::SetMessage(const QString& text, const QStringList& paths) {
    message_->SetText(text, paths);
}
QString DigitList::Message() const {
    return message_->text();
}

// Trailing blank lines are dropped, so an empty editor gives an empty list; blank lines between
// points stay (MakeDigitFileText skips them).
QStringList DigitList::Lines() const {
    QStringList lines = edit_->toPlainText().split('\n');
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

void DigitList::SetLines(const QStringList& lines) {
    // Unlike Clear, setPlainText resets the editor's undo history.
    edit_->setPlainText(lines.join('\n'));
}

void DigitList::DeleteCurrentLine() {
    QTextCursor c = edit_->textCursor();
    const QTextBlock b = c.block();
    // A block's length counts its paragraph separator, hence the -1. In "a\nb" with the caret on
    // "b": position 2, length 2, end 3.
    const int end = b.position() + b.length() - 1;  // before the block's line end
    if (b.next().isValid()) {
        // The line and its own line end.
        c.setPosition(b.position());
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    } else if (b.previous().isValid()) {
        // The last line and the line end before it.
        c.setPosition(b.position() - 1);
        c.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        // The only line: just its text is removed and the document stays as one empty line.
        c.setPosition(b.position());
        c.setPosition(end, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
    edit_->setTextCursor(c);
}

}  // namespace orv::engine
