#pragma once
// The save-file dialog and its shared result. A caller makes the dialog (its load
// handler runs), moves it to its own folder, may propose a name, shows it through
// orv::ShowModal and then reads SaveFileOK() and SaveFileName():
//
//   frmSaveFile dlg;
//   dlg.SetFolder(myFolder);
//   dlg.txtFileName->setText("testcalc.csv");
//   ShowModal(dlg);
//   if (SaveFileOK()) write(SaveFileName());
#include <QDialog>
#include <string>

#include "platform/filelists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class FilePicker;

// True after a confirmed "OK", false after "Cancel" or a refused "OK".
bool& SaveFileOK();
// The chosen full path; set only by a confirmed "OK".
std::string& SaveFileName();

// The file name the dialog settles on for `typed` under the file type `typeText`:
// unchanged when its fourth character from the end is a dot (a three-letter
// extension), otherwise with the type's extension appended.
QString SaveFileNameWithExtension(const QString& typed, const QString& typeText);

class frmSaveFile : public QDialog {
    Q_OBJECT
  public:
    explicit frmSaveFile(QWidget* parent = nullptr);
    ~frmSaveFile() override;

    // Moves the drive and folder lists to `folder` (the caller's own folder).
    void SetFolder(const QString& folder);

    void Form_Load();
    void cmbFileType_Click();
    void File1_DblClick();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

    QLabel* Label1;
    QLineEdit* txtFileName;
    FileListBox* File1;
    QLabel* Label2;
    QComboBox* cmbFileType;
    QLabel* Label3;
    QLabel* lblFolder;
    DirListBox* Dir1;
    QLabel* Label4;
    DriveListBox* Drive1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    FilePicker* picker;

  protected:
    void showEvent(QShowEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;

  private:
    bool arrowPushed_ = false;
};

}  // namespace orv
