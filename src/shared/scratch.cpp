/*
 * Makes and removes this program's private scratch folders in the system temporary folder, and
 * keeps the table that maps private paths back to the user's file names for messages. Each folder
 * is created under a random name with mode 0700, then opened and held by an exclusive flock for as
 * long as its PrivateTempFile or PrivateTempFolder lives. Making one first sweeps away folders of
 * this host whose lock nobody holds. The destructors remove a folder's contents through its
 * descriptor before dropping the lock. The name table is shared by all threads under one mutex;
 * WithUsersNames and UsersFileOf read it.
 */
#include "shared/scratch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <process.h>
#endif

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/files_internal.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// A function-local static, so it is set up on first use whatever the order of static
// initialisation; SetScratchProcessId writes it.
std::optional<unsigned long long>& StandInId() {
    static std::optional<unsigned long long> id;
    return id;
}

unsigned long long ProcessId() {
    // A value set by SetScratchProcessId is used in place of the real id until it is reset to
    // std::nullopt.
    if (StandInId()) return *StandInId();
#if defined(__unix__) || defined(__APPLE__)
    return static_cast<unsigned long long>(::getpid());
#elif defined(_WIN32)
    return static_cast<unsigned long long>(::_getpid());
#else
    return 0;
#endif
}

constexpr std::size_t kRandomDigits = 8;

// A candidate stem: the prefix and eight random hexadecimal digits. Drawn from the
// system's random source each time, so that a process forked from this one, which shares
// any generator's state, draws differently.
std::string CandidateStem() {
    // The mutex makes the static random_device and its reads usable from several threads at once.
    static std::mutex m;
    const std::lock_guard lock(m);
    static std::random_device source;
    static const char digits[] = "0123456789abcdef";
    std::string name = ScratchPrefix();
    // One draw gives all eight digits, four bits each, lowest first: bits 0x12345678 give
    // "87654321".
    for (unsigned bits = source(), k = 0; k < kRandomDigits; ++k, bits >>= 4)
        name += digits[bits & 15];
    return name;
}

// Whether `name` is a private folder of this machine's runs:
// "orvelin-<digits>-<8 hexadecimal digits>.<host>".
bool IsPrivateFolderOfThisHost(const std::string& name) {
    const std::string start = "orvelin-";
    if (name.rfind(start, 0) != 0) return false;
    std::size_t at = start.size(), digits = 0;
    // The id part must be 1 to 20 decimal digits, which is as many as an unsigned long long can
    // print.
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') {
        ++at;
        ++digits;
    }
    if (digits == 0 || digits > 20 || at >= name.size() || name[at] != '-') return false;
    ++at;
    for (std::size_t k = 0; k < kRandomDigits; ++k, ++at)
        if (at >= name.size() ||
            !((name[at] >= '0' && name[at] <= '9') || (name[at] >= 'a' && name[at] <= 'f')))
            return false;
    // After the eight hex digits only "." and this host's tag may follow. For example,
    // "orvelin-4242-0a1b2c3d.<tag>" matches, while an uppercase hex digit or another host's tag
    // does not.
    return name.compare(at, std::string::npos, "." + HostTag()) == 0;
}

// How many names are tried before the temporary folder is taken to be unusable: a taken
// name is one chance in four thousand million.
constexpr int kAttempts = 64;

fs::path TempFolder(const char* what) {
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec);
    // Failing to find the temporary folder becomes a UserError that tells the user to set TMPDIR,
    // instead of a filesystem_error.
    if (ec)
        throw UserError(std::string("No temporary ") + what + " can be made: " + ec.message() +
                        ". Set TMPDIR to a folder that exists and is writable.");
    return dir;
}

[[noreturn]] void CannotMake(const char* what, const std::string& path, int err,
                             const std::string& shownAs) {
    // A full disk gets its own error type, naming both the path and the user's file it stood for.
    if (files_detail::IsNoRoom(err)) throw NoRoomOnDisk(path, shownAs);
    throw UserError(std::string("The temporary ") + what + " " + path +
                    " cannot be made: " + std::strerror(err) +
                    ". Check that the temporary folder is writable and has room (TMPDIR "
                    "names it).");
}

#if defined(__unix__) || defined(__APPLE__)
// Removes everything inside the open folder `fd`, never following a link out of it.
void RemoveInside(int fd, int depth = 0) {
    // Stops descending below 64 levels; whatever lies deeper is left in place.
    if (depth > 64) return;
    // fdopendir takes ownership of the descriptor it is given, and closedir closes it, so a
    // duplicate is listed; the caller's fd, which may hold the lock, stays open.
    const int listFd = ::dup(fd);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    // All names are read before any is removed, so removing entries does not disturb the directory
    // stream.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link count as a plain entry, so it is unlinked and never
        // followed.
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub =
                ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                RemoveInside(sub, depth + 1);
                ::close(sub);
            }
            ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, name.c_str(), 0);
        }
    }
}
#endif

// A new private folder, held: its path and the descriptor that holds its lock.
std::pair<std::string, int> MakeHeldFolder(const char* what, const std::string& shownAs) {
    // Each new folder first clears away the folders of killed runs, so they do not pile up.
    RemovePrivateFilesOfEndedRuns();
    const fs::path dir = TempFolder(what);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string path = (dir / (CandidateStem() + "." + HostTag())).string();
#if defined(__unix__) || defined(__APPLE__)
        // mkdir is exclusive: EEXIST means the random name is taken, and the next name is tried.
        if (::mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            CannotMake(what, path, errno, shownAs);
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;  // a sweep took it before it was held
        // A sweep that holds it now is removing it: this waits for it, then tries anew.
        if (::flock(fd, LOCK_EX) == 0 && files_detail::StillNamed(fd, path)) return {path, fd};
        ::close(fd);
#else
        std::error_code ec;
        if (fs::create_directory(path, ec)) {
            fs::permissions(path, fs::perms::owner_all, ec);
            // Outside Unix no lock is taken: -1 tells RemoveHeldFolder to use remove_all.
            return {path, -1};
        }
        // create_directory returns false without an error when the name exists, so only a real
        // error is thrown; otherwise the loop tries another name.
        if (ec) CannotMake(what, path, ec.value(), shownAs);
#endif
    }
    throw UserError(std::string("No temporary ") + what + " can be made in " + dir.string() +
                    ": every name tried is taken. Remove the folders starting with \"orvelin-\" "
                    "there.");
}

void RemoveHeldFolder(const std::string& path, int fd) {
#if defined(__unix__) || defined(__APPLE__)
    if (fd >= 0) {
        // Removing happens through the descriptor, and rmdir comes before close, so the lock is
        // held until the name is gone and no sweep can race the removal.
        RemoveInside(fd);
        ::rmdir(path.c_str());
        ::close(fd);
        return;
    }
#endif
    std::error_code ec;
    fs::remove_all(path, ec);
}

struct UsersNames {
    std::mutex m;
    std::vector<std::pair<std::string, std::string>> names;  // private file, user's file
};
// Function-local static that every name-table function locks through its mutex.
UsersNames& Names() {
    static UsersNames n;
    return n;
}

}  // namespace

std::string ScratchPrefix() {
    // With process id 4242 this gives "orvelin-4242-".
    return "orvelin-" + std::to_string(ProcessId()) + "-";
}

void SetScratchProcessId(std::optional<unsigned long long> id) {
    StandInId() = id;
}

void RemovePrivateFilesOfEndedRuns() {
#if defined(__unix__) || defined(__APPLE__)
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec);
    if (ec) return;
    std::vector<std::string> found;
    // Names are gathered first and acted on afterwards. An iteration error simply ends the scan.
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (IsPrivateFolderOfThisHost(it->path().filename().string()))
            found.push_back(it->path().string());
    const uid_t me = ::geteuid();
    for (const std::string& path : found) {
        const int fd =
            ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // Only this user's, only one nobody holds, and only while the name is still it.
        if (::fstat(fd, &st) == 0 && st.st_uid == me && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            files_detail::StillNamed(fd, path)) {
            RemoveInside(fd);
            // The name is checked again just before rmdir, so a name re-made during the removal is
            // left alone.
            if (files_detail::StillNamed(fd, path)) ::rmdir(path.c_str());
        }
        ::close(fd);
    }
#endif
}

PrivateTempFile::PrivateTempFile(const std::string& ext, const std::string& shownAs) {
    std::tie(folder_, lock_) = MakeHeldFolder("file", shownAs);
    // The file carries the folder's stem: "<prefix><hex><ext>".
    const std::string stem = fs::path(folder_).filename().string();
    // For a folder "orvelin-4242-0a1b2c3d.<tag>" and ext ".dat", the stem is cut before the "."
    // and the file is "orvelin-4242-0a1b2c3d.dat" inside the folder.
    path =
        (fs::path(folder_) / (stem.substr(0, stem.size() - HostTag().size() - 1) + ext)).string();
#if defined(__unix__) || defined(__APPLE__)
    // O_EXCL with mode 0600 makes a new file readable by this user only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // A throwing constructor runs no destructor, so the held folder is removed here before the
        // error is thrown.
        RemoveHeldFolder(folder_, lock_);
        CannotMake("file", path, err, shownAs);
    }
    ::close(fd);
#else
    // The "x" mode opens exclusively, failing if the file exists, like O_EXCL above.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) {
        const int err = errno;
        RemoveHeldFolder(folder_, lock_);
        CannotMake("file", path, err, shownAs);
    }
    std::fclose(f);
#endif
    if (!shownAs.empty()) NameUsersFile(path, shownAs);
}

PrivateTempFile::~PrivateTempFile() {
    RemoveHeldFolder(folder_, lock_);
}

PrivateTempFolder::PrivateTempFolder() {
    std::tie(path, lock_) = MakeHeldFolder("folder", {});
}

PrivateTempFolder::~PrivateTempFolder() {
    RemoveHeldFolder(path, lock_);
}

std::string PrivateTempFolder::File(const std::string& name) const {
    return (fs::path(path) / name).string();
}

std::string WithUsersNames(std::string text) {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    for (const auto& [temp, shown] : n.names)
        for (std::size_t at = text.find(temp); at != std::string::npos;
             at = text.find(temp, at + shown.size()))
            text.replace(at, temp.size(), shown);
    return text;
}

void ForgetPrivateNames() {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    n.names.clear();
}

std::string UsersFileOf(const std::string& path) {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    // Searching from the end means the latest registration for a path wins.
    for (auto it = n.names.rbegin(); it != n.names.rend(); ++it)
        if (it->first == path) return it->second;
    return {};
}

void NameUsersFile(const std::string& privatePath, const std::string& usersFile) {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    n.names.emplace_back(privatePath, usersFile);
}

void ForgetUsersFile(const std::string& privatePath) {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    // Removes every entry for the path, including duplicates.
    std::erase_if(n.names, [&](const auto& e) { return e.first == privatePath; });
}

bool IsPrivatePath(const std::string& path) {
    std::error_code ec;
    const std::string temp = fs::temp_directory_path(ec).string();
    if (ec || temp.empty()) return false;
    const std::string inside = (fs::path(temp) / "orvelin-").string();
    // A plain string-prefix test against "<temp>/orvelin-"; it checks nothing on disk and returns
    // false when the temporary folder is unknown.
    return path.rfind(inside, 0) == 0;
}

}  // namespace orv
