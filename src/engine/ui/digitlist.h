#pragma once
// The digitise tool's list beside the page: one line per clicked point ("x,y" in the
// map's grid units), lines "-1" that the user types between groups, and the file it is
// saved as (the digitised point file the toolkit's prompts ask for).
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv::engine {

// A map coordinate as the list and the status bar show it: enough decimals that the
// rounding stays within a tenth of `pixelSize` (the width of one screen pixel in map
// units), and no more.
QString FormatMapCoordinate(double value, double pixelSize);

// The digitised point file for the list's lines: each point line as "x,y", each group
// line as "-1", every line ended by CR LF; blank lines are left out. `error` (empty
// when all is well) names the first line that no reader would take: a line that is not
// two numbers, a "-1" that leaves a group empty (first, last, or two in a row), or a
// list without a point.
struct DigitFileText {
    std::string content;
    QString error;
};
DigitFileText MakeDigitFileText(const QStringList& lines);

class DigitList : public QWidget {
    Q_OBJECT
  public:
    explicit DigitList(QWidget* parent = nullptr);

    // Appends a point line (a new line at the end, whatever the cursor's place).
    void AddPoint(double x, double y, double pixelSize);
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // Removes the line the cursor stands on (the "Delete point" button).
    void DeleteCurrentLine();

    // The line under the list that reports a refused or finished save.
    void SetMessage(const QString& text);
    QString Message() const;

    QPlainTextEdit* Edit() const { return edit_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* DeleteButton() const { return delete_; }

  signals:
    void SaveRequested();

  private:
    QPlainTextEdit* edit_;
    QPushButton* delete_;
    QPushButton* save_;
    QLabel* message_;
};

}  // namespace orv::engine
