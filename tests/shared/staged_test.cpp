// Files a step writes together are put in place together: when one of them cannot be
// (a folder or a read-only file in its way, the disk full half way), the folder keeps
// the earlier run's files whole and gets nothing of this run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "shared/staged.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Everything in the folder: a file's content, or "<folder>".
std::map<std::string, std::string> Contents(const TempDir& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        all[name] = e.is_directory() ? "<folder>" : dir.read(name);
    }
    return all;
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Runs staged.Commit() in a child process whose files may grow to at most `fileLimit`
// bytes (a full disk, as a write sees it); what it threw, or "" when it succeeded.
std::string CommitInChild(StagedFiles& staged, rlim_t fileLimit = RLIM_INFINITY) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string what;
        try {
            staged.Commit();
        } catch (const std::exception& e) {
            what = e.what();
        }
        (void)!::write(pipeFds[1], what.data(), what.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string what;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        what.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the commit did not end normally";
    return what;
}

TEST(StagedFiles, PutInPlaceTogetherKeepingWhatTheyReplace) {
    TempDir dir;
    dir.write("c1_cap.dat", "earlier outline");
    dir.write("c1_cab.dat", "earlier area");
    ::chmod(dir.file("c1_cap.dat").c_str(), 0600);
    StagedFiles staged;
    Write(staged.Stage(dir.file("c1_cap.dat")), "outline");
    Write(staged.Stage(dir.file("c1_cap.bln")), "blanking");
    staged.Stage(dir.file("c1_cab.dat"));  // staged but not written: the earlier one stays
    EXPECT_EQ(Contents(dir).size(), 2u) << "nothing is in place before the commit";
    staged.Commit();
    EXPECT_EQ(Contents(dir), (std::map<std::string, std::string>{{"c1_cap.dat", "outline"},
                                                                 {"c1_cap.bln", "blanking"},
                                                                 {"c1_cab.dat", "earlier area"}}));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("c1_cap.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An earlier run left three files; this run's second or third cannot be put in place.
TEST(StagedFiles, OneFileThatCannotBePutInPlaceLeavesTheEarlierRunWhole) {
    const std::map<std::string, std::string> earlier = {{"c1_cap.dat", "earlier outline"},
                                                        {"c1_cap.bln", "earlier blanking"},
                                                        {"c1_cab.dat", "earlier area"}};
    const struct Case {
        const char* what;
        const char* blocked;      // the file whose target is in the way
        const char* messageSays;  // what the message tells the user, besides the name
        rlim_t fileLimit;
    } cases[] = {
        {"a folder in the way", "c1_cap.bln", "folder", RLIM_INFINITY},
        {"a read-only file", "c1_cap.bln", "read-only", RLIM_INFINITY},
        {"the disk full at the third", "c1_cab.dat", "room on the disk", 64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, content] : earlier)
            dir.write(name, content);
        auto expected = Contents(dir);
        const std::string blocked = dir.file(c.blocked);
        if (std::string(c.what) == "a folder in the way") {
            fs::remove(blocked);
            fs::create_directory(blocked);
            expected[c.blocked] = "<folder>";
        } else if (std::string(c.what) == "a read-only file") {
            ::chmod(blocked.c_str(), 0444);
        }
        StagedFiles staged;
        Write(staged.Stage(dir.file("c1_cap.dat")), "outline");
        Write(staged.Stage(dir.file("c1_cap.bln")), "blanking");
        // The third is larger than the disk has room for.
        Write(staged.Stage(dir.file("c1_cab.dat")), std::string(256 * 1024, 'z'));

        const std::string message = CommitInChild(staged, c.fileLimit);
        EXPECT_NE(message.find(blocked), std::string::npos) << message;
        EXPECT_NE(message.find(c.messageSays), std::string::npos) << message;
        EXPECT_EQ(Contents(dir), expected) << "a mix of the earlier run and this one, or a "
                                              "temporary left behind";
        ::chmod(blocked.c_str(), 0644);
    }
}

}  // namespace
}  // namespace orv::test
