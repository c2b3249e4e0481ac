#pragma once
// A label that shows a folder or file path (a file picker's path label) in the width its
// layout gives it. A plain word-wrapped label cannot break a long folder name, so it asks
// for the whole name's width and widens its window, which then stays wide after the user
// has left that folder. This one breaks the path after a separator where it can and
// within a name where it must, takes at most `maxLines` lines (the last one cut short
// with "..." when even they are not enough) and keeps the whole text as its tip.
// text() is the text as set: windows read the folder from it.
#include <QLabel>
#include <QStringList>

namespace orv {

// No Q_OBJECT: it adds no signal or slot.
class PathLabel : public QLabel {
  public:
    explicit PathLabel(QWidget* parent = nullptr, int maxLines = 3);

    // The lines shown at `width` pixels (the present width when negative).
    QStringList ShownLines(int width = -1) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    int HeightOfLines(int lines) const;
    int maxLines_;
};

}  // namespace orv
