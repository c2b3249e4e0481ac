#pragma once
// "Set Default Directory": chooses the default data folder and writes it as line 1 of
// the settings file.
#include <QWidget>

#include "platform/filelists.h"

class QLabel;
class QPushButton;

namespace orv {

class FilePicker;

class frmDefDir : public QWidget {
    Q_OBJECT
  public:
    explicit frmDefDir(QWidget* parent = nullptr);

    void DirC_Click();
    void cmdUpdateDefDir_Click();

    DirListBox* Dir1;
    DriveListBox* Drive1;
    QLabel* lblDefDir;
    QPushButton* DirC;
    QPushButton* cmdUpdateDefDir;
    FilePicker* picker;
};

}  // namespace orv
