/*
 * Lays out a path label's text in its width. WithBreaks adds an invisible break after every
 * separator, and ShownLines wraps the result with QTextLayout into at most maxLines_ lines, the
 * last one elided in front. The size hints, heightForWidth and paintEvent all measure through
 * ShownLines, so the height the layout gets matches what is drawn. The full text is shown as a tip
 * unless a tip has been set.
 */
#include "platform/pathlabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <algorithm>

namespace orv {
namespace {

constexpr QChar kBreak(0x200B);  // a zero-width space: a place to break, nothing drawn

// The text as laid out: a break allowed after every separator.
QString WithBreaks(QString text) {
    // Newlines become line separators, which QTextLayout treats as forced breaks; a separator
    // followed by kBreak gives it a word boundary to break at.
    text.replace('\n', QChar::LineSeparator);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        out += c;
        if (c == u'/' || c == u'\\') out += kBreak;
    }
    return out;
}

// Turns laid-out text back into what is drawn: breaks removed, forced breaks turned into spaces,
// and the edges trimmed.
QString Shown(QString s) {
    s.remove(kBreak);
    s.replace(QChar::LineSeparator, ' ');
    return s.trimmed();
}

}  // namespace

PathLabel::PathLabel(QWidget* parent, int maxLines) : QLabel(parent), maxLines_(std::max(maxLines, 1)) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

QStringList PathLabel::ShownLines(int width) const {
    // Zero or negative widths are raised to 1 so that the layout always makes progress.
    if (width < 0) width = contentsRect().width();
    width = std::max(width, 1);
    const QString laid = WithBreaks(text());
    if (laid.isEmpty()) return {};
    QTextLayout layout(laid, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines_ 3, lines one and two are wrapped normally and the third takes all
        // remaining text, elided on the left. With maxLines_ 1 the whole text goes into one elided
        // line.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest, cut in front: the end of a path (the folder or
            // file it names) is what the user looks for.
            const QString rest = Shown(laid.mid(line.textStart()));
            lines << fontMetrics().elidedText(rest, Qt::ElideLeft, width);
            break;
        }
        lines << Shown(laid.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

int PathLabel::HeightOfLines(int lines) const {
    const QMargins m = contentsMargins();
    // Always at least one line high, so an empty label keeps its height.
    return std::max(lines, 1) * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

int PathLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // The same inner width that paintEvent uses, so the line count it measures is the one that is
    // drawn.
    const int inner = width - m.left() - m.right() - 2 * margin();
    return HeightOfLines(static_cast<int>(ShownLines(inner).size()));
}

QSize PathLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {8 * fontMetrics().averageCharWidth() + m.left() + m.right() + 2 * margin(),
            HeightOfLines(1)};
}

QSize PathLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    const int want = fontMetrics().horizontalAdvance(Shown(text())) + m.left() + m.right() + 2 * margin();
    // Wants the whole text on one line, capped at 30 average characters and never narrower than
    // the minimum of 8.
    const int width = std::max(std::min(want, 30 * fontMetrics().averageCharWidth()),
                               minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

bool PathLabel::event(QEvent* e) {
    // An explicitly set tip is left to QLabel; otherwise the tip shows the unshortened text.
    if (e->type() != QEvent::ToolTip || !toolTip().isEmpty()) return QLabel::event(e);
    // The whole text, which the lines may have cut short.
    if (text().isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
    return true;
}

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics fm(font());
    const QStringList lines = ShownLines(r.width());
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(r.left(), r.top() + i * fm.lineSpacing() + fm.ascent(), lines[i]);
}

}  // namespace orv
