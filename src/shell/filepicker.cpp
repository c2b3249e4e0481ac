/*
 * Builds a set of drive, folder and file lists (plus an optional path label, name box and "Dir"
 * button), or adopts one a window made, and keeps them in step through handlers that Wire
 * connects. A drive change moves the folder list, and a folder change moves the file list. Each
 * move ends in WatchFileFolder, so one QFileSystemWatcher follows the folder the file list shows;
 * its changes restart a single-shot timer that re-reads the list. MoveTo carries the jumps to the
 * start folder and to "Dir", and PickerStartFolder chooses that start folder. MakeFilePicker
 * builds a picker and copies its controls into a window's members.
 */
#include "shell/filepicker.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>

#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "shared/files.h"
#include "shell/settings.h"

namespace orv {

// Every control is a child of owner, so the window's widget tree deletes them. The name box and
// button are made only when their names are non-null. Wire runs before OpenOnStartFolder so that
// the watcher already exists when MoveTo aims it at the start folder.
FilePicker::FilePicker(QWidget* owner, const PickerNames& names, const QString& pattern,
                       const QString& nameText, PickerBehaviour behaviour)
    : QObject(owner), b_(behaviour) {
    c_.drive = new DriveListBox(owner);
    c_.drive->setObjectName(names.drive);
    c_.dir = new DirListBox(owner);
    c_.dir->setObjectName(names.dir);
    c_.file = new FileListBox(owner);
    c_.file->setObjectName(names.file);
    c_.file->SetPattern(pattern);
    c_.label = new PathLabel(owner);
    c_.label->setObjectName(names.label);
    if (names.name) {
        c_.name = new QLineEdit(nameText, owner);
        c_.name->setObjectName(names.name);
    }
    if (names.dirButton) {
        c_.dirButton = new QPushButton("Dir", owner);
        c_.dirButton->setObjectName(names.dirButton);
        c_.dirButton->setAutoDefault(false);
    }
    Wire();
    OpenOnStartFolder();
}

// Adopts controls a window made and only wires them; it does not move them to any folder, so the
// caller runs OpenOnStartFolder or MoveTo itself.
FilePicker::FilePicker(QObject* owner, const Controls& controls, PickerBehaviour behaviour)
    : QObject(owner), c_(controls), b_(behaviour) {
    Wire();
}

void FilePicker::Wire() {
    // Each connection is skipped for an absent control, so a picker without a drive list or file
    // list still wires the rest.
    if (c_.drive) connect(c_.drive, &DriveListBox::Change, this, &FilePicker::Drive_Change);
    if (c_.dir) connect(c_.dir, &DirListBox::Change, this, &FilePicker::Dir_Change);
    if (c_.file) {
        connect(c_.file, &FileListBox::Click, this, &FilePicker::File_Click);
        connect(c_.file, &FileListBox::DblClick, this, &FilePicker::FileDoubleClicked);
        // A grid written by another window (or this one) shows in the list. A burst of
        // changes (a file written through a temporary and renamed) gives one re-read; none
        // while a handler runs, which may be going through the list.
        watcher_ = new QFileSystemWatcher(this);
        // Both objects are children of this picker. Because start() restarts a running timer,
        // changes that come less than 150 ms apart push the timeout back, and only the last one
        // leads to a re-read.
        refreshTimer_ = new QTimer(this);
        refreshTimer_->setSingleShot(true);
        refreshTimer_->setInterval(150);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, refreshTimer_,
                qOverload<>(&QTimer::start));
        connect(refreshTimer_, &QTimer::timeout, this,
                [this, list = QPointer<FileListBox>(c_.file)] {
                    if (!list) return;
                    if (HandlerRunning()) {
                        // The refresh is postponed by another 150 ms rather than dropped, and is
                        // retried until no handler runs.
                        refreshTimer_->start();
                        return;
                    }
                    list->Refresh();
                    // Re-aims the watcher at the list's current path; this costs nothing when that
                    // folder is already the only one watched.
                    WatchFileFolder();
                });
        WatchFileFolder();
    }
    if (c_.dirButton) {
        connect(c_.dirButton, &QPushButton::clicked, this,
                [this] { RunHandler("Dir", [this] { DirC_Click(); }); });
    }
}

void FilePicker::ShowLabel(const QString& text) {
    if (c_.label) c_.label->setText(text);
}

void FilePicker::Drive_Change() {
    if (!c_.dir || !c_.drive) return;
    // The folder list moves to the drive's current folder (where it last was there).
    const QString drive = c_.drive->Drive();
    // The folder list moves only when its path lies on another drive; choosing the drive it
    // already shows changes nothing. SetDrive returning false marks a drive that cannot be read.
    if (DriveListBox::RootOf(c_.dir->Path()) != drive && !c_.dir->SetDrive(drive)) {
        // A drive that cannot be read (no disc, a lost network share): say so and go
        // back to the drive of the folder shown.
        {
            // The blocker keeps the reset of the drive list from emitting Change, which would run
            // this handler again.
            const QSignalBlocker block(c_.drive);
            c_.drive->SetDrive(c_.dir->Path());
        }
        MsgBox("The drive " + drive.toStdString() + " cannot be read.", MsgButtons::OK, "Drive");
        return;
    }
    // This is also reached when the drive was already the folder's drive.
    if (b_.labelOnDriveChange) ShowLabel(c_.dir->Path());
}

// Keeps at most one watched folder, the file list's current path.
void FilePicker::WatchFileFolder() {
    if (!watcher_ || !c_.file) return;
    const QString folder = c_.file->Path();
    const QStringList watched = watcher_->directories();
    // Leaves the watcher alone when it already watches exactly this folder, so the calls made
    // after every refresh add nothing.
    if (watched.size() == 1 && watched.front() == folder) return;
    // All old paths are removed first, so a folder left behind stops firing. An empty list path
    // leaves nothing watched.
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    if (!folder.isEmpty()) watcher_->addPath(folder);
}

void FilePicker::Dir_Change() {
    // Without both lists there is nothing to move, and only the watcher is re-aimed.
    if (c_.file && c_.dir) c_.file->SetPath(c_.dir->Path());
    WatchFileFolder();
    if (b_.labelOnDirChange) ShowLabel(c_.file ? c_.file->Path() : c_.dir->Path());
}

void FilePicker::File_Click() {
    if (!c_.file) return;
    if (b_.labelOnFileClick) ShowLabel(c_.file->Path());
    // The name box is filled only while an entry is selected (ListIndex 0 or more), so a click on
    // no entry keeps the typed name.
    if (b_.nameOnFileClick && c_.name && c_.file->ListIndex() >= 0)
        c_.name->setText(c_.file->FileName());
}

bool FilePicker::MoveTo(const QString& folder) {
    // A path that is not an existing folder leaves every control where it is.
    if (!IsDirectory(folder.toStdString())) return false;
    if (c_.drive) c_.drive->SetDrive(folder);
    if (c_.dir) c_.dir->SetPath(folder);
    // The file list takes the folder list's path rather than folder, so the two lists agree on the
    // form the folder list settles on.
    if (c_.file && c_.dir) c_.file->SetPath(c_.dir->Path());
    WatchFileFolder();
    // The label is written whatever the PickerBehaviour flags say; it falls back to folder when
    // there is no folder list.
    ShowLabel(c_.dir ? c_.dir->Path() : folder);
    return true;
}

void FilePicker::OpenOnStartFolder() {
    MoveTo(PickerStartFolder());
}

QString PickerStartFolder() {
    std::string dir;
    try {
        // ReadDefaultDir returns the home folder when the settings have no first line, and it may
        // throw when the file cannot be read; that error is swallowed here.
        dir = ReadDefaultDir();
    } catch (const std::exception&) {
        dir.clear();
    }
    if (!dir.empty() && IsDirectory(dir)) return QString::fromStdString(dir);
    const std::string home = HomeFolder();
    if (IsDirectory(home)) return QString::fromStdString(home);
    // This last fallback, the process's current folder, is returned without a check.
    return QDir::currentPath();
}

void FilePicker::DirC_Click() {
    // A read error of the settings file is not caught here, unlike in PickerStartFolder, and
    // leaves this handler.
    const std::string d = ReadDefaultDir();
    // MoveTo refuses both an empty path and a missing folder, so both get the message and nothing
    // moves.
    if (!MoveTo(QString::fromStdString(d))) {
        MsgBox(MissingDefaultDirMessage(d), MsgButtons::OK, "Default directory");
        return;
    }
    if (b_.refreshAfterDir) Refresh();
}

void FilePicker::Refresh() {
    if (c_.dir) c_.dir->Refresh();
    if (c_.file) c_.file->Refresh();
    WatchFileFolder();
}

void FilePicker::Follow(FilePicker* leader) {
    // The leader must have drive and folder lists. The follower copies the leader's drive and
    // path, and each connection ends when the leader's list or this picker is destroyed.
    connect(leader->c_.drive, &DriveListBox::Change, this, [this, leader] {
        if (c_.drive) c_.drive->SetDrive(leader->c_.drive->Drive());
    });
    connect(leader->c_.dir, &DirListBox::Change, this, [this, leader] {
        if (c_.dir) c_.dir->SetPath(leader->c_.dir->Path());
    });
}

// Rows, for a picker with a caption, name box, button and label: caption 0, name box and button 1,
// label 2, lists 3, drive 4. Without a name box and button: label 0, lists 1, drive 2. The layout
// has no parent; the caller installs it.
QGridLayout* FilePicker::MakeLayout(QWidget* nameCaption) const {
    auto* g = new QGridLayout;
    int row = 0;
    if (c_.name) {
        if (nameCaption) g->addWidget(nameCaption, row++, 0, 1, 2);
        g->addWidget(c_.name, row, 0);
    }
    if (c_.dirButton) g->addWidget(c_.dirButton, row, 1);
    // The row shared by the name box and button is used up only when one of them exists.
    if (c_.name || c_.dirButton) ++row;
    if (c_.label) g->addWidget(c_.label, row++, 0, 1, 2);
    if (c_.dir) {
        c_.dir->setMinimumWidth(150);
        g->addWidget(c_.dir, row, 0);
    }
    if (c_.file) c_.file->setMinimumWidth(150);
    if (c_.file) g->addWidget(c_.file, row, 1);
    // The lists' row always advances, so the drive list sits under it even when both lists are
    // absent.
    ++row;
    if (c_.drive) g->addWidget(c_.drive, row, 0);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    return g;
}

// An empty dir means no default is set; any other value is named as missing.
std::string MissingDefaultDirMessage(const std::string& dir) {
    if (dir.empty())
        return "No default directory is set. Choose one with File, Set default directory.";
    return "The default directory " + dir +
           " does not exist. Choose another with File, Set default directory.";
}

FilePicker* MakeFilePicker(QWidget* owner, const PickerNames& names, const PickerMembers& members,
                           const QString& pattern, const QString& nameText,
                           PickerBehaviour behaviour) {
    auto* picker = new FilePicker(owner, names, pattern, nameText, behaviour);
    *members.drive = picker->drive();
    *members.dir = picker->dir();
    *members.file = picker->file();
    *members.label = picker->label();
    if (members.name) *members.name = picker->name();
    if (members.dirButton) *members.dirButton = picker->dirButton();
    return picker;
}

}  // namespace orv
