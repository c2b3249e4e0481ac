#pragma once
// What the writers in files.cpp and replace.cpp share: the names of the files they keep
// beside a user's file, what lies under an output name, copies that say why they failed,
// and the sweep of what killed writers left.
#include <filesystem>
#include <string>
#include <string_view>

namespace orv::files_detail {

// The suffixes of a writer's own files beside a user's file: a temporary being written,
// an earlier file kept while a set of files is put in place, and the record of such a set.
inline constexpr std::string_view kTemporary = ".part";
inline constexpr std::string_view kKept = ".keep";
inline constexpr std::string_view kCommit = ".commit";

// ".<name>.<host>.<process>-<stamp>-<counter><suffix>" beside `finalPath`: a name that no
// other writer, of this process or another, on this machine or another, chooses. The
// file's own name is shortened (at a character's start) where the whole would pass the
// 255 bytes a name may have.
std::string WriterNameFor(const std::filesystem::path& finalPath, std::string_view suffix);
// Whether `name` is such a name, made on this machine.
bool IsWriterNameOfThisHost(const std::string& name, std::string_view suffix);

// What lies under an output name.
enum class TargetKind {
    Missing,  // nothing yet: the write makes a plain file
    Plain,    // a plain file: replaced through a temporary beside it
    Device,   // a character device such as /dev/null: written where it is, never replaced
    Refused,  // anything else, or a file this user may not replace (`why`)
};
struct Target {
    std::filesystem::path path;  // the name with its symbolic links followed
    TargetKind kind = TargetKind::Missing;
    std::string why;  // the reason ReplaceRefused gives, for Refused
};
// Never blocks and never opens the file: a named pipe under the name is only looked at.
// `replacing`: the file is to be replaced by a rename (another user's file in a folder
// where only its owner may rename over it is then refused); else it is written where it
// is, as an append writes it.
Target InspectTarget(const std::string& finalPath, bool replacing = true);

// Whether the open `fd` is still the file named `path`.
bool StillNamed(int fd, const std::filesystem::path& path);

// Makes `path` (which must not exist) and takes an exclusive lock on it, held by the
// returned descriptor; -1 when the name is taken or a sweep removed the file before it was
// held (try another name), with errno EEXIST; -1 with another errno when it cannot be made.
int CreateHeld(const std::string& path);

// Whether a write that failed with `err` found no room: a full disk, a full quota, or a
// file size limit.
bool IsNoRoom(int err);

// Writes the whole of the plain file `from` into `to`: a file, made or emptied first, or
// with `device` a device, written where it is (never made, never emptied, never waited
// for when it opens). 0, or the errno of what failed.
int CopyFileInto(const std::string& from, const std::string& to, bool device);

// Puts back the sets of files whose writer was killed while it put them in place, as
// their records in `folder` tell (replace.cpp); the sweep of a folder does this before it
// removes the temporaries and kept files of dead writers.
void RecoverDeadCommits(const std::filesystem::path& folder);

}  // namespace orv::files_detail
