#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"

namespace orv {

bool IsDirectory(const std::string& path);  // never throws; any problem gives false
bool IsPlainFile(const std::string& path);  // existing and not a folder

// Path helpers for names joined the way the windows join them.
std::string PathSep();  // the platform separator
// folder + separator, added only when the folder does not already end in one; an
// empty folder stays empty (never turned into the root).
std::string DirWithSep(const std::string& folder);
// The name less its last four characters ("m1.grd" -> "m1"); "" for four or fewer.
std::string BaseLessExt4(const std::string& fileName);

// This machine's name as the names of temporaries carry it: letters, digits, '-' and
// '_' (anything else becomes '_'), at most 32 of them; "host" when it has none.
const std::string& HostTag();

// Writes through a temporary file beside `finalPath`
// (".<name>.<host>.<process>-<stamp>-<n>.part", the name shortened where the whole would
// pass 255 bytes) and renames it into place on Commit(); destroyed without Commit(), it
// removes the temporary file, so nothing half-written is ever left under the final name.
// The writer holds an exclusive lock (flock) on its temporary from its creation until it
// is renamed or removed. A write killed half way cannot remove its temporary: the first
// AtomicFile of a process in a folder removes the temporaries of this machine there that
// nobody holds (RemoveStaleTemporaries). Open TempPath() to write (the temporary exists
// from the start; opening it for writing empties it), close the stream before Commit();
// an existing file under the final name is replaced.
// The replaced file stays what it was, as far as a replacement can keep it: the new
// content gets its permissions (a private 0600 file stays private) and, where the system
// lets this user give them, its owner and group (another user's file becomes this
// user's, in the group where this user belongs to it); a symbolic link stays a link and
// the file it names gets the content (the temporary lies beside that file). A second name
// of the file (a hard link) keeps the earlier content.
// A character device under the name (a link to /dev/null, to discard an output) is
// written directly: TempPath() is then the name itself, nothing is made beside it and
// Commit() does nothing. What may not be replaced is refused by Commit() with
// ReplaceRefused: a file that may not be written (read-only for this user), another
// user's file in a folder where only its owner may replace it, a folder, a named pipe, a
// socket or a disk device, a symbolic link that leads back to itself.
//   AtomicFile f(path); { std::ofstream o(f.TempPath(), std::ios::binary); ... } f.Commit();
class AtomicFile {
  public:
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }
    // The file the rename replaces: FinalPath() with its symbolic links followed.
    const std::string& TargetPath() const { return target_; }
    // Whether the name holds a device written directly (TempPath() is FinalPath()).
    bool WritesDirectly() const { return direct_; }
    // Throws ReplaceRefused as above, else std::runtime_error naming the file on failure
    // (also when nothing was written to TempPath()). A second call does nothing.
    void Commit();

  private:
    void Unlock();
    std::string final_, target_, temp_;
    int lock_ = -1;  // the open temporary that holds the lock (-1: none)
    bool done_ = false;
    bool direct_ = false;
};

// A file that is not replaced because of what lies under its name: "The file <path>
// cannot be replaced: <reason>." The reason says what to do.
class ReplaceRefused : public UserError {
  public:
    ReplaceRefused(const std::string& path, const std::string& reason)
        : UserError("The file " + path + " cannot be replaced: " + reason + "."), reason_(reason) {}
    // "it is read-only (make it writable, or move it away, and run the step again)", or
    // what else is in the way.
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// A write that found no room: "There is no room left on the disk for <file>.", and what
// to do. <file> is the user's file also when it was a private copy of it that did not fit
// (a staged file, a private file made for it): the message then says that the temporary
// folder is full.
class NoRoomOnDisk : public UserError {
  public:
    // `path`: the file being written, the user's or a private one; `usersFile`, when
    // given, the user's file it stands for.
    explicit NoRoomOnDisk(const std::string& path, const std::string& usersFile = {});
};

// Puts finished files in place as one set, each `from` (a whole file, e.g. in a private
// folder) over its `to`, so that a folder never holds some files of this set beside some
// of an earlier one. Before anything is replaced, every target is checked (as Commit()
// checks it) and every file is copied into a temporary beside its target: a refusal or a
// full disk is found while nothing is in place. The earlier files are kept under second
// names (".<name>.<host>.<process>-<stamp>-<n>.keep") and the set is recorded beside
// each target (".commit") until every file is in place. When a rename still fails, the
// files already replaced get their earlier content back and those that were new are
// removed; when the program is killed half way, the next write in the folder does the
// same from the record (RemoveStaleTemporaries). A device under a name gets its file
// written directly once the others are in place.
// UserError naming the file and what to do; nothing of the set is then in place.
// `beforeRename`, when given, runs before each rename with the final path (a test's way
// to put something in the way once the checks are through, or to end the process there).
void ReplaceTogether(const std::vector<std::pair<std::string, std::string>>& fromTo,
                     const std::function<void(const std::string&)>& beforeRename = {});

// Tidies `folder` after writers of this machine that were killed (nobody holds their
// lock): first the sets they were putting in place go back to their earlier files (as
// ReplaceTogether would have put them back), then their temporaries and kept files are
// removed. Files of any other name, and the files of other machines sharing the folder,
// are left alone.
void RemoveStaleTemporaries(const std::string& folder);

// Copies `from` over `to` through an AtomicFile, so a copy that fails part way leaves
// `to` as it was. Returns "" when done, else why it failed (a refusal's reason, see
// ReplaceRefused); throws NoRoomOnDisk naming `to` when the disk has no room for it.
std::string CopyThroughTemporary(const std::string& from, const std::string& to);

// Writes `content` as the whole file through an AtomicFile. When it cannot, throws
// UserError "The <what> <path> cannot be written. Check that the folder exists and is
// writable." (ReplaceRefused when the file under the name may not be replaced,
// NoRoomOnDisk when the disk has no room for it) and leaves what was under the name as
// it was. <path> is the user's file when `path` is a private copy of it.
void WriteWholeFile(const std::string& path, std::string_view content, const std::string& what);
// The same for a content made piece by piece: `write` puts it into the open stream, so
// that a text too large to hold at once need not be held.
void WriteWholeFileBy(const std::string& path, const std::string& what,
                      const std::function<void(std::ostream&)>& write);

// Adds `text` at the end of the file at `path`, made when missing; a file that does not
// end in a line end gets "\r\n" first, so that the text starts a line. Written through an
// AtomicFile, so that what the file held stays whole, also when the write fails (a full
// disk); a device under the name gets the text alone. UserError as WriteWholeFile; also
// when the file cannot be read. What is not a plain file is never opened to be read (a
// named pipe is refused by name).
void AppendThroughTemporary(const std::string& path, std::string_view text,
                            const std::string& what);

// Throws ReplaceRefused naming `path` when what lies under it may not be written: what
// AtomicFile's Commit() refuses, for `replacing` (the new file is put in place by a
// rename); else what FileAppend refuses (the file is added to where it is). Only looks at
// the name: nothing is opened, nothing waits.
void RefuseUnwritable(const std::string& path, bool replacing);

// Adds to the end of the file at `path` where it is, as a table or a list that grows a
// line at a time is added to (a long file is not copied for a line; its other names see
// the lines). What lies under the name is looked at before anything opens it: a plain
// file, or a link to one, is added to (made when missing, at the end of its links); a
// character device such as /dev/null is written where it is; a folder, a named pipe, a
// socket, a disk device, a read-only file or a link that leads back to itself is refused
// with ReplaceRefused. Nothing waits: the open does not block, and what it opened is
// looked at again (a named pipe put under the name meanwhile is refused as well).
// An Add that fails takes back what it added, so that the file never ends in part of
// what was to be added. Failures name the user's file: NoRoomOnDisk when the disk is
// full, else UserError ("The <what> <path> cannot be written. Check that the folder
// exists and is writable." when it cannot be opened).
class FileAppend {
  public:
    FileAppend(std::string path, std::string what);
    ~FileAppend();  // closes it; what was added stays
    FileAppend(const FileAppend&) = delete;
    FileAppend& operator=(const FileAppend&) = delete;
    void Add(std::string_view bytes);
    // Adds the whole of the plain file `from`.
    void AddFile(const std::string& from);
    // Takes back all that was added since the open: the file is cut back to its length
    // then, or removed when the open made it. A device keeps what it was given.
    void Undo();

  private:
    void Added(int err, long long at);  // after an Add from `at`: takes it back on `err`
    std::string path_, what_, made_;    // made_: the file the open made ("" if none)
    int fd_ = -1;
    bool plain_ = false;    // a plain file (else a device)
    long long before_ = 0;  // its length at the open
};

}  // namespace orv
