/*
 * Names private temporary files and folders in the system's temporary directory, from the process
 * id and a per-process counter. Destructors remove them and ignore any error, so a destructor
 * never throws.
 */
#include "gridfns/scratch.h"

#include <QCoreApplication>
#include <atomic>
#include <filesystem>

#include "platform/core/errors.h"

namespace orv {

namespace fs = std::filesystem;

namespace {
// A name no other step of this or another running program picks: the process id and a
// counter.
std::string UniqueName(const std::string& ext) {
    // The stem is built once per process. The atomic counter gives each object its own number,
    // also across threads.
    static const std::string stem =
        "orvelin-surffns-" + std::to_string(QCoreApplication::applicationPid());
    static std::atomic<int> counter{0};
    return stem + "-" + std::to_string(++counter) + ext;
}
}  // namespace

PrivateTempFile::PrivateTempFile(const std::string& ext)
    : path((fs::temp_directory_path() / UniqueName(ext)).string()) {}

PrivateTempFile::~PrivateTempFile() {
    std::error_code ec;
    fs::remove(path, ec);
}

PrivateTempFolder::PrivateTempFolder()
    : path((fs::temp_directory_path() / UniqueName("")).string()) {
    std::error_code ec;
    // create_directory returns false with no error code when the path already exists, so that case
    // gets its own message.
    if (!fs::create_directory(path, ec))
        throw UserError("The temporary folder " + path + " cannot be made" +
                        (ec ? ": " + ec.message() : std::string(" (it exists already)")) + ".");
}

PrivateTempFolder::~PrivateTempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string PrivateTempFolder::File(const std::string& name) const {
    return (fs::path(path) / name).string();
}

}  // namespace orv
