/*
 * Builds the save dialog. A FilePicker ties its drive, folder and file lists, the file-type box
 * sets the list's pattern and the extension added, and OK joins the folder list's path to the
 * typed name. An existing or selected file is overwritten only after the user confirms. chosen_
 * holds the path after an accepted OK and is cleared by every refusal and rejection. showEvent and
 * hideEvent push and pop one arrow override cursor, and the destructor pops it if it is still
 * pushed.
 */
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/modal.h"
#include "shared/files.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "shell/savefile.h"

namespace orv {

namespace {
const char* const kTypeTxt = "*.txt (text files)";
const char* const kTypeCsv = "*.csv (comma-delimited files)";
const char* const kTypeDat = "*.dat (dat files)";
const char* const kTypeAll = "*.* (all files)";

// Only the csv and dat types have their own extension; any other text gives ".txt".
QString ExtensionOf(const QString& typeText) {
    if (typeText == kTypeCsv) return ".csv";
    if (typeText == kTypeDat) return ".dat";
    return ".txt";  // text files and all files
}
}  // namespace

QString SaveFileNameWithExtension(const QString& typed, const QString& typeText) {
    // Example: "data.csv" has '.' at size-4, so it is kept; "data" under the csv type becomes
    // "data.csv"; "my.data" has 'd' there and becomes "my.data.csv". Names of three or fewer
    // characters always get the extension.
    if (typed.size() >= 4 && typed[typed.size() - 4] == '.') return typed;
    return typed + ExtensionOf(typeText);
}

frmSaveFile::frmSaveFile(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSaveFile");
    setWindowTitle("Save File");
    // Fixed border, closed only through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Label1 = MakeLabel(this, "Label1", "File name:");
    txtFileName = MakeText(this, "txtFileName");
    File1 = new FileListBox(this);
    File1->setObjectName("File1");
    Label2 = MakeLabel(this, "Label2", "List files of type:");
    cmbFileType = MakeCombo(this, "cmbFileType", {kTypeTxt, kTypeCsv, kTypeDat, kTypeAll});
    Label3 = MakeLabel(this, "Label3", "Folders:");
    lblFolder = new PathLabel(this);
    lblFolder->setObjectName("lblFolder");
    Dir1 = new DirListBox(this);
    Dir1->setObjectName("Dir1");
    Label4 = MakeLabel(this, "Label4", "Drives:");
    Drive1 = new DriveListBox(this);
    Drive1->setObjectName("Drive1");
    cmdOK = MakeButton(this, "cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");

    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, txtFileName, File1, Label2, cmbFileType})
        left->addWidget(w);
    auto* mid = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, lblFolder, Dir1, Label4, Drive1})
        mid->addWidget(w);
    auto* right = new QVBoxLayout;
    right->addWidget(cmdOK);
    right->addWidget(cmdCancel);
    right->addStretch();
    grid->addLayout(left, 0, 0);
    grid->addLayout(mid, 0, 1);
    grid->addLayout(right, 0, 2);

    PickerBehaviour b;
    b.labelOnFileClick = false;  // a click only names the file
    picker =
        new FilePicker(this, FilePicker::Controls{Drive1, Dir1, File1, lblFolder, txtFileName}, b);
    connect(cmbFileType, &QComboBox::currentIndexChanged, this,
            [this] { RunHandler("List files of type", [this] { cmbFileType_Click(); }); });
    connect(File1, &FileListBox::DblClick, this,
            [this] { RunHandler("Save File", [this] { File1_DblClick(); }); });
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { RunHandler("Save File", [this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Form_Load runs inside the constructor, so a later SetFolder overrides the start folder.
    Form_Load();
}

frmSaveFile::~frmSaveFile() {
    if (arrowPushed_) QApplication::restoreOverrideCursor();
}

void frmSaveFile::Form_Load() {
    picker->OpenOnStartFolder();
    cmbFileType->setCurrentText(kTypeCsv);
    // The direct call sets the pattern whether or not setCurrentText emits currentIndexChanged.
    cmbFileType_Click();
}

void frmSaveFile::SetFolder(const QString& folder) {
    picker->MoveTo(folder);
}

void frmSaveFile::cmbFileType_Click() {
    const QString t = cmbFileType->currentText();
    if (t == kTypeTxt)
        File1->SetPattern("*.txt");
    else if (t == kTypeCsv)
        File1->SetPattern("*.csv");
    else if (t == kTypeDat)
        File1->SetPattern("*.dat");
    else if (t == kTypeAll)
        File1->SetPattern("*.*");
}

void frmSaveFile::File1_DblClick() {
    // A double-click copies the selected name into the box and then acts as OK. With no selection,
    // OK works on the name already typed.
    if (File1->ListIndex() >= 0) txtFileName->setText(File1->FileName());
    cmdOK_Click();
}

void frmSaveFile::cmdOK_Click() {
    const QString typed = txtFileName->text();
    if (typed.isEmpty()) {
        // An empty name clears any earlier choice and leaves the dialog open.
        chosen_.reset();
        MsgBox("Enter filename", MsgButtons::OK, "Open file");
        return;
    }
    const QString name = SaveFileNameWithExtension(typed, cmbFileType->currentText());
    // The folder comes from the folder list's path and is joined to the name with DirWithSep.
    const std::string path = DirWithSep(Dir1->Path().toStdString()) + name.toStdString();
    // Ask before replacing a file: the one selected in the list, or any existing file
    // the name (with its extension) lands on.
    const bool selected = File1->ListIndex() >= 0 && typed == File1->FileName();
    if (selected || IsPlainFile(path)) {
        // Any answer but OK clears the choice and keeps the dialog open for another name.
        if (MsgBox("Overwrite file?", MsgButtons::OKCancel, "Open file") != MsgResult::OK) {
            chosen_.reset();
            return;
        }
    }
    // The box is updated to the name with its extension, so it shows the file that was chosen.
    txtFileName->setText(name);
    chosen_ = path;
    QDialog::accept();
}

void frmSaveFile::cmdCancel_Click() {
    reject();
}

// QDialog routes Escape and closing through reject, so every rejection clears the choice.
void frmSaveFile::reject() {
    chosen_.reset();
    QDialog::reject();
}

std::optional<std::string> AskSaveFileName(QWidget* parent, const QString& folder) {
    // The dialog lives on the stack, and its result is copied out before it is destroyed.
    frmSaveFile dlg(parent);
    dlg.SetFolder(folder);
    ShowModal(dlg);
    return dlg.Chosen();
}

void frmSaveFile::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // The dialog shows the normal pointer, whatever step opened it.
    if (!arrowPushed_) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        arrowPushed_ = true;
    }
}

void frmSaveFile::hideEvent(QHideEvent* ev) {
    if (arrowPushed_) {
        QApplication::restoreOverrideCursor();
        arrowPushed_ = false;
    }
    QDialog::hideEvent(ev);
}

}  // namespace orv
