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

// Writes through a temporary file beside `finalPath`
// (".<name>.<host>.<process>-<stamp>-<n>.part") and renames it into place on Commit();
// destroyed without Commit(), it removes the temporary file, so nothing half-written is
// ever left under the final name. The writer holds an exclusive lock (flock) on its
// temporary from its creation until it is renamed or removed. A write killed half way
// cannot remove its temporary: the first AtomicFile of a process in a folder removes the
// temporaries of this machine there that nobody holds (RemoveStaleTemporaries). Open
// TempPath() to write (the temporary exists from the start; opening it for writing
// empties it), close the stream before Commit(); an existing file under the final name is
// replaced.
// The replaced file stays what it was, as a direct write would leave it: the new content
// gets its permissions (a private 0600 file stays private) and, where the system lets
// it, its owner; a symbolic link stays a link and the file it names gets the content
// (the temporary lies beside that file). A file that may not be written (read-only for
// this user) or a folder under the name is refused by Commit() with ReplaceRefused.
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
    // Throws ReplaceRefused as above, else std::runtime_error naming the file on failure
    // (also when nothing was written to TempPath()). A second call does nothing.
    void Commit();

  private:
    void Unlock();
    std::string final_, target_, temp_;
    int lock_ = -1;  // the open temporary that holds the lock (-1: none)
    bool done_ = false;
};

// A file that is not replaced because of what lies under its name: "The file <path>
// cannot be replaced: <reason>." The reason says what to do.
class ReplaceRefused : public UserError {
  public:
    ReplaceRefused(const std::string& path, const std::string& reason)
        : UserError("The file " + path + " cannot be replaced: " + reason + "."), reason_(reason) {}
    // "it is read-only (make it writable, or move it away, and run the step again)", or
    // that a folder is in the way.
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// Puts finished files in place as one set, each `from` (a whole file, e.g. in a private
// folder) over its `to`, so that a folder never holds some files of this set beside some
// of an earlier one. Before anything is replaced, every target is checked (as Commit()
// checks it) and every file is copied into a temporary beside its target: a refusal or a
// full disk is found while nothing is in place. When a rename still fails, the files
// already replaced get their earlier content back and those that were new are removed.
// UserError naming the file and what to do; nothing of the set is then in place.
// `beforeRename`, when given, runs before each rename with the final path (a test's way
// to put something in the way once the checks are through).
void ReplaceTogether(const std::vector<std::pair<std::string, std::string>>& fromTo,
                     const std::function<void(const std::string&)>& beforeRename = {});

// Removes from `folder` the temporaries of AtomicFile's name pattern made on this machine
// whose writer is gone (nobody holds their lock). Files of any other name, and
// temporaries of other machines sharing the folder, are left alone.
void RemoveStaleTemporaries(const std::string& folder);

// Copies `from` over `to` through an AtomicFile, so a copy that fails part way (a full
// disk) leaves `to` as it was. Returns "" when done, else why it failed (a refusal's
// reason, see ReplaceRefused).
std::string CopyThroughTemporary(const std::string& from, const std::string& to);

// Writes `content` as the whole file through an AtomicFile. When it cannot, throws
// UserError "The <what> <path> cannot be written. Check that the folder exists and is
// writable." (ReplaceRefused when the file under the name may not be replaced) and
// leaves what was under the name as it was.
void WriteWholeFile(const std::string& path, std::string_view content, const std::string& what);
// The same for a content made piece by piece: `write` puts it into the open stream, so
// that a text too large to hold at once need not be held.
void WriteWholeFileBy(const std::string& path, const std::string& what,
                      const std::function<void(std::ostream&)>& write);

// Adds `text` at the end of the file at `path`, made when missing; a file that does not
// end in a line end gets "\r\n" first, so that the text starts a line. Written through an
// AtomicFile, so that what the file held stays whole, also when the write fails (a full
// disk). UserError as WriteWholeFile; also when the file cannot be read.
void AppendThroughTemporary(const std::string& path, std::string_view text,
                            const std::string& what);

}  // namespace orv
