#pragma once
// The save-file dialog. A caller asks for a name in its own folder and gets the chosen
// full path, or nothing when the user cancelled:
//
//   if (const auto path = AskSaveFileName(this, myFolder)) write(*path);
//
// or makes the dialog itself (its load handler runs), may propose a name, shows it
// through orv::ShowModal and reads Chosen():
//
//   frmSaveFile dlg;
//   dlg.SetFolder(myFolder);
//   dlg.txtFileName->setText("testcalc.csv");
//   ShowModal(dlg);
//   if (const auto path = dlg.Chosen()) write(*path);
#include <QDialog>
#include <optional>
#include <string>

#include "platform/filelists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class FilePicker;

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
    // The full path a confirmed "OK" chose; nothing before that, after "Cancel" or
    // after a refused "OK".
    const std::optional<std::string>& Chosen() const { return chosen_; }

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
    std::optional<std::string> chosen_;
};

// Shows the dialog on `folder`, modal to `parent`: the chosen full path, or nothing
// when the user cancelled.
std::optional<std::string> AskSaveFileName(QWidget* parent, const QString& folder);

}  // namespace orv
