#pragma once
// The digitise tool's list beside the page: one line per clicked point ("x,y" in the
// map's grid units), lines "-1" that the user types between groups, and the file it is
// saved as (the digitised point file the toolkit's prompts ask for). The buttons stay
// at the panel's foot whatever the message above them says, and the panel narrows to
// little more than its buttons.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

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

// The points of the list's lines for drawing them: each point line with its number
// (1 for the first point of the list, counting points only), in groups that the "-1"
// lines end. Lines that are no point are left out; groups without a point are dropped.
struct DigitMark {
    int number = 0;
    double x = 0, y = 0;
};
using DigitGroups = std::vector<std::vector<DigitMark>>;
DigitGroups DigitGroupsOf(const QStringList& lines);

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
    // Empties the list (the "Clear" button, and a new digitising prompt). Undo in the
    // list (Ctrl+Z) brings the lines back.
    void Clear();
    DigitGroups Groups() const { return DigitGroupsOf(Lines()); }

    // What the waiting digitising prompt asks, shown above the list (empty: hidden).
    void SetPrompt(const QString& text);
    QString Prompt() const;

    // The line under the list that reports a refused or finished save; `paths` are the
    // file paths in `text`, shown by their names alone when the panel is too narrow for
    // them (the panel never widens for a long folder name).
    void SetMessage(const QString& text, const QStringList& paths = {});
    QString Message() const;

    QPlainTextEdit* Edit() const { return edit_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ClearButton() const { return clear_; }

  signals:
    void SaveRequested();
    // The lines changed (a click, typing, a deletion, Clear).
    void LinesChanged();

  private:
    QLabel* prompt_;
    QPlainTextEdit* edit_;
    QPushButton* delete_;
    QPushButton* clear_;
    QPushButton* save_;
    class StatusLabel* message_;
};

}  // namespace orv::engine
