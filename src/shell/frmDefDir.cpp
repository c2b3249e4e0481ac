#include "shell/frmDefDir.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "shared/files.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "shell/settings.h"
#include "surfer/connection.h"

namespace orv {

frmDefDir::frmDefDir(QWidget* parent) : QWidget(parent) {
    setObjectName("frmDefDir");
    setWindowTitle("Set Default Directory");

    Dir1 = new DirListBox(this);
    Dir1->setObjectName("Dir1");
    Drive1 = new DriveListBox(this);
    Drive1->setObjectName("Drive1");
    lblDefDir = new PathLabel(this);
    lblDefDir->setObjectName("lblDefDir");
    lblDefDir->setMinimumWidth(260);
    DirC = MakeButton(this, "DirC", "Dir");
    cmdUpdateDefDir = MakeButton(this, "cmdUpdateDefDir", "Update dir and exit");

    auto* g = new QGridLayout(this);
    g->addWidget(Dir1, 0, 0, 3, 1);
    g->addWidget(DirC, 0, 1);
    g->addWidget(cmdUpdateDefDir, 1, 1);
    g->addWidget(Drive1, 3, 0);
    g->addWidget(lblDefDir, 4, 0, 1, 2);
    g->setRowStretch(2, 1);

    // No file list is passed, so the picker makes no watcher, and there is no name box or "Dir"
    // button for it to wire.
    picker = new FilePicker(this, FilePicker::Controls{Drive1, Dir1, nullptr, lblDefDir});
    // The lists open where the other pickers do (the default directory as it stands, or
    // the home folder); the label stays empty until a folder is chosen, and only its text
    // is written.
    picker->OpenOnStartFolder();
    // MoveTo always writes the label, so the clear must come after OpenOnStartFolder.
    lblDefDir->clear();

    connect(DirC, &QPushButton::clicked, this,
            [this] { RunHandler("Dir", [this] { DirC_Click(); }); });
    connect(cmdUpdateDefDir, &QPushButton::clicked, this,
            [this] { RunHandler("Update dir and exit", [this] { cmdUpdateDefDir_Click(); }); });
}

void frmDefDir::DirC_Click() {
    const std::string d = ReadDefaultDir();
    if (!IsDirectory(d)) {
        MsgBox("Choose a new default directory and save.", MsgButtons::OK);
        return;
    }
    const QString q = QString::fromStdString(d);
    Drive1->SetDrive(q);
    Dir1->SetPath(q);
    lblDefDir->setText(q);
}

void frmDefDir::cmdUpdateDefDir_Click() {
    const SettingsLines s = ReadSettingsLines();
    if (s.line1) DefaultDir() = *s.line1;
    if (s.line2) Surfer().version = *s.line2;
    const std::string chosen = lblDefDir->text().toStdString();
    // The label's text is what gets saved. If WriteSettingsLines throws, DefaultDir keeps its
    // value and the window stays open.
    WriteSettingsLines(chosen, Surfer().version);
    DefaultDir() = chosen;
    UnloadThisWindow(this);
}

}  // namespace orv
