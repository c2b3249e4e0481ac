#pragma once
// Drive, folder and file lists (Drive1, Dir1, File1) with the behaviour the windows
// expect of them. Drives are the file-system roots. Paths use the platform separator;
// a folder path has no closing separator except at a root.
#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace orv {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);
    QString Drive() const;                // the chosen root, e.g. "/" or "C:/"
    // Takes the root of `path` (the "first three characters" of a drive path).
    void SetDrive(const QString& path);
signals:
    void Change();                        // the user or SetDrive chose another drive
};

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString Path() const;
    // Moves to `path` (ignored, returning false, if it is not a folder).
    bool SetPath(const QString& path);
signals:
    void Change();                        // the folder changed (double click or SetPath)
};

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString Path() const;
    void SetPath(const QString& folder);
    QString Pattern() const;
    void SetPattern(const QString& pattern);  // "*.txt;*.dat", case-insensitive match
    void Refresh();                            // re-reads the folder
    QString FileName() const;                  // the selected file's name, or empty
    int ListIndex() const;                     // -1 when none is selected
    void SetListIndex(int index);              // selects (and emits Click)
    int ListCount() const;
    QString List(int index) const;
signals:
    void Click();
    void DblClick();
};

}  // namespace orv
