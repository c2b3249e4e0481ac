#pragma once
// A part of the engine window's status bar that keeps its message readable in the room it
// is given: a message too long for one line first shows the files it names by their names
// alone (their folders are left out), and then takes more lines, up to its most, so that
// what it says about them is not cut. The whole message is the tip; an empty message
// takes no room.
#include <QLabel>
#include <QStringList>

namespace orv::engine {

class StatusLabel : public QLabel {
    Q_OBJECT
  public:
    // A message takes at most `maxLines` lines; only beyond them is it cut.
    StatusLabel(QWidget* parent, int maxLines);
    // `paths` are the file paths in `text` that may be shortened to their names.
    void SetText(const QString& text, const QStringList& paths = {});
    // The lines shown at the present width.
    QStringList ShownLines() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void Relayout();
    int maxLines_;
    QStringList paths_;
    QStringList shown_;
};

// The lines `text` takes at `width` pixels in `font`, broken between words where it can,
// and within a word (a long path) where it must.
QStringList WrappedLines(const QString& text, const QFont& font, int width);

}  // namespace orv::engine
