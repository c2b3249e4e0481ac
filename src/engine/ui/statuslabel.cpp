/*
 * Shows a status message wrapped to the label's width. When the message takes more than one line,
 * the paths listed for it are cut to their file names; it is then held to maxLines_ lines, with
 * the last line elided. SetText and every resize call Relayout, which fixes shown_ and the minimum
 * height. paintEvent draws shown_ itself, so QLabel's own text drawing is not what appears.
 */
#include "engine/ui/statuslabel.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace orv::engine {

// QTextLayout picks the breaks, and each line's text is copied from `text` by its start and length
// and then trimmed of spaces at the break.
QStringList WrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A zero or negative width, as before layout, is treated as 1 pixel rather than handed to
        // the layout.
        line.setLineWidth(std::max(width, 1));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// maxLines is clamped to at least 1 so that maxLines_ - 1 in Relayout is never negative.
StatusLabel::StatusLabel(QWidget* parent, int maxLines)
    : QLabel(parent), maxLines_(std::max(maxLines, 1)) {
    // The room it is given, not the room its text would want.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(40);
    // Stays hidden until SetText brings a message that is not empty.
    hide();
}

void StatusLabel::SetText(const QString& text, const QStringList& paths) {
    paths_ = paths;
    setText(text);
    setToolTip(text);
    setVisible(!text.isEmpty());
    Relayout();
}

void StatusLabel::resizeEvent(QResizeEvent* ev) {
    QLabel::resizeEvent(ev);
    Relayout();
}

void StatusLabel::Relayout() {
    const int width = contentsRect().width();
    QString fitted = text();
    QStringList lines = WrappedLines(fitted, font(), width);
    // Paths are shortened only when the full text does not fit one line. For example,
    // "/data/run/crest.dat" becomes "…/crest.dat", with the platform's separator.
    if (lines.size() > 1 && !paths_.isEmpty()) {
        // The longest paths first, so that a path inside another is not cut on its own.
        QStringList paths = paths_;
        std::sort(paths.begin(), paths.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& path : paths) {
            const QString name = QFileInfo(path).fileName();
            // Skips an empty path, a path with no file name (ending in a separator), and a path
            // that is already a bare name, where replacing would only add the prefix.
            if (path.isEmpty() || name.isEmpty() || name == path) continue;
            fitted.replace(path, QString::fromUtf8("\u2026") + QDir::separator() + name);
        }
        lines = WrappedLines(fitted, font(), width);
    }
    if (lines.size() > maxLines_) {
        const QString last = QStringList(lines.mid(maxLines_ - 1)).join(' ');
        lines = lines.mid(0, maxLines_ - 1);
        lines << fontMetrics().elidedText(last, Qt::ElideRight, width);
    }
    shown_ = lines;
    // Taller as the message needs more lines, back to one line with a short message.
    const int height = std::max<qsizetype>(lines.size(), 1) * fontMetrics().lineSpacing() +
                       contentsMargins().top() + contentsMargins().bottom();
    if (minimumHeight() != height) setMinimumHeight(height);
    update();
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, shown_.join('\n'));
}

}  // namespace orv::engine
