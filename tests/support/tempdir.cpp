/*
 * Creates a uniquely named folder under the system temporary directory and removes it, with
 * everything in it, on destruction. Files are written and read whole in binary mode, so CR LF ends
 * stay exactly as a test gives them.
 */
#include "support/tempdir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace orv::test {

TempDir::TempDir() {
    std::random_device rd;
    // Two random draws are joined, so two tests running at once are unlikely to get the same
    // folder.
    path_ = std::filesystem::temp_directory_path() /
            ("orv-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    std::ofstream f(path_ / name, std::ios::binary);
    f << content;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream f(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::set<std::string> NamesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    // Lists only the top level, not subfolders.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace orv::test
