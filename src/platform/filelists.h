#pragma once
// Drive, folder and file lists (Drive1, Dir1, File1) with the behaviour the windows
// expect of them. Drives are the file-system roots. Paths use the platform separator;
// a folder path has no closing separator except at a root.
#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace orv {

class DriveListBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveListBox(QWidget* parent = nullptr);
    QString Drive() const;  // the chosen root, e.g. "/" or "C:\"
    // Takes the root of `path` (the "first three characters" of a drive path).
    // A path without a root (relative or empty) leaves the choice as it is.
    void SetDrive(const QString& path);
    // The root of `path` in the form Drive() gives, or empty when it has none.
    static QString RootOf(const QString& path);
  signals:
    void Change();  // the user or SetDrive chose another drive
};

class DirListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString Path() const;
    // Moves to `path` (ignored, returning false, if it is not a folder). Change is
    // emitted when the folder differs from the one shown; the list is re-read anyway.
    bool SetPath(const QString& path);
    // Moves to the folder this list last showed on the drive `root` (the drive's
    // current folder), or to the root itself when it showed none there or that
    // folder is gone. False when the drive cannot be read.
    bool SetDrive(const QString& root);
    // Re-reads the subfolders of the current folder.
    void Refresh();
    // The folder an entry stands for (the entries are the ancestors, the current
    // folder and its subfolders).
    QString EntryPath(int row) const;
  signals:
    void Change();  // the folder changed (double click or SetPath)

  private:
    void Fill();
    QString path_;
    QHash<QString, QString> lastOnDrive_;
};

class FileListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString Path() const;
    // Shows the files of `folder`; false (the list and path unchanged) when it is not
    // a folder. Callers that ignore the result see the old folder's files.
    bool SetPath(const QString& folder);
    QString Pattern() const;
    void SetPattern(const QString& pattern);  // "*.txt;*.dat", case-insensitive match
    void Refresh();                           // re-reads the folder
    QString FileName() const;                 // the selected file's name, or empty
    int ListIndex() const;                    // -1 when none is selected
    void SetListIndex(int index);             // selects (and emits Click)
    int ListCount() const;
    QString List(int index) const;
    // True when `name` matches one of the ;-separated wildcards of `pattern`
    // (case-insensitive; an empty pattern matches everything).
    static bool MatchesPattern(const QString& name, const QString& pattern);
  signals:
    void Click();
    void DblClick();

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

}  // namespace orv
