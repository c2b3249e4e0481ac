#pragma once
// The About box.
#include <QWidget>

class QLabel;
class QPushButton;

namespace orv {

class frmAbout : public QWidget {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    void Command1_Click();

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblRevision;
    QLabel* lblCreated;
    QLabel* lblDescription;
    QPushButton* Command1;
};

// "Revision: " and the commit the program was built from (SourceRevision), which a
// researcher cites with the version.
QString RevisionLine();

// "Created: " and the last-modified time of the program's executable in the general
// date form (short date, long time).
QString CreatedLine();

}  // namespace orv
