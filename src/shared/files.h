#pragma once
#include <string>

namespace orv {

bool IsDirectory(const std::string& path);  // never throws; any problem gives false
bool IsPlainFile(const std::string& path);  // existing and not a folder

// Path helpers for names joined the way the windows join them.
std::string PathSep();                                  // the platform separator
std::string DirWithSep(const std::string& folder);      // folder + separator (once)
std::string BaseLessExt4(const std::string& fileName);  // name less its last four characters

// Writes through a temporary file beside `finalPath` and renames it into place on
// Commit(); destroyed without Commit(), it removes the temporary file, so nothing
// half-written is ever left under the final name.
class AtomicFile {
public:
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile();
    const std::string& TempPath() const { return temp_; }
    void Commit();  // throws std::runtime_error naming the file on failure

private:
    std::string final_, temp_;
    bool done_ = false;
};

}  // namespace orv
