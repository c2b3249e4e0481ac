#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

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
//   AtomicFile f(path); { std::ofstream o(f.TempPath(), std::ios::binary); ... } f.Commit();
class AtomicFile {
  public:
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }
    // Throws std::runtime_error naming the file on failure (also when nothing was
    // written to TempPath()). A second call does nothing.
    void Commit();

  private:
    void Unlock();
    std::string final_, temp_;
    int lock_ = -1;  // the open temporary that holds the lock (-1: none)
    bool done_ = false;
};

// Removes from `folder` the temporaries of AtomicFile's name pattern made on this machine
// whose writer is gone (nobody holds their lock). Files of any other name, and
// temporaries of other machines sharing the folder, are left alone.
void RemoveStaleTemporaries(const std::string& folder);

// Copies `from` over `to` through an AtomicFile, so a copy that fails part way (a full
// disk) leaves `to` as it was. Returns "" when done, else why it failed.
std::string CopyThroughTemporary(const std::string& from, const std::string& to);

// Writes `content` as the whole file through an AtomicFile. When it cannot, throws
// UserError "The <what> <path> cannot be written. Check that the folder exists and is
// writable." and leaves nothing under the name.
void WriteWholeFile(const std::string& path, std::string_view content, const std::string& what);
// The same for a content made piece by piece: `write` puts it into the open stream, so
// that a text too large to hold at once need not be held.
void WriteWholeFileBy(const std::string& path, const std::string& what,
                      const std::function<void(std::ostream&)>& write);

// Copies a text file changing its line ends (see the implementation for the exact
// rules). Throws UserError "Error: <description> (<file>)\r\nNumber: <n>" when it fails; the
// output file is then left as it was and the input is kept.
void ConvertLineEnds(const std::string& inPath, const std::string& outPath, int toCRLF,
                     bool deleteInput);

}  // namespace orv
