/*
 * Three Qt controls for choosing a file: a drive box, a folder list and a file list. The folder
 * list shows the chain of folders from the root down to the current folder, then that folder's
 * subfolders, and it remembers the last folder used on each drive root. The file list shows one
 * folder's files, filtered by semicolon-separated wildcard patterns. Folder paths are kept cleaned
 * and absolute with "/" and handed out with native separators. Each control reports changes by
 * signal.
 */
#include "platform/filelists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <filesystem>

namespace orv {
namespace {

// Each folder entry keeps its full path under this role, apart from its indented display text.
constexpr int kPathRole = Qt::UserRole;

// The absolute, cleaned form of a folder path with Qt's "/" separators.
QString CleanFolder(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// On Windows, roots are compared ignoring case, so "c:\" and "C:\" are the same drive.
bool SameRoot(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// Wildcard match of one pattern ('*' any run, '?' one character), ignoring case.
bool WildcardMatch(QStringView name, QStringView pattern) {
    // Matching backtracks: starP and starN remember the last '*' and the name position it was
    // tried from. On a mismatch the star takes one more character. Example: "a*c" against "abbc"
    // matches a, lets the star take b and then b, then matches c.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Names in the order of the file picker: alphabetical, ignoring case.
void SortNames(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal apart from case are ordered case-sensitively, which keeps the order strict
        // and fixed.
        return c != 0 ? c < 0 : a < b;
    });
}

}  // namespace

// ---------------------------------------------------------------------------------
// Drive list

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    for (const QFileInfo& fi : QDir::drives()) {
        const QString root = QDir::toNativeSeparators(fi.absoluteFilePath());
        addItem(root, root);
    }
    // Picks the drive of the working directory. The signal is connected afterwards, so this choice
    // emits no Change.
    const QString current = RootOf(QDir::currentPath());
    const int i = findData(current);
    if (i >= 0) setCurrentIndex(i);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit Change(); });
}

QString DriveListBox::Drive() const {
    return currentData().toString();
}

// Gives, for example, "C:\" or "/". A relative path, or "C:foo" without a root directory, gives an
// empty string.
QString DriveListBox::RootOf(const QString& path) {
    if (path.isEmpty()) return {};
    const std::filesystem::path p(path.toStdU16String());
    if (!p.has_root_directory()) return {};
    return QDir::toNativeSeparators(QString::fromStdU16String(p.root_path().u16string()));
}

void DriveListBox::SetDrive(const QString& path) {
    const QString root = RootOf(path);
    if (root.isEmpty()) return;
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (SameRoot(itemData(i).toString(), root)) found = i;
    if (found < 0) {
        // A root the drive scan did not list (a network share): offer it too.
        addItem(root, root);
        found = count() - 1;
    }
    setCurrentIndex(found);  // emits Change only when the drive differs
}

// ---------------------------------------------------------------------------------
// Folder list

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    path_ = CleanFolder(QDir::currentPath());
    // Seeds the per-drive memory that SetDrive uses to return to this folder.
    lastOnDrive_.insert(DriveListBox::RootOf(path_), path_);
    Fill();
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { SetPath(item->data(kPathRole).toString()); });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Enter on an entry enters it as a double click does (double clicks arrive
        // through itemDoubleClicked already).
        if (!QApplication::mouseButtons()) SetPath(item->data(kPathRole).toString());
    });
}

QString DirListBox::Path() const {
    return QDir::toNativeSeparators(path_);
}

bool DirListBox::SetPath(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(path);
    if (!fi.isDir()) return false;
    const QString clean = CleanFolder(path);
    // Fill runs even when the folder is unchanged, which refreshes the subfolders; Change is
    // emitted only when the folder actually moves.
    const bool changed = clean != path_;
    path_ = clean;
    lastOnDrive_.insert(DriveListBox::RootOf(path_), path_);
    Fill();
    if (changed) emit Change();
    return true;
}

bool DirListBox::SetDrive(const QString& root) {
    const QString r = DriveListBox::RootOf(root);
    if (r.isEmpty()) return false;
    const QString last = lastOnDrive_.value(r);
    // The remembered folder may have been removed since it was noted; in that case the drive's
    // root is used.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return SetPath(last);
    return SetPath(r);
}

void DirListBox::Refresh() {
    Fill();
}

QString DirListBox::EntryPath(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? QDir::toNativeSeparators(it->data(kPathRole).toString()) : QString();
}

void DirListBox::Fill() {
    // Blocks the list's own signals while it is cleared and rebuilt.
    const QSignalBlocker block(this);
    clear();
    // Ancestors from the root down to the current folder, each indented one step
    // more, then the subfolders one step further.
    QStringList chain;
    // Walks up until the root, or until cdUp fails, putting each folder in front, so the chain
    // runs from the root down.
    for (QDir d(path_);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const QString& p : chain) {
        // The root is shown whole in native form and every other folder by its last name, indented
        // two spaces per level.
        const QString name = depth == 0 ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
        auto* it = new QListWidgetItem(open, QString(depth * 2, u' ') + name, this);
        it->setData(kPathRole, p);
        ++depth;
    }
    // Makes the current folder, which is the last of the chain, the current row before the
    // subfolders are added.
    setCurrentRow(count() - 1);
    QStringList subs = QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    SortNames(subs);
    for (const QString& s : subs) {
        auto* it = new QListWidgetItem(closed, QString(depth * 2, u' ') + s, this);
        // Subfolders store their full path, so entering one needs no reference to the display
        // text.
        it->setData(kPathRole, QDir(path_).filePath(s));
    }
}

// ---------------------------------------------------------------------------------
// File list

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    path_ = CleanFolder(QDir::currentPath());
    Refresh();
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { emit Click(); });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { emit DblClick(); });
}

QString FileListBox::Path() const {
    return QDir::toNativeSeparators(path_);
}

bool FileListBox::SetPath(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    path_ = CleanFolder(folder);
    Refresh();
    return true;
}

QString FileListBox::Pattern() const {
    return pattern_;
}

void FileListBox::SetPattern(const QString& pattern) {
    pattern_ = pattern;
    Refresh();
}

bool FileListBox::MatchesPattern(const QString& name, const QString& pattern) {
    // For example "*.grd; *.dat": each part is trimmed, and the file matches when any part does.
    const QStringList parts = pattern.split(u';', Qt::SkipEmptyParts);
    bool any = false;
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty()) continue;
        any = true;
        // "*.*" means every file, also one without an extension.
        if (part == QLatin1String("*.*") || WildcardMatch(name, part)) return true;
    }
    // An empty pattern, or one of only blanks and semicolons, lets every file through.
    return !any;
}

void FileListBox::Refresh() {
    QStringList names;
    // Lists files only; folders are left to the folder list.
    const QStringList all = QDir(path_).entryList(QDir::Files);
    for (const QString& n : all)
        if (MatchesPattern(n, pattern_)) names.append(n);
    SortNames(names);
    // The same files: the list, its choice and where it is scrolled to stay as they are.
    bool same = names.size() == count();
    for (int i = 0; same && i < count(); ++i)
        same = item(i)->text() == names[i];
    if (same) return;
    // The chosen name and the scroll position are saved so they survive the rebuild; the choice
    // comes back only if that file is still listed.
    const QString keep = FileName();
    const int scrolled = verticalScrollBar()->value();
    const QSignalBlocker block(this);
    clear();
    addItems(names);
    // Nothing is chosen unless the saved name is found again.
    setCurrentRow(-1);
    if (!keep.isEmpty()) {
        const auto found = findItems(keep, Qt::MatchExactly);
        if (!found.isEmpty()) setCurrentItem(found.front());
    }
    verticalScrollBar()->setValue(scrolled);
}

QString FileListBox::FileName() const {
    const QListWidgetItem* it = currentItem();
    // A current item counts only while it is selected, so after clearSelection this returns empty
    // even though a current row may remain.
    return it && it->isSelected() ? it->text() : QString();
}

int FileListBox::ListIndex() const {
    const QListWidgetItem* it = currentItem();
    return it && it->isSelected() ? row(it) : -1;
}

void FileListBox::SetListIndex(int index) {
    // An out-of-range index clears both the current row and the selection and emits no Click. A
    // valid index selects the file and emits Click as a user's click would.
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index);
    item(index)->setSelected(true);
    emit Click();
}

int FileListBox::ListCount() const {
    return count();
}

QString FileListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void FileListBox::keyPressEvent(QKeyEvent* e) {
    // Moving the selection with the keys is a click on the new file.
    const int before = ListIndex();
    QListWidget::keyPressEvent(e);
    // A Click is emitted only when the keys land on a file, not when the selection is left empty.
    if (ListIndex() != before && ListIndex() >= 0) emit Click();
}

}  // namespace orv
