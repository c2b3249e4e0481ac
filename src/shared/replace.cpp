// Putting a set of files in place together, and putting back a set whose writer was
// killed half way.
//
// A set goes in place in these steps, each of which a kill may end:
//   1. every file is copied into a temporary beside its target (".part", held);
//   2. each earlier file gets a second name beside it (".keep", held);
//   3. a record of the set is written beside every target folder (".commit", held): the
//      targets, their kept names, and which file of the set each target gets;
//   4. the renames, then the devices written directly;
//   5. the first record is removed: from here on the set is in place; then the others,
//      then the kept names.
// A sweep of a folder (the next write there) reads an unheld record first. While the
// set's first record is there, the set was never wholly in place: every target that holds
// the set's file gets its earlier file back from its kept name (a new one is removed).
// Once it is gone, the set was in place: the kept names are dropped. Kept names and
// temporaries with no record left are removed as any dead writer's. Every step of the
// putting back looks at what a target holds now, so a sweep killed half way is finished
// by the next.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/files_internal.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

using namespace files_detail;

// One target of a set, as its record keeps it.
struct Entry {
    std::string target;  // absolute, links followed
    std::string kept;    // the earlier file's second name; "" when the target was new
    unsigned long long dev = 0, ino = 0;  // the file of the set that the target gets
};

// What a record holds: the paths of the set's records (the first decides whether the set
// was in place) and its entries.
struct Record {
    std::vector<std::string> records;
    std::vector<Entry> entries;
};

constexpr std::string_view kRecordHeader = "orvelin commit record 1";

// Fields end in a NUL byte, which no path holds.
std::string Encode(const Record& r) {
    std::string out;
    auto field = [&](std::string_view s) {
        out.append(s);
        out.push_back('\0');
    };
    field(kRecordHeader);
    field(std::to_string(r.records.size()));
    for (const std::string& p : r.records)
        field(p);
    field(std::to_string(r.entries.size()));
    for (const Entry& e : r.entries) {
        field(e.target);
        field(e.kept);
        field(std::to_string(e.dev));
        field(std::to_string(e.ino));
    }
    field("end");
    return out;
}

std::optional<Record> Decode(const std::string& text) {
    std::size_t at = 0;
    auto field = [&]() -> std::optional<std::string> {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos) return std::nullopt;
        std::string s = text.substr(at, end - at);
        at = end + 1;
        return s;
    };
    auto number = [&]() -> std::optional<unsigned long long> {
        const auto s = field();
        if (!s || s->empty() || s->size() > 20 ||
            s->find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoull(*s);
    };
    Record r;
    const auto header = field();
    if (!header || *header != kRecordHeader) return std::nullopt;
    const auto records = number();
    if (!records || *records == 0 || *records > text.size()) return std::nullopt;
    for (unsigned long long k = 0; k < *records; ++k) {
        const auto p = field();
        if (!p || p->empty()) return std::nullopt;
        r.records.push_back(*p);
    }
    const auto entries = number();
    if (!entries || *entries > text.size()) return std::nullopt;
    for (unsigned long long k = 0; k < *entries; ++k) {
        Entry e;
        const auto target = field();
        const auto kept = field();
        const auto dev = number();
        const auto ino = number();
        if (!target || target->empty() || !kept || !dev || !ino) return std::nullopt;
        e.target = *target;
        e.kept = *kept;
        e.dev = *dev;
        e.ino = *ino;
        r.entries.push_back(std::move(e));
    }
    const auto end = field();
    if (!end || *end != "end" || at != text.size()) return std::nullopt;
    return r;
}

#if defined(__unix__) || defined(__APPLE__)

// The identity of the file now under `path` (links not followed), if any.
std::optional<std::pair<unsigned long long, unsigned long long>> FileAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{static_cast<unsigned long long>(st.st_dev),
                     static_cast<unsigned long long>(st.st_ino)};
}

// Puts the set's targets back as they were before it: a target that holds the set's file
// gets its earlier file back from its kept name, or is removed when it was new; a kept
// name whose target holds anything else (its earlier file, never replaced, or what came
// since) is dropped. The last target first, so that a name given twice ends with what it
// held before. Returns what could not be put back ("" when everything was).
std::string PutBack(const std::vector<Entry>& entries) {
    std::string notBack;
    for (std::size_t k = entries.size(); k-- > 0;) {
        const Entry& e = entries[k];
        const auto now = FileAt(e.target);
        const bool holdsNew = now && now->first == e.dev && now->second == e.ino;
        if (!e.kept.empty()) {
            if (holdsNew) {
                if (::rename(e.kept.c_str(), e.target.c_str()) != 0)
                    notBack += " " + e.target + " could not be put back: " + std::strerror(errno) +
                               "; the earlier file is kept as " + e.kept + ".";
            } else {
                ::unlink(e.kept.c_str());
            }
        } else if (holdsNew) {
            ::unlink(e.target.c_str());
        }
    }
    return notBack;
}

// Reads the record held open in `fd`.
std::optional<Record> ReadRecord(int fd) {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
        if (text.size() > (std::size_t(64) << 20)) return std::nullopt;
    }
    return Decode(text);
}

// Opens and locks the record at `path` when nobody holds it; -1 otherwise.
int TakeRecord(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !StillNamed(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Finishes the set whose record `path` nobody holds (its writer is dead).
void FinishDeadSet(const std::string& path) {
    const int fd = TakeRecord(path);
    if (fd < 0) return;
    const std::optional<Record> record = ReadRecord(fd);
    if (!record) {  // not a record of ours: left alone
        ::close(fd);
        return;
    }
    const std::string& first = record->records.front();
    int firstFd = StillNamed(fd, first) ? fd : -1;
    if (firstFd < 0 && FileAt(first)) {
        firstFd = TakeRecord(first);
        if (firstFd < 0) {  // another sweep is putting the set back
            ::close(fd);
            return;
        }
    }
    if (firstFd < 0) {
        // The set was in place: its kept names go.
        for (const Entry& e : record->entries)
            if (!e.kept.empty()) ::unlink(e.kept.c_str());
    } else if (!PutBack(record->entries).empty()) {
        // Left for the next sweep, which tries again; nothing is lost meanwhile.
        if (firstFd != fd) ::close(firstFd);
        ::close(fd);
        return;
    }
    // The first record last: while it is there, a later sweep still puts the set back.
    for (const std::string& r : record->records)
        if (r != first) ::unlink(r.c_str());
    if (firstFd >= 0) ::unlink(first.c_str());
    if (firstFd >= 0 && firstFd != fd) ::close(firstFd);
    ::close(fd);
}

#endif

// The earlier file under `target`, kept under a second name beside it (held, as a writer
// holds its temporary, so that no sweep takes it) until the set is through. A hard link
// costs neither time nor room; where the file system has none, a copy.
class KeptFile {
  public:
    explicit KeptFile(const fs::path& target, const std::string& shownAs) {
#if defined(__unix__) || defined(__APPLE__)
        for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
            const std::string name = WriterNameFor(target, kKept);
            if (::link(target.c_str(), name.c_str()) != 0) {
                if (errno == EEXIST) continue;
                break;  // no hard links here: copied below
            }
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            // Held by another (the file's own writer) is as safe from a sweep.
            if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == EWOULDBLOCK) &&
                StillNamed(fd, name)) {
                path_ = name;
                lock_ = fd;
                return;
            }
            if (fd >= 0) ::close(fd);
        }
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string name = WriterNameFor(target, kKept);
            lock_ = CreateHeld(name);
            if (lock_ < 0 && errno == EEXIST) continue;
            if (lock_ < 0)
                throw UserError("The file " + shownAs + " cannot be replaced: " +
                                std::strerror(errno) + ". Nothing was changed.");
            path_ = name;
            const int err = CopyFileInto(target.string(), name, false);
            if (err == 0) return;
            ::unlink(name.c_str());
            if (IsNoRoom(err)) throw NoRoomOnDisk(target.string(), shownAs);
            throw UserError("The file " + shownAs + " cannot be replaced: " + std::strerror(err) +
                            ". Nothing was changed.");
        }
        throw UserError("The file " + shownAs +
                        " cannot be replaced: no name for its earlier copy is free.");
#else
        (void)target;
        (void)shownAs;
#endif
    }
    ~KeptFile() {
#if defined(__unix__) || defined(__APPLE__)
        if (!path_.empty() && drop_) ::unlink(path_.c_str());
        if (lock_ >= 0) ::close(lock_);
#endif
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    const std::string& Path() const {
        return path_;
    }
    // Left in place for a later sweep (the set could not be put back wholly).
    void Keep() {
        drop_ = false;
    }

  private:
    std::string path_;
    int lock_ = -1;
    bool drop_ = true;
};

// The records of a set, one in each folder of its targets, held until the set is through.
class Records {
  public:
    // `targets`: each target (absolute) and the user's name for it, for messages.
    Records(const std::vector<std::pair<fs::path, std::string>>& targets,
            std::vector<Entry> entries) {
#if defined(__unix__) || defined(__APPLE__)
        Record r;
        r.entries = std::move(entries);
        std::set<std::string> folders;
        std::vector<std::pair<fs::path, std::string>> named;  // a target per folder
        for (const auto& t : targets)
            if (folders.insert(t.first.parent_path().string()).second) named.push_back(t);
        for (const auto& [target, shown] : named)
            r.records.push_back(WriterNameFor(target, kCommit));
        const std::string text = Encode(r);
        // Each written whole under a temporary's name and then renamed, so that a record
        // under its own name is always whole; its lock goes with it.
        for (std::size_t k = 0; k < named.size(); ++k) {
            int fd = -1;
            std::string temp;
            for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
                temp = WriterNameFor(named[k].first, kTemporary);
                fd = CreateHeld(temp);
                if (fd < 0 && errno != EEXIST) break;
            }
            if (fd < 0) Fail(named[k].second, errno);
            held_.push_back(fd);
            const bool written =
                ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                ::rename(temp.c_str(), r.records[k].c_str()) == 0;
            if (!written) {
                const int err = errno;
                ::unlink(temp.c_str());
                Fail(named[k].second, err);
            }
            paths_.push_back(r.records[k]);
        }
#else
        (void)targets;
        (void)entries;
#endif
    }
    ~Records() {
        if (!kept_) Remove();
#if defined(__unix__) || defined(__APPLE__)
        for (int fd : held_)
            ::close(fd);
#endif
    }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    // The set is through (in place, or wholly put back): the first record goes first.
    void Remove() {
        for (const std::string& p : paths_)
            ::unlink(p.c_str());
        paths_.clear();
    }
    // Left for a later sweep.
    void Keep() {
        kept_ = true;
    }

  private:
    // `shown`: the user's file whose folder could not take the record.
    [[noreturn]] void Fail(const std::string& shown, int err) {
        Remove();
#if defined(__unix__) || defined(__APPLE__)
        for (int fd : held_)
            ::close(fd);
#endif
        if (IsNoRoom(err)) throw NoRoomOnDisk(shown);
        throw UserError("The file " + shown + " cannot be replaced: " + std::strerror(err) +
                        ". Check that the folder is writable, and run the step again. Nothing "
                        "was changed.");
    }
    std::vector<std::string> paths_;
    std::vector<int> held_;
    bool kept_ = false;
};

// What a full disk or another failure while copying says.
[[noreturn]] void CopyFailed(const std::string& to, int err) {
    if (IsNoRoom(err)) throw NoRoomOnDisk(to);
    throw UserError("The file " + to + " cannot be written: " + std::strerror(err) +
                    ". Check that the folder is writable, and run the step again.");
}

}  // namespace

namespace files_detail {

void RecoverDeadCommits(const fs::path& folder) {
#if defined(__unix__) || defined(__APPLE__)
    std::error_code ec;
    std::vector<std::string> records;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder,
                              fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (IsWriterNameOfThisHost(it->path().filename().string(), kCommit))
            records.push_back(fs::absolute(it->path()).string());
    for (const std::string& r : records)
        FinishDeadSet(r);
#else
    (void)folder;
#endif
}

}  // namespace files_detail

void ReplaceTogether(const std::vector<std::pair<std::string, std::string>>& fromTo,
                     const std::function<void(const std::string&)>& beforeRename) {
    // A set a killed run left half in place is put back before this one is looked at.
    {
        std::set<std::string> folders;
        for (const auto& [from, to] : fromTo) {
            const fs::path folder = InspectTarget(to).path.parent_path();
            if (folders.insert(folder.string()).second) RecoverDeadCommits(folder);
        }
    }
    struct Item {
        std::string from, to;
        Target target;
        std::unique_ptr<AtomicFile> file;  // none for a device
        std::unique_ptr<KeptFile> kept;
    };
    std::vector<Item> items;
    for (const auto& [from, to] : fromTo) {
        Target t = InspectTarget(to);
        if (t.kind == TargetKind::Refused) throw ReplaceRefused(to, t.why);
        items.push_back({from, to, std::move(t), nullptr, nullptr});
    }
    for (Item& item : items) {
        if (item.target.kind == TargetKind::Device) continue;
        item.file = std::make_unique<AtomicFile>(item.to);
        if (item.file->WritesDirectly()) {  // became a device since it was looked at
            item.file.reset();
            item.target.kind = TargetKind::Device;
            continue;
        }
        if (const int err = CopyFileInto(item.from, item.file->TempPath(), false))
            CopyFailed(item.to, err);
    }
    std::vector<Entry> entries;
    std::vector<std::pair<fs::path, std::string>> targets;
    for (Item& item : items) {
        if (!item.file) continue;
        const fs::path target = fs::absolute(item.file->TargetPath());
        if (item.target.kind == TargetKind::Plain)
            item.kept = std::make_unique<KeptFile>(target, item.to);
        Entry e;
        e.target = target.string();
        e.kept = item.kept ? item.kept->Path() : std::string();
#if defined(__unix__) || defined(__APPLE__)
        struct stat st {};
        if (::stat(item.file->TempPath().c_str(), &st) != 0) CopyFailed(item.to, errno);
        e.dev = static_cast<unsigned long long>(st.st_dev);
        e.ino = static_cast<unsigned long long>(st.st_ino);
#endif
        entries.push_back(std::move(e));
        targets.emplace_back(target, item.to);
    }
    Records records(targets, entries);

    // Back to the earlier set; the message says what could not be put back.
    auto putBack = [&](const std::string& message) {
        std::string notBack;
#if defined(__unix__) || defined(__APPLE__)
        notBack = PutBack(entries);
#endif
        if (!notBack.empty()) {
            records.Keep();
            for (Item& item : items)
                if (item.kept) item.kept->Keep();
        }
        throw UserError(message + (notBack.empty()
                                       ? " The files of the earlier run are as they were."
                                       : notBack));
    };
    for (Item& item : items) {
        if (!item.file) continue;
        std::string message;
        try {
            if (beforeRename) beforeRename(item.file->FinalPath());
            item.file->Commit();
            continue;
        } catch (const ReplaceRefused& e) {
            message = e.what();
        } catch (const std::exception& e) {
            message = std::string(e.what()) +
                      ". Check that the folder is writable, and run the step again.";
        }
        putBack(message);
    }
    // A device takes its file only once every other is in place: it cannot be put back.
    for (Item& item : items) {
        if (item.file) continue;
        if (beforeRename) beforeRename(item.to);
        const int err = CopyFileInto(item.from, item.to, true);
        if (err == 0) continue;
        putBack(IsNoRoom(err)
                    ? NoRoomOnDisk(item.to).what()
                    : "The file " + item.to + " cannot be written: " + std::strerror(err) + ".");
    }
    records.Remove();
}

}  // namespace orv
