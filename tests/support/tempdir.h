#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <filesystem>
#include <set>
#include <string>

namespace orv::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Full path of `name` inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// The names of the entries of `dir`, for tests of what a step leaves behind.
std::set<std::string> NamesIn(const std::filesystem::path& dir);

}  // namespace orv::test
