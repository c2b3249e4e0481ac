#pragma once
// The file picker every tool window keeps: a drive list, a folder list, a file list,
// a path label, a file-name box and a "Dir" button, kept in step:
//   drive change  -> the folder list moves to the drive; the label shows its path;
//   folder change -> the file list moves to the folder; the label shows its folder;
//   file click    -> the label shows the file list's folder, the name box the file name;
//   "Dir"         -> the lists and the label move to the default directory.
// A picker opens on the default directory too (the user's home where none is set), its
// label showing that folder, so that no window starts with a walk from the program's
// own folder. The path label wraps a long folder name rather than widen its window.
// The file list follows its folder: files written there by any window (or any program)
// appear in the list shortly after, without a refresh of the window's own.
// Windows differ in whether a drive or folder change touches the label; that is set in
// PickerBehaviour. A picker may follow another one (the leader's drive and folder
// changes move it too).
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>

#include "platform/filelists.h"
#include "platform/pathlabel.h"

class QFileSystemWatcher;
class QGridLayout;
class QTimer;

namespace orv {

struct PickerBehaviour {
    bool labelOnDriveChange = true;
    bool labelOnDirChange = true;
    bool labelOnFileClick = true;
    bool nameOnFileClick = true;
    // Re-read the folder and file lists after "Dir".
    bool refreshAfterDir = false;
};

// Control names of one picker, as its window names them.
struct PickerNames {
    const char* drive;
    const char* dir;
    const char* file;
    const char* label;      // path label
    const char* name;       // file-name box (nullptr: none)
    const char* dirButton;  // the "Dir" button (nullptr: none)
};

class FilePicker : public QObject {
    Q_OBJECT
  public:
    // Any control but the three lists may be absent (nullptr).
    struct Controls {
        DriveListBox* drive = nullptr;
        DirListBox* dir = nullptr;
        FileListBox* file = nullptr;
        QLabel* label = nullptr;
        QLineEdit* name = nullptr;
        QPushButton* dirButton = nullptr;
    };

    // Makes the controls as children of `owner` under `names`, with the file list's
    // pattern and the name box's starting text, wires them and opens on the start folder.
    FilePicker(QWidget* owner, const PickerNames& names, const QString& pattern,
               const QString& nameText, PickerBehaviour behaviour = {});
    // Wires controls a window made itself.
    FilePicker(QObject* owner, const Controls& controls, PickerBehaviour behaviour = {});

    DriveListBox* drive() const { return c_.drive; }
    DirListBox* dir() const { return c_.dir; }
    FileListBox* file() const { return c_.file; }
    QLabel* label() const { return c_.label; }
    QLineEdit* name() const { return c_.name; }
    QPushButton* dirButton() const { return c_.dirButton; }

    // The handlers (connected to the controls' signals; tests may call them).
    void Drive_Change();
    void Dir_Change();
    void File_Click();
    // "Dir": moves to the default directory. An empty or missing default directory is
    // refused with a message naming it, and nothing moves.
    void DirC_Click();

    // Moves the drive, folder and file lists to `folder` and the label to the folder
    // list's path. False (and nothing moves) when `folder` is not a folder.
    bool MoveTo(const QString& folder);
    // A window's first view (and its reset): MoveTo(PickerStartFolder()).
    void OpenOnStartFolder();
    // Re-reads the folder and file lists.
    void Refresh();

    // This picker's drive and folder follow `leader`'s changes.
    void Follow(FilePicker* leader);

    // A standard arrangement: name caption and box, "Dir" button, path label, folder
    // and file lists side by side, drive list under them.
    QGridLayout* MakeLayout(QWidget* nameCaption = nullptr) const;

  signals:
    void FileDoubleClicked();

  private:
    void Wire();
    void ShowLabel(const QString& text);
    // Watches the folder the file list shows (again after it moved).
    void WatchFileFolder();

    Controls c_;
    PickerBehaviour b_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* refreshTimer_ = nullptr;  // one re-read for a burst of changes
};

// The window members that keep a picker's controls (the name box and the "Dir" button
// may have none).
struct PickerMembers {
    DriveListBox** drive;
    DirListBox** dir;
    FileListBox** file;
    QLabel** label;
    QLineEdit** name = nullptr;
    QPushButton** dirButton = nullptr;
};

// The file-picker block of a tool window in one step: makes the picker as the first
// constructor does and stores its controls in the window's members.
//   picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
//                           {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd");
FilePicker* MakeFilePicker(QWidget* owner, const PickerNames& names, const PickerMembers& members,
                           const QString& pattern, const QString& nameText,
                           PickerBehaviour behaviour = {});

// The folder a picker opens on: the default directory (File, Set default directory) when
// it names a folder, else the user's home folder (also when the settings file cannot be
// read: opening a window is no time for that message, "Dir" gives it).
QString PickerStartFolder();

// The message shown when "Dir" finds no usable default directory.
std::string MissingDefaultDirMessage(const std::string& dir);

}  // namespace orv
